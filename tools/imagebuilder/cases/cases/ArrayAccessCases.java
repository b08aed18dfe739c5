/*
 * Array accesses outside counted loops: partition scans whose loops overlap, the checks of a
 * row loaded from an array, indexes masked into a known range, and elements read and written
 * again through the same array and index.
 */
package cases;

public class ArrayAccessCases {
    /** Pseudo-random values from a seed, so that every call partitions something different. */
    static int[] values(int n, int size) {
        int[] v = new int[size];
        int seed = n;
        for (int k = 0; k < size; k++) {
            seed = seed * 1103515245 + 12345;
            v[k] = (seed >>> 8) & 63;
        }
        return v;
    }

    /** A weighted sum that depends on every element and its position. */
    static int digest(int[] v) {
        int s = 0;
        for (int k = 0; k < v.length; k++) {
            s = s * 31 + v[k];
        }
        return s;
    }

    /** Hoare partition (scan loops inside the swap loop), the array local never stored. */
    public static int partition(int n) {
        int[] v = values(n, 9 + (n & 7));
        int pivot = v[v.length >>> 1];
        int i = 0;
        int j = v.length - 1;
        while (i <= j) {
            while (v[i] < pivot) {
                i++;
            }
            while (v[j] > pivot) {
                j--;
            }
            if (i <= j) {
                int t = v[i];
                v[i] = v[j];
                v[j] = t;
                i++;
                j--;
            }
        }
        return digest(v) + i * 1000 + j;
    }

    /** The same scans over an array that is null on one path into them. */
    public static int partitionOfANullArray(int n) {
        int[] v = (n & 1) == 0 ? values(n, 8) : null;
        int pivot = n & 31;
        int i = 0;
        int j = 7;
        try {
            while (i <= j) {
                while (v[i] < pivot) {
                    i++;
                }
                while (v[j] > pivot) {
                    j--;
                }
                if (i <= j) {
                    i++;
                    j--;
                }
            }
        } catch (NullPointerException e) {
            return -1;
        } catch (ArrayIndexOutOfBoundsException e) {
            return -2;
        }
        return i * 100 + j;
    }

    /** The scans' array becomes null (then shorter) between two scans. */
    public static int partitionWhoseArrayIsReplaced(int n) {
        int[] v = values(n, 12);
        int pivot = 32;
        int i = 0;
        int j = v.length - 1;
        int rounds = 0;
        try {
            while (i <= j) {
                while (v[i] < pivot) {
                    i++;
                }
                while (v[j] > pivot) {
                    j--;
                }
                if (i <= j) {
                    i++;
                    j--;
                }
                rounds++;
                if (rounds == (n & 3)) {
                    v = null;
                } else if (rounds == (n & 3) + 1) {
                    v = new int[1];
                }
            }
        } catch (NullPointerException e) {
            return -1000 - rounds;
        } catch (ArrayIndexOutOfBoundsException e) {
            return -2000 - rounds;
        }
        return i * 100 + j;
    }

    /** The scans run off either end of the array (no element stops them). */
    public static int scanPastTheEnds(int n) {
        int[] v = values(n, 6);
        int pivot = (n & 1) == 0 ? 1000 : -1000;
        int i = 0;
        int j = v.length - 1;
        try {
            while (i <= j) {
                while (v[i] < pivot) {
                    i++;
                }
                while (v[j] > pivot) {
                    j--;
                }
                i++;
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            return -(i * 100 + j);
        }
        return i * 100 + j;
    }
}

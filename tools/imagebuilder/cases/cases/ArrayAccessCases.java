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

    /** Rows of several lengths and a null one. */
    static int[][] rows() {
        int[][] m = new int[4][];
        m[0] = new int[2];
        m[2] = new int[5];
        m[3] = new int[0];
        for (int k = 0; k < 5; k++) {
            m[2][k] = 10 * k + 1;
        }
        return m;
    }

    /** An element of a row taken from an array (row null, index one past either end). */
    public static int rowElement(int n) {
        int[][] m = rows();
        int r = n & 3;
        int j = ((n >> 2) & 7) - 1;
        try {
            return m[r][j] + 100 * m[r].length;
        } catch (NullPointerException e) {
            return -1;
        } catch (ArrayIndexOutOfBoundsException e) {
            return -2;
        }
    }

    /** The same checks on stores of every width, the exception leaving the method. */
    public static int rowStores(int n) {
        int r = n & 3;
        int j = ((n >> 2) & 7) - 1;
        byte[][] b = {new byte[2], null, new byte[5], new byte[0]};
        char[][] c = {new char[2], null, new char[5], new char[0]};
        long[][] l = {new long[2], null, new long[5], new long[0]};
        int k = (n >> 5) & 3;
        if (k == 0) {
            b[r][j] = (byte) n;
            return b[r][j];
        } else if (k == 1) {
            c[r][j] = (char) n;
            return c[r][j];
        } else if (k == 2) {
            l[r][j] = n;
            return (int) (l[r][j] >> 1);
        }
        int[][] m = rows();
        m[r][3] = n;
        return m[r][3] + m[r][0];
    }

    /**
     * A load or a store of every element width, at indexes in, around and far outside the
     * bounds (their scaled offsets wrap), through null on some arguments.
     */
    public static int elementWidths(int n) {
        int[] indexes = {-1, 0, 1, 2, Integer.MIN_VALUE, Integer.MAX_VALUE, 1 << 30, -(1 << 30)};
        int i = indexes[n & 7];
        int width = ((n >> 3) & 15) % 9;
        boolean store = (n & 128) != 0;
        boolean none = (n & 256) != 0;
        boolean[] z = none ? null : new boolean[] {true, false};
        byte[] b = none ? null : new byte[] {-3, 4};
        char[] c = none ? null : new char[] {'x', 'y'};
        short[] h = none ? null : new short[] {-300, 400};
        int[] w = none ? null : new int[] {-70000, 80000};
        long[] l = none ? null : new long[] {-1L << 40, 1L << 41};
        float[] f = none ? null : new float[] {1.5f, -2.5f};
        double[] d = none ? null : new double[] {0.25, -8.0};
        Object[] o = none ? null : new Object[] {null, "o"};
        int before = n * 3;
        try {
            switch (width) {
                case 0:
                    if (store) z[i] = (n & 1) == 0;
                    return z[i] ? 1 : 0;
                case 1:
                    if (store) b[i] = (byte) n;
                    return b[i];
                case 2:
                    if (store) c[i] = (char) n;
                    return c[i];
                case 3:
                    if (store) h[i] = (short) n;
                    return h[i];
                case 4:
                    if (store) w[i] = n;
                    return w[i];
                case 5:
                    if (store) l[i] = (long) n << 20;
                    return (int) (l[i] >> 20) + (int) (l[i] >>> 44);
                case 6:
                    if (store) f[i] = n;
                    return (int) (f[i] * 4);
                case 7:
                    if (store) d[i] = n;
                    return (int) (d[i] * 4);
                default:
                    if (store) o[i] = o;
                    return o[i] == null ? 5 : o[i] == o ? 6 : 7;
            }
        } catch (NullPointerException e) {
            return before - 1;
        } catch (ArrayIndexOutOfBoundsException e) {
            return before - 2;
        }
    }

    /** Reference stores into a row: null row, index out of range by one, wrong element class. */
    public static int referenceRowStore(int n) {
        Object[][] rows = {new String[2], null, new Object[3], new Integer[1]};
        int r = n & 3;
        int j = ((n >> 2) & 3) - 1;
        Object value = (n & 64) == 0 ? (Object) "s" : new Object();
        try {
            rows[r][j] = value;
            return rows[r][j] == value ? 1 : 0;
        } catch (NullPointerException e) {
            return -1;
        } catch (ArrayIndexOutOfBoundsException e) {
            return -2;
        } catch (ArrayStoreException e) {
            return -3;
        }
    }

    /** A local array that is null on one path, read at a variable and a constant index. */
    public static int nullLocalArray(int n) {
        int[] a = (n & 1) == 0 ? new int[3] : null;
        int j = (n >> 1) & 3;
        try {
            if ((n & 2) == 0) {
                return a[2] + 7;
            }
            return a[j] + 5;
        } catch (NullPointerException e) {
            return -1;
        } catch (ArrayIndexOutOfBoundsException e) {
            return -2;
        }
    }

    /** Indexes masked with a constant: within, at and past the length, and negative masks. */
    public static int maskedIndexes(int n) {
        int[] a = {1, 2, 3, 4};
        int s = 0;
        for (int i = 0; i < 6; i++) {
            s += a[(n + i) & 3] * (i + 1);
        }
        int[] masks = {4, 5, -4, -1, 0x7fffffff, 1};
        for (int k = 0; k < masks.length; k++) {
            try {
                s = s * 7 + a[n & masks[k]];
            } catch (ArrayIndexOutOfBoundsException e) {
                s = s * 7 - 1 - k;
            }
        }
        try {
            s += a[n & 4];
        } catch (ArrayIndexOutOfBoundsException e) {
            s += 1000;
        }
        try {
            s += a[n & -4];
        } catch (ArrayIndexOutOfBoundsException e) {
            s += 2000;
        }
        return s;
    }

    /** An array local stored twice, with lengths 4 and 2: a mask of 3 proves nothing. */
    public static int maskedIndexOfAReassignedArray(int n) {
        int[] a = new int[4];
        a[3] = 9;
        if ((n & 1) != 0) {
            a = new int[2];
        }
        try {
            return a[(n >> 1) & 3] + a.length;
        } catch (ArrayIndexOutOfBoundsException e) {
            return -2;
        }
    }

    /** One store of either of two arrays of different lengths (the choice joins first). */
    public static int maskedIndexOfAChosenArray(int n) {
        int[] a = (n & 1) == 0 ? new int[4] : new int[2];
        try {
            return a[(n >> 1) & 3] + a.length;
        } catch (ArrayIndexOutOfBoundsException e) {
            return -2;
        }
    }

    /** A value behind a virtual method. */
    static class Shape {
        final int size;

        Shape(int size) {
            this.size = size;
        }

        int area() {
            return size * size;
        }
    }

    /** The second receiver class. */
    static final class Bar extends Shape {
        Bar(int size) {
            super(size);
        }

        int area() {
            return size + 1;
        }
    }

    /** Alternating receivers from fixed-length local arrays, made again on every round. */
    public static int alternatingElements(int n) {
        int s = 0;
        for (int r = 0; r < 3; r++) {
            Shape[] pair = {new Shape(r + 2), new Bar(n & 15)};
            Shape[] some = new Shape[2];
            some[r & 1] = pair[r & 1];
            for (int i = 0; i < 5; i++) {
                s = s * 3 + pair[(i + n) & 1].area();
                Shape one = some[(i + n) & 1];
                s += one == null ? 1 : one.area() * 5;
            }
        }
        return s;
    }

    /** Elements read and written again: swaps, read-modify-writes, and locals stored between. */
    public static int elementsAgain(int n) {
        int[] v = values(n, 8);
        int[] w = values(n + 1, 8);
        int i = n & 7;
        int j = (n >> 3) & 7;
        int t = v[i];
        v[i] = v[j];
        v[j] = t;
        v[i] = v[i] + (n & 255);
        v[j] += v[i];
        int[] u = v;
        v = w;
        v[i] = v[i] * 3;
        u[i] = u[i] - v[i];
        i = (i + 1) & 7;
        v[i] = v[i] ^ u[i];
        long[] l = new long[8];
        l[j] = n;
        l[j] = l[j] * 5 + v[j];
        return digest(u) * 31 + digest(v) + (int) (l[j] >> 2);
    }

    /** The same with a call, a handler and a moving collector between the accesses. */
    public static int elementsAgainAcrossCalls(int n) {
        int[] v = values(n, 6);
        int i = n & 7;
        int s = 0;
        try {
            v[i] = v[i] + digest(values(n + 2, 4));
            s = v[i];
            v[i] = v[i] + (n & 1);
        } catch (ArrayIndexOutOfBoundsException e) {
            s = -1;
            i = 0;
        }
        v[i] = v[i] + 1;
        return s * 31 + digest(v) + i;
    }
}

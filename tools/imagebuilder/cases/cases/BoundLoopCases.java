/*
 * Counted loops up to a bound that is not the array's own length: the checks may be made once
 * before the loop only when they prove every index of it, and each failing proof must still
 * throw at the same iteration, after the same side effects.
 */
package cases;

public class BoundLoopCases {
    /** Product of two small square matrices, one row of a cut short by (n >>> 4 & 7). */
    public static int matrixProductWithAShortRow(int n) {
        int size = (n & 7) + 1;
        int[][] a = new int[size][size];
        int[][] b = new int[size][size];
        for (int i = 0; i < size; i++) {
            for (int j = 0; j < size; j++) {
                a[i][j] = i + j + n;
                b[i][j] = i - j;
            }
        }
        int cut = n >>> 4 & 7;
        if (cut < size) {
            a[cut] = new int[cut];
        }
        int sum = 0;
        try {
            for (int i = 0; i < size; i++) {
                int[] ai = a[i];
                for (int j = 0; j < size; j++) {
                    int s = 0;
                    for (int k = 0; k < size; k++) {
                        s += ai[k] * b[k][j];
                    }
                    sum = sum * 3 + s;
                }
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            sum += 100000;
        }
        return sum;
    }

    /** Writes and sums up to len: an array shorter than the bound throws after its last. */
    public static int boundPastTheEnd(int n) {
        int len = n & 15;
        int[] a = new int[n >>> 4 & 15];
        int s = 0;
        try {
            for (int i = 0; i < len; i++) {
                s += i;
                a[i] = s;
                s += a[i] * 3;
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            s += 1000;
        }
        for (int i = 0; i < a.length; i++) {
            s = s * 7 + a[i];
        }
        return s;
    }

    /** Two sources and a destination of three lengths, one bound. */
    public static int threeArraysOfDifferentLengths(int n) {
        int len = (n & 7) + 2;
        byte[] x = new byte[len + (n >>> 3 & 1) - 1];
        char[] y = new char[len - (n >>> 4 & 1)];
        short[] z = new short[len + (n >>> 5 & 1) - (n >>> 6 & 1)];
        for (int i = 0; i < x.length; i++) {
            x[i] = (byte) (i * 37 + n);
        }
        for (int i = 0; i < y.length; i++) {
            y[i] = (char) (i * 1000 - n);
        }
        int done = 0;
        try {
            for (int i = 0; i < len; i++) {
                z[i] = (short) (x[i] + y[i]);
                done++;
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            done += 100;
        }
        int s = done;
        for (int i = 0; i < z.length; i++) {
            s = s * 31 + z[i];
        }
        return s;
    }

    /** A null array is found at the first element the loop reads, after the body's first work. */
    public static int nullArrayUnderABound(int n) {
        long[] a = (n & 1) == 0 ? new long[8] : null;
        int len = n >>> 1 & 7;
        int s = 0;
        try {
            for (int i = 0; i < len; i++) {
                s += 5;
                a[i] = s;
                s += (int) a[i];
            }
        } catch (NullPointerException e) {
            s += 1000;
        }
        return s;
    }

    /** The index starts below zero: the first access throws. */
    public static int negativeStartUnderABound(int n) {
        int[] a = new int[8];
        int start = (n & 3) - 2;
        int len = n >>> 2 & 7;
        int s = 0;
        try {
            for (int i = start; i < len; i++) {
                s += a[i] + i;
                a[i] = s;
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            s += 1000;
        }
        return s;
    }

    /** A constant bound over an array whose length comes from the argument. */
    public static int constantBound(int n) {
        float[] a = new float[n & 15];
        float s = 0;
        try {
            for (int i = 0; i < 9; i++) {
                a[i] = i * 0.5f;
                s += a[i];
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            s += 1000;
        }
        return (int) (s * 2);
    }

    /** The array local is replaced by a shorter one inside the loop. */
    public static int arrayReplacedUnderABound(int n) {
        int len = (n & 7) + 4;
        int[] a = new int[len];
        int s = 0;
        try {
            for (int i = 0; i < len; i++) {
                a[i] = i + 1;
                s += a[i];
                if (i == (n >>> 3 & 3)) {
                    a = new int[2];
                }
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            s += 1000;
        }
        return s;
    }

    /** The bound is raised inside the loop past the array's end. */
    public static int boundRaisedInTheLoop(int n) {
        int[] a = new int[6];
        int len = (n & 3) + 1;
        int s = 0;
        try {
            for (int i = 0; i < len; i++) {
                s += a[i] + i;
                if (i == 0) {
                    len += n >>> 2 & 7;
                }
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            s += 1000;
        }
        return s;
    }

    /** A handler outside sends control back into the loop with the index moved on. */
    public static int handlerReentersUnderABound(int n) {
        int[] a = new int[(n & 7) + 2];
        int len = a.length + (n >>> 3 & 3);
        int i = 0;
        int s = 0;
        int rounds = 0;
        while (rounds < 4) {
            try {
                for (; i < len; i++) {
                    a[i] += i + 1;
                    s += a[i];
                    if ((s & 7) == (n >>> 5 & 7)) {
                        throw new IllegalStateException();
                    }
                }
                rounds = 4;
            } catch (IllegalStateException e) {
                i += 2;
                rounds++;
            } catch (ArrayIndexOutOfBoundsException e) {
                s += 1000;
                rounds = 4;
            }
        }
        return s * 31 + i;
    }

    static int[][] rows;

    /** Replaces a row of the shared matrix with a shorter one (as another thread might). */
    static void replaceRow(int k, int n) {
        if (k == (n & 3)) {
            rows[k + 1] = new int[n >>> 2 & 3];
        }
    }

    /** Rows reloaded every iteration keep their own checks when a call replaces one. */
    public static int rowReplacedWhileTheLoopRuns(int n) {
        int size = 6;
        rows = new int[size][size];
        int[][] m = rows;
        int[] col = new int[size];
        int s = 0;
        try {
            for (int j = 0; j < size; j++) {
                for (int k = 0; k < size; k++) {
                    s += col[k] + m[k][j] + k;
                    replaceRow(k, n + j);
                    m[k][j] = s;
                }
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            s += 1000;
        }
        return s;
    }

    /** Marks every multiple like a sieve, the step taken from the argument. */
    public static int stepByALocal(int n) {
        int limit = (n & 31) + 1;
        boolean[] marks = new boolean[limit];
        int count = 0;
        for (int i = 2; i < limit; i++) {
            if (!marks[i]) {
                count++;
                for (int j = i + i; j < limit; j += i) {
                    marks[j] = true;
                }
            }
        }
        return count;
    }

    /**
     * Steps of every sign and size, from a start that may be negative: a step that wraps the
     * index past the largest int, or walks it below zero, must throw at that element.
     */
    public static int stepThatMayOverflow(int n) {
        int[] a = new int[10];
        int step = (n & 0x40) != 0 ? Integer.MAX_VALUE - (n & 3) : n >> 3;
        int limit = (n & 7) + 1;
        int start = ((n >>> 8) + 1 & 7) - 1;
        int s = 0;
        int visits = 0;
        try {
            for (int j = start; j < limit; j += step) {
                a[j] += j + 1;
                s += a[j];
                if (++visits > 20) {
                    break;
                }
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            s += 1000;
        }
        return s * 31 + visits;
    }

    /** The step local is changed inside the loop. */
    public static int stepChangedInTheLoop(int n) {
        int[] a = new int[12];
        int step = 1;
        int s = 0;
        int visits = 0;
        try {
            for (int j = 0; j < 12; j += step) {
                s += a[j] + j;
                step = (n >>> j & 3) - 1;
                if (step == 0) {
                    step = 5;
                }
                if (++visits > 30) {
                    break;
                }
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            s += 1000;
        }
        return s * 31 + visits;
    }

    /** An object indexed through a method, not an array. */
    static final class Indexed {
        int base;

        int at(int i) {
            return base + i * i;
        }
    }

    /** "object, index" pairs that a call takes are not arrays to guard. */
    public static int objectIndexedByACall(int n) {
        Indexed x = new Indexed();
        x.base = n;
        int[] a = new int[(n & 7) + 1];
        int len = n >>> 3 & 15;
        int s = 0;
        try {
            for (int i = 0; i < len; i++) {
                s += x.at(i);
                a[i] = s;
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            s += 1000;
        }
        return s;
    }
}

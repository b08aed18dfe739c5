/* Methods whose generated code the shape tests read back instruction by instruction. */
package shapes;

public class Shapes {
    static int[] field;

    public static int increment(int a) {
        a += 5;
        return a;
    }

    public static int backwardLoop(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            s += i;
        }
        return s;
    }

    public static int backwardLoopByTwo(int n) {
        int s = 0;
        for (int i = 0; i < n; i += 2) {
            s += i;
        }
        return s;
    }

    public static int lookup(int k) {
        switch (k) {
            case 1: return 11;
            case 2: return 12;
            case 3: return 13;
            case 4: return 14;
            case 5: return 15;
            case 100: return 16;
            default: return 0;
        }
    }

    public static int table(int k) {
        int key = k;
        switch (key) {
            case 10: return key + 1;
            case 11: return key + 2;
            case 12: return key + 3;
            default: return key;
        }
    }

    public static int sameIndexTwice(int[] a) {
        return a[2] + a[2];
    }

    public static int afterStore(int[] a) {
        int x = a[2];
        a = field;
        return x + a[2];
    }

    public static int newArrayConstantIndex(int v) {
        int[] a = {v, v + 1, v + 2, v + 3};
        (new int[10])[3] = v;
        return a.length;
    }

    public static int newArrayOutside(int v) {
        (new int[10])[12] = v;
        return 0;
    }

    public static void narrowStore(byte[] b, char[] c, int v) {
        b[0] = (byte) v;
        c[0] = (char) v;
    }

    public static int narrowValue(int v) {
        return (byte) v + (char) v;
    }

    public static int lateLoopLocals(int n) {
        int a = n, b = n * 2, c = n * 3, d = n * 4, e = n * 5, f = n * 6, g = n * 7;
        int s = 0;
        for (int i = 0; i < n; i++) {
            s += i;
        }
        return s + a + b + c + d + e + f + g;
    }

    public static int loopBoundByTheSecondArgument(int a, int n) {
        int b = a * 2, c = a * 3, d = a * 4, e = a * 5, f = a * 6;
        int s = 0;
        for (int i = 0; i < n; i++) {
            s += i;
        }
        return s + a + b + c + d + e + f;
    }

    static final class Cell {
        int a;
        int b;
    }

    public static int fieldReadAfterItsStore(int n) {
        Cell c = new Cell();
        c.a = n * 3;
        c.b = c.a + 1;
        return c.b ^ c.a;
    }

    int side;

    public int area() {
        return side * side;
    }

    Object held;

    /** A reference getter. */
    public Object held() {
        return held;
    }

    /** A reference setter. */
    public void hold(Object o) {
        held = o;
    }

    /** A multiplicative hash: its constant comes from the literal pool. */
    public int spread(int h) {
        return (h * 0x6ac593a3) >>> side;
    }

    /** Reads a field of an argument that may be null: needs its check, so a frame. */
    public static int sideOf(Shapes s) {
        return s.side;
    }

    public static int twoCalls(int n) {
        return n < 2 ? n : twoCalls(n - 2) + twoCalls(n - 1) * 3;
    }

    public static int productSum(int[][] a, int[][] b, int size) {
        int sum = 0;
        for (int i = 0; i < size; i++) {
            int[] ai = a[i];
            for (int j = 0; j < size; j++) {
                int s = 0;
                for (int k = 0; k < size; k++) {
                    s += ai[k] * b[k][j];
                }
                sum += s;
            }
        }
        return sum;
    }

    public static int selfCallAddedLast(int n) {
        return n < 2 ? n : selfCallAddedLast(n - 1) + selfCallAddedLast(n - 2);
    }

    public static int loopOverFreshArray(int n) {
        int[] a = new int[n];
        int s = 0;
        for (int i = 0; i < n; i++) {
            a[i] = i;
        }
        for (int i = 0; i < a.length; i++) {
            s += a[i];
        }
        return s;
    }

    public static int loopReplacingArray(int n) {
        int[] a = new int[n];
        int s = 0;
        for (int i = 0; i < n; i++) {
            s += a[i];
            a = field;
        }
        return s;
    }

    public static int countedLoops(int n) {
        int[] a = new int[n];
        for (int i = 0; i < n; i++) {
            a[i] = i;
        }
        int s = 0;
        for (int i = 0; i < a.length; i++) {
            s += a[i];
        }
        return s;
    }

    public static int divideBySeven(int n) {
        return n / 7 + n % -7;
    }

    static native int[] nativeArray();

    /* The result of a native method is not known to be non-null. */
    public static int useNative() {
        return nativeArray().length;
    }

    public static int matmul(int size) {
        int[][] a = new int[size][size];
        int[][] b = new int[size][size];
        int[][] c = new int[size][size];
        for (int i = 0; i < size; i++) {
            int[] ai = a[i];
            int[] ci = c[i];
            for (int j = 0; j < size; j++) {
                int s = 0;
                for (int k = 0; k < size; k++) {
                    s += ai[k] * b[k][j];
                }
                ci[j] = s;
            }
        }
        return c[0][0];
    }

    public static int byteArray(int size, int passes) {
        byte[] v = new byte[size];
        int sum = 0;
        for (int p = 0; p < passes; p++) {
            for (int i = 0; i < size; i++) {
                v[i] = (byte) (v[i] * 3 + p);
            }
            for (int i = 0; i < size; i++) {
                sum += v[i];
            }
        }
        return sum;
    }

    public static int countDown(int[] v) {
        int s = 0;
        for (int i = v.length - 1; i >= 0; i--) {
            s += v[i];
        }
        return s;
    }

    public static int loopByTwoWithCall(int n) {
        int s = 0;
        for (int i = 0; i < n; i += 2) {
            s += increment(i);
        }
        return s;
    }

    public static int loopWithCall(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            s += increment(i);
        }
        return s;
    }

    public static int sumUpTo(int[] a, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            s += a[i];
        }
        return s;
    }

    /** A value behind an interface method. */
    interface Weight {
        int weight();
    }

    /** A value behind an abstract method. */
    abstract static class Sized {
        abstract int size();
    }

    /** A leaf with a branch: a frame, but fp left alone. */
    public static int clampLeaf(int v) {
        if (v < 0) {
            v = -v;
        }
        return v & 255;
    }

    /** A straight leaf with three arguments in r0-r2, two scratch registers left. */
    public static int threeArguments(int a, int b, int c) {
        return (a + b) * (c - a) ^ (b | c);
    }

    public static int twoInterfaceCalls(Weight a, Weight b) {
        return a.weight() + b.weight();
    }

    public static int twoAbstractCalls(Sized a, Sized b) {
        return a.size() + b.size();
    }

    public static long longOps(long a, long b, int s) {
        return (a + b) ^ (a - b) ^ (a * b) ^ (a << s) ^ (a >> s) ^ (a >>> s) ^ (a & b) ^ (a | b)
                ^ (a < b ? 1L : 0L);
    }

    /** An element of a row of an argument array: two accesses, each checked once. */
    public static int rowElement(int[][] m, int r, int j) {
        return m[r][j];
    }

    /** Indexes masked into a local array made with a constant length. */
    public static int maskedIndexes(int n) {
        int[] a = new int[4];
        a[n & 3] = n;
        return a[(n >> 2) & 3] + a[n & 4];
    }

    /** The scans of a partition: the array is checked for null once, before them. */
    public static int scans(int[] v, int pivot) {
        int i = 0;
        int j = v[0];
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
        return i;
    }

    /** Two elements exchanged: each address computed once. */
    public static void swap(int[] v, int i, int j) {
        int t = v[i];
        v[i] = v[j];
        v[j] = t;
    }

    /** A guarded loop over a local array of constant length: its guard tests no null. */
    public static int sumOfAFixedArray(int n) {
        int[] a = new int[8];
        a[n & 7] = n;
        int s = 0;
        for (int i = 0; i < n; i++) {
            s += a[i];
        }
        return s;
    }
}

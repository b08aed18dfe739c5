/* Arrays of every element type, bounds and null checks, check elimination, multi-arrays. */
package cases;

public class ArrayCases {
    public static int ints(int n, int i) {
        int[] a = new int[(n & 63) + 1];
        for (int k = 0; k < a.length; k++) {
            a[k] = k * n;
        }
        return a[i & 63] + a[0] + a.length;
    }

    public static int index(int n, int i) {
        int[] a = new int[n & 31];
        a[i] = 5;
        return a[i] + a.length;
    }

    public static long longs(int n) {
        long[] a = new long[8];
        for (int k = 0; k < 8; k++) {
            a[k] = (long) n << (k * 5);
        }
        long s = 0;
        for (int k = 0; k < 8; k++) {
            s ^= a[k];
        }
        return s;
    }

    public static int smalls(int n) {
        byte[] b = new byte[4];
        char[] c = new char[4];
        short[] s = new short[4];
        boolean[] z = new boolean[4];
        for (int k = 0; k < 4; k++) {
            b[k] = (byte) (n >> k);
            c[k] = (char) (n >> k);
            s[k] = (short) (n << k);
            z[k] = ((n >> k) & 1) != 0;
        }
        int r = 0;
        for (int k = 0; k < 4; k++) {
            r = r * 31 + b[k] + c[k] + s[k] + (z[k] ? 1 : 0);
        }
        return r;
    }

    public static int narrowedStores(int n) {
        byte[] b = new byte[8];
        char[] c = new char[8];
        short[] s = new short[8];
        int r = 0;
        for (int k = 0; k < 8; k++) {
            int v = n * 40503 + k * 977;
            b[k] = (byte) v;
            c[k] = (char) v;
            s[k] = (short) v;
            r += (b[(k + 1) & 7] = (byte) (v >> 3));
            r += (c[(k + 1) & 7] = (char) (v >> 5));
            r += (s[(k + 1) & 7] = (short) (v >> 7));
        }
        for (int k = 0; k < 8; k++) {
            r = r * 31 + b[k] + c[k] + s[k];
        }
        return r;
    }

    public static double doubles(double x) {
        double[] d = new double[3];
        float[] f = new float[3];
        d[0] = x;
        d[1] = x * 2;
        d[2] = d[0] + d[1];
        f[2] = (float) d[2];
        return d[2] + f[2];
    }

    public static int constantIndexes(int n) {
        int[] a = new int[10];
        a[3] = n;
        a[3] = a[3] + 1;
        int[] b = a;
        b[9] = b[3] * 2;
        return a[9] + b[3] + a[12 - (n & 3)];
    }

    public static int nullArray(int n) {
        int[] a = (n & 1) == 0 ? null : new int[2];
        return a[0] + a.length;
    }

    public static int objects(int n) {
        Object[] a = new Object[4];
        String[] box = new String[0];
        a[0] = "x";
        a[1] = a;
        a[2] = box;
        int r = 0;
        for (int i = 0; i < a.length; i++) {
            if (a[i] == null) {
                r += 1;
            } else if (a[i] instanceof Object[]) {
                r += 10;
            } else if (a[i] instanceof String) {
                r += 100;
            }
        }
        if ((n & 1) != 0) {
            Object[] s = strings();
            s[0] = a;
        }
        return r;
    }

    public static int rowStores(int n) {
        // The rows are String[]s; a row typed Object[] fits when it is one, else the store is
        // refused at run time.
        Object[][] rows = new String[2][];
        Object[] row = (n & 1) == 0 ? (Object[]) new String[3] : new Object[4];
        rows[0] = row;
        Object cell = (n & 2) == 0 ? (Object) "s" : new Object();
        rows[0][1] = cell;
        return rows[0].length + rows.length;
    }

    static Object[] strings() {
        return new String[1];
    }

    public static int matrix(int n) {
        int[][] m = new int[3][4];
        for (int i = 0; i < 3; i++) {
            for (int j = 0; j < 4; j++) {
                m[i][j] = i * n + j;
            }
        }
        int[][][] c = new int[2][2][(n & 3) + 1];
        c[1][1][0] = m[2][3];
        return c[1][1][0] + m[0].length + c[0][1].length;
    }

    public static int negativeSize(int n) {
        int[] a = new int[n & 0x8000ffff];
        return a.length;
    }

    public static int copyLoop(int n) {
        char[] src = new char[(n & 31) + 3];
        for (int i = 0; i < src.length; i++) {
            src[i] = (char) ('a' + i);
        }
        char[] dst = new char[src.length];
        for (int i = 0; i < src.length; i++) {
            dst[src.length - 1 - i] = src[i];
        }
        return dst[0] * 1000 + dst[dst.length - 1];
    }
}

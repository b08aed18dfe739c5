/* System.arraycopy: overlapping ranges both ways, every element size, and each refusal. */
package cases;

public class ArrayCopyCases {
    /** Position, position and length from n: -1 to 14 each, so some ranges fall outside. */
    private static int part(int n, int k) {
        return ((n >> (4 * k)) & 15) - 1;
    }

    /** A hash of the chars after one copy inside the array, or -1 for a refused range. */
    public static int chars(int n) {
        char[] a = new char[13];
        for (int k = 0; k < a.length; k++) {
            a[k] = (char) ('a' + k * 7);
        }
        try {
            System.arraycopy(a, part(n, 0), a, part(n, 1), part(n, 2));
        } catch (ArrayIndexOutOfBoundsException e) {
            return -1;
        }
        int h = 0;
        for (int k = 0; k < a.length; k++) {
            h = h * 31 + a[k];
        }
        return h;
    }

    /** As chars for bytes copied into a second array and back over itself. */
    public static int bytes(int n) {
        byte[] a = new byte[15];
        byte[] b = new byte[15];
        for (int k = 0; k < a.length; k++) {
            a[k] = (byte) (k * 37 + n);
        }
        try {
            System.arraycopy(a, part(n, 0), b, part(n, 1), part(n, 2));
            System.arraycopy(a, part(n, 1), a, part(n, 0), part(n, 2));
        } catch (ArrayIndexOutOfBoundsException e) {
            return -1;
        }
        int h = 0;
        for (int k = 0; k < a.length; k++) {
            h = h * 31 + a[k] * 3 + b[k];
        }
        return h;
    }

    /** Ints and longs over themselves. */
    public static long wide(int n) {
        int[] a = new int[14];
        long[] b = new long[14];
        for (int k = 0; k < a.length; k++) {
            a[k] = k * 1000003 + n;
            b[k] = (long) a[k] << 20 | k;
        }
        try {
            System.arraycopy(a, part(n, 0), a, part(n, 1), part(n, 2));
            System.arraycopy(b, part(n, 1), b, part(n, 0), part(n, 2));
        } catch (ArrayIndexOutOfBoundsException e) {
            return -1;
        }
        long h = 0;
        for (int k = 0; k < a.length; k++) {
            h = h * 31 + a[k] + b[k];
        }
        return h;
    }

    /**
     * Refusals by kind: a null array (1), arrays of other element types (2), a non-array (3),
     * and references the destination cannot hold, the elements before the first such one
     * copied (4 plus how many arrived).
     */
    public static int refusals(int n) {
        int which = (n & 0x7fffffff) % 4;
        int[] ints = new int[4];
        Object[] objects = {"a", "b", new Object(), "d"};
        String[] strings = new String[4];
        try {
            if (which == 0) {
                System.arraycopy(null, 0, ints, 0, 1);
            } else if (which == 1) {
                System.arraycopy(ints, 0, new short[4], 0, 1);
            } else if (which == 2) {
                System.arraycopy(objects, 0, ints, 0, 1);
            } else {
                System.arraycopy(objects, 0, strings, 0, 4);
            }
        } catch (NullPointerException e) {
            return 1;
        } catch (ArrayStoreException e) {
            int arrived = 0;
            for (int k = 0; k < strings.length; k++) {
                arrived += strings[k] != null ? 1 : 0;
            }
            return which == 3 ? 4 + arrived : 10 + which;
        }
        return 0;
    }
}

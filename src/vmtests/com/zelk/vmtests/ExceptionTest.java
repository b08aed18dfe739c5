/*
 * Every exception the runtime raises by itself, caught at the operation that raised it (by a
 * handler around that one operation) and of the exact class; the try range also shows that
 * the operation had no effect before it threw.
 */
package com.zelk.vmtests;

public final class ExceptionTest implements VmTest {
    /** A null reached through a field, so that nothing is folded. */
    private static Object nothing;
    private static int zero;
    private int field = 7;

    /** Runs the exception checks. */
    public void run(Check c) {
        int step = 0;
        try {
            step = 1;
            nothing.hashCode();
            step = 2;
        } catch (NullPointerException e) {
            c.equal(1, step, "NullPointerException on a call through null");
        }
        ExceptionTest none = (ExceptionTest) nothing;
        try {
            step = 1;
            step = none.field;
        } catch (NullPointerException e) {
            c.equal(1, step, "NullPointerException on a field read through null");
        }
        int[] noArray = (int[]) nothing;
        c.that(throwsNpe(noArray, 0), "NullPointerException on an array load through null");
        c.that(throwsNpe(noArray, 1), "NullPointerException on arraylength of null");
        c.that(throwsNpe(null, 2), "NullPointerException on a monitor of null");
        c.that(throwsNpe(null, 3), "NullPointerException on throw null");
        try {
            step = 1;
            step = 10 / zero;
        } catch (ArithmeticException e) {
            c.equal(1, step, "ArithmeticException on int / 0");
        }
        try {
            step = 1;
            step = 10 % zero;
        } catch (ArithmeticException e) {
            c.equal(1, step, "ArithmeticException on int % 0");
        }
        long lstep = 1;
        try {
            lstep = 10L / (long) zero;
        } catch (ArithmeticException e) {
            c.equal(1L, lstep, "ArithmeticException on long / 0");
        }
        c.that(1.0 / zero > 1e300, "double / 0 is infinity, no exception");
        int[] a = new int[3];
        int[] index = {-1, 3, Integer.MIN_VALUE, Integer.MAX_VALUE};
        int caught = 0;
        for (int k = 0; k < index.length; k++) {
            try {
                a[index[k]] = 5;
            } catch (ArrayIndexOutOfBoundsException e) {
                caught++;
            }
        }
        c.equal(4, caught, "ArrayIndexOutOfBoundsException on stores out of range");
        c.that(a[0] == 0 && a[1] == 0 && a[2] == 0, "a refused store writes nothing");
        elementFaults(c);
        try {
            step = 1;
            step = a[3];
        } catch (ArrayIndexOutOfBoundsException e) {
            c.equal(1, step, "ArrayIndexOutOfBoundsException on a load");
        }
        Object o = "text";
        try {
            step = 1;
            Integer n = (Integer) o;
            step = n.intValue();
        } catch (ClassCastException e) {
            c.equal(1, step, "ClassCastException on a checked cast");
        }
        Object arr = new String[1];
        try {
            Object[] objs = (Integer[]) arr;
            c.that(objs == null, "cast of String[] to Integer[] must fail");
        } catch (ClassCastException e) {
            c.that(true, "ClassCastException on an array cast");
        }
        c.that(arr instanceof Object[] && !(arr instanceof Integer[]), "instanceof of arrays");
        int negative = -1 + zero;
        try {
            step = 1;
            int[] n = new int[negative];
            step = n.length;
        } catch (NegativeArraySizeException e) {
            c.equal(1, step, "NegativeArraySizeException on newarray");
        }
        try {
            step = 1;
            Object[] n = new String[negative];
            step = n.length;
        } catch (NegativeArraySizeException e) {
            c.equal(1, step, "NegativeArraySizeException on anewarray");
        }
        try {
            step = 1;
            int[][] n = new int[2][negative];
            step = n.length;
        } catch (NegativeArraySizeException e) {
            c.equal(1, step, "NegativeArraySizeException on multianewarray");
        }
        Object[] strings = new String[2];
        try {
            strings[0] = "fine";
            strings[1] = new Integer(3);
            c.that(false, "storing an Integer into String[] must fail");
        } catch (ArrayStoreException e) {
            c.that(strings[0] == "fine" && strings[1] == null, "ArrayStoreException on aastore");
        }
        try {
            thrower(3);
        } catch (IllegalArgumentException e) {
            c.equal("depth 0", e.getMessage(), "a thrown exception unwinds through frames");
        }
        c.equal(3, finallyCount(), "finally blocks run on every exit");
        try {
            try {
                throw new IllegalStateException("inner");
            } finally {
                step = 42;
            }
        } catch (RuntimeException e) {
            c.that(step == 42 && e instanceof IllegalStateException, "finally then outer handler");
        }
    }

    /** Whether the operation picked by what throws NullPointerException on a and null. */
    private static boolean throwsNpe(int[] a, int what) {
        try {
            switch (what) {
                case 0:
                    return a[0] == 99;
                case 1:
                    return a.length == 99;
                case 2:
                    synchronized (nothing) {
                        return false;
                    }
                default:
                    throw (RuntimeException) nothing;
            }
        } catch (NullPointerException e) {
            return true;
        }
    }

    /** Loads and stores of every element type through null, inside and outside the bounds. */
    private static void elementFaults(Check c) {
        Object[] arrays = {new boolean[2], new byte[2], new char[2], new short[2], new int[2],
            new long[2], new float[2], new double[2], new Object[2]};
        int[] outside = {-1, 2, Integer.MIN_VALUE, Integer.MAX_VALUE, 1 << 30, -(1 << 30)};
        for (int t = 0; t < arrays.length; t++) {
            for (int k = 0; k < 2; k++) {
                boolean store = k == 1;
                String what = (store ? "store" : "load") + " of element type " + t;
                c.equal(0, elementAccess(arrays[t], t, 1, store), what + " at 1 goes through");
                c.equal(1, elementAccess(null, t, 0, store), what + " through null");
                for (int j = 0; j < outside.length; j++) {
                    c.equal(2, elementAccess(arrays[t], t, outside[j], store),
                            what + " at " + outside[j]);
                }
            }
        }
        int[] values = {1, 2, 3, 4, 5, 6, 7, 8};
        int[] counted = new int[1];
        c.equal(8 * 10000 + 36, sumUntilFault(values, 11, counted), "a sum in registers survives the throw");
        c.equal(8, counted[0], "so do the stores through a reference local");
        c.equal(-(5 * 10000 + 15), sumUntilFault(values, 5, new int[1]), "a sum that ends in bounds");
    }

    /**
     * Accesses element i of array (of element type t: boolean, byte, char, short, int, long,
     * float, double, Object) for a load or a store: 0 when it went through, 1 for
     * NullPointerException, 2 for ArrayIndexOutOfBoundsException.
     */
    private static int elementAccess(Object array, int t, int i, boolean store) {
        try {
            switch (t) {
                case 0:
                    if (store) ((boolean[]) array)[i] = true; else zero += ((boolean[]) array)[i] ? 1 : 0;
                    break;
                case 1:
                    if (store) ((byte[]) array)[i] = 1; else zero += ((byte[]) array)[i];
                    break;
                case 2:
                    if (store) ((char[]) array)[i] = 'a'; else zero += ((char[]) array)[i];
                    break;
                case 3:
                    if (store) ((short[]) array)[i] = 1; else zero += ((short[]) array)[i];
                    break;
                case 4:
                    if (store) ((int[]) array)[i] = 1; else zero += ((int[]) array)[i];
                    break;
                case 5:
                    if (store) ((long[]) array)[i] = 1L << 40; else zero += (int) ((long[]) array)[i];
                    break;
                case 6:
                    if (store) ((float[]) array)[i] = 1.5f; else zero += (int) ((float[]) array)[i];
                    break;
                case 7:
                    if (store) ((double[]) array)[i] = 2.5; else zero += (int) ((double[]) array)[i];
                    break;
                default:
                    if (store) ((Object[]) array)[i] = array; else zero += ((Object[]) array)[i] == null ? 0 : 1;
                    break;
            }
            zero = 0;
            return 0;
        } catch (NullPointerException e) {
            return 1;
        } catch (ArrayIndexOutOfBoundsException e) {
            return 2;
        }
    }

    /**
     * Sums values[0..to), stopped by the first access past values' end: 10000 times the
     * elements summed plus their sum, negated when the loop ended in bounds; the count so far
     * is also stored in counted[0].
     */
    private static int sumUntilFault(int[] values, int to, int[] counted) {
        int s = 0;
        int n = 0;
        try {
            for (int i = 0; i < to; i++) {
                s += values[i];
                n++;
                counted[0] = n;
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            return n * 10000 + s;
        }
        return -(n * 10000 + s);
    }

    /** Recurses depth times, then throws at the bottom. */
    private static void thrower(int depth) {
        if (depth == 0) {
            throw new IllegalArgumentException("depth 0");
        }
        thrower(depth - 1);
    }

    /** Counts the finally blocks run on a return, a break and a caught throw. */
    private static int finallyCount() {
        int[] count = new int[1];
        returnThrough(count);
        for (int k = 0; k < 3; k++) {
            try {
                if (k == 0) {
                    break;
                }
            } finally {
                count[0]++;
            }
        }
        try {
            try {
                throw new RuntimeException();
            } finally {
                count[0]++;
            }
        } catch (RuntimeException e) {
            // expected
        }
        return count[0];
    }

    /** Returns from inside a try with a finally that counts. */
    private static int returnThrough(int[] count) {
        try {
            return 1;
        } finally {
            count[0]++;
        }
    }
}

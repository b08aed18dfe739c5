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

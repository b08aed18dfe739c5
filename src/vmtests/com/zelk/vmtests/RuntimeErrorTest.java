/*
 * Every error and exception the runtime raises by itself is an instance of a class of the
 * library's tree: a handler for its own API class catches it, and so does a handler for
 * Throwable alone. Two tables: the kinds the runtime makes (each raised by a test native the
 * way natives raise them), and the operations of compiled code and the library that fail in
 * the runtime (a deep recursion, a failed static initialiser, a failed allocation...). The
 * handler that catches is found by a chain of catch clauses from the most special class down
 * to Throwable; the clause must be the class the table names.
 */
package com.zelk.vmtests;

import java.io.IOException;

public final class RuntimeErrorTest implements VmTest {
    /** The catch clauses of catchingClause, in their order. */
    static final String[] CLAUSES = {
        "ArrayIndexOutOfBoundsException", "StringIndexOutOfBoundsException", "IndexOutOfBoundsException",
        "NullPointerException", "ArithmeticException", "ClassCastException", "ArrayStoreException",
        "NegativeArraySizeException", "IllegalMonitorStateException", "IllegalThreadStateException",
        "IllegalArgumentException", "RuntimeException", "InterruptedException", "IOException", "Exception",
        "NoClassDefFoundError", "OutOfMemoryError", "VirtualMachineError", "Error", "Throwable",
    };

    /**
     * The kinds of exception the runtime makes, in the order of its kind numbers: the class
     * each instance must have and the API class that must catch it. The API has no stack
     * overflow and no linkage error beyond Error: those two are internal subclasses.
     */
    static final String[][] KINDS = {
        {"java.lang.NullPointerException", "NullPointerException"},
        {"java.lang.ArithmeticException", "ArithmeticException"},
        {"java.lang.ArrayIndexOutOfBoundsException", "ArrayIndexOutOfBoundsException"},
        {"java.lang.StringIndexOutOfBoundsException", "StringIndexOutOfBoundsException"},
        {"java.lang.IndexOutOfBoundsException", "IndexOutOfBoundsException"},
        {"java.lang.IllegalArgumentException", "IllegalArgumentException"},
        {"java.lang.IllegalMonitorStateException", "IllegalMonitorStateException"},
        {"java.lang.IllegalThreadStateException", "IllegalThreadStateException"},
        {"java.lang.InterruptedException", "InterruptedException"},
        {"java.lang.NegativeArraySizeException", "NegativeArraySizeException"},
        {"java.lang.RuntimeException", "RuntimeException"},
        {"java.io.IOException", "IOException"},
        {"java.lang.Error", "Error"},
        {"com.zelk.system.IncompatibleClassChangeError", "Error"},
        {"java.lang.ClassCastException", "ClassCastException"},
        {"java.lang.NoClassDefFoundError", "NoClassDefFoundError"},
        {"java.lang.OutOfMemoryError", "OutOfMemoryError"},
        {"com.zelk.system.StackOverflowError", "OutOfMemoryError"},
        {"java.lang.ArrayStoreException", "ArrayStoreException"},
    };

    /** Operations that fail in the runtime: what, the class of the exception, the catching clause. */
    static final String[][] OPERATIONS = {
        {"a call through null", "java.lang.NullPointerException", "NullPointerException"},
        {"int division by 0", "java.lang.ArithmeticException", "ArithmeticException"},
        {"a load past an array's end", "java.lang.ArrayIndexOutOfBoundsException", "ArrayIndexOutOfBoundsException"},
        {"a failed cast", "java.lang.ClassCastException", "ClassCastException"},
        {"a negative array size", "java.lang.NegativeArraySizeException", "NegativeArraySizeException"},
        {"a store of the wrong type", "java.lang.ArrayStoreException", "ArrayStoreException"},
        {"notify without the lock", "java.lang.IllegalMonitorStateException", "IllegalMonitorStateException"},
        {"wait for -1 ms", "java.lang.IllegalArgumentException", "IllegalArgumentException"},
        {"a second start of a thread", "java.lang.IllegalThreadStateException", "IllegalThreadStateException"},
        {"a sleep after an interrupt", "java.lang.InterruptedException", "InterruptedException"},
        {"an array too large for any heap", "java.lang.OutOfMemoryError", "OutOfMemoryError"},
        {"a recursion without end", "com.zelk.system.StackOverflowError", "OutOfMemoryError"},
        {"the same recursion again", "com.zelk.system.StackOverflowError", "OutOfMemoryError"},
        {"an array class name with a bad letter", "java.lang.Error", "Error"},
        {"a recursion inside a synchronized method", "com.zelk.system.StackOverflowError", "OutOfMemoryError"},
    };

    private static int zero;
    private static Object nothing;
    private static int depth;
    private static final Object LOCK = new Object();
    private static final int[] NUMBERS = {1, 2, 3};

    /** Raises the runtime's exception kind k the way natives raise them. */
    static native void raiseKind(int k);

    /** The number of kinds the runtime has. */
    static native int kindCount();

    public void run(Check c) throws Throwable {
        c.equal(KINDS.length, kindCount(), "the table has every kind the runtime makes");
        for (int k = 0; k < KINDS.length; k++) {
            check(c, true, k, KINDS[k][0], KINDS[k][1], "kind " + k);
        }
        for (int k = 0; k < OPERATIONS.length; k++) {
            check(c, false, k, OPERATIONS[k][1], OPERATIONS[k][2], OPERATIONS[k][0]);
        }
        c.that(depth > 100, "the recursion went deep before it overflowed (" + depth + ")");
        // The lock of the synchronized frames the overflow unwound is free again.
        final boolean[] got = new boolean[1];
        Thread t = new Thread() {
            public void run() {
                synchronized (LOCK) {
                    got[0] = true;
                }
            }
        };
        t.start();
        t.join();
        c.that(got[0], "the overflow released the lock of the synchronized recursion");
    }

    /**
     * Raises case k (of the kinds, or of the operations) twice: caught by the chain of clauses,
     * and by Throwable alone, to see its class.
     */
    private static void check(Check c, boolean kind, int k, String className, String clause, String what) {
        c.equal(clause, catchingClause(kind, k), what + ": caught by its API class");
        Throwable t = raised(kind, k);
        c.that(t != null, what + ": caught by Throwable");
        c.equal(className, t == null ? null : t.getClass().getName(), what + ": the class of the library");
    }

    /** The clause of CLAUSES that catches case k. */
    private static String catchingClause(boolean kind, int k) {
        int i;
        try {
            raise(kind, k);
            return "nothing thrown";
        } catch (ArrayIndexOutOfBoundsException e) {
            i = 0;
        } catch (StringIndexOutOfBoundsException e) {
            i = 1;
        } catch (IndexOutOfBoundsException e) {
            i = 2;
        } catch (NullPointerException e) {
            i = 3;
        } catch (ArithmeticException e) {
            i = 4;
        } catch (ClassCastException e) {
            i = 5;
        } catch (ArrayStoreException e) {
            i = 6;
        } catch (NegativeArraySizeException e) {
            i = 7;
        } catch (IllegalMonitorStateException e) {
            i = 8;
        } catch (IllegalThreadStateException e) {
            i = 9;
        } catch (IllegalArgumentException e) {
            i = 10;
        } catch (RuntimeException e) {
            i = 11;
        } catch (InterruptedException e) {
            i = 12;
        } catch (IOException e) {
            i = 13;
        } catch (Exception e) {
            i = 14;
        } catch (NoClassDefFoundError e) {
            i = 15;
        } catch (OutOfMemoryError e) {
            i = 16;
        } catch (VirtualMachineError e) {
            i = 17;
        } catch (Error e) {
            i = 18;
        } catch (Throwable e) {
            i = 19;
        }
        return CLAUSES[i];
    }

    /** What case k throws, or null. */
    private static Throwable raised(boolean kind, int k) {
        try {
            raise(kind, k);
        } catch (Throwable t) {
            return t;
        }
        return null;
    }

    /** Raises case k of the kinds or of the operations. */
    private static void raise(boolean kind, int k) throws Throwable {
        if (kind) {
            raiseKind(k);
        } else {
            operation(k);
        }
    }

    /** Runs operation k of OPERATIONS. */
    private static void operation(int k) throws Throwable {
        switch (k) {
            case 0:
                nothing.hashCode();
                break;
            case 1:
                zero = 5 / zero;
                break;
            case 2:
                zero = NUMBERS[3 + zero];
                break;
            case 3:
                zero = ((Integer) (Object) "text").intValue();
                break;
            case 4:
                zero = new byte[zero - 1].length;
                break;
            case 5:
                Object[] strings = new String[1];
                strings[0] = new Integer(1);
                break;
            case 6:
                LOCK.notify();
                break;
            case 7:
                synchronized (LOCK) {
                    LOCK.wait(-1);
                }
                break;
            case 8:
                Thread t = new Thread();
                t.start();
                t.join();
                t.start();
                break;
            case 9:
                Thread.currentThread().interrupt();
                Thread.sleep(1000);
                break;
            case 10:
                zero = new long[0x7ffffff0 + zero].length;
                break;
            case 11:
            case 12:
                recurse(0);
                break;
            case 13:
                Class.forName("[Q");
                break;
            default:
                lockedRecurse(0);
                break;
        }
    }

    /** Recurses until the stack runs out. */
    private static int recurse(int d) {
        depth = d;
        return recurse(d + 1) + 1;
    }

    /** Recurses holding LOCK in every frame. */
    private static int lockedRecurse(int d) {
        synchronized (LOCK) {
            return lockedRecurse(d + 1) + 1;
        }
    }
}

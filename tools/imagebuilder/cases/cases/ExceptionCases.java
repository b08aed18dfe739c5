/* try/catch/finally, exceptions from the runtime and from code, synchronized, nesting. */
package cases;

public class ExceptionCases {
    static class Failure extends RuntimeException {
        int code;

        Failure(int code) {
            this.code = code;
        }
    }

    static final Object LOCK = new Object();
    static int entered;

    public static int divide(int a, int b) {
        try {
            return a / b;
        } catch (ArithmeticException e) {
            return -12345;
        }
    }

    public static int finallyRuns(int a) {
        int r = 0;
        try {
            if ((a & 1) != 0) {
                throw new Failure(a);
            }
            r = 1;
        } catch (Failure f) {
            r = f.code * 10;
        } finally {
            r += 1000;
        }
        return r;
    }

    static int thrower(int a) {
        if (a < 0) {
            throw new Failure(-a);
        }
        int[] x = new int[2];
        return x[a];
    }

    public static int acrossFrames(int a) {
        int local = a * 3;
        Object keep = new int[] {a};
        try {
            return thrower(a) + local;
        } catch (Failure f) {
            return f.code + local + ((int[]) keep)[0];
        } catch (ArrayIndexOutOfBoundsException e) {
            return -1 + local;
        }
    }

    public static int uncaught(int a) {
        return thrower(a);
    }

    public static int nestedTry(int a) {
        int r = 0;
        try {
            try {
                r += thrower(a & 3);
            } finally {
                r += 100;
            }
        } catch (RuntimeException e) {
            r += 10000;
        }
        return r;
    }

    public static int nullPointer(int a) {
        Object o = (a & 1) == 0 ? null : "x";
        try {
            synchronized (o) {
                entered++;
            }
            return 1;
        } catch (NullPointerException e) {
            return 2;
        }
    }

    public static synchronized int syncStatic(int a) {
        return a + 1;
    }

    public static int syncBlock(int a) {
        synchronized (LOCK) {
            if (a < 0) {
                throw new Failure(a);
            }
            return a * 2;
        }
    }

    static synchronized int syncThrower(int a) {
        if ((a & 1) != 0) {
            throw new Failure(a);
        }
        return a;
    }

    synchronized long syncLong(long v) {
        return v * 3;
    }

    /* The unwinder releases the lock of a synchronized method that an exception leaves. */
    public static int syncUnwound(int a) {
        try {
            return syncThrower(a) + syncThrower(a + 1);
        } catch (Failure f) {
            return -f.code;
        }
    }

    public static long syncInstance(int a) {
        ExceptionCases c = new ExceptionCases();
        synchronized (c) {
            return c.syncLong(a) + 1;
        }
    }

    public static int rethrow(int a) {
        try {
            try {
                throw new Failure(a);
            } catch (Failure f) {
                f.code++;
                throw f;
            }
        } catch (Failure g) {
            return g.code;
        }
    }

    public static int classCast(int a) {
        Object o = (a & 1) == 0 ? (Object) "s" : new Object();
        try {
            return ((String) o) == null ? 1 : 2;
        } catch (ClassCastException e) {
            return 3;
        }
    }

    public static long longInLoop(int n) {
        long s = 1;
        for (int i = 0; i < (n & 31); i++) {
            try {
                s = s * 3 + 10 / (i - 5);
            } catch (ArithmeticException e) {
                s = -s;
            }
        }
        return s;
    }
}

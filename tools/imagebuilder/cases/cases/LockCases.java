/*
 * Locks taken and left by compiled code itself when they are free or held once, and by the
 * runtime otherwise: re-entry of the same lock by synchronized methods and blocks, an
 * exception that leaves a re-entered lock, locks on arrays, Strings and classes, locks held
 * while objects move. Type checks and reference array stores that compare the exact class
 * first: exact classes, subclasses, interfaces, arrays and null against every kind of target.
 */
package cases;

public class LockCases {
    static class Failure extends RuntimeException {
        int code;

        Failure(int code) {
            this.code = code;
        }
    }

    static class Counter {
        int value;

        synchronized int deep(int n) {
            value++;
            return n <= 0 ? value : deep(n - 1) + 1;
        }

        synchronized int throwAt(int n, int at) {
            value++;
            if (n == at) {
                throw new Failure(n);
            }
            return n <= 0 ? value : throwAt(n - 1, at);
        }

        synchronized Object self() {
            return this;
        }
    }

    static class SubCounter extends Counter {
    }

    interface Marker {
    }

    static final class Marked extends SubCounter implements Marker {
    }

    static int statics;

    static synchronized int staticDeep(int n) {
        statics++;
        return n <= 0 ? statics : staticDeep(n - 1);
    }

    /* A synchronized method calling itself: the first entry is inline, the rest re-enter. */
    public static int recursion(int a) {
        Counter c = new Counter();
        int r = c.deep(a & 15);
        // Free again: the same object locks and unlocks once more.
        synchronized (c) {
            r += c.value;
        }
        return r + staticDeep(a & 7);
    }

    /* Blocks nested on one object, left in reverse order, then entered again. */
    public static int nestedBlocks(int a) {
        Object o = (a & 1) == 0 ? (Object) new int[a & 7] : "lock";
        int r = 0;
        synchronized (o) {
            r++;
            synchronized (o) {
                r += 2;
                synchronized (o) {
                    r += 4;
                }
            }
            synchronized (o) {
                r += 8;
            }
        }
        synchronized (o) {
            r += 16;
        }
        return r;
    }

    /* An exception leaves a lock entered several times by methods and a block. */
    public static int throwThroughReentry(int a) {
        Counter c = (a & 2) == 0 ? new Counter() : new SubCounter();
        int depth = a & 7;
        int r = 0;
        try {
            synchronized (c) {
                r = c.throwAt(depth, (a >> 3) & 7);
            }
        } catch (Failure f) {
            r = -f.code * 100;
        }
        // Every level was left: the lock is free for an inline entry again.
        synchronized (c) {
            r += c.value;
        }
        return r + c.deep(1);
    }

    /* Locks held across allocations that move the objects holding them. */
    public static int lockedWhileMoving(int a) {
        Counter c = new Counter();
        int sum = 0;
        synchronized (c) {
            for (int i = 0; i < (a & 31); i++) {
                Object[] junk = new Object[] {new int[i], c};
                sum += ((Counter) junk[1]).deep(0) + junk.length;
            }
        }
        return sum + ((Counter) c.self()).value;
    }

    /* A class locked by a static synchronized method inside a block on a String record. */
    public static int classAndStringLocks(int a) {
        int r = 0;
        synchronized ("lock") {
            r = staticDeep(a & 3);
        }
        synchronized ("lock") {
            synchronized ("lock") {
                r += 1;
            }
        }
        return r;
    }

    static Object pick(int k) {
        switch (k) {
            case 0: return null;
            case 1: return new Counter();
            case 2: return new SubCounter();
            case 3: return new Marked();
            case 4: return new int[1];
            case 5: return new Counter[1];
            case 6: return new SubCounter[1];
            case 7: return "s";
            default: return new Object();
        }
    }

    /* instanceof of every kind of object against every kind of target: one bit each. */
    public static int instanceOfTable(int a) {
        Object o = pick((a & 0x7fffffff) % 9);
        int r = 0;
        r |= o instanceof Object ? 1 : 0;
        r |= o instanceof Counter ? 2 : 0;
        r |= o instanceof SubCounter ? 4 : 0;
        r |= o instanceof Marked ? 8 : 0;
        r |= o instanceof Marker ? 16 : 0;
        r |= o instanceof int[] ? 32 : 0;
        r |= o instanceof Counter[] ? 64 : 0;
        r |= o instanceof SubCounter[] ? 128 : 0;
        r |= o instanceof Object[] ? 256 : 0;
        r |= o instanceof String ? 512 : 0;
        return r;
    }

    /* checkcast of every kind of object against every kind of target: one bit per pass. */
    public static int checkCastTable(int a) {
        Object o = pick((a & 0x7fffffff) % 9);
        int r = 0;
        for (int t = 0; t < 10; t++) {
            try {
                Object x;
                switch (t) {
                    case 0: x = (Counter) o; break;
                    case 1: x = (SubCounter) o; break;
                    case 2: x = (Marked) o; break;
                    case 3: x = (Marker) o; break;
                    case 4: x = (int[]) o; break;
                    case 5: x = (Counter[]) o; break;
                    case 6: x = (SubCounter[]) o; break;
                    case 7: x = (Object[]) o; break;
                    case 8: x = (String) o; break;
                    default: x = (Object) o; break;
                }
                r |= x == o ? 1 << t : 0;
            } catch (ClassCastException e) {
                r |= 1 << (t + 16);
            }
        }
        return r;
    }

    static Object[] arrayOf(int k) {
        switch (k) {
            case 0: return new Counter[2];
            case 1: return new SubCounter[2];
            case 2: return new Marker[2];
            case 3: return new String[2];
            case 4: return new int[2][];
            case 5: return new Counter[2][];
            default: return new Object[2];
        }
    }

    /* aastore of every kind of value into every kind of reference array: one bit per store
     * that passed (and reads back the same), one per ArrayStoreException. */
    public static int arrayStoreTable(int a) {
        Object[] arr = arrayOf((a & 0x7fffffff) % 7);
        int r = 0;
        for (int k = 0; k < 9; k++) {
            Object v = k == 4 ? (Object) new int[3] : k == 5 ? (Object) new Counter[0] : pick(k);
            try {
                arr[k & 1] = v;
                r |= arr[k & 1] == v ? 1 << k : 0;
            } catch (ArrayStoreException e) {
                r |= 1 << (k + 16);
            }
        }
        try {
            arr[2] = null;
        } catch (ArrayIndexOutOfBoundsException e) {
            r += 1 << 30;
        }
        return r;
    }

    /* A cast of a value known to be non-null (just allocated) to its exact class and to a
     * class it is not. */
    public static int castKnownNonNull(int a) {
        Object o = (a & 1) == 0 ? (Object) new SubCounter() : new Counter();
        try {
            SubCounter s = (SubCounter) o;
            return s.deep(a & 3);
        } catch (ClassCastException e) {
            return -1;
        }
    }
}

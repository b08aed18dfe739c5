/*
 * The churn itself: each kind of work in a loop of its own, each returning how often it ran
 * so that the caller can say so (and nothing can be left out as unused).
 */
package zelk.churnsuite;

final class Work {
    /** Frames between the catch and the throw. */
    static final int DEPTH = 6;
    /** The last Throwable made, kept only so that each one is used. */
    static Throwable last;
    /** Small arrays kept alive a while by the heap pass, so that they reach every heap page. */
    private static final Object[] RING = new Object[64];

    /** Static operations only. */
    private Work() {
    }

    /** n small arrays made, each kept until the ring comes round again; their total length. */
    static int passThroughHeap(int n) {
        int sum = 0;
        for (int i = 0; i < n; i++) {
            int[] a = new int[4 + (i & 7)];
            RING[i & (RING.length - 1)] = a;
            sum += a.length;
        }
        return sum;
    }

    /** n exceptions thrown DEPTH frames below their catch; how many were caught. */
    static int throwAndCatch(int n) {
        int caught = 0;
        for (int i = 0; i < n; i++) {
            try {
                dive(DEPTH, i);
            } catch (ChurnException e) {
                if (e.seq == i) {
                    caught++;
                }
            }
        }
        return caught;
    }

    /** Calls itself until depth of its frames are on the stack, then throws an exception of round seq. */
    private static int dive(int depth, int seq) throws ChurnException {
        if (depth <= 1) {
            throw new ChurnException(seq);
        }
        return dive(depth - 1, seq) + 1;
    }

    /** n Throwables made and dropped, none thrown; how many were made. */
    static int makeThrowables(int n) {
        int made = 0;
        for (int i = 0; i < n; i++) {
            last = new ChurnException(i);
            made++;
        }
        return made;
    }

    /** n new objects each locked twice over (the second entry gives the lock a Monitor); how many. */
    static int lockEach(int n) {
        int locked = 0;
        for (int i = 0; i < n; i++) {
            Object o = new Object();
            synchronized (o) {
                synchronized (o) {
                    locked++;
                }
            }
        }
        return locked;
    }

    /** n new objects locked twice over, kept: each keeps its lock's Monitor while it lives. */
    static Object[] holdLocks(int n) {
        Object[] held = new Object[n];
        for (int i = 0; i < n; i++) {
            held[i] = new Object();
            synchronized (held[i]) {
                synchronized (held[i]) {
                    held[i].hashCode();
                }
            }
        }
        return held;
    }

    /** Threads kept unstarted while the others are dropped. */
    static final int KEPT_THREADS = 10;

    /**
     * KEPT_THREADS threads made and kept unstarted (named, with a priority asked for), then n
     * more made and dropped unstarted, every third one named; then the kept ones started and
     * joined. How many of the kept ones ran with the name and priority they were made with
     * (none when n is 0).
     */
    static int dropUnstarted(int n) {
        if (n == 0) {
            return 0;
        }
        final int[] ran = new int[KEPT_THREADS];
        Thread[] kept = new Thread[KEPT_THREADS];
        for (int i = 0; i < KEPT_THREADS; i++) {
            final int k = i;
            kept[i] = new Thread(new Runnable() {
                public void run() {
                    ran[k]++;
                }
            }, "kept-" + i);
            kept[i].setPriority(1 + i % 10);
        }
        for (int i = 0; i < n; i++) {
            Thread t = i % 3 == 0 ? new Thread(new Work.Idle(), "dropped-" + i) : new Thread(new Work.Idle());
            if (t.isAlive()) {
                return -1;
            }
        }
        int good = 0;
        for (int i = 0; i < KEPT_THREADS; i++) {
            kept[i].start();
            try {
                kept[i].join();
            } catch (InterruptedException e) {
                return good;
            }
            if (ran[i] == 1 && kept[i].getName().equals("kept-" + i) && kept[i].getPriority() == 1 + i % 10) {
                good++;
            }
        }
        return good;
    }

    /** What a dropped thread would run. */
    static final class Idle implements Runnable {
        /** Nothing: it never starts. */
        public void run() {
        }
    }

    /** n new objects each waited on once for 1 ms; how many waits ended. */
    static int waitOnEach(int n) {
        int waited = 0;
        for (int i = 0; i < n; i++) {
            Object o = new Object();
            synchronized (o) {
                try {
                    o.wait(1);
                    waited++;
                } catch (InterruptedException e) {
                    return waited;
                }
            }
        }
        return waited;
    }
}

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

/*
 * The cost of what makes the runtime keep records of its own beside an object (run by hand,
 * bench/churn.cmake): exceptions thrown and caught a few frames deep, Throwables made there and
 * not thrown, a lock entered and left while another thread holds it, threads started and
 * joined; and the plain loops they are measured against (the same calls returning normally,
 * two threads that only yield). Arguments: the kind and the number of operations; prints how
 * many ran, so that a count of guest instructions of a run of 2n minus a run of n is the
 * instructions of n operations.
 */
package com.zelk.vmtests;

public final class ChurnBench {
    /** Frames between the catch and the throw. */
    private static final int DEPTH = 6;
    /** The lock the two threads of the lock kinds take in turn. */
    private static final Object LOCK = new Object();
    /** The last Throwable made, kept so that each one is used. */
    static Throwable last;
    /** Rounds the started thread of the two-thread kinds ran, and the started threads. */
    static int rounds;

    /** The exception the churn throws, with the round that made it (unchecked: no clause needed). */
    static final class Thrown extends RuntimeException {
        final int seq;

        /** An exception of round seq. */
        Thrown(int seq) {
            this.seq = seq;
        }
    }

    /** No instances. */
    private ChurnBench() {
    }

    /** Runs the kind the first argument names as often as the second says, and says how often it ran. */
    public static void main(String[] args) {
        String kind = args.length > 0 ? args[0] : "throw";
        int n = args.length > 1 ? Integer.parseInt(args[1]) : 10000;
        int done = run(kind, n);
        System.out.println("churn bench " + kind + ": " + done + " of " + n);
    }

    /** n operations of the kind; how many ran (-1 for an unknown kind). */
    static int run(String kind, int n) {
        if (kind.equals("calls")) {
            return calls(n);
        } else if (kind.equals("throw")) {
            return throwAndCatch(n);
        } else if (kind.equals("make")) {
            return make(n);
        } else if (kind.equals("yields")) {
            return inTwoThreads(n, false);
        } else if (kind.equals("lock")) {
            return inTwoThreads(n, true);
        } else if (kind.equals("threads")) {
            return startAndJoin(n);
        }
        return -1;
    }

    /** n rounds of DEPTH calls that return normally: the loop the throws are measured against. */
    static int calls(int n) {
        int sum = 0;
        for (int i = 0; i < n; i++) {
            sum += dive(DEPTH, i, 0);
        }
        return sum == n * DEPTH ? n : -2;
    }

    /** n exceptions thrown DEPTH frames below their catch; how many were caught. */
    static int throwAndCatch(int n) {
        int caught = 0;
        for (int i = 0; i < n; i++) {
            try {
                dive(DEPTH, i, 1);
            } catch (Thrown e) {
                if (e.seq == i) {
                    caught++;
                }
            }
        }
        return caught;
    }

    /** n Throwables made DEPTH frames deep and not thrown; how many were made. */
    static int make(int n) {
        int made = 0;
        for (int i = 0; i < n; i++) {
            made += dive(DEPTH, i, 2) - DEPTH + 1;
        }
        return made;
    }

    /**
     * Calls itself until depth of its frames are on the stack; there, with how 1, throws an
     * exception of round seq, with how 2 makes one and keeps it; the number of frames.
     */
    private static int dive(int depth, int seq, int how) {
        if (depth > 1) {
            return dive(depth - 1, seq, how) + 1;
        }
        if (how == 1) {
            throw new Thrown(seq);
        }
        if (how == 2) {
            last = new Thrown(seq);
        }
        return 1;
    }

    /**
     * Two threads, this one and one it starts, each n / 2 rounds of a yield to the other, with
     * locked inside the lock both take, so that every entry after the first finds it held by
     * the other; the rounds both ran.
     */
    static int inTwoThreads(int n, final boolean locked) {
        final int each = n / 2;
        rounds = 0;
        Thread other = new Thread() {
            public void run() {
                rounds = turns(each, locked);
            }
        };
        other.start();
        int mine = turns(each, locked);
        try {
            other.join();
        } catch (InterruptedException e) {
            return -3;
        }
        return mine + rounds;
    }

    /** n rounds of a yield, inside the lock when locked; how many ran. */
    static int turns(int n, boolean locked) {
        int done = 0;
        for (int i = 0; i < n; i++) {
            if (locked) {
                synchronized (LOCK) {
                    Thread.yield();
                }
            } else {
                Thread.yield();
            }
            done++;
        }
        return done;
    }

    /** n threads started and joined one after another; how many ran. */
    static int startAndJoin(int n) {
        rounds = 0;
        Runnable body = new Runnable() {
            public void run() {
                rounds++;
            }
        };
        for (int i = 0; i < n; i++) {
            Thread t = new Thread(body);
            t.start();
            try {
                t.join();
            } catch (InterruptedException e) {
                return -3;
            }
        }
        return rounds;
    }
}

/*
 * Threads: monitors that keep a shared counter exact under contention, wait/notify hand-offs,
 * sleep that lasts, interrupt that ends a wait and a sleep with InterruptedException, join
 * and isAlive, IllegalMonitorStateException outside a monitor, a monitor released when an
 * exception leaves it, an interrupt that is pending when a sleep begins, counted loops over
 * an array that another thread keeps replacing, and a long counted loop without calls that
 * still lets another thread run.
 */
package com.zelk.vmtests;

public final class ThreadTest implements VmTest {
    /** The shared counter and its lock. */
    private final Object lock = new Object();
    private int counter;

    /** Adds to the counter many times under the lock. */
    final class Adder extends Thread {
        public void run() {
            for (int i = 0; i < 2000; i++) {
                synchronized (lock) {
                    int v = counter;
                    if (i % 100 == 0) {
                        Thread.yield();
                    }
                    counter = v + 1;
                }
            }
        }
    }

    /** A one-slot hand-off between a producer and this thread. */
    static final class Slot {
        private int value = -1;

        synchronized void put(int v) throws InterruptedException {
            while (value != -1) {
                wait();
            }
            value = v;
            notifyAll();
        }

        synchronized int take() throws InterruptedException {
            while (value == -1) {
                wait();
            }
            int v = value;
            value = -1;
            notifyAll();
            return v;
        }
    }

    /** Records how a blocking call ended. */
    static final class Blocker extends Thread {
        private final boolean sleeping;
        volatile String outcome = "running";

        Blocker(boolean sleeping) {
            this.sleeping = sleeping;
        }

        public void run() {
            Object o = new Object();
            try {
                if (sleeping) {
                    Thread.sleep(60000);
                } else {
                    synchronized (o) {
                        o.wait();
                    }
                }
                outcome = "returned";
            } catch (InterruptedException e) {
                outcome = "interrupted";
            }
        }
    }

    /** Runs the thread checks. */
    public void run(Check c) throws InterruptedException {
        Thread[] adders = new Thread[4];
        for (int i = 0; i < adders.length; i++) {
            adders[i] = new Adder();
            adders[i].start();
        }
        for (int i = 0; i < adders.length; i++) {
            adders[i].join();
        }
        c.equal(8000, counter, "synchronized increments are exact");
        c.that(!adders[0].isAlive(), "a joined thread is not alive");
        final Slot slot = new Slot();
        Thread producer = new Thread() {
            public void run() {
                try {
                    for (int i = 0; i < 50; i++) {
                        slot.put(i);
                    }
                } catch (InterruptedException e) {
                    // ends the producer
                }
            }
        };
        producer.start();
        int sum = 0;
        for (int i = 0; i < 50; i++) {
            sum += slot.take();
        }
        producer.join();
        c.equal(49 * 50 / 2, sum, "wait/notify hands every value over once");
        final int[] ran = new int[1];
        Thread withTarget = new Thread(new Runnable() {
            public void run() {
                ran[0]++;
            }
        });
        withTarget.start();
        withTarget.join();
        c.equal(1, ran[0], "a started thread runs its Runnable target once");
        long t0 = System.currentTimeMillis();
        Thread.sleep(50);
        long slept = System.currentTimeMillis() - t0;
        c.that(slept >= 45 && slept < 5000, "sleep lasts (" + slept + " ms)");
        Blocker[] blockers = {new Blocker(true), new Blocker(false)};
        for (int i = 0; i < blockers.length; i++) {
            blockers[i].start();
        }
        Thread.sleep(50);
        for (int i = 0; i < blockers.length; i++) {
            blockers[i].interrupt();
            blockers[i].join();
        }
        c.equal("interrupted", blockers[0].outcome, "interrupt ends a sleep");
        c.equal("interrupted", blockers[1].outcome, "interrupt ends a wait");
        Object o = new Object();
        try {
            o.notify();
            c.that(false, "notify outside the monitor must throw");
        } catch (IllegalMonitorStateException e) {
            c.that(true, "IllegalMonitorStateException outside the monitor");
        }
        synchronized (o) {
            t0 = System.currentTimeMillis();
            o.wait(30);
            slept = System.currentTimeMillis() - t0;
        }
        c.that(slept >= 25 && slept < 5000, "a timed wait returns (" + slept + " ms)");
        synchronized (o) {
            synchronized (o) {
                o.notifyAll();
            }
            o.notify();
        }
        c.that(true, "monitors are reentrant");
        try {
            synchronized (lock) {
                throw new IllegalStateException();
            }
        } catch (IllegalStateException e) {
            // the monitor must have been released on the way out
        }
        final boolean[] entered = new boolean[1];
        Thread other = new Thread() {
            public void run() {
                synchronized (lock) {
                    entered[0] = true;
                }
            }
        };
        other.start();
        other.join();
        c.that(entered[0], "a monitor left by an exception is released");
        final String[] pending = {"running"};
        Thread self = new Thread() {
            public void run() {
                Thread.currentThread().interrupt();
                try {
                    Thread.sleep(10000);
                    pending[0] = "slept";
                } catch (InterruptedException e) {
                    pending[0] = "interrupted";
                }
                try {
                    Thread.sleep(1);
                } catch (InterruptedException e) {
                    pending[0] = "interrupted twice";
                }
            }
        };
        self.start();
        self.join();
        c.equal("interrupted", pending[0], "a pending interrupt ends the next sleep, once");
        loopsWhileAnotherThreadSwapsTheArray(c);
        spinningLoopLetsAnotherThreadRun(c);
        spinningTailCallsLetAnotherThreadRun(c);
        unstartedThreadsHoldSlotsWhileReachable(c);
    }

    /** Threads alive or made and reachable at once, at most. */
    private static final int THREAD_TABLE = 64;

    /**
     * Threads made and not started are held, one slot each, until the table is full: the next
     * one is refused. Once they are dropped, many more can be made and dropped without a
     * collection asked for, and a thread kept unstarted through all of it starts with the name
     * and priority it was given.
     */
    private static void unstartedThreadsHoldSlotsWhileReachable(Check c) throws InterruptedException {
        final int[] ran = new int[1];
        Thread kept = new Thread(new Runnable() {
            public void run() {
                ran[0]++;
            }
        }, "kept");
        kept.setPriority(3);
        Thread[] held = new Thread[THREAD_TABLE];
        int made = 0;
        String refused = null;
        try {
            while (made < held.length) {
                held[made] = new Thread("held " + made);
                made++;
            }
        } catch (Error e) {
            refused = e.getMessage();
        }
        c.equal("too many threads", refused, "a table full of reachable threads refuses another");
        c.equal(THREAD_TABLE, made + 1 + Thread.activeCount(),
                "the table holds the threads made and held, the kept one and those alive");
        held = null;
        int dropped = 0;
        for (int i = 0; i < 4 * THREAD_TABLE; i++) {
            Thread t = i % 2 == 0 ? new Thread("dropped " + i) : new Thread();
            dropped += t.isAlive() ? 0 : 1;
        }
        c.equal(4 * THREAD_TABLE, dropped, "threads made and dropped unstarted leave room for more");
        kept.start();
        kept.join();
        c.equal(1, ran[0], "a thread kept unstarted through it all runs when started");
        c.equal("kept", kept.getName(), "and keeps its name");
        c.equal(3, kept.getPriority(), "and the priority asked for");
    }

    /** Set by the main thread to end the spinning loop. */
    private static boolean stopSpinning;

    /** Iterations a spinning loop may run: far more than one time slice's worth. */
    private static final int SPIN_LIMIT = 1 << 28;

    /**
     * A thread spinning in a long counted loop without calls must still reach a yield point
     * within a bounded number of iterations: the main thread, sleeping meanwhile, gets to run
     * and stops it long before the loop's bound.
     */
    private static void spinningLoopLetsAnotherThreadRun(Check c) throws InterruptedException {
        spinnerLetsAnotherThreadRun(c, false, "a spinning counted loop");
    }

    /**
     * A thread counting by calls of a static method to itself, each its method's last step,
     * neither runs out of stack (the calls run in one frame) nor keeps the main thread from
     * running and stopping it.
     */
    private static void spinningTailCallsLetAnotherThreadRun(Check c) throws InterruptedException {
        spinnerLetsAnotherThreadRun(c, true, "calls of a method to itself");
    }

    /** Starts a spinner (by calls or by a loop), sleeps, stops it and checks where it stopped. */
    private static void spinnerLetsAnotherThreadRun(Check c, final boolean byCalls, String what)
            throws InterruptedException {
        stopSpinning = false;
        final int[] reached = {-1};
        Thread spinner = new Thread() {
            public void run() {
                reached[0] = byCalls ? spinByCalls(0, SPIN_LIMIT) : spin(SPIN_LIMIT);
            }
        };
        spinner.start();
        Thread.sleep(5);
        stopSpinning = true;
        spinner.join();
        c.that(reached[0] >= 0 && reached[0] < SPIN_LIMIT,
                what + " lets another thread run (" + reached[0] + ")");
    }

    /** Counts from i up to n by calling itself, unless told to stop; returns where it stopped. */
    static int spinByCalls(int i, int n) {
        if (i >= n || stopSpinning) {
            return i;
        }
        return spinByCalls(i + 1, n);
    }

    /** Counts up to n unless told to stop; returns where it stopped. */
    static int spin(int n) {
        int x = 0;
        int i = 0;
        for (; i < n; i++) {
            if (stopSpinning) {
                break;
            }
            x ^= i;
        }
        return x == 0x7fffffff ? -2 : i;
    }

    /** The array that another thread replaces while counted loops read it. */
    private static int[] swapped = new int[64];

    /**
     * Counted loops over an array while another thread keeps replacing it with a longer or a
     * shorter one at every yield point: a loop over a local copy reads exactly that copy's
     * elements; a loop that reads the field each time sees only zeros or an
     * ArrayIndexOutOfBoundsException, never an element beyond the array it reads.
     */
    private static void loopsWhileAnotherThreadSwapsTheArray(Check c) throws InterruptedException {
        final boolean[] stop = new boolean[1];
        Thread swapper = new Thread() {
            public void run() {
                for (int k = 0; !stop[0]; k++) {
                    swapped = (k & 1) == 0 ? new int[2] : new int[64];
                    Thread.yield();
                }
            }
        };
        swapper.start();
        int localReads = 0;
        int localLengths = 0;
        int fieldReads = 0;
        int nonZero = 0;
        int faults = 0;
        for (int round = 0; round < 300; round++) {
            int[] local = swapped;
            localLengths += local.length;
            for (int i = 0; i < local.length; i++) {
                localReads += local[i] + 1;
                if ((i & 7) == 0) {
                    Thread.yield();
                }
            }
            try {
                for (int i = 0; i < swapped.length; i++) {
                    nonZero += swapped[i] != 0 ? 1 : 0;
                    fieldReads++;
                    if ((i & 7) == 1) {
                        Thread.yield();
                    }
                }
            } catch (ArrayIndexOutOfBoundsException e) {
                faults++;
            }
        }
        stop[0] = true;
        swapper.join();
        c.equal(localLengths, localReads, "a loop over a local copy reads each element once");
        c.equal(0, nonZero, "a loop over the replaced field reads no element beyond its array");
        c.that(fieldReads > 0, "the loops over the field ran (" + faults + " index faults)");
    }
}

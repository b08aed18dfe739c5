/*
 * Timers in the VM: a one-shot task at its time, fixed-delay and fixed-rate repetition,
 * cancelling a task and a timer, a task whose exception ends its timer, the argument and
 * state checks of scheduling, and a timer whose idle thread ended taking work again.
 * Nothing depends on exact timing: waits have bounds of seconds, and the checks on times use
 * the due times the timer records, which follow from its arithmetic alone.
 */
package com.zelk.vmtests;

import java.util.Date;
import java.util.Timer;
import java.util.TimerTask;

public final class TimerTest implements VmTest {
    /** How long to wait for something that must happen. */
    private static final long PATIENCE = 20000;
    /** How long to watch for something that must not happen. */
    private static final long QUIET = 400;

    /** A task that records its runs. */
    static final class Recorder extends TimerTask {
        private final int cancelAfter;
        private final long busyMillis;
        private final boolean throwing;
        /** When set, the first run cancels this timer. */
        Timer stopTimer;
        int runs;
        final long[] due = new long[40];
        final long[] started = new long[40];

        Recorder(int cancelAfter, long busyMillis, boolean throwing) {
            this.cancelAfter = cancelAfter;
            this.busyMillis = busyMillis;
            this.throwing = throwing;
        }

        public void run() {
            long now = System.currentTimeMillis();
            synchronized (this) {
                if (runs < due.length) {
                    due[runs] = scheduledExecutionTime();
                    started[runs] = now;
                }
                runs++;
                if (runs == 1 && stopTimer != null) {
                    stopTimer.cancel();
                }
                if (runs == cancelAfter) {
                    cancelResult = cancel() ? 1 : 2;
                }
                notifyAll();
            }
            if (busyMillis > 0) {
                try {
                    Thread.sleep(busyMillis);
                } catch (InterruptedException e) {
                    // a shorter run does no harm
                }
            }
            if (throwing) {
                throw new RuntimeException("timer task failure (expected by TimerTest)");
            }
        }

        /** What cancel returned inside run: 1 true, 2 false, 0 not called. */
        int cancelResult;

        /** Waits until at least n runs happened or the patience is spent; the runs so far. */
        synchronized int await(int n) throws InterruptedException {
            long end = System.currentTimeMillis() + PATIENCE;
            while (runs < n) {
                long left = end - System.currentTimeMillis();
                if (left <= 0) {
                    break;
                }
                wait(left);
            }
            return runs;
        }

        /** The runs so far. */
        synchronized int runs() {
            return runs;
        }
    }

    /** Runs the timer checks. */
    public void run(Check c) throws InterruptedException {
        Timer idle = new Timer();
        Recorder first = new Recorder(0, 0, false);
        idle.schedule(first, 0);
        c.equal(1, first.await(1), "a task with delay 0 runs");
        long idleSince = System.currentTimeMillis();

        oneShot(c);
        fixedDelay(c);
        fixedRate(c);
        cancelling(c);
        argumentChecks(c);
        failingTask(c);

        // The idle timer's thread ends after 5 seconds without work; the timer goes on.
        long left = idleSince + 6500 - System.currentTimeMillis();
        if (left > 0) {
            Thread.sleep(left);
        }
        Recorder again = new Recorder(0, 0, false);
        idle.schedule(again, 10);
        c.equal(1, again.await(1), "a timer idle for more than 5 seconds runs new tasks");
        idle.cancel();
    }

    /** A one-shot task runs once, not before its time, knowing the time it was due. */
    private static void oneShot(Check c) throws InterruptedException {
        Timer t = new Timer();
        Recorder byDelay = new Recorder(0, 0, false);
        c.equal(0L, byDelay.scheduledExecutionTime(), "scheduledExecutionTime before the first run");
        long before = System.currentTimeMillis();
        t.schedule(byDelay, 150);
        Date at = new Date(System.currentTimeMillis() + 100);
        Recorder byDate = new Recorder(0, 0, false);
        t.schedule(byDate, at);
        Recorder past = new Recorder(0, 0, false);
        t.schedule(past, new Date(before - 100000));
        c.equal(1, byDelay.await(1), "a delayed task runs");
        c.equal(1, byDate.await(1), "a task at a Date runs");
        c.equal(1, past.await(1), "a task at a past Date runs at once");
        c.that(byDelay.due[0] >= before + 150, "the delay is kept");
        c.that(byDelay.started[0] >= byDelay.due[0], "a task never runs before its time");
        c.equal(at.getTime(), byDate.due[0], "scheduledExecutionTime in run is the Date");
        c.that(byDate.started[0] >= at.getTime(), "a task at a Date does not run early");
        Thread.sleep(QUIET);
        c.that(byDelay.runs() == 1 && byDate.runs() == 1 && past.runs() == 1, "one-shot tasks run once");
        c.that(!byDelay.cancel(), "cancel after the single run returns false");
        t.cancel();
    }

    /** A fixed-delay task counts its period from the start of each run. */
    private static void fixedDelay(Check c) throws InterruptedException {
        Timer t = new Timer();
        Recorder r = new Recorder(5, 30, false);
        t.schedule(r, 0, 100);
        c.equal(5, r.await(5), "a fixed-delay task repeats");
        for (int i = 1; i < 5; i++) {
            c.that(r.due[i] - r.due[i - 1] >= 100, "fixed-delay runs are a period apart");
            c.that(r.due[i] <= r.started[i - 1] + 100, "the delay counts from the start of the run");
            c.that(r.started[i] >= r.due[i], "no run before its time");
        }
        c.equal(1, r.cancelResult, "cancel inside run returns true for a repeating task");
        Thread.sleep(QUIET);
        c.equal(5, r.runs(), "a task cancelled inside its run stops");
        c.that(!r.cancel(), "a second cancel returns false");
        // Fixed delay from a past time: the second run is due a period after the first began.
        Recorder late = new Recorder(3, 0, false);
        long scheduledAt = System.currentTimeMillis();
        t.schedule(late, new Date(scheduledAt - 1000), 100);
        c.equal(3, late.await(3), "a late fixed-delay task repeats");
        c.equal(scheduledAt - 1000, late.due[0], "the first run is due at the given time");
        c.that(late.due[1] >= scheduledAt + 100, "a late fixed-delay task does not catch up");
        t.cancel();
    }

    /** A fixed-rate task is due at whole periods from its first time and catches up when late. */
    private static void fixedRate(Check c) throws InterruptedException {
        Timer t = new Timer();
        Recorder r = new Recorder(14, 0, false);
        long scheduledAt = System.currentTimeMillis();
        long firstTime = scheduledAt - 1000;
        t.scheduleAtFixedRate(r, new Date(firstTime), 100);
        c.equal(14, r.await(14), "a fixed-rate task repeats");
        int caughtUp = 0;
        for (int i = 0; i < 14; i++) {
            c.equal(firstTime + i * 100L, r.due[i], "fixed-rate run " + i + " is due at a whole period");
            c.that(r.started[i] >= r.due[i], "no fixed-rate run before its time");
            if (r.due[i] <= scheduledAt) {
                caughtUp++;
            }
        }
        c.that(caughtUp >= 10, "a fixed-rate task a second late runs 10 times to catch up");
        Recorder byDelay = new Recorder(3, 0, false);
        long before = System.currentTimeMillis();
        t.scheduleAtFixedRate(byDelay, 50, 80);
        c.equal(3, byDelay.await(3), "a fixed-rate task by delay repeats");
        c.that(byDelay.due[0] >= before + 50, "the first fixed-rate run waits for its delay");
        c.equal(byDelay.due[0] + 160, byDelay.due[2], "fixed-rate runs are whole periods apart");
        t.cancel();
    }

    /** Cancelled tasks and timers run nothing more. */
    private static void cancelling(Check c) throws InterruptedException {
        Timer t = new Timer();
        Recorder fresh = new Recorder(0, 0, false);
        c.that(!fresh.cancel(), "cancel of a task never scheduled returns false");
        Recorder waiting = new Recorder(0, 0, false);
        t.schedule(waiting, 300);
        c.that(waiting.cancel(), "cancel of a scheduled task returns true");
        c.that(!waiting.cancel(), "cancel returns true only once");
        Recorder keeps = new Recorder(0, 0, false);
        t.schedule(keeps, 50);
        c.equal(1, keeps.await(1), "other tasks of the timer still run");
        Thread.sleep(QUIET);
        c.equal(0, waiting.runs(), "a cancelled task never runs");

        // The first run of a repeating task cancels its own timer: that run finishes, and neither
        // its next run nor a task queued behind it ever runs.
        Timer stopped = new Timer();
        Recorder stopping = new Recorder(0, 0, false);
        stopping.stopTimer = stopped;
        Recorder queued = new Recorder(0, 0, false);
        stopped.schedule(queued, 300);
        stopped.schedule(stopping, 0, 50);
        c.equal(1, stopping.await(1), "the task that cancels its timer runs");
        Thread.sleep(QUIET + 300);
        c.equal(1, stopping.runs(), "no run after the timer is cancelled");
        c.equal(0, queued.runs(), "queued tasks of a cancelled timer never run");
        try {
            stopped.schedule(new Recorder(0, 0, false), 10);
            c.that(false, "a cancelled timer must refuse tasks");
        } catch (IllegalStateException e) {
            c.that(true, "a cancelled timer refuses tasks");
        }
        stopped.cancel();
        c.that(true, "a second Timer.cancel is harmless");
        t.cancel();
    }

    /** The argument and state checks of scheduling. */
    private static void argumentChecks(Check c) {
        Timer t = new Timer();
        final Timer timer = t;
        final Recorder task = new Recorder(0, 0, false);
        expect(c, "IllegalArgumentException", "delay -1", new Runnable() {
            public void run() {
                timer.schedule(task, -1);
            }
        });
        expect(c, "IllegalArgumentException", "period 0", new Runnable() {
            public void run() {
                timer.schedule(task, 10, 0);
            }
        });
        expect(c, "IllegalArgumentException", "negative fixed-rate period", new Runnable() {
            public void run() {
                timer.scheduleAtFixedRate(task, 10, -5);
            }
        });
        expect(c, "IllegalArgumentException", "a Date before 1970", new Runnable() {
            public void run() {
                timer.schedule(task, new Date(-1));
            }
        });
        expect(c, "IllegalArgumentException", "negative delay with a period", new Runnable() {
            public void run() {
                timer.scheduleAtFixedRate(task, -1, 10);
            }
        });
        expect(c, "NullPointerException", "a null task", new Runnable() {
            public void run() {
                timer.schedule(null, 10);
            }
        });
        expect(c, "NullPointerException", "a null Date", new Runnable() {
            public void run() {
                timer.schedule(task, (Date) null);
            }
        });
        c.that(!task.cancel(), "refused schedules leave the task unscheduled");
        final Recorder once = new Recorder(0, 0, false);
        t.schedule(once, 100000);
        expect(c, "IllegalStateException", "a task scheduled twice", new Runnable() {
            public void run() {
                timer.schedule(once, 10);
            }
        });
        final Timer other = new Timer();
        expect(c, "IllegalStateException", "a task scheduled on a second timer", new Runnable() {
            public void run() {
                other.scheduleAtFixedRate(once, 10, 10);
            }
        });
        once.cancel();
        final Recorder cancelled = new Recorder(0, 0, false);
        cancelled.cancel();
        expect(c, "IllegalStateException", "a cancelled task", new Runnable() {
            public void run() {
                timer.schedule(cancelled, 10);
            }
        });
        other.cancel();
        t.cancel();
    }

    /** Runs r and checks that it throws the exception class named (simple name). */
    private static void expect(Check c, String exception, String what, Runnable r) {
        try {
            r.run();
            c.that(false, what + " must throw " + exception);
        } catch (RuntimeException e) {
            String name = e.getClass().getName();
            c.equal("java.lang." + exception, name, what);
        }
    }

    /** A task that throws ends its timer: later tasks are lost and scheduling is refused. */
    private static void failingTask(Check c) throws InterruptedException {
        Timer t = new Timer();
        Recorder failing = new Recorder(0, 0, true);
        Recorder after = new Recorder(0, 0, false);
        t.schedule(failing, 0);
        t.schedule(after, 300);
        c.equal(1, failing.await(1), "the failing task runs");
        boolean refused = false;
        long end = System.currentTimeMillis() + PATIENCE;
        while (!refused && System.currentTimeMillis() < end) {
            try {
                t.schedule(new Recorder(0, 0, false), 100000);
                Thread.sleep(20);
            } catch (IllegalStateException e) {
                refused = true;
            }
        }
        c.that(refused, "a timer whose task threw refuses new tasks");
        Thread.sleep(QUIET);
        c.equal(0, after.runs(), "the other tasks of a failed timer never run");
        t.cancel();
    }
}

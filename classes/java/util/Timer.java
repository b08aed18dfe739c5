/*
 * Runs TimerTasks on one background thread per Timer. The Timer hands each task to its
 * TimerThread; a thread that ended after a while without work is replaced by a fresh one on
 * the next schedule, while a cancelled timer, or one whose task threw, refuses new tasks.
 */
package java.util;

public class Timer {
    /** The current timer thread. */
    private TimerThread thread;

    /** A timer with its thread started. */
    public Timer() {
        thread = new TimerThread();
        thread.start();
    }

    /** Runs task once at time. */
    public void schedule(TimerTask task, Date time) {
        scheduleTask(task, time.getTime(), -1, false, false);
    }

    /** Runs task once after delay milliseconds. */
    public void schedule(TimerTask task, long delay) {
        scheduleTask(task, delayedTime(delay), -1, false, false);
    }

    /** Runs task from firstTime on, each run period milliseconds after the start of the previous. */
    public void schedule(TimerTask task, Date firstTime, long period) {
        scheduleTask(task, firstTime.getTime(), period, true, false);
    }

    /** Runs task after delay, each run period milliseconds after the start of the previous. */
    public void schedule(TimerTask task, long delay, long period) {
        scheduleTask(task, delayedTime(delay), period, true, false);
    }

    /** Runs task from firstTime on at firstTime + k * period; late runs catch up. */
    public void scheduleAtFixedRate(TimerTask task, Date firstTime, long period) {
        scheduleTask(task, firstTime.getTime(), period, true, true);
    }

    /** Runs task after delay at fixed multiples of period; late runs catch up. */
    public void scheduleAtFixedRate(TimerTask task, long delay, long period) {
        scheduleTask(task, delayedTime(delay), period, true, true);
    }

    /** Ends the timer: a running task finishes, no other task runs, and no task can be added. */
    public void cancel() {
        // Under the Timer's monitor, so that a thread replacing an idle one is never missed.
        synchronized (this) {
            thread.cancelThread();
        }
    }

    /** Now plus delay; IllegalArgumentException for a negative delay. */
    private static long delayedTime(long delay) {
        if (delay < 0) {
            throw new IllegalArgumentException();
        }
        return System.currentTimeMillis() + delay;
    }

    /** Checks the arguments and the timer, then hands the task to the timer thread. */
    private void scheduleTask(TimerTask task, long time, long period, boolean repeating, boolean fixedRate) {
        if (time < 0) {
            throw new IllegalArgumentException();
        }
        if (repeating && period < 1) {
            throw new IllegalArgumentException();
        }
        if (task == null) {
            throw new NullPointerException();
        }
        if (task.isCancelled() || task.scheduled) {
            throw new IllegalStateException();
        }
        synchronized (this) {
            TimerThread t = thread;
            if (!t.isUsable()) {
                throw new IllegalStateException();
            }
            task.claim(time, repeating ? period : -1, fixedRate);
            if (!t.addTask(task)) {
                // The thread ended for want of work: a fresh one takes over.
                t = new TimerThread();
                thread = t;
                t.addTask(task);
                t.start();
            }
        }
    }
}

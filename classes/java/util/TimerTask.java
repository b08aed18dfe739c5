/*
 * A task a Timer runs once or repeatedly. Its state changes are made under its own lock, so
 * that cancel and the timer thread agree on whether a run still happens.
 */
package java.util;

public abstract class TimerTask implements Runnable {
    /** Guards the state below against cancel. */
    private final Object lock = new Object();
    /** Set once the task has been given to a Timer. */
    boolean scheduled;
    /** Set by cancel, and by the timer thread after the single run of a one-shot task. */
    boolean cancelled;
    /** When the task is due next, in milliseconds since 1970. */
    long nextTime;
    /** The repetition period; -1 for a one-shot task. */
    long period;
    /** The due time of the latest run. */
    long lastTime;
    boolean fixedRate;
    /** Link of the pending list and of the queue of a timer thread. */
    TimerTask next;

    /** For subclasses. */
    protected TimerTask() {
    }

    /** The work of the task. */
    public abstract void run();

    /** Stops further runs; true when this prevented at least one run of a scheduled task. */
    public boolean cancel() {
        synchronized (lock) {
            boolean wasPending = scheduled && !cancelled;
            cancelled = true;
            return wasPending;
        }
    }

    /** The time the latest run was due (0 before the first run). */
    public long scheduledExecutionTime() {
        synchronized (lock) {
            return lastTime;
        }
    }

    /**
     * Marks the task scheduled with its first time and period; IllegalStateException when it
     * was cancelled or scheduled before. Checking and marking is one step, so one task can
     * never be handed to two timers.
     */
    void claim(long time, long period, boolean fixedRate) {
        synchronized (lock) {
            if (cancelled || scheduled) {
                throw new IllegalStateException();
            }
            scheduled = true;
            nextTime = time;
            this.period = period;
            this.fixedRate = fixedRate;
        }
    }

    /**
     * Prepares the run that is due now: records its due time and the next one (a fixed-delay
     * task counts from now, before it runs); a one-shot task is finished. False when the task
     * was cancelled and must not run.
     */
    boolean beginRun(long now) {
        synchronized (lock) {
            if (cancelled) {
                return false;
            }
            lastTime = nextTime;
            if (period < 0) {
                cancelled = true;
            } else {
                nextTime = (fixedRate ? nextTime : now) + period;
            }
            return true;
        }
    }

    /** Whether the task will not run again. */
    boolean isCancelled() {
        synchronized (lock) {
            return cancelled;
        }
    }
}

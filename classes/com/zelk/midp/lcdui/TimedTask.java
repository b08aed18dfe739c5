/*
 * One timed task of an event thread: a deadline in ticks, the Runnable (null once cancelled)
 * and the period in ticks (0 for one shot), linked into the loop's unordered list.
 */
package com.zelk.midp.lcdui;

public final class TimedTask implements UiTimer {
    TimedTask next;
    int deadline;
    Runnable runnable;
    int period;

    /** A task due ticks from now; a negative delay is refused. */
    TimedTask(Runnable r, int delayMs, int ticks, boolean repeat, int now) {
        if (delayMs < 0) {
            throw new IllegalArgumentException();
        }
        runnable = r;
        deadline = now + ticks;
        period = repeat ? ticks : 0;
    }

    public void cancel() {
        runnable = null;
        period = 0;
    }

    /**
     * Runs the task once; true when it stays (a period moved its deadline on). A task that
     * was cancelled does not run.
     */
    boolean fire(int now) {
        Runnable r = runnable;
        if (r == null) {
            return false;
        }
        r.run();
        if (period != 0 && runnable != null) {
            deadline = now + period;
            return true;
        }
        return false;
    }
}

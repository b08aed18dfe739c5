/*
 * The handle of a task scheduled from outside the loop: cancelling drops the task and tells
 * its Runnable when that is a UiTask.
 */
package com.zelk.midp.lcdui;

public final class UiTimerHandle implements UiTimer {
    final TimedTask task;
    final Runnable runnable;

    UiTimerHandle(TimedTask task, Runnable runnable) {
        this.task = task;
        this.runnable = runnable;
    }

    public void cancel() {
        task.cancel();
        if (runnable instanceof UiTask) {
            ((UiTask) runnable).cancelled();
        }
    }
}

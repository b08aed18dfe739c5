/*
 * A Runnable of the application manager as an event-thread task: cancelling tells nothing.
 */
package com.zelk.midp.lcdui;

public final class ScheduledRunnable implements UiTask {
    final Runnable target;

    public ScheduledRunnable(Runnable target) {
        this.target = target;
    }

    public void run() {
        target.run();
    }

    public void cancelled() {
    }
}

/*
 * The repeating task of a backlight flash: toggles the light until the end time, then ends
 * the flash; cancelling restores the light the control saved.
 */
package com.zelk.midp.lcdui;

final class BacklightBlinkTask implements UiTask {
    final long endTime;
    boolean lit;
    final FeedbackControl owner;

    BacklightBlinkTask(FeedbackControl owner, long endTime) {
        this.owner = owner;
        this.endTime = endTime;
    }

    public void run() {
        if (System.currentTimeMillis() >= endTime) {
            owner.stopFlash();
            return;
        }
        lit = !lit;
        FeedbackControl.setBoolean(6, lit);
    }

    public void cancelled() {
        FeedbackControl.setBoolean(6, owner.savedLight != 0);
    }
}

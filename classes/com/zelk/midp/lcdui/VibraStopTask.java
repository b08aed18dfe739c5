/*
 * Switches the vibrator off when it runs or is cancelled.
 */
package com.zelk.midp.lcdui;

final class VibraStopTask implements UiTask {
    private final FeedbackControl control;

    VibraStopTask(FeedbackControl c) {
        control = c;
    }

    public void run() {
        control.vibraOff();
    }

    public void cancelled() {
        control.vibraOff();
    }
}

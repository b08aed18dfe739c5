/*
 * The backlight and vibrator of one Display: flashing by a repeating task on the event
 * thread, vibration by a one-shot task that switches the vibrator off. The abilities are read
 * once from the device properties (1 vibrator, 6 backlight, 15 backlight levels).
 */
package com.zelk.midp.lcdui;

import com.zelk.system.DeviceProperties;

public final class FeedbackControl {
    final UiEventLoop eventLoop;
    final boolean hasBacklight;
    final boolean hasBacklightLevels;
    final boolean hasVibrator;
    /** The light state to restore when a flash ends (the one field for it). */
    byte savedLight;
    UiTimer flashTask;
    UiTimer vibraTask;

    FeedbackControl(UiEventLoop loop) {
        eventLoop = loop;
        hasBacklight = DeviceProperties.isSupported(6);
        hasBacklightLevels = DeviceProperties.isSupported(15);
        hasVibrator = DeviceProperties.isSupported(1);
    }

    public boolean hasBacklight() {
        return hasBacklight;
    }

    public boolean hasVibrator() {
        return hasVibrator;
    }

    /** Sets a boolean device property; false when the device does not support it. */
    static boolean setBoolean(int id, boolean on) {
        if (!DeviceProperties.isSupported(id)) {
            return false;
        }
        DeviceProperties.setBooleanProperty(id, on);
        return true;
    }

    /** Flashes the backlight for duration milliseconds. */
    public boolean flash(int duration) {
        savedLight = 1;
        try {
            if (!setBoolean(6, true)) {
                return false;
            }
            if (hasBacklightLevels) {
                DeviceProperties.setInt(15, duration);
                return true;
            }
            int d = Math.max(duration, 200);
            BacklightBlinkTask task = new BacklightBlinkTask(this, System.currentTimeMillis() + d);
            if (flashTask != null) {
                flashTask.cancel();
            }
            flashTask = eventLoop.scheduleTask(task, 100, true);
            return true;
        } catch (Exception e) {
            setBoolean(6, savedLight != 0);
            return false;
        }
    }

    /** Ends a flash: the task's cancel notice restores the light. */
    public void stopFlash() {
        if (flashTask == null) {
            setBoolean(6, savedLight != 0);
        } else {
            UiTimer t = flashTask;
            flashTask = null;
            t.cancel();
        }
    }

    /** Runs the vibrator for duration milliseconds. */
    public boolean vibrate(int duration) {
        try {
            if (!DeviceProperties.isSupported(1)) {
                return false;
            }
            DeviceProperties.setInt(1, duration);
            stopVibrate();
            setBoolean(1, true);
            vibraTask = eventLoop.scheduleTask(new VibraStopTask(this), duration, false);
            return true;
        } catch (Exception e) {
            setBoolean(1, false);
            return false;
        }
    }

    /** Stops a running vibration (the task's cancel notice switches it off). */
    public void stopVibrate() {
        if (vibraTask != null) {
            vibraTask.cancel();
        }
    }

    /** Switches the vibrator off. */
    void vibraOff() {
        setBoolean(1, false);
        vibraTask = null;
    }
}

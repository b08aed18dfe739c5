/*
 * The backlight and the vibrator for Nokia games, over the current MIDlet's Display and the
 * device properties.
 */
package com.nokia.mid.ui;

import com.zelk.system.DeviceProperties;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.LcduiAccess;

public class DeviceControl {
    /** The device property of the backlight (accepted and ignored by the device). */
    private static final int BACKLIGHT = 6;
    /** The device property whose support says that the device has a vibrator. */
    private static final int VIBRATOR = 1;

    public DeviceControl() {
    }

    public static void setLights(int num, int level) {
        if (level < 0 || level > 100 || num != 0) {
            throw new IllegalArgumentException();
        }
        DeviceProperties.setBooleanProperty(BACKLIGHT, level > 0);
    }

    public static void flashLights(long duration) {
        Display d = LcduiAccess.currentMidletDisplay();
        if (d != null) {
            d.flashBacklight(cut(duration));
        }
    }

    public static void startVibra(int frequency, long duration) {
        if (frequency < 0 || frequency > 100) {
            throw new IllegalArgumentException();
        }
        Display d = LcduiAccess.currentMidletDisplay();
        if (d == null) {
            return;
        }
        int ms = frequency == 0 ? 0 : cut(duration);
        // A Display in the background answers false too; only a device without a vibrator
        // is the application's error.
        if (!d.vibrate(ms) && !DeviceProperties.isSupported(VIBRATOR)) {
            throw new IllegalStateException();
        }
    }

    public static void stopVibra() {
        Display d = LcduiAccess.currentMidletDisplay();
        if (d != null) {
            d.vibrate(0);
        }
    }

    /** A duration cut to the int range (a negative one passes on to the Display's check). */
    private static int cut(long duration) {
        if (duration > Integer.MAX_VALUE) {
            return Integer.MAX_VALUE;
        }
        return duration < Integer.MIN_VALUE ? Integer.MIN_VALUE : (int) duration;
    }
}

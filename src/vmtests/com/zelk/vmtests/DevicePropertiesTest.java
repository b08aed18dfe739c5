/*
 * Device properties: the lights on for a time, replaced by a longer time, on without limit
 * and off; ids 6 and 8 accepted and ignored, every other id refused; no string property, so
 * the property hook answers null for "imei" keys.
 */
package com.zelk.vmtests;

import com.zelk.system.DeviceProperties;
import com.zelk.system.PropertyHook;
import com.zelk.system.Task;

public final class DevicePropertiesTest implements VmTest {
    /** Whether the device's lights are on. */
    private static native boolean lightsOn();

    /** Milliseconds until the lights go off, or -1 without limit. */
    private static native int lightsLeft();

    public void run(Check c) {
        c.that(DeviceProperties.isSupported(DeviceProperties.LIGHTS), "the lights are supported");
        c.that(!DeviceProperties.isSupported(6) && !DeviceProperties.isSupported(DeviceProperties.IDENTITY),
            "ids 6 and 14 are not supported");

        DeviceProperties.setInt(DeviceProperties.LIGHTS, 500);
        c.that(lightsOn() && lightsLeft() > 0 && lightsLeft() <= 500, "lights on for 500 ms: " + lightsLeft());
        DeviceProperties.setInt(DeviceProperties.LIGHTS, 2000);
        c.that(lightsLeft() > 500 && lightsLeft() <= 2000, "a longer setting replaces the first: " + lightsLeft());
        DeviceProperties.setInt(DeviceProperties.LIGHTS, 0);
        c.that(lightsOn() && lightsLeft() > 500, "a time of 0 changes nothing");
        DeviceProperties.setBooleanProperty(DeviceProperties.LIGHTS, true);
        c.that(lightsOn() && lightsLeft() == -1, "lights on without limit");
        DeviceProperties.setBooleanProperty(DeviceProperties.LIGHTS, false);
        c.that(!lightsOn(), "lights off at once");

        DeviceProperties.setInt(6, 1);
        DeviceProperties.setInt(8, 1);
        DeviceProperties.setBooleanProperty(6, true);
        c.that(refusedInt(7), "id 7 is refused");
        c.that(refusedBoolean(8), "id 8 takes no boolean");
        boolean noString = false;
        try {
            DeviceProperties.getString(DeviceProperties.IDENTITY);
        } catch (IllegalArgumentException e) {
            noString = true;
        }
        c.that(noString, "no string property");

        PropertyHook before = Task.getPropertyHook();
        DeviceProperties.installPropertyHook();
        try {
            c.that(System.getProperty("imei") == null, "imei is null");
            c.that(System.getProperty("PHONE.IMEI") == null, "a key ending in .IMEI is null");
            c.that(DeviceProperties.getSystemProperty("x.imei") == null, "the hook answers null itself");
        } finally {
            Task.setPropertyHook(before);
        }
    }

    /** Whether setInt refuses id with IllegalArgumentException. */
    private static boolean refusedInt(int id) {
        try {
            DeviceProperties.setInt(id, 1);
            return false;
        } catch (IllegalArgumentException e) {
            return true;
        }
    }

    /** Whether setBooleanProperty refuses id with IllegalArgumentException. */
    private static boolean refusedBoolean(int id) {
        try {
            DeviceProperties.setBooleanProperty(id, true);
            return false;
        } catch (IllegalArgumentException e) {
            return true;
        }
    }
}

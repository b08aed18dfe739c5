/*
 * Device functions by numeric property id: 1 the lights (the notification LED, on without
 * limit or for a number of milliseconds), 6 and 8 accepted and ignored, 14 the device identity
 * (asked only through the property hook for "imei" keys). Every other id is refused with
 * IllegalArgumentException by the natives.
 */
package com.zelk.system;

public final class DeviceProperties {
    /** The lights: the notification LED. */
    public static final int LIGHTS = 1;
    /** The device identity string (IMEI). */
    public static final int IDENTITY = 14;

    /** No instances. */
    private DeviceProperties() {
    }

    /** The string property id; IllegalArgumentException for every id this device has. */
    public static synchronized String getString(int id) {
        getStringProperty(id);
        return null;
    }

    /** Sets a boolean property: the lights on without limit (true) or off (false). */
    public static synchronized void setBooleanProperty(int id, boolean value) {
        setBoolean(id, value ? 1 : 0);
    }

    /** Sets an int property: the lights on for value milliseconds (nothing for value <= 0). */
    public static synchronized void setInt(int id, int value) {
        setIntProperty(id, value);
    }

    /** Whether the device supports the property id. */
    public static synchronized boolean isSupported(int id) {
        return isPropertySupported(id) != 0;
    }

    /**
     * The hook's answer for a system property key: the device identity for "imei" or a key
     * ending in ".imei" (either without case) when the device offers it, else null.
     */
    public static String getSystemProperty(String key) {
        if (!isSupported(IDENTITY)) {
            return null;
        }
        int n = key.length();
        boolean imei = n == 4 ? key.equalsIgnoreCase("imei")
            : n >= 6 && key.substring(n - 5).equalsIgnoreCase(".imei");
        return imei ? getString(IDENTITY) : null;
    }

    /** Installs the hook through which System.getProperty answers the device's keys. */
    public static void installPropertyHook() {
        Task.setPropertyHook(new Hook());
    }

    /** System.getProperty's last layer over the device properties. */
    private static final class Hook implements PropertyHook {
        public String getSystemProperty(String key) {
            return DeviceProperties.getSystemProperty(key);
        }
    }

    private static native int setBoolean(int id, int value);

    private static native int setIntProperty(int id, int value);

    private static native int getStringProperty(int id);

    private static native int isPropertySupported(int id);
}

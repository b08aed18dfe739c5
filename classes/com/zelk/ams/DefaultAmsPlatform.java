/*
 * The platform services of this system: AmsPlatform as it stands, with no operation added.
 */
package com.zelk.ams;

public class DefaultAmsPlatform extends AmsPlatform {
    /** Cleared by the class initialiser. */
    private static Object pending;

    static {
        pending = null;
    }

    /** Makes the singleton. */
    public DefaultAmsPlatform() {
    }
}

/*
 * The last layer of System.getProperty: answers the keys that neither the native property
 * list nor the image's table holds (the device identity keys).
 */
package com.zelk.system;

public interface PropertyHook {
    /** The value of key, or null. */
    String getSystemProperty(String key);
}

/*
 * The concrete localized-text object: its static initialiser, run with the others at start,
 * makes the one instance.
 */
package com.zelk.system;

final class DeviceLocalizedStrings extends LocalizedStrings {
    static {
        new DeviceLocalizedStrings();
    }
}

/*
 * The time base of the LCDUI event threads, in microseconds; tests put a fake clock in.
 */
package com.zelk.midp.lcdui;

public interface UiClock {
    /** The current time in microseconds. */
    long micros();
}

/*
 * The application manager's handler of the system events that the event dispatcher does not
 * forward to the display: the exit key and orientation changes.
 */
package com.zelk.system;

public interface SystemEventSink {
    /** The exit (End) key was released. */
    void onExitKey();

    /** The screen was rotated; rotation is 0..3 (quarter turns). */
    void setScreenRotation(int rotation);
}

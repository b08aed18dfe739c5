/*
 * What the LCDUI code asks of the MIDlet scheduler: foreground and background requests of a
 * Display and the system words the event thread takes. The application manager installs its
 * scheduler with LcduiHooks.setScheduler; without one the requests are dropped.
 */
package com.zelk.midp.lcdui;

public interface SchedulerHook {
    /** A Display asks for the foreground (true) or the background (false). */
    void setDisplayHold(Object display, boolean foreground);

    /** The system-key prompt (word 0x39). */
    void showSystemKeyPrompt();

    /** The platform suspends the VM (word 0x1039). */
    void suspendVm();

    /** The platform resumes the VM (word 0x2039). */
    void resumeVm();
}

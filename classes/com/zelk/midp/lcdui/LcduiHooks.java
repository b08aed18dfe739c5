/*
 * The hooks the application manager fills in for the LCDUI code, as the event dispatcher's
 * system event sink is filled in: the scheduler.
 */
package com.zelk.midp.lcdui;

public final class LcduiHooks {
    private static SchedulerHook scheduler;

    /** No instances. */
    private LcduiHooks() {
    }

    /** Installs the scheduler (null removes it). */
    public static synchronized void setScheduler(SchedulerHook s) {
        scheduler = s;
    }

    /** The installed scheduler, or null. */
    public static synchronized SchedulerHook scheduler() {
        return scheduler;
    }
}

/*
 * The codes the application manager tells the platform through the request hook beside the
 * platform request itself (PlatformRequests.PLATFORM_REQUEST): what the manager did, for a
 * port that follows it. This platform acts on none of them (the hook answers 0), so each
 * subcode below is named for the code it goes with.
 */
package com.zelk.net;

public final class PlatformHooks {
    /** A selection ended: the chosen MIDlet's number, or SELECTION_NONE or SELECTION_CANCELLED. */
    public static final int SELECTION = 1;
    /** Nothing to select: no visible suite. */
    public static final int SELECTION_NONE = -3;
    /** The user cancelled the selection. */
    public static final int SELECTION_CANCELLED = -4;

    /** An install ended: DONE, or the failed command's result. */
    public static final int INSTALL = 2;
    /** A preinstallation ended: DONE, PREINSTALL_FAILED (with the message) or PREINSTALL_CANCELLED. */
    public static final int PREINSTALL = 3;
    public static final int PREINSTALL_FAILED = 2;
    public static final int PREINSTALL_CANCELLED = 4;
    /** An install status report: DONE (sent), NO_REPORT_URL or REPORT_FAILED. */
    public static final int REPORT = 6;
    public static final int NO_REPORT_URL = 2;
    public static final int REPORT_FAILED = 5;
    /** An install was cancelled: CANCELLED_BY_USER. */
    public static final int CANCEL = 7;
    public static final int CANCELLED_BY_USER = 2;
    /** An install's commit: DONE or ROLLED_BACK. */
    public static final int COMMIT = 8;
    public static final int ROLLED_BACK = 2;
    /** The subcode of an outcome that went as asked (install, preinstall, report, commit). */
    public static final int DONE = 1;

    /** The foreground changed: FOREGROUND_MIDLET (with its class name) or FOREGROUND_MANAGER. */
    public static final int FOREGROUND = 9;
    /** A suite's MIDlet came to the foreground. */
    public static final int FOREGROUND_MIDLET = 1;
    /** The manager came to the foreground, or nothing did. */
    public static final int FOREGROUND_MANAGER = 2;

    /** A notice: NOTICE_EVENT, or a run's result that the platform hears of. */
    public static final int NOTICE = 13;
    /** The manager's event of the record kind arrived. */
    public static final int NOTICE_EVENT = 0;

    /** A launch is recorded for the next run: LAUNCH_FROM_MANAGER or LAUNCH_TEST_SUITE. */
    public static final int LAUNCH = 14;
    /** The manager launches a MIDlet ({storage name, MIDlet index}). */
    public static final int LAUNCH_FROM_MANAGER = 18;
    /** The test runner runs the suite it installed ({storage name, 1}). */
    public static final int LAUNCH_TEST_SUITE = 19;

    /** A MIDlet's run changed: the subcodes below, with Boolean.TRUE. */
    public static final int MIDLET = 15;
    /** The manager, the task manager or another MIDlet came to the front. */
    public static final int FRONT_MANAGER = 1;
    public static final int FRONT_TASK_MANAGER = 3;
    public static final int FRONT_MIDLET = 5;
    /** A MIDlet other than a system MIDlet registered. */
    public static final int MIDLET_REGISTERED = 7;
    /** A suite other than the manager starts. */
    public static final int SUITE_STARTS = 9;

    /** The task manager's mode changed: the subcode is the mode. */
    public static final int TASK_MANAGER_MODE = 19;

    /** No instances. */
    private PlatformHooks() {
    }
}

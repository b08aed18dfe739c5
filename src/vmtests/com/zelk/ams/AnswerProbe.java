/*
 * Test access to the install screens' wait for the user: a set of screens over the manager's
 * Display, its show (of a screen or an alert) and wait, and whether a thread waits in it.
 */
package com.zelk.ams;

import javax.microedition.lcdui.Displayable;

public final class AnswerProbe {
    private AnswerProbe() {
    }

    /**
     * Install screens on m's Display for a request nothing runs (the manager's own: the test
     * thread's Display may be an earlier manager's).
     */
    public static AmsScreens screens(Manager m) {
        return new AmsScreens(m, m.display,
                new InstallRequest("file:///none.jad", false, InstallRequest.ORIGIN_COMMAND));
    }

    /** Shows d as a question of s with no exit-key command. */
    public static void show(AmsScreens s, Displayable d) {
        s.show(d, null, null, null);
    }

    /** Shows alert as s shows its alerts: over d when given (d follows it), else alone. */
    public static void showAlert(AmsScreens s, Displayable d, javax.microedition.lcdui.Alert alert) {
        s.show(d, null, alert, null);
    }

    /** A thread that waits for the user's answer on s, started. */
    public static Thread startWaiter(final AmsScreens s) {
        Thread t = new Thread() {
            public void run() {
                s.waitForUser();
            }
        };
        t.start();
        return t;
    }

    /** Whether a thread waits in s for the user's answer. */
    public static boolean waiting(AmsScreens s) {
        synchronized (s) {
            return s.waiting;
        }
    }
}

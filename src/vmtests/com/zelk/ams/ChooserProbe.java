/*
 * Test access to the manager's folder chooser: whether the installer's thread still waits
 * for its answer.
 */
package com.zelk.ams;

public final class ChooserProbe {
    private ChooserProbe() {
    }

    /** Whether a thread of m waits in chooseFolder for the user's answer. */
    public static boolean waiting(Manager m) {
        synchronized (m.dialogs) {
            return m.dialogs.choosing;
        }
    }
}

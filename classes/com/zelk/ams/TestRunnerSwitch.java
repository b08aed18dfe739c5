/*
 * The key action of the start screen: typing its sequence makes the test runner available in
 * the manager. It is a test facility: builds without the test facilities ignore the sequence.
 */
package com.zelk.ams;

public final class TestRunnerSwitch implements Runnable {
    /** Enables the test runner in the selector and saves it, once. */
    public void run() {
        if (!SecurityBuild.TEST_FACILITIES) {
            return;
        }
        synchronized (SelectorStream.lock) {
            if (SelectorStream.tckRunnerEnabled || SelectorStream.root == null) {
                return;
            }
            SelectorStream.tckRunnerEnabled = true;
            try {
                SelectorStream.save(SelectorStream.root);
            } catch (java.io.IOException e) {
                // enabled for this run; the next save keeps it
            }
        }
    }
}

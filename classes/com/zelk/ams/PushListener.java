/*
 * The push listener: one thread per run of the Java side that waits for the next deliverable
 * registration and hands it to the scheduler, at most one every 5 seconds.
 */
package com.zelk.ams;

import com.zelk.system.AsynchNative;

final class PushListener implements Runnable {
    /** Milliseconds between two deliveries. */
    static final int PAUSE = 5000;

    public void run() {
        for (;;) {
            // A delivery is handled only while the run's MIDlets are up: before that the task
            // manager cannot ask, and a delivery finished unasked would drop its messages.
            while (!Scheduler.isRunning()) {
                try {
                    Thread.sleep(200);
                } catch (InterruptedException e) {
                    // look again
                }
            }
            int entry = 0;
            while (AsynchNative.asynchNativeStep()) {
                entry = PushRegistryImpl.waitForPush0(false);
            }
            if (entry != 0) {
                PushLaunch.handlePush(entry);
            }
            try {
                Thread.sleep(PAUSE);
            } catch (InterruptedException e) {
                // the next wait starts early
            }
        }
    }
}

/*
 * The push listener: one thread per run of the Java side that waits for the next deliverable
 * registration and hands it to the scheduler, at most one every 5 seconds.
 */
package com.zelk.ams;

import com.zelk.system.AsynchNative;

final class PushListener implements Runnable {
    /** Milliseconds between two deliveries. */
    static final int PAUSE = 5000;

    /** Set when the run ends: the thread then ends too, so that it never outlives the run. */
    private volatile boolean stopped;

    /** Ends the listener: its wait is woken and finds the stop flag set. */
    void stop() {
        stopped = true;
        PushRegistryImpl.wakeListener0();
    }

    public void run() {
        while (!stopped) {
            // A delivery is handled only while the run's MIDlets are up: before that the task
            // manager cannot ask, and a delivery finished unasked would drop its messages.
            while (!Scheduler.isRunning() && !stopped) {
                try {
                    Thread.sleep(200);
                } catch (InterruptedException e) {
                    // look again
                }
            }
            int entry = 0;
            while (AsynchNative.asynchNativeStep()) {
                entry = PushRegistryImpl.waitForPush0(stopped);
            }
            if (entry != 0) {
                if (stopped) {
                    PushRegistryImpl.finishDelivery0(entry);
                    break;
                }
                PushLaunch.handlePush(entry);
            }
            for (int slept = 0; slept < PAUSE && !stopped; slept += 200) {
                try {
                    Thread.sleep(200);
                } catch (InterruptedException e) {
                    // the next wait starts early
                    break;
                }
            }
        }
    }
}

/*
 * One headless run of a suite's MIDlet as the application manager makes it: the Java side set
 * up as the manager leaves it (MIDlet map, toolkit, command state, exception listeners), the
 * scheduler running the suite on a thread of its own, and the end that lets the Java side end
 * (every MIDlet destroyed, the scheduler's thread joined, the suite released, the broker's
 * worker stopped) before the counts are printed.
 */
package com.zelk.vmtests;

import com.zelk.ams.AmsCommandLine;
import com.zelk.ams.InstalledSuite;
import com.zelk.ams.MIDletMap;
import com.zelk.ams.Main;
import com.zelk.ams.Scheduler;
import com.zelk.ams.SecurityDomain;
import com.zelk.ams.UncaughtExceptionListeners;
import com.zelk.midp.MIDPToolkit;
import com.zelk.midp.VizEdaMidpToolkit;
import com.zelk.system.TaskRequestBroker;

final class SuiteRun {
    private Thread thread;

    /** Sets up the Java side as the manager leaves it; application exceptions go to listener. */
    void setUp(LcduiTest.Recorder listener) {
        MIDletMap.setCurrentMidletMap(new MIDletMap(true));
        if (MIDPToolkit.getToolkit() == null) {
            new VizEdaMidpToolkit();
        }
        Main.commandState = new AmsCommandLine();
        UncaughtExceptionListeners.addUiListener(listener);
        UncaughtExceptionListeners.addEventThreadListener(listener);
    }

    /** Schedules s on a thread of its own and waits up to 60 s for its MIDlet to be active. */
    void start(final SecurityDomain s, Check c) throws InterruptedException {
        // The scheduler makes the MIDlet's context and Display, starts it and brings it to
        // the front, as for an installed suite.
        thread = new Thread() {
            public void run() {
                Scheduler.schedule(s);
            }
        };
        thread.start();
        for (int i = 0; i < 600 && Scheduler.midletState(1) != 7; i++) {
            Thread.sleep(100);
        }
        c.that(Scheduler.midletState(1) == 7, "the scheduler starts the MIDlet");
    }

    /**
     * Ends the run (started or not) so that the Java side can end, releases the installed suite
     * (null: none), and prints "N passed, N failed".
     */
    void end(Check c, InstalledSuite installed) {
        // Ending every MIDlet ends the scheduler's run, and with it the Display's event thread;
        // the broker's worker ends by request.
        Scheduler.destroyAllMidlets();
        if (thread != null) {
            try {
                thread.join();
            } catch (InterruptedException e) {
                // the count below is printed regardless
            }
        }
        if (installed != null) {
            installed.release();
        }
        TaskRequestBroker.getInstance().stopWorker();
        System.out.println(c.passedCount() + " passed, " + c.failedCount() + " failed");
    }
}

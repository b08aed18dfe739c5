/*
 * Carries out the install, run and remove commands of one run, under a busy flag that makes
 * a nested dispatch (from a MIDlet of the run) return at once.
 */
package com.zelk.ams;

import java.io.IOException;
import java.util.Vector;

public final class AmsRequestDispatcher {
    private static boolean busy;

    /** No instances. */
    private AmsRequestDispatcher() {
    }

    /** Executes one request unless one is executing. */
    public static void dispatch(AmsCommandLine state) throws Exception {
        if (busy) {
            return;
        }
        busy = true;
        try {
            execute(state);
        } finally {
            busy = false;
        }
    }

    /** Install, run or remove; "install and run" runs what it installed. */
    static void execute(AmsCommandLine state) throws Exception {
        int c = state.command;
        if (c == AmsCommandLine.INSTALL || c == AmsCommandLine.INSTALL_RUN) {
            install(state);
        } else if (c == AmsCommandLine.RUN) {
            run(state);
        } else if (c == AmsCommandLine.REMOVE) {
            remove(state);
        }
        if (c == AmsCommandLine.INSTALL_RUN) {
            // The install has said its outcome: its reports go before the MIDlet runs.
            InstallNotifier.release();
        }
        if (c == AmsCommandLine.INSTALL_RUN && state.status == 0) {
            state.nextCommand = state.transientSuite ? AmsCommandLine.REMOVE : AmsCommandLine.IDLE;
            run(state);
        }
    }

    /** Installs state.url through the installer. */
    static void install(AmsCommandLine state) throws Exception {
        state.status = -1;
        SuiteInstaller installer = SuiteInstaller.get();
        if (installer == null) {
            System.err.println("No installer in this build: " + state.url);
            return;
        }
        String name = installer.install(state);
        if (name != null) {
            state.storageName = name;
            state.status = 0;
            if (state.command == AmsCommandLine.INSTALL_RUN) {
                state.nextCommand = AmsCommandLine.RUN;
            }
        }
    }

    /** "-run" named a suite that is not installed: says so, with a failure status. */
    static void reportUnknownSuite(AmsCommandLine state) {
        String given = state.runArgument != null ? state.runArgument : state.storageName;
        System.err.println("No installed suite has the storage number " + given + " (-list shows the numbers)");
        state.status = AmsCommandLine.STATUS_NO_SUITE;
    }

    /** Runs the chosen MIDlet of the suite state.storageName. */
    static void run(AmsCommandLine state) {
        SelectorNode suite = state.storageName == null ? null : SelectorStream.selectorFindSuite(state.storageName);
        if (suite == null) {
            reportUnknownSuite(state);
            return;
        }
        InstalledSuite record;
        try {
            SelectorNode midlet = state.midletNumber > suite.childCount ? null : state.selectMidlet(suite);
            if (midlet == null) {
                System.err.println("Suite " + suite.storageName + " (" + suite.name + ") has no MIDlet "
                        + midletWanted(state) + "; it has " + suite.childCount);
                state.status = AmsCommandLine.STATUS_NO_SUITE;
                return;
            }
            InstallNotifier.sendPending(suite.storageName);
            record = new InstalledSuite(suite, midlet);
            if ("Y".equals(record.getAttribute("APP-Run-Once"))) {
                state.transientSuite = true;
            }
            if (state.transientSuite) {
                state.nextCommand = AmsCommandLine.REMOVE;
            }
        } catch (Exception e) {
            state.status = AmsCommandLine.STATUS_NO_SUITE;
            return;
        }
        state.status = -1;
        try {
            record.loadCode();
        } catch (Throwable t) {
            System.err.println("Cannot load the code of " + state.storageName + ": " + t);
            record.release();
            state.status = AmsCommandLine.STATUS_CODE_NOT_LOADED;
            return;
        }
        record.getDomainPermissions();
        try {
            Scheduler.schedule(record);
        } finally {
            Scheduler.resetDeviceState();
            record.release();
        }
        state.status = 0;
    }

    /** How the command named the MIDlet to run, for messages. */
    private static String midletWanted(AmsCommandLine state) {
        if (state.midletNumber > 0) {
            return "number " + state.midletNumber;
        }
        if (state.midletClassName != null) {
            return "of class " + state.midletClassName;
        }
        return "named " + state.midletName;
    }

    /**
     * Removes the suite state.storageName, or every visible suite for "all"; a suite that
     * cannot be removed is named with the reason and the others are still removed, and the
     * status then says the command failed.
     */
    static void remove(AmsCommandLine state) throws Exception {
        if (state.storageName == null) {
            throw new IllegalArgumentException("No suite specified");
        }
        boolean removed = true;
        if (state.storageName.equals("all")) {
            Vector suites = SelectorStream.listSuites(null);
            for (int i = 0; i < suites.size(); i++) {
                removed &= removeOne((SelectorNode) suites.elementAt(i));
            }
            if (suites.size() == 0) {
                System.out.println("No suite installed: nothing removed");
            }
        } else if (SelectorStream.selectorFindSuite(state.storageName) == null) {
            System.err.println("No installed suite has the storage name " + state.storageName);
            state.status = AmsCommandLine.STATUS_NO_SUITE;
            return;
        } else {
            removed = removeOne(SelectorStream.selectorFindSuite(state.storageName));
        }
        state.status = removed ? 0 : -1;
        state.midletNumber = 0;
        state.midletName = null;
    }

    /**
     * Removes one suite through the installer when there is one, and says so; false (said with
     * the reason) when the suite list or its files could not be changed.
     */
    private static boolean removeOne(SelectorNode suite) {
        String storageName = suite.storageName;
        String name = suite.name;
        String number = Main.storageNumberText(storageName);
        try {
            SuiteInstaller installer = SuiteInstaller.get();
            if (installer != null) {
                installer.removeSuite(storageName);
            } else {
                SuiteInstaller.removeDirectly(storageName);
            }
        } catch (IOException e) {
            System.err.println("Error: -remove failed: " + name + " (storage number " + number
                    + ") stays installed: the change could not be saved (" + e.getMessage() + ")");
            return false;
        }
        System.out.println("Removed " + name + " (storage number " + number + ")");
        return true;
    }
}

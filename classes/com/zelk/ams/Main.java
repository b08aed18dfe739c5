/*
 * The start of the Java side: one run executes one application-manager command (list,
 * rename, install, remove, run a MIDlet, or the manager) taken from the command line or from
 * the command state the previous run left in native memory, then saves the command for the
 * next run and ends the VM with a code that tells the native loop whether to start the Java
 * side again (1, 2 and 5 do).
 */
package com.zelk.ams;

import com.zelk.io.FileSystemRegistryImpl;
import com.zelk.midp.MIDPToolkit;
import com.zelk.net.PlatformHooks;
import com.zelk.system.Task;
import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.util.Vector;

public final class Main {
    /** The storage name of the manager's own record, compared by reference. */
    public static final String MANAGER_STORAGE_NAME = "manager_";

    public static MIDletMap systemContext;
    public static MIDPToolkit toolkit;
    public static AmsCommandLine commandState;
    static Vector diagnostics;
    static boolean persistState;
    /**
     * The command of this run did not do what was asked; when the chain ends here the process
     * ends with a failure status (exit code EXIT_FAILED instead of 3).
     */
    static boolean failed;

    /** The exit code of a run that ends the chain after a failed command: the process status is 1. */
    public static final int EXIT_FAILED = 4;

    /** A run's result, which the platform hears of: nothing to report. */
    static final int RESULT_NONE = 0;
    /** The install succeeded. */
    static final int RESULT_INSTALLED = 1;
    /** An I/O, class-not-found, instantiation or access exception ended the command. */
    static final int RESULT_FAILED = 2;
    /** The install found no JAD server, or no JAD. */
    static final int RESULT_JAD_SERVER_NOT_FOUND = 5;
    static final int RESULT_JAD_NOT_FOUND = 6;
    /** The suite's code cannot be loaded for a run. */
    static final int RESULT_CODE_NOT_LOADED = 12;

    static {
        persistState = true;
    }

    /** No instances. */
    private Main() {
    }

    /** The start steps, the command, the result and the exit. */
    public static void main(String[] args) {
        systemContext = new MIDletMap(true);
        systemContext.setTrustFlag(1, true);
        MIDletMap.setCurrentMidletMap(systemContext);
        AmsPlatform platform = AmsPlatform.getInstance();
        SelectorStream.load();
        UncaughtExceptionListeners.addUiListener(platform);
        UncaughtExceptionListeners.addEventThreadListener(platform);
        AmsPlatform.initServices();
        CompilingCodeLoader.install();
        CommandLineInstaller.registerIfNone();
        try {
            FileSystemRegistryImpl.startRootMonitoring();
        } catch (RuntimeException e) {
            // file connections then see no storage root
            System.err.println("file roots: monitoring not started");
        }
        RunningSuite.setLookup(new RunningSuite.Lookup() {
            public String suitePathOf(String vendor, String name) {
                return Scheduler.suitePathOf(vendor, name);
            }
        });
        try {
            String name = System.getProperty("com.zelk.midp.MIDPToolkit");
            toolkit = (MIDPToolkit) Class.forName(name).newInstance();
        } catch (Throwable t) {
            System.err.println("MIDPToolkit construction failed");
        }
        commandState = new AmsCommandLine();
        commandState.command = AmsCommandLine.MANAGER;
        if ((args == null || args.length == 0) && persistState) {
            restoreCommandState(commandState);
        }
        if (persistState && args != null) {
            commandState.parse(args);
        }
        AmsCommandLine st = commandState;
        if (st.status == -1 && st.command == AmsCommandLine.IDLE) {
            failed = true;
        }
        InstallNotifier.beginCommand(st);
        if (saysOutcome(st.command)) {
            // Said first, reported after: a report server that is slow or silent must not keep
            // the user from the outcome of the command.
            InstallNotifier.holdUntilSaid();
        } else {
            InstallNotifier.sendPending(null);
        }
        SecurityDomain.setCommandDomain(st.domain);
        if (st.command == AmsCommandLine.MANAGER) {
            st.manage = true;
        }
        if (st.command == AmsCommandLine.RUN && st.midletName == null && st.midletClassName == null
                && st.midletNumber == 0) {
            SelectorNode suite = st.storageName == null ? null : SelectorStream.selectorFindSuite(st.storageName);
            if (suite == null && st.storageName != null) {
                // A suite that does not exist is an error, not a manager to wait in.
                unknownSuite(st);
            } else if (suite == null || suite.childCount != 1) {
                st.command = AmsCommandLine.MANAGER_INSTEAD;
            }
        }
        if (st.nextCommand == 0) {
            st.nextCommand = st.manage ? AmsCommandLine.MANAGER : AmsCommandLine.IDLE;
        }
        if (st.command == AmsCommandLine.REMOVE) {
            st.transientSuite = false;
        }
        if (st.command == AmsCommandLine.MANAGER_PREINSTALL && !Preinstaller.isFolder(st.preinstallDir)) {
            // Nothing to preinstall from is a failure, not a manager that finds nothing to do.
            System.err.println("Error: -preinstall " + st.preinstallDir + ": no such folder");
            st.command = AmsCommandLine.IDLE;
            st.nextCommand = AmsCommandLine.IDLE;
            failed = true;
        }
        int result = RESULT_NONE;
        String message = null;
        try {
            result = execute(st);
        } catch (IOException e) {
            result = RESULT_FAILED;
            message = commandFailed(st, e);
        } catch (ClassNotFoundException e) {
            result = RESULT_FAILED;
            message = commandFailed(st, e);
        } catch (InstantiationException e) {
            result = RESULT_FAILED;
            message = commandFailed(st, e);
        } catch (IllegalAccessException e) {
            result = RESULT_FAILED;
            message = commandFailed(st, e);
        } catch (Throwable t) {
            // A fault of the manager itself: named in one line, its stack only in the trace.
            System.err.println("Exception caught in main: " + t);
            if (Scheduler.printTrace) {
                t.printStackTrace();
            }
            failed = true;
        }
        InstallNotifier.release();
        if (st.command == AmsCommandLine.INSTALL && result != RESULT_NONE && result != RESULT_INSTALLED) {
            Scheduler.tellPlatform(PlatformHooks.INSTALL, result, message);
        }
        if (result == RESULT_CODE_NOT_LOADED) {
            Scheduler.tellPlatform(PlatformHooks.NOTICE, RESULT_CODE_NOT_LOADED, null);
            if (st.command != AmsCommandLine.MANAGER && st.nextCommand == AmsCommandLine.MANAGER) {
                st.managerMessage = AmsText.get(609);
            }
        }
        exit();
    }

    /**
     * Whether a command ends by saying its outcome (installed, failed, removed, the list)
     * rather than by running MIDlets: its status reports wait until that is said.
     */
    static boolean saysOutcome(int command) {
        switch (command) {
            case AmsCommandLine.IDLE:
            case AmsCommandLine.LIST:
            case AmsCommandLine.STORAGE_NAMES:
            case AmsCommandLine.RENAME:
            case AmsCommandLine.INSTALL:
            case AmsCommandLine.INSTALL_RUN:
            case AmsCommandLine.REMOVE:
                return true;
            default:
                return false;
        }
    }

    /**
     * A command ended by an exception: says which command failed and why, marks the run as
     * failed; the exception's message.
     */
    private static String commandFailed(AmsCommandLine st, Exception e) {
        String message = e.getMessage();
        System.err.println("Error: " + commandWord(st.command) + " failed: "
                + (message != null ? message : e.toString()));
        failed = true;
        return message;
    }

    /** The option that gives a command, for messages. */
    static String commandWord(int command) {
        String option = AmsCommandLine.optionOf(command);
        return option != null ? option : "the application manager";
    }

    /** Executes the command; the result code. */
    static int execute(AmsCommandLine st) throws Exception {
        switch (st.command) {
            case AmsCommandLine.IDLE:
                return 0;
            case AmsCommandLine.LIST:
            case AmsCommandLine.STORAGE_NAMES:
                list(st);
                return 0;
            case AmsCommandLine.RENAME:
                rename(st);
                return 0;
            case AmsCommandLine.SELECT:
            case AmsCommandLine.MANAGER_INSTALL:
            case AmsCommandLine.MANAGER_LOCAL_INSTALL:
            case AmsCommandLine.MANAGER_PREINSTALL:
            case AmsCommandLine.MANAGER:
            case AmsCommandLine.MANAGER_INSTEAD:
            case AmsCommandLine.MANAGER_SILENT_INSTALL:
                runManager(st);
                return 0;
            default:
                return dispatch(st);
        }
    }

    /** The suite-number step, then the dispatcher; the result from the status. */
    private static int dispatch(AmsCommandLine st) throws Exception {
        String given = st.storageName;
        if (given != null && given.length() < 6) {
            try {
                int n = Integer.parseInt(given);
                Vector suites = SelectorStream.listSuites(null);
                if (n < 1 || n > suites.size()) {
                    System.err.println("Illegal suite number: " + given);
                    st.nextCommand = AmsCommandLine.IDLE;
                    failed = true;
                    return 0;
                }
                st.storageName = ((SelectorNode) suites.elementAt(n - 1)).storageName;
            } catch (NumberFormatException e) {
                // a storage name
            }
        }
        AmsRequestDispatcher.dispatch(st);
        if (st.status != 0 && (st.command == AmsCommandLine.INSTALL || st.command == AmsCommandLine.INSTALL_RUN
                || st.command == AmsCommandLine.RUN || st.command == AmsCommandLine.REMOVE)) {
            failed = true;
        }
        switch (st.status) {
            case AmsCommandLine.STATUS_JAD_SERVER_NOT_FOUND:
                return RESULT_JAD_SERVER_NOT_FOUND;
            case AmsCommandLine.STATUS_JAD_NOT_FOUND:
                return RESULT_JAD_NOT_FOUND;
            case AmsCommandLine.STATUS_CODE_NOT_LOADED:
                return RESULT_CODE_NOT_LOADED;
            default:
                return st.command == AmsCommandLine.INSTALL && st.status == 0 ? RESULT_INSTALLED : RESULT_NONE;
        }
    }

    /** Runs the manager MIDlet (or the test runner) as a suite of its own. */
    private static void runManager(AmsCommandLine st) {
        String name = System.getProperty("com.zelk.ams.Main.manager");
        if (name == null) {
            name = "com.zelk.ams.Manager";
        }
        if (st.tckUrl != null) {
            name = "com.zelk.ams.TCKRunner";
        }
        try {
            SecurityDomain record = new SecurityDomain(name, MANAGER_STORAGE_NAME, true);
            Scheduler.schedule(record);
            st.status = 0;
        } catch (Throwable t) {
            st.status = -1;
        }
    }

    /**
     * The manager (or the test runner) could not be made: the run ends after it, with a
     * failure status, and no next run starts it again.
     */
    static void managerFailed() {
        failed = true;
        if (commandState != null) {
            commandState.nextCommand = AmsCommandLine.IDLE;
        }
    }

    /**
     * A MIDlet of the run failed to start (or to pause): the run did not do what was asked,
     * so the process ends with a failure status, whoever dismissed the error (a user, an input
     * script) or nobody at all.
     */
    static void midletFailed() {
        failed = true;
    }

    /** Lists the visible suites (command 2) or their storage names (command 3). */
    static void list(AmsCommandLine st) {
        Vector suites = SelectorStream.listSuites(null);
        if (suites.size() == 0) {
            System.out.println("** No MIDlet Suites installed");
        }
        for (int i = 0; i < suites.size(); i++) {
            SelectorNode s = (SelectorNode) suites.elementAt(i);
            if (st.command == AmsCommandLine.STORAGE_NAMES) {
                System.out.println(s.storageName);
                continue;
            }
            InstalledSuite rec = new InstalledSuite(s, null);
            int n = i + 1;
            System.out.println("[" + n + "] storage number " + storageNumberText(s.storageName)
                    + " (-run " + storageNumberText(s.storageName) + "; -remove " + n + ")");
            System.out.println("  Name: " + s.name);
            System.out.println("  Vendor: " + rec.getAttribute("MIDlet-Vendor"));
            System.out.println("  Version: " + rec.getAttribute("MIDlet-Version"));
            System.out.println("  Storage name: " + s.storageName);
            System.out.println("  Size: " + (rec.getStorageSize() + 1023) / 1024 + "K");
            System.out.println("  Installed From: " + rec.getInstalledFrom());
            System.out.println("  MIDlets:");
            int j = 1;
            for (SelectorNode m = s.firstChild; m != null; m = m.next, j++) {
                System.out.println("    [" + n + "." + j + "] " + m.name);
            }
        }
        st.status = 0;
    }

    /**
     * The storage number of a storage name "s" + number + "_", which "-run" takes, or the name
     * itself when it is not of that form.
     */
    static String storageNumberText(String storageName) {
        try {
            return String.valueOf(SelectorStream.storageNumber(storageName));
        } catch (RuntimeException e) {
            return storageName;
        }
    }

    /** "-run" named a suite that is not installed: a message, no run, a failure status. */
    private static void unknownSuite(AmsCommandLine st) {
        AmsRequestDispatcher.reportUnknownSuite(st);
        st.command = AmsCommandLine.IDLE;
        st.nextCommand = AmsCommandLine.IDLE;
        failed = true;
    }

    /** Renames a suite or MIDlet entry: renameTarget "s" or "s.m", new name midletName. */
    static void rename(AmsCommandLine st) {
        try {
            if (st.renameTarget == null || st.midletName == null) {
                throw new Exception("not enough arguments");
            }
            String target = st.renameTarget;
            int dot = target.indexOf('.');
            int s = Integer.parseInt(dot < 0 ? target : target.substring(0, dot));
            if (s < 1) {
                throw new Exception("illegal suite number " + s);
            }
            Vector suites = SelectorStream.listSuites(null);
            SelectorNode entry = s <= suites.size() ? (SelectorNode) suites.elementAt(s - 1) : null;
            if (entry != null && dot >= 0) {
                int m = Integer.parseInt(target.substring(dot + 1));
                if (m < 1 || m > entry.childCount) {
                    throw new Exception("illegal MIDlet number " + m);
                }
                entry = SelectorStream.childAt(entry, m);
            }
            if (entry == null) {
                throw new Exception("specified name not found: " + target);
            }
            String was = entry.name;
            synchronized (SelectorStream.lock) {
                entry.name = st.midletName;
                try {
                    SelectorStream.save(entry);
                } catch (IOException e) {
                    // The command was sound; the store refused it: said as such, nothing changed.
                    entry.name = was;
                    System.err.println("Error: -rename failed: " + target + " keeps the name " + was + ": "
                            + e.getMessage());
                    failed = true;
                    return;
                }
            }
            // Said as every command says what it did.
            System.out.println("Renamed " + target + " from " + was + " to " + st.midletName);
        } catch (Exception e) {
            System.err.println("Illegal rename command: " + e.getMessage());
            failed = true;
        }
    }

    /** Saves the command state into native memory for the next run. */
    static void saveCommandState() {
        try {
            ByteArrayOutputStream out = new ByteArrayOutputStream();
            commandState.write(out);
            if (!nativeSaveCommandState(out.toByteArray())) {
                System.err.println("Main.saveCommandState: ERROR could not save CommandState");
            }
        } catch (IOException e) {
            // nothing saved: the next run starts with the default command
        }
    }

    /** Reads the stored command state into state, when there is one. */
    static void restoreCommandState(AmsCommandLine state) {
        byte[] bytes = nativeRestoreCommandState();
        if (bytes == null) {
            return;
        }
        try {
            state.read(new ByteArrayInputStream(bytes));
        } catch (IOException e) {
            e.printStackTrace();
        }
    }

    /** Keeps bytes in native memory (the static buffer up to 4096 bytes); false when it cannot. */
    public static native boolean nativeSaveCommandState(byte[] bytes);

    /** The stored bytes' length; 0 when nothing is stored. */
    static native int nativeStoredCommandStateLength();

    /** Copies the stored bytes into bytes (their exact length) and clears the store. */
    static native void nativeTakeCommandState(byte[] bytes);

    /** The stored bytes, consumed: a second call finds nothing (null). */
    public static byte[] nativeRestoreCommandState() {
        int n = nativeStoredCommandStateLength();
        byte[] bytes = n > 0 ? new byte[n] : null;
        nativeTakeCommandState(bytes);
        return bytes;
    }

    /** The "-domain" option, or null. */
    public static String getDomainOption() {
        return commandState == null ? null : commandState.domain;
    }

    /** The "-domain" option when set, else fallback. */
    public static String getDomain(String fallback) {
        String d = getDomainOption();
        return d != null ? d : fallback;
    }

    /** count elements filled with the trimmed comma-separated pieces of text. */
    public static String[] splitList(String text, int count) {
        String[] out = new String[count];
        int at = 0;
        for (int i = 0; i < count && text != null && at <= text.length(); i++) {
            int comma = text.indexOf(',', at);
            if (comma < 0) {
                out[i] = text.substring(at).trim();
                break;
            }
            out[i] = text.substring(at, comma).trim();
            at = comma + 1;
        }
        return out;
    }

    /** Keeps a diagnostic text (the suite storage's file checks add theirs here). */
    public static synchronized void addDiagnostic(String text) {
        if (diagnostics == null) {
            diagnostics = new Vector(10, 0);
        }
        diagnostics.addElement(text);
    }

    /** Saves the state when the chain goes on and ends the VM with the run's exit code. */
    public static void exit() {
        try {
            FileSystemRegistryImpl.stopMonitoring();
        } catch (RuntimeException e) {
            // the native queue goes with the process
        }
        if (systemContext != null) {
            MIDletMap.setCurrentMidletMap(systemContext);
        }
        AmsCommandLine st = commandState;
        boolean ends = st == null || st.nextCommand == AmsCommandLine.IDLE;
        if (persistState && !ends) {
            saveCommandState();
        }
        int code = failed ? EXIT_FAILED : 3;
        if (!ends) {
            Task t = Task.current();
            code = t != null && t.signalEvent().intValue() != 0 ? 1 : 3;
        }
        System.exit(code);
    }
}

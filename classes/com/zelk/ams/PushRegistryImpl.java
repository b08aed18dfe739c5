/*
 * The push registry's Java side: checks permissions and the calling suite, formats entry
 * texts for the native list, keeps the installer's bookkeeping in step with installed suites,
 * and turns a delivered entry into a launch of its MIDlet through the scheduler. Entries are
 * handles of the native list; failures of the natives come back as codes.
 */
package com.zelk.ams;

import java.io.IOException;

import javax.microedition.io.ConnectionNotFoundException;

import com.zelk.wma.SmsReceiveThread;

public final class PushRegistryImpl {
    /** Field numbers of an entry text. */
    public static final int FIELD_CONNECTION = 0;
    public static final int FIELD_FILTER = 1;
    public static final int FIELD_MIDLET = 2;
    public static final int FIELD_SUITE = 3;
    public static final int FIELD_FLAGS = 4;

    /** The permission every registration needs. */
    static final String PUSH_PERMISSION = "javax.microedition.io.PushRegistry";

    // The natives' result codes.
    static final int OK = 0;
    static final int IO = 1;
    static final int NOT_FOUND = 2;
    static final int ILLEGAL_ARGUMENT = 3;
    static final int SECURITY = 4;
    static final int OUT_OF_MEMORY = 5;

    /** No instances. */
    private PushRegistryImpl() {
    }

    // ---- the public API ----

    /** PushRegistry.registerConnection. */
    public static void registerConnection(String connection, String midlet, String filter)
            throws ClassNotFoundException, IOException {
        Scheduler.checkPermission(PUSH_PERMISSION);
        String suite = currentSuiteName(midlet);
        if (suite == null || midlet == null) {
            throw new ClassNotFoundException();
        }
        addEntry(connection, filter, midlet, suite, Scheduler.isCurrentSuiteTrusted() ? 1 : 0, true);
    }

    /** PushRegistry.unregisterConnection. */
    public static boolean unregisterConnection(String connection) {
        if (connection == null) {
            return false;
        }
        String suite = currentSuiteName(null);
        if (suite == null) {
            throw new SecurityException();
        }
        int r = unregister0(connection, suite);
        if (r == -SECURITY) {
            throw new SecurityException();
        }
        return r == 1;
    }

    /**
     * PushRegistry.listConnections: the running suite's registered connections. A suite that
     * is not installed (run from a JAR, or none at all) can have registered nothing, so it
     * gets an empty list rather than an error.
     */
    public static String[] listConnections(boolean available) {
        String suite = currentSuiteName(null);
        if (suite == null) {
            return new String[0];
        }
        return listConnections(available, suite);
    }

    /** PushRegistry.getMIDlet and getFilter: the field of the running suite's entry, or null. */
    public static String getEntryField(String connection, int field) {
        if (connection == null) {
            return null;
        }
        String suite = currentSuiteName(null);
        return suite == null ? null : ownEntryField0(connection, field, suite);
    }

    /** PushRegistry.registerAlarm. */
    public static long registerAlarm(String midlet, long time)
            throws ClassNotFoundException, ConnectionNotFoundException {
        Scheduler.checkPermission(PUSH_PERMISSION);
        String suite = currentSuiteName(midlet);
        if (suite == null || midlet == null) {
            throw new ClassNotFoundException();
        }
        return registerAlarm(midlet, suite, time);
    }

    // ---- internal operations ----

    /** The running installed suite's storage name (with a MIDlet named, one of its MIDlets), or null. */
    static String currentSuiteName(String midlet) {
        SecurityDomain s = Scheduler.suite;
        if (!(s instanceof InstalledSuite)) {
            return null;
        }
        SelectorNode node = ((InstalledSuite) s).suiteNode;
        if (node == null) {
            return null;
        }
        if (midlet != null && SelectorStream.selectorFindMidlet(node, midlet) == null) {
            return null;
        }
        return node.storageName;
    }

    /** IllegalArgumentException unless the connection and filter are well formed. */
    public static void checkConnectionAndFilter(String connection, String filter) {
        if (connection == null || connection.indexOf(':') < 0 || filter == null || filter.length() == 0) {
            throw new IllegalArgumentException();
        }
        if (connection.startsWith("cbs://")) {
            if (filter.indexOf(',') >= 0) {
                throw new IllegalArgumentException();
            }
            return;
        }
        boolean sms = connection.startsWith("sms://");
        for (int i = 0; i < filter.length(); i++) {
            char c = filter.charAt(i);
            boolean ok = c == '*' || c == '?' || (c >= '0' && c <= '9');
            if (sms) {
                ok = ok || (i == 0 && c == '+');
            } else {
                ok = ok || c == '.' || c == '+';
            }
            if (!ok) {
                throw new IllegalArgumentException();
            }
        }
    }

    /** Four lower-case hexadecimal digits of the flags. */
    static String flagsText(int flags) {
        String hex = "0000" + Integer.toHexString(flags & 0xFFFF);
        return hex.substring(hex.length() - 4);
    }

    /**
     * Registers a connection of a suite. With runTime (a running MIDlet's registration) the
     * Connector permission of the connection is asked after the entry is stored, which is
     * armed when granted and removed on any failure; without it (the installer) the entry
     * waits for the install to settle.
     */
    public static void addEntry(String connection, String filter, String midlet, String suite, int flags,
            boolean runTime) throws IOException {
        try {
            checkConnectionAndFilter(connection, filter);
            throwFor(register0(connection, filter, midlet, suite, flagsText(flags), runTime));
            if (runTime) {
                Scheduler.checkPermission(PermissionTable.connectorPermission(connection), "");
                settleSuiteEntries0(suite, true, true);
            }
        } catch (IOException e) {
            undoRunTime(suite, runTime);
            throw e;
        } catch (RuntimeException e) {
            undoRunTime(suite, runTime);
            throw e;
        } catch (Error e) {
            undoRunTime(suite, runTime);
            throw e;
        }
    }

    /** Removes the unconfirmed run-time entry of a failed registration. */
    private static void undoRunTime(String suite, boolean runTime) {
        if (runTime) {
            settleSuiteEntries0(suite, false, true);
        }
    }

    /** Throws what a native's code stands for. */
    static void throwFor(int code) throws IOException {
        switch (code) {
            case OK:
                return;
            case NOT_FOUND:
                throw new ConnectionNotFoundException();
            case ILLEGAL_ARGUMENT:
                throw new IllegalArgumentException();
            case SECURITY:
                throw new SecurityException();
            case OUT_OF_MEMORY:
                throw new OutOfMemoryError();
            default:
                throw new IOException();
        }
    }

    /** The alarm of a suite's MIDlet: the previous time or 0. */
    public static long registerAlarm(String midlet, String suite, long time) throws ConnectionNotFoundException {
        long[] previous = new long[1];
        int r = registerAlarm0(midlet + "," + suite + ",0000", time, previous);
        if (r == NOT_FOUND || r == ILLEGAL_ARGUMENT) {
            throw new ConnectionNotFoundException();
        }
        if (r == OUT_OF_MEMORY) {
            throw new OutOfMemoryError();
        }
        return previous[0];
    }

    /**
     * Field 0 of the suite's socket and SMS entries (with available, those with input: waiting
     * in the push list, or taken in by the application's open connection and not yet received).
     */
    public static String[] listConnections(boolean available, String suite) {
        String[] all = entryConnections(false, suite);
        if (!available) {
            return all;
        }
        String[] waiting = entryConnections(true, suite);
        String[] out = new String[all.length];
        int count = 0;
        for (int i = 0; i < all.length; i++) {
            if (contains(waiting, all[i]) || SmsReceiveThread.hasUnread(all[i])) {
                out[count++] = all[i];
            }
        }
        String[] trimmed = new String[count];
        System.arraycopy(out, 0, trimmed, 0, count);
        return trimmed;
    }

    /** Field 0 of the suite's socket and SMS entries as the native list gives them. */
    private static String[] entryConnections(boolean available, String suite) {
        int n = listEntries0(available, suite, null);
        int[] handles = new int[n];
        int m = listEntries0(available, suite, handles);
        return fieldsOf(handles, Math.min(n, m), FIELD_CONNECTION);
    }

    /** Whether texts holds text. */
    private static boolean contains(String[] texts, String text) {
        for (int i = 0; i < texts.length; i++) {
            if (texts[i] != null && texts[i].equals(text)) {
                return true;
            }
        }
        return false;
    }

    /** The suite of every entry (the installer removes those of suites that no longer exist). */
    public static String[] listAllEntrySuites() {
        int n = listAllEntries0(null);
        int[] handles = new int[n];
        int m = listAllEntries0(handles);
        return fieldsOf(handles, Math.min(n, m), FIELD_SUITE);
    }

    /** A field of the first count handles. */
    private static String[] fieldsOf(int[] handles, int count, int field) {
        String[] out = new String[count];
        for (int i = 0; i < count; i++) {
            out[i] = entryField0(handles[i], field);
        }
        return out;
    }

    /** A field of a delivered entry, or null. */
    public static String entryField(int entry, int field) {
        return entryField0(entry, field);
    }

    /** The installer: a suite's update starts (carry-over) or the suite goes. */
    public static void markSuiteEntries(String suite, boolean carryOver) {
        markSuiteEntries0(suite, carryOver);
    }

    /** The installer: the install committed (true) or failed. */
    public static void settleSuiteEntries(String suite, boolean commit) {
        settleSuiteEntries0(suite, commit, false);
    }

    /** The suite whose MIDlets run (null: none), for the claims of their connections. */
    public static void setRunningSuite(String suite) {
        setRunningSuite0(suite);
    }

    /**
     * Launches the MIDlet of a delivered entry: the scheduler's next command starts it, the
     * delivery is acknowledged and the running MIDlets end. False (nothing done) when the suite
     * or the MIDlet is not installed.
     */
    public static boolean launchForPush(int entry) {
        String midlet = entryField0(entry, FIELD_MIDLET);
        String suite = entryField0(entry, FIELD_SUITE);
        SelectorNode suiteNode = suite == null ? null : SelectorStream.selectorFindSuite(suite);
        SelectorNode midletNode = suiteNode == null || midlet == null ? null
            : SelectorStream.selectorFindMidlet(suiteNode, midlet);
        if (midletNode == null) {
            return false;
        }
        synchronized (Scheduler.lock) {
            PushLaunch.requestStart(suiteNode, midletNode);
            acknowledgeLaunch0(entry);
        }
        Scheduler.destroyAllMidlets();
        return true;
    }

    /** The delivery ended without a launch. */
    public static void finishDelivery(int entry) {
        finishDelivery0(entry);
    }

    /** Waits for the next delivery (inside the blocking-native loop): an entry or 0. */
    static native int waitForPush0(boolean stop);

    /** Wakes the push listener's wait, so that it looks at its stop flag. */
    static native void wakeListener0();

    static native int register0(String connection, String filter, String midlet, String suite, String flags,
            boolean runTime);

    static native int registerAlarm0(String text, long time, long[] previous);

    static native int unregister0(String connection, String suite);

    static native int listEntries0(boolean available, String suite, int[] handles);

    static native int listAllEntries0(int[] handles);

    static native String entryField0(int entry, int field);

    static native String ownEntryField0(String connection, int field, String suite);

    static native void markSuiteEntries0(String suite, boolean carryOver);

    static native void settleSuiteEntries0(String suite, boolean commit, boolean runTime);

    static native void setRunningSuite0(String suite);

    static native void acknowledgeLaunch0(int entry);

    static native void finishDelivery0(int entry);
}

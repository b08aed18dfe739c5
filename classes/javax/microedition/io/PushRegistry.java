/*
 * The MIDP push registry: a suite registers connections and alarms that start its MIDlets
 * when input arrives or the time comes. Every call goes to the runtime's registry.
 */
package javax.microedition.io;

import java.io.IOException;

import com.zelk.ams.PushRegistryImpl;

public final class PushRegistry {
    /** No instances. */
    private PushRegistry() {
    }

    /** Registers a connection that starts midlet when input passing filter arrives. */
    public static void registerConnection(String connection, String midlet, String filter)
            throws ClassNotFoundException, IOException {
        PushRegistryImpl.registerConnection(connection, midlet, filter);
    }

    /** Removes the running suite's registration of connection; false when there is none. */
    public static boolean unregisterConnection(String connection) {
        return PushRegistryImpl.unregisterConnection(connection);
    }

    /** The running suite's registered connections (with available, only those with input). */
    public static String[] listConnections(boolean available) {
        return PushRegistryImpl.listConnections(available);
    }

    /** The MIDlet registered for connection, or null. */
    public static String getMIDlet(String connection) {
        return PushRegistryImpl.getEntryField(connection, PushRegistryImpl.FIELD_MIDLET);
    }

    /** The filter registered for connection, or null. */
    public static String getFilter(String connection) {
        return PushRegistryImpl.getEntryField(connection, PushRegistryImpl.FIELD_FILTER);
    }

    /** Sets (0: cancels) midlet's alarm; the previous alarm time, or 0. */
    public static long registerAlarm(String midlet, long time)
            throws ClassNotFoundException, ConnectionNotFoundException {
        return PushRegistryImpl.registerAlarm(midlet, time);
    }
}

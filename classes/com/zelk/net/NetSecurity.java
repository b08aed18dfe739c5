/*
 * The connections' door to the application manager's security: the permission check of a
 * Connector name and whether the running suite is signed or trusted. The manager installs
 * its scheduler as the gate; without one no suite runs, so every permission is allowed and
 * the suite counts as neither signed nor trusted.
 */
package com.zelk.net;

public final class NetSecurity {
    /** What the application manager answers for the running suite. */
    public interface Gate {
        /** Returns when the permission is allowed or granted; SecurityException when denied. */
        void checkPermission(String permission, String resource) throws InterruptedException;

        /** Whether the running suite is signed. */
        boolean isCurrentSuiteSigned();

        /** Whether the running suite is trusted. */
        boolean isCurrentSuiteTrusted();
    }

    private static Gate gate;

    /** No instances. */
    private NetSecurity() {
    }

    /** Installs the manager's gate (null: no running suite). */
    public static synchronized void setGate(Gate g) {
        gate = g;
    }

    /** The installed gate, or null. */
    private static synchronized Gate current() {
        return gate;
    }

    /** Checks a permission of the running suite; SecurityException when it is denied. */
    public static void checkPermission(String permission, String resource) {
        Gate g = current();
        if (g == null) {
            return;
        }
        try {
            g.checkPermission(permission, resource);
        } catch (InterruptedException e) {
            throw new SecurityException("Interrupted while trying to ask the user permission");
        }
    }

    /** Whether the running suite is signed (false without one). */
    public static boolean isCurrentSuiteSigned() {
        Gate g = current();
        return g != null && g.isCurrentSuiteSigned();
    }

    /** Whether the running suite is trusted (false without one). */
    public static boolean isCurrentSuiteTrusted() {
        Gate g = current();
        return g != null && g.isCurrentSuiteTrusted();
    }
}

/*
 * Which suite is running, as far as its stored data is concerned: the storage path of the
 * current suite (its storage name under the base directory), and the lookup from a vendor
 * and suite name to an installed suite's storage path. The scheduler fills both when it
 * starts a suite; tests set them directly.
 */
package com.zelk.ams;

public final class RunningSuite {
    /** Finds installed suites by vendor and name. */
    public interface Lookup {
        /** The storage path of the installed suite with vendor and name, or null. */
        String suitePathOf(String vendor, String name);
    }

    private static String currentPath;
    private static Lookup lookup;

    /** No instances. */
    private RunningSuite() {
    }

    /** Sets the storage path of the running suite (null when none runs). */
    public static synchronized void setCurrentSuitePath(String path) {
        currentPath = path;
    }

    /** The storage path of the running suite, or null. */
    public static synchronized String currentSuitePath() {
        return currentPath;
    }

    /** Sets the lookup of installed suites. */
    public static synchronized void setLookup(Lookup l) {
        lookup = l;
    }

    /** The storage path of the installed suite with vendor and name, or null. */
    public static String suitePathOf(String vendor, String name) {
        Lookup l;
        synchronized (RunningSuite.class) {
            l = lookup;
        }
        return l == null ? null : l.suitePathOf(vendor, name);
    }
}

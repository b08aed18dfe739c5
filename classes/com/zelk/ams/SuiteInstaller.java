/*
 * What the request dispatcher needs of the installer: install the suite a command names and
 * remove an installed suite. The installer registers itself; without one an install fails
 * and a removal goes straight to the suite's files and selector entry.
 */
package com.zelk.ams;

import java.io.IOException;

public abstract class SuiteInstaller {
    private static SuiteInstaller instance;

    /** Registers the installer (null for none). */
    public static synchronized void register(SuiteInstaller i) {
        instance = i;
    }

    /** The registered installer, or null. */
    public static synchronized SuiteInstaller get() {
        return instance;
    }

    /**
     * Installs the suite of state.url (state.jarPath, force, hidden, credentials as given);
     * the storage name of the installed suite, or null when the install failed (the status
     * to report is then in state.status).
     */
    public abstract String install(AmsCommandLine state) throws Exception;

    /** Removes the installed suite with that storage name. */
    public abstract void removeSuite(String storageName) throws IOException;

    /** Removes a suite without an installer: its files, record stores and selector entry. */
    public static void removeDirectly(String storageName) throws IOException {
        SelectorNode node = SelectorStream.selectorFindSuite(storageName);
        if (node == null) {
            throw new IOException("no suite " + storageName);
        }
        NodeOperations.removeSuite(node);
    }
}

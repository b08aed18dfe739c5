/*
 * The installer as the application manager's command line reaches it. The command line has
 * no screens, so nothing is asked: a warning ends the install unless "-force" was given, in
 * which case it is accepted and the install runs on; the suite goes into the root folder. A
 * stop or failure is printed in words with its number.
 */
package com.zelk.ams;

import java.io.IOException;

public final class CommandLineInstaller extends SuiteInstaller {
    /** Registers this installer unless another one is registered already. */
    public static void registerIfNone() {
        synchronized (SuiteInstaller.class) {
            if (SuiteInstaller.get() == null) {
                SuiteInstaller.register(new CommandLineInstaller());
            }
        }
    }

    /** Installs state.url; the storage name, or null with the reason in state.status. */
    public String install(AmsCommandLine state) throws Exception {
        InstallRequest r = new InstallRequest(state.url, state.force, InstallRequest.ORIGIN_COMMAND);
        r.userName = state.userName;
        r.password = state.password;
        r.measureMemory = state.measureMemory;
        r.callbacks = new InstallCallbacks() {
            public SelectorNode chooseFolder() {
                return SelectorStream.root;
            }
        };
        Installer installer = Installer.getInstaller();
        boolean done = false;
        try {
            SuiteFiles.makeBaseDirectory();
            done = installer.runInstall(r);
            while (!done && state.force && r.pendingWarning != null && !r.cancelled) {
                done = installer.runInstall(r);
            }
            if (done) {
                // Say what was done, with the number "-run" takes, as every command does.
                String number = Main.storageNumberText(r.storageName);
                System.out.println("Installed " + (r.displayName != null ? r.displayName : state.url)
                        + " from " + state.url + ": storage number " + number + " (-run " + number + ")");
                return r.storageName;
            }
            state.status = r.pendingWarning != null ? r.pendingWarning.reason : -1;
            System.out.println("Install of " + state.url + " stopped: "
                    + (r.pendingWarning != null ? describe(r.pendingWarning, r, "warning") : "cancelled"));
        } catch (InvalidJadException e) {
            state.status = e.reason;
            System.out.println("Install of " + state.url + " failed: " + describe(e, r, "reason"));
        } catch (java.io.IOException e) {
            state.status = -1;
            System.out.println("Install of " + state.url + " failed: " + e);
        } finally {
            // Whatever ended the install, its temporary files go with it.
            if (!done) {
                installer.cleanUp(r);
            }
        }
        return null;
    }

    /**
     * The words of a stop or failure and, after them, its number and the detail the installer
     * gave (the permission refused, the roots tried), so that a user can act on it.
     */
    static String describe(InvalidJadException e, InstallRequest r, String kind) {
        StringBuffer b = new StringBuffer(e.commandLineMessage(r.displayName, r.url));
        b.append(" (").append(kind).append(' ').append(e.reason);
        if (e.extraData != null && e.extraData.length() > 0 && b.toString().indexOf(e.extraData) < 0
                && e.reason != 44 && e.reason != 60) {
            b.append(": ").append(e.extraData);
        }
        return b.append(')').toString();
    }

    /** Removes the installed suite with that storage name. */
    public void removeSuite(String storageName) throws IOException {
        Installer.removeSuite(storageName);
    }
}

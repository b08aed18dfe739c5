/*
 * The installer as the application manager's command line reaches it. The command line has
 * no screens, so nothing is asked: a warning ends the install unless "-force" was given, in
 * which case it is accepted and the install runs on; the suite goes into the root folder. What
 * was installed is printed on the standard output; a stop or failure on the error stream, in
 * words with its number and what the user can do about it.
 */
package com.zelk.ams;

import java.io.IOException;

import com.zelk.compiler.Linkage;

public final class CommandLineInstaller extends SuiteInstaller {
    /** Registers this installer unless another one is registered already. */
    public static void registerIfNone() {
        synchronized (SuiteInstaller.class) {
            if (SuiteInstaller.get() == null) {
                SuiteInstaller.register(new CommandLineInstaller());
            }
        }
    }

    /** Says what an install did, with the number "-run" takes, as every command does. */
    static void sayInstalled(InstallRequest r, String url) {
        String number = Main.storageNumberText(r.storageName);
        String name = r.displayName != null ? r.displayName : url;
        System.out.println("Installed " + name + " from " + url + ": storage number " + number + " (-run " + number + ")");
        if (r.missingClasses != null) {
            System.err.println("Warning: " + name + " uses classes this runtime does not have (" + r.missingClasses
                    + "): what reaches them ends with NoClassDefFoundError");
        }
        if (r.refusedSystemClasses != null) {
            System.err.println("Warning: " + name + " brings classes this runtime refuses ("
                    + Linkage.systemPackageWords(r.refusedSystemClasses)
                    + "): what reaches them ends with NoClassDefFoundError");
        }
    }

    /** Installs state.url; the storage name, or null with the reason in state.status. */
    public String install(AmsCommandLine state) throws Exception {
        if (!hasScheme(state.url)) {
            // A bare path would be taken for a server's name: say what the command wants.
            state.status = -1;
            String path = state.url.startsWith("/") ? state.url : "/" + state.url;
            System.err.println("Install of " + state.url + " failed: not a URL; a JAD or JAR below the data root is "
                    + "file://" + path + ", one on a server http://<host>/<path>");
            return null;
        }
        InstallRequest r = new InstallRequest(state.url, state.force, InstallRequest.ORIGIN_COMMAND);
        r.userName = state.userName;
        r.password = state.password;
        r.measureMemory = state.measureMemory;
        final String url = state.url;
        r.callbacks = new InstallCallbacks() {
            public SelectorNode chooseFolder() {
                return SelectorStream.root;
            }

            public void committed(InstallRequest done) {
                // Said before the suite's status report goes out: a report server that is
                // slow to answer must not keep the user waiting for the outcome.
                sayInstalled(done, url);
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
                return r.storageName;
            }
            state.status = r.pendingWarning != null ? r.pendingWarning.reason : -1;
            System.err.println("Install of " + state.url + " stopped: "
                    + (r.pendingWarning != null ? describe(r.pendingWarning, r, "warning") + forceHint(r.pendingWarning)
                    : "cancelled"));
        } catch (InvalidJadException e) {
            state.status = e.reason;
            System.err.println("Install of " + state.url + " failed: " + describe(e, r, "reason"));
        } catch (StoreWriteException e) {
            state.status = -1;
            System.err.println("Install of " + state.url + " failed: " + e.getMessage());
        } catch (java.io.IOException e) {
            state.status = -1;
            System.err.println("Install of " + state.url + " failed: " + e);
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
                && e.reason != InvalidJadException.CONFIRM_INSTALL
                && e.reason != InvalidJadException.CONFIRM_PERMISSIONS) {
            b.append(": ").append(e.extraData);
        }
        return b.append(')').toString();
    }

    /** Whether a URL begins with a scheme ("file:", "http:"), as a path never does. */
    static boolean hasScheme(String url) {
        int colon = url.indexOf(':');
        if (colon <= 0) {
            return false;
        }
        for (int i = 0; i < colon; i++) {
            char c = url.charAt(i);
            boolean ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (i > 0 && ((c >= '0' && c <= '9')
                    || c == '+' || c == '-' || c == '.'));
            if (!ok) {
                return false;
            }
        }
        return true;
    }

    /**
     * What "-force" does about a warning, for the warnings whose words do not say it already
     * (the confirmations say "(use -force)").
     */
    static String forceHint(InvalidJadException w) {
        switch (w.reason) {
            case InvalidJadException.ALREADY_INSTALLED:
                return "; -force reinstalls it";
            case InvalidJadException.OLD_VERSION:
                return "; -force replaces it with this older version";
            case InvalidJadException.NEW_VERSION:
                return "; -force updates it to this version";
            case InvalidJadException.CONFIRM_INSTALL:
            case InvalidJadException.CONFIRM_PERMISSIONS:
                return "";
            default:
                return "; -force installs it all the same";
        }
    }

    /** Removes the installed suite with that storage name. */
    public void removeSuite(String storageName) throws IOException {
        Installer.removeSuite(storageName);
    }
}

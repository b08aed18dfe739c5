/*
 * The start class of the install crash test. "script" installs a suite, stores a record for
 * it, updates it (keeping its record stores) and installs a second suite, printing "op N"
 * before step N and "state N <suites>" after it; the test kills it before each file change in
 * turn. "check" is the next start: it loads the selector and prints "suites <suites>", where
 * each listed suite shows its records, and marks a listed suite whose JAR or attributes are
 * missing (MISSING) and any file no listed suite accounts for (LEFTOVER). The installs compile
 * their suites, so every listed suite must have its code image too.
 */
package com.zelk.vmtests;

import com.zelk.ams.DescriptorAttributes;
import com.zelk.ams.RunningSuite;
import com.zelk.ams.SelectorNode;
import com.zelk.ams.SelectorStream;
import com.zelk.ams.SuiteFiles;
import java.util.Vector;
import javax.microedition.rms.RecordStore;

public final class InstallCrash {
    /** The steps: InstallerMain commands. */
    private static final String[] STEPS = {
        "compiling", "force:/suites/FPDemo.jad", "put:FPDemo:data:kept", "force:/suites/FPDemo.jad", "force:/suites/Games.jad",
    };

    /** No instances. */
    private InstallCrash() {
    }

    /** "script" or "check". */
    public static void main(String[] args) {
        try {
            InstallerMain.start();
            if (args.length > 0 && args[0].equals("check")) {
                System.out.println("suites " + suites(true));
                InstallerMain.leftovers();
                System.out.println("check done");
                return;
            }
            System.out.println("state 0 " + suites(false));
            for (int n = 1; n <= STEPS.length; n++) {
                System.out.println("op " + n);
                InstallerMain.run(STEPS[n - 1]);
                System.out.println("state " + n + " " + suites(false));
            }
            System.out.println("script done");
        } catch (Throwable t) {
            System.out.println("crash test failed: " + t);
        }
    }

    /** Each suite's name and records, in selector order; with check, incomplete suites marked. */
    private static String suites(boolean check) throws Exception {
        StringBuffer b = new StringBuffer();
        Vector v = SelectorStream.allSuites();
        for (int i = 0; i < v.size(); i++) {
            SelectorNode s = (SelectorNode) v.elementAt(i);
            String base = SuiteFiles.suiteStoragePath(s.storageName);
            b.append(s.realName).append('[');
            RunningSuite.setCurrentSuitePath(base);
            String[] names = RecordStore.listRecordStores();
            for (int k = 0; names != null && k < names.length; k++) {
                RecordStore rs = RecordStore.openRecordStore(names[k], false);
                for (int id = 1; id < rs.getNextRecordID(); id++) {
                    b.append(names[k]).append('=').append(new String(rs.getRecord(id)));
                }
                rs.closeRecordStore();
            }
            b.append("] ");
            if (check) {
                DescriptorAttributes a = new DescriptorAttributes(false);
                try {
                    a.readBinary(base + "suite.utf");
                } catch (java.io.IOException e) {
                    a = null;
                }
                if (a == null || !s.realName.equals(a.get("MIDlet-Name")) || !SuiteFiles.exists(base + "suite.jar")
                        || !SuiteFiles.exists(base + ".obj")) {
                    System.out.println("MISSING " + s.storageName);
                }
            }
        }
        return b.toString().trim();
    }
}

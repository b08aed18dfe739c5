/*
 * The start class of the removal crash test. "prepare" installs WMA_SMS, which registers an
 * SMS push connection, and WMA_Other. "script" removes WMA_SMS, printing "op 1" before the
 * step and "state 0/1 <tree>" around it; the test kills it before each file change in turn.
 * "check" is the next start: it loads the selector (a clean load removes what a cut removal
 * left) and prints "tree <tree>", marks a listed suite whose files are missing (MISSING) and
 * any file no listed suite accounts for (LEFTOVER), and once WMA_SMS is gone installs
 * WMA_Same, which asks for the same connection: a refusal prints "PORT TAKEN". The tree is
 * the listed suites, then every push registration with the name of its suite (its storage
 * name when no listed suite has it).
 */
package com.zelk.vmtests;

import com.zelk.ams.SelectorNode;
import com.zelk.ams.SelectorStream;
import com.zelk.ams.SuiteFiles;
import java.util.Vector;

public final class RemoveCrash {
    /** No instances. */
    private RemoveCrash() {
    }

    /** "prepare", "script" or "check". */
    public static void main(String[] args) {
        try {
            InstallerMain.start();
            String mode = args.length > 0 ? args[0] : "";
            if (mode.equals("prepare")) {
                InstallerMain.run("force:/suites/Sms.jad");
                InstallerMain.run("force:/suites/Other.jad");
                System.out.println("prepared " + tree());
            } else if (mode.equals("script")) {
                System.out.println("state 0 " + tree());
                System.out.println("op 1");
                InstallerMain.run("remove:WMA_SMS");
                System.out.println("state 1 " + tree());
                System.out.println("script done");
            } else if (mode.equals("check")) {
                System.out.println("tree " + tree());
                complete();
                InstallerMain.leftovers();
                if (InstallerMain.suite("WMA_SMS") == null) {
                    InstallerMain.run("force:/suites/Same.jad");
                    if (InstallerMain.suite("WMA_Same") == null) {
                        System.out.println("PORT TAKEN: WMA_Same was refused");
                    }
                }
                System.out.println("check done");
            }
        } catch (Throwable t) {
            System.out.println("crash test failed: " + t);
        }
    }

    /** The listed suites and the push registrations, each with its suite's name. */
    private static String tree() {
        StringBuffer b = new StringBuffer();
        Vector v = SelectorStream.allSuites();
        for (int i = 0; i < v.size(); i++) {
            b.append(((SelectorNode) v.elementAt(i)).realName).append(' ');
        }
        b.append("push:");
        Vector p = InstallerMain.pushRegistrations();
        for (int i = 0; i < p.size(); i++) {
            String[] r = (String[]) p.elementAt(i);
            b.append(' ').append(r[0]).append('=').append(r[1]);
        }
        return b.toString();
    }

    /** Prints MISSING for a listed suite without its JAR or attributes. */
    private static void complete() {
        Vector v = SelectorStream.allSuites();
        for (int i = 0; i < v.size(); i++) {
            SelectorNode s = (SelectorNode) v.elementAt(i);
            String base = SuiteFiles.suiteStoragePath(s.storageName);
            if (!SuiteFiles.exists(base + "suite.jar") || !SuiteFiles.exists(base + "suite.utf")) {
                System.out.println("MISSING " + s.storageName);
            }
        }
    }
}

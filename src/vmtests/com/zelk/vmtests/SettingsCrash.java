/*
 * The start class of the permission settings crash test. "script" installs a suite, then
 * changes its group settings through the permission screen four times, each ended with OK,
 * printing "op N" before step N and "state N <letters>" after it (the suite's permission and
 * group letters, "none" before the install); the test kills it before each file change in
 * turn. "check" is the next start: it loads the selector and prints "flags <letters>", which
 * must be the state before or after the step that was cut.
 */
package com.zelk.vmtests;

import com.zelk.ams.InstalledSuite;
import com.zelk.ams.PermissionSettingsForm;
import com.zelk.ams.PermissionTable;
import com.zelk.ams.SelectorNode;
import com.zelk.ams.SelectorStream;
import com.zelk.ams.SuiteSettingsScreen;
import com.zelk.system.TaskRequestBroker;
import java.util.Vector;
import javax.microedition.lcdui.ChoiceGroup;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.LcduiAccess;

public final class SettingsCrash {
    /** The steps: pairs of a group and the option letter chosen, all confirmed with OK. */
    private static final int[][] GROUPS = {
        {PermissionTable.GROUP_NET_ACCESS, PermissionTable.GROUP_LOCAL_CONNECTIVITY},
        {PermissionTable.GROUP_AUTO_INVOCATION},
        {PermissionTable.GROUP_NET_ACCESS, PermissionTable.GROUP_MULTIMEDIA_RECORDING},
        {PermissionTable.GROUP_MESSAGING},
    };
    private static final String[] LETTERS = {"NA", "A", "DA", "N"};

    /** The display of the script run, or null. */
    private static Display display;

    /** No instances. */
    private SettingsCrash() {
    }

    /** "script" or "check". */
    public static void main(String[] args) {
        try {
            SelectorTest.makeBase();
            SelectorStream.load();
            if (args.length > 0 && args[0].equals("check")) {
                System.out.println("flags " + letters(find()));
                System.out.println("check done");
            } else {
                script();
                System.out.println("script done");
            }
        } catch (Throwable t) {
            System.out.println("crash test failed: " + t);
        }
        if (display != null) {
            LcduiAccess.switchForeground(display, null);
            LcduiAccess.setDisplayActive(display, false);
        }
        TaskRequestBroker.getInstance().stopWorker();
    }

    /** The suite "Crash" in the loaded selector, or null. */
    private static SelectorNode find() {
        Vector v = SelectorStream.allSuites();
        for (int i = 0; i < v.size(); i++) {
            SelectorNode n = (SelectorNode) v.elementAt(i);
            if ("Crash".equals(n.name)) {
                return n;
            }
        }
        return null;
    }

    /** The suite's letters, or "none". */
    private static String letters(SelectorNode n) {
        return n == null ? "none" : n.permissions + "/" + n.fgPermissions;
    }

    private static void script() throws Exception {
        display = SettingsFixture.standaloneDisplay("SettingsCrash");
        Form manager = new Form("Manager");
        System.out.println("state 0 none");
        System.out.println("op 1");
        InstalledSuite suite = SettingsFixture.install("Crash", "trusted", null, null);
        System.out.println("state 1 " + letters(suite.suiteNode));
        for (int step = 0; step < GROUPS.length; step++) {
            System.out.println("op " + (step + 2));
            PermissionSettingsForm p = new PermissionSettingsForm(new SuiteSettingsScreen(suite, display, manager),
                SuiteSettingsScreen.permissionsCommand());
            for (int k = 0; k < GROUPS[step].length; k++) {
                Form f = p.getForm();
                ChoiceGroup cg = SettingsScreenCases.choiceOf(f, GROUPS[step][k]);
                cg.setSelectedIndex(SettingsScreenCases.optionIndex(cg, LETTERS[step].charAt(k)), true);
                p.itemStateChanged(cg);
            }
            Command ok = SettingsScreenCases.commandOf(p.getForm(), 219);
            p.commandAction(ok, p.getForm());
            if (display.getCurrent() != manager && !waitFor(display, manager)) {
                System.out.println("crash test failed: step " + (step + 2) + " did not go back");
            }
            System.out.println("state " + (step + 2) + " " + letters(suite.suiteNode));
        }
    }

    /** Waits until d shows screen; false after five seconds. */
    private static boolean waitFor(Display d, Form screen) throws InterruptedException {
        for (int i = 0; i < 100 && d.getCurrent() != screen; i++) {
            Thread.sleep(50);
        }
        return d.getCurrent() == screen;
    }
}

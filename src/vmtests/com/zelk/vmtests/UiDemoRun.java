/*
 * Scripts for real MIDlets on LCDUI screens, run headless by MidletRun: keys and soft keys go
 * in through the input script, and each step is checked three ways: what the form window
 * shows (LcduiProbe.describe, read on its own thread), the Java state of the MIDlet's screens
 * and the pixels of the headless screen.
 */
package com.zelk.vmtests;

import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.LcduiAccess;

final class UiDemoRun {
    /** No instances. */
    private UiDemoRun() {
    }

    /** Runs each input-script line in turn and prints what the form window shows after it. */
    static void explore(String steps) throws InterruptedException {
        Thread.sleep(3000);
        System.out.println("--- start\n" + LcduiProbe.describe());
        int start = 0;
        while (start < steps.length()) {
            int end = steps.indexOf(';', start);
            end = end < 0 ? steps.length() : end;
            String line = steps.substring(start, end);
            start = end + 1;
            String error = ScreenProbe.script(line + "\n");
            Thread.sleep(1500);
            System.out.println("--- " + line + (error == null ? "" : " (" + error + ")") + "\ncalls: "
                + LcduiTest.calls(LcduiProbe.trace()).replace('\n', ','));
            System.out.println(LcduiProbe.describe() + "shown: " + shownName());
        }
    }

    /** The class of the Displayable the foreground Display shows, or "none". */
    static String shownName() {
        Display d = LcduiAccess.getForegroundDisplay();
        Displayable s = d == null ? null : d.getCurrent();
        return s == null ? "none" : s.getClass().getName() + " " + s.getTitle();
    }

    /** The script of one MIDlet. */
    static void run(Check c, String midlet) throws InterruptedException {
        c.that(false, "no script for " + midlet);
    }
}

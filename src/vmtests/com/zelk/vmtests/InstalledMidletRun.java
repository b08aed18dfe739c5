/*
 * Start class that runs the first MIDlet of an installed suite headless, as the application
 * manager's run command does (its record from the selector, its code loaded, the scheduler
 * starting the MIDlet), while input goes in as native UI events or input-script commands. For Form MIDlets that
 * show a value in a StringItem: arguments are the suite's name, the label of the item, the
 * text it must show at start (labels are compared without surrounding blanks), the input
 * ("|" between steps, "-" for none: an input-script command, "text:<text>" for the text of
 * the Form's TextField posted as the form window posts a committed edit, or "command:<label>"
 * for a command of the screen posted as the form window posts a chosen one) and the text it
 * must show afterwards. With the suite's name and "tilepuzzle" alone, the checks of the WTK's
 * TilePuzzle read its board from the screen (TilePuzzleRun). Ends with "N passed, N failed".
 */
package com.zelk.vmtests;

import com.zelk.ams.CompilingCodeLoader;
import com.zelk.ams.InstalledSuite;
import com.zelk.ams.Scheduler;
import com.zelk.ams.SelectorNode;
import com.zelk.ams.SelectorStream;
import java.util.Vector;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.LcduiAccess;
import javax.microedition.lcdui.StringItem;
import javax.microedition.lcdui.TextField;
import javax.microedition.midlet.MIDlet;

public final class InstalledMidletRun {
    /** No instances. */
    private InstalledMidletRun() {
    }

    public static void main(String[] args) {
        Check c = new Check();
        LcduiTest.Recorder listener = new LcduiTest.Recorder();
        SuiteRun run = new SuiteRun();
        InstalledSuite record = null;
        try {
            run.setUp(listener);
            SelectorTest.makeBase();
            SelectorStream.load();
            CompilingCodeLoader.install();
            SelectorNode suite = findSuite(args[0]);
            c.that(suite != null, "the suite " + args[0] + " is installed");
            if (suite == null) {
                throw new IllegalStateException("no suite");
            }
            record = new InstalledSuite(suite, suite.firstChild);
            if (args.length == 2 && args[1].equals("tilepuzzle")) {
                // A launcher that made other array classes before (as after other suites'
                // runs): the classes the load makes then lie elsewhere than at install.
                System.out.println("arrays: " + CodeImageMain.makeArrayClasses() + " made");
            }
            record.loadCode();
            final InstalledSuite r = record;
            run.start(r, c);
            if (args.length == 2 && args[1].equals("tilepuzzle")) {
                c.group("tilepuzzle");
                TilePuzzleRun.run(c, Scheduler.midletAt(1));
                c.endGroup();
            } else {
                drive(c, Scheduler.midletAt(1), args[1], args[2], args[3], args[4]);
            }
            c.equal("", listener.take(), "no application exception");
        } catch (Throwable t) {
            c.that(false, "the run threw " + t);
            t.printStackTrace();
        }
        run.end(c, record);
    }

    /** The suite whose name is name in the loaded selector, or null. */
    private static SelectorNode findSuite(String name) {
        Vector v = SelectorStream.allSuites();
        for (int i = 0; i < v.size(); i++) {
            SelectorNode n = (SelectorNode) v.elementAt(i);
            if (name.equals(n.name)) {
                return n;
            }
        }
        return null;
    }

    /** The item of the shown Form labelled label, or null. */
    private static StringItem itemOf(Display d, String label) {
        Displayable s = d.getCurrent();
        if (!(s instanceof Form) || !s.isShown()) {
            return null;
        }
        Form f = (Form) s;
        for (int i = 0; i < f.size(); i++) {
            Item item = f.get(i);
            if (item instanceof StringItem && item.getLabel() != null && label.equals(item.getLabel().trim())) {
                return (StringItem) item;
            }
        }
        return null;
    }

    /** Waits up to about 30 s for the item to show text; the text it shows at the end. */
    private static String await(Display d, String label, String text) throws InterruptedException {
        String now = null;
        for (int i = 0; i < 150; i++) {
            StringItem item = itemOf(d, label);
            now = item == null ? null : item.getText();
            if (text.equals(now)) {
                break;
            }
            Thread.sleep(200);
        }
        return now;
    }

    /** Presses the command labelled label on the shown screen, as the form window posts it. */
    static void press(Check c, Display d, String label) {
        Displayable s = d.getCurrent();
        for (int i = 0; s != null && i < LcduiAccess.getDisplayableCommandCount(s); i++) {
            Command cmd = LcduiAccess.getDisplayableCommand(s, i);
            if (label.equals(cmd.getLabel())) {
                LcduiProbe.post(1, new int[] {((Integer) LcduiAccess.getDisplayableData(s)).intValue(),
                    ((Integer) LcduiAccess.getCommandData(cmd)).intValue()});
                return;
            }
        }
        c.that(false, "no command " + label + " on the screen");
    }

    /** Enters text into the shown Form's first TextField, as the form window posts a committed edit. */
    private static void type(Check c, Display d, String text) {
        Displayable s = d.getCurrent();
        if (s instanceof Form) {
            Form f = (Form) s;
            for (int i = 0; i < f.size(); i++) {
                if (f.get(i) instanceof TextField) {
                    LcduiProbe.postText(13, ((Integer) LcduiAccess.getItemData(f.get(i))).intValue(), text);
                    return;
                }
            }
        }
        c.that(false, "no TextField on the screen");
    }

    /** Checks the value shown at start, runs the input and checks the value shown after it. */
    private static void drive(Check c, MIDlet m, String label, String before, String commands, String after)
            throws InterruptedException {
        Display d = Display.getDisplay(m);
        String shown = await(d, label, before);
        Displayable now = d.getCurrent();
        System.out.println("shown at start: " + shown + " on " + (now == null ? "nothing"
            : now.getClass().getName() + " " + now.getTitle() + (now.isShown() ? " shown" : " not shown")));
        c.equal(before, shown, "the value shown at start");
        if (!commands.equals("-")) {
            int from = 0;
            while (from <= commands.length()) {
                int bar = commands.indexOf('|', from);
                String one = commands.substring(from, bar < 0 ? commands.length() : bar);
                from = bar < 0 ? commands.length() + 1 : bar + 1;
                if (one.startsWith("command:")) {
                    press(c, d, one.substring(8));
                } else if (one.startsWith("text:")) {
                    type(c, d, one.substring(5));
                } else {
                    String error = ScreenProbe.script(one + "\n");
                    c.that(error == null, "input script " + one + ": " + error);
                }
                Thread.sleep(300);
            }
        }
        shown = await(d, label, after);
        System.out.println("shown after the input: " + shown);
        c.equal(after, shown, "the value shown after the input");
    }
}

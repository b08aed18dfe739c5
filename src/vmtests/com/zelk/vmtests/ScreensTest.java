/*
 * LCDUI screens in the VM: Form and its items, the choice models of List and ChoiceGroup,
 * StringItem, ImageItem, Spacer, Gauge, DateField, the text buffer with its constraints, and
 * Alert with its timeout on a fake clock, and the application manager's settings screens
 * built of them. Peer calls are read from the stand-in form UI's
 * trace; user changes arrive as native UI events posted as the form window posts them.
 */
package com.zelk.vmtests;

import com.zelk.ams.MIDletMap;
import com.zelk.ams.UncaughtExceptionListeners;
import com.zelk.midp.MIDPToolkit;
import com.zelk.midp.VizEdaMidpToolkit;
import com.zelk.midp.lcdui.ItemCommandsList;
import com.zelk.midp.lcdui.UiEventLoop;
import com.zelk.system.TaskRequestBroker;
import java.util.Calendar;
import java.util.Date;
import java.util.TimeZone;
import javax.microedition.lcdui.Alert;
import javax.microedition.lcdui.AlertType;
import javax.microedition.lcdui.Choice;
import javax.microedition.lcdui.ChoiceGroup;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.DateField;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Font;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Gauge;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.ImageItem;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.ItemStateListener;
import javax.microedition.lcdui.LcduiAccess;
import javax.microedition.lcdui.List;
import javax.microedition.lcdui.Spacer;
import javax.microedition.lcdui.StringItem;
import javax.microedition.lcdui.TextBox;
import javax.microedition.lcdui.TextField;
import javax.microedition.lcdui.Ticker;

public final class ScreensTest implements VmTest {
    /** Counts itemStateChanged calls by item label. */
    static final class StateLog implements ItemStateListener {
        final StringBuffer log = new StringBuffer();

        public synchronized void itemStateChanged(Item item) {
            log.append(item.getLabel()).append(';');
        }

        synchronized String take() {
            String s = log.toString();
            log.setLength(0);
            return s;
        }
    }

    /** A fake clock the Alert timeouts run on. */
    static final LcduiTest.FakeClock CLOCK = new LcduiTest.FakeClock();

    Display display;
    RecordingPeer rec;

    public void run(Check c) throws Throwable {
        try {
            runGroups(c);
        } catch (Throwable t) {
            t.printStackTrace();
            throw t;
        }
    }

    private void runGroups(Check c) throws Throwable {
        if (MIDPToolkit.getToolkit() == null) {
            new VizEdaMidpToolkit();
        }
        if (!LcduiTest.listenersAdded) {
            LcduiTest.listenersAdded = true;
            UncaughtExceptionListeners.addUiListener(LcduiTest.LISTENER);
            UncaughtExceptionListeners.addEventThreadListener(LcduiTest.LISTENER);
        }
        TaskRequestBroker.getInstance().startWorker();
        UiEventLoop.setClock(CLOCK);
        MIDletMap.setCurrentMidletMap(new MIDletMap(false));
        display = LcduiAccess.initDisplay("ScreensTest", null);
        MIDletMap.currentMidletMap().display = display;
        LcduiAccess.clearDisplayFlag(display);
        LcduiAccess.setDisplayActive(display, true);
        LcduiAccess.switchForeground(null, display);
        rec = new RecordingPeer();
        try {
            form(c);
            items(c);
            choices(c);
            simpleItems(c);
            shownAsSeen(c);
            gauges(c);
            dates(c);
            texts(c);
            alerts(c);
            itemCommandsList(c);
            refreshOwnBridge(c);
            CustomItemCases.Screen screen = new CustomItemCases.Screen() {
                public void show(Form f) throws InterruptedException {
                    ScreensTest.this.show(f);
                }

                public void post(int op, int[] ints) throws InterruptedException {
                    ScreensTest.this.post(op, ints);
                }

                public void settle() throws InterruptedException {
                    ScreensTest.this.settle();
                }

                public Display display() {
                    return display;
                }
            };
            CustomItemCases.run(c, screen);
            SettingsScreenCases.run(c, screen);
        } finally {
            rec.close();
            LcduiAccess.switchForeground(display, null);
            LcduiAccess.setDisplayActive(display, false);
            UiEventLoop.setClock(null);
            TaskRequestBroker.getInstance().stopWorker();
        }
    }

    /**
     * A refresh goes through the refreshed Display's own bridge, whatever the calling thread's
     * MIDlet context (here the group's Display).
     */
    private void refreshOwnBridge(Check c) {
        RecordingPeer own = new RecordingPeer();
        try {
            Display other = LcduiAccess.newDisplay(own);
            own.take();
            LcduiAccess.refreshDisplay(other);
            c.equal("flush display\n", own.take(), "a refresh reaches the refreshed Display's bridge");
            LcduiAccess.refreshDisplay(display);
            c.equal("", own.take(), "and not another Display's");
        } finally {
            own.close();
        }
    }

    /** Shows d and waits until the switch ran; the trace is emptied. */
    private void show(final Displayable d) throws InterruptedException {
        display.setCurrent(d);
        LcduiTest.await(new LcduiTest.Cond() {
            public boolean holds() {
                return d.isShown();
            }
        });
        LcduiTest.drain(display);
        LcduiProbe.trace();
    }

    /** The native id of a shown item. */
    private static int idOf(Item item) {
        return ((Integer) LcduiAccess.getItemData(item)).intValue();
    }

    /** The native id of a shown Displayable. */
    private static int idOf(Displayable d) {
        return ((Integer) LcduiAccess.getDisplayableData(d)).intValue();
    }

    /** Posts an event and waits until the event thread has decoded it. */
    private void post(int op, int[] ints) throws InterruptedException {
        LcduiProbe.post(op, ints);
        settle();
    }

    /** Lets the broker's worker and the event thread run everything queued (the form window is slow under load). */
    private void settle() throws InterruptedException {
        Thread.sleep(500);
        LcduiTest.drain(display);
        LcduiTest.drain(display);
    }

    /** Runs r and returns the exception class's simple name it threw, or "none". */
    private static String thrown(Runnable r) {
        try {
            r.run();
            return "none";
        } catch (Throwable t) {
            String n = t.getClass().getName();
            return n.substring(n.lastIndexOf('.') + 1);
        }
    }

    private void form(Check c) throws Throwable {
        final Form f = new Form("F");
        LcduiAccess.setFormListeners(f, rec);
        final StringItem a = new StringItem("A", "a");
        final StringItem b = new StringItem("B", "b");
        final StringItem x = new StringItem("X", "x");
        c.equal(0, f.append(a), "append returns 0 first");
        c.equal(1, f.append(b), "then 1");
        c.equal(2, f.append("third"), "then 2");
        rec.take();
        f.deleteAll();
        c.equal("items changing 0 0 3\nitems changed 0 0 3\n", rec.take(),
            "deleteAll of three items: one bracket with count 3");
        f.deleteAll();
        c.equal("", rec.take(), "deleteAll of an empty Form makes no peer call");

        // Index and ownership errors: each leaves the Form and the item as they were.
        f.append(a);
        final Form other = new Form("other");
        Object[][] errors = {
            {"insert past the size", new Runnable() { public void run() { f.insert(2, x); } }, "IndexOutOfBoundsException"},
            {"insert below 0", new Runnable() { public void run() { f.insert(-1, x); } }, "IndexOutOfBoundsException"},
            {"set past the end", new Runnable() { public void run() { f.set(1, x); } }, "ArrayIndexOutOfBoundsException"},
            {"delete past the end", new Runnable() { public void run() { f.delete(1); } }, "ArrayIndexOutOfBoundsException"},
            {"get -1", new Runnable() { public void run() { f.get(-1); } }, "ArrayIndexOutOfBoundsException"},
            {"set of the item already there", new Runnable() { public void run() { f.set(0, a); } }, "IllegalStateException"},
            {"append to a second Form", new Runnable() { public void run() { other.append(a); } }, "IllegalStateException"},
            {"append null", new Runnable() { public void run() { f.append((Item) null); } }, "NullPointerException"},
            {"append null String", new Runnable() { public void run() { f.append((String) null); } }, "NullPointerException"},
        };
        for (int i = 0; i < errors.length; i++) {
            c.equal(errors[i][2], thrown((Runnable) errors[i][1]), (String) errors[i][0]);
        }
        c.equal(1, f.size(), "the refused calls left one item");
        rec.take();
        c.equal(0, other.append(x), "x was never taken by the refused insert");
        other.deleteAll();
        f.insert(1, x);
        c.that(f.get(1) == x, "insert at the size appends");
        f.delete(0);
        c.equal(0, other.append(a), "after delete the item can join another Form");
        other.deleteAll();
        f.deleteAll();

        // Alignment: A RIGHT, B and C inherit; A to CENTER moves them; A deleted gives LEFT.
        StringItem ia = new StringItem("A", "a");
        StringItem ib = new StringItem("B", "b");
        StringItem ic = new StringItem("C", "c");
        ia.setLayout(Item.LAYOUT_RIGHT);
        f.append(ia);
        f.append(ib);
        f.append(ic);
        rec.take();
        int[][] steps = {
            {Item.LAYOUT_RIGHT, Item.LAYOUT_RIGHT, Item.LAYOUT_RIGHT},
            {Item.LAYOUT_CENTER, Item.LAYOUT_CENTER, Item.LAYOUT_CENTER},
            {-1, Item.LAYOUT_LEFT, Item.LAYOUT_LEFT},
        };
        Item[] three = {ia, ib, ic};
        for (int s = 0; s < steps.length; s++) {
            if (s == 1) {
                ia.setLayout(Item.LAYOUT_CENTER);
                c.equal("item layout 0x3\nitem layout 0x3\nitem layout 0x3\n", rec.take(),
                    "A to CENTER tells the peer of A, B and C");
            } else if (s == 2) {
                f.delete(0);
            }
            for (int i = 0; i < 3; i++) {
                if (steps[s][i] >= 0) {
                    c.equal(steps[s][i], LcduiAccess.getItemCurrentLayout(three[i]) & 3,
                        "alignment step " + s + " item " + i);
                }
            }
        }
        StringItem front = new StringItem("front", "");
        f.deleteAll();
        f.append(ia);
        ia.setLayout(Item.LAYOUT_RIGHT);
        f.insert(0, front);
        c.equal(Item.LAYOUT_LEFT, LcduiAccess.getItemCurrentLayout(front) & 3, "an item inserted in front takes LEFT");
        c.equal(Item.LAYOUT_RIGHT, LcduiAccess.getItemCurrentLayout(ia) & 3, "the RIGHT item keeps its alignment");
        f.deleteAll();

        // The listener read when the call runs, not when it was scheduled.
        StateLog log = new StateLog();
        TextField t = new TextField("T", "", 10, TextField.ANY);
        f.append(t);
        synchronized (LcduiAccess.getLcduiLock()) {
            t.notifyStateChanged();
            f.setItemStateListener(log);
        }
        settle();
        c.equal("T;", log.take(), "a listener set after notifyStateChanged receives it");
        synchronized (LcduiAccess.getLcduiLock()) {
            t.notifyStateChanged();
            f.setItemStateListener(null);
        }
        settle();
        c.equal("", log.take(), "removing the listener drops scheduled calls");
        c.equal("IllegalStateException", thrown(new Runnable() {
            public void run() {
                new StringItem("free", null).notifyStateChanged();
            }
        }), "notifyStateChanged outside a Form");
        f.deleteAll();
        LcduiAccess.setFormListeners(f, null);
    }

    private void items(Check c) throws Throwable {
        final StringItem s = new StringItem("L", "t");
        int[][] layouts = {{Item.LAYOUT_2 | Item.LAYOUT_CENTER, 1}, {0x8000, 0}, {4, 0}, {Item.LAYOUT_VCENTER, 1}, {0x7F33, 1}};
        for (int i = 0; i < layouts.length; i++) {
            final int l = layouts[i][0];
            String r = thrown(new Runnable() {
                public void run() {
                    s.setLayout(l);
                }
            });
            c.equal(layouts[i][1] == 1 ? "none" : "IllegalArgumentException", r, "layout 0x" + Integer.toHexString(l));
        }
        s.setLayout(0);
        c.equal(0, LcduiAccess.getItemCurrentLayout(s), "without a Form the current layout is the layout");
        Form f = new Form("items");
        f.append(s);
        LcduiAccess.setFormListeners(f, rec);
        rec.take();
        s.setLayout(Item.LAYOUT_NEWLINE_AFTER);
        s.setLayout(Item.LAYOUT_NEWLINE_AFTER);
        c.equal("item layout 0x201\n", rec.take(), "the same layout twice tells the peer once");
        s.setPreferredSize(30, 200);
        c.equal(100, s.getPreferredWidth(), "a locked width of 30 reports the minimum 100");
        c.equal(200, s.getPreferredHeight(), "a locked height of 200 reports 200");
        c.equal("IllegalArgumentException", thrown(new Runnable() {
            public void run() {
                s.setPreferredSize(-2, 0);
            }
        }), "setPreferredSize(-2, 0)");
        s.setPreferredSize(-1, -1);
        c.equal(100, s.getPreferredHeight(), "unlocked: the native 100");
        rec.take();
        Command cmd = new Command("C", Command.ITEM, 1);
        StringItem d = new StringItem("D", "d");
        d.setDefaultCommand(cmd);
        d.addCommand(cmd);
        c.equal(1, LcduiAccess.getItemCommandCount(d), "setDefaultCommand adds it once");
        f.deleteAll();
        LcduiAccess.setFormListeners(f, null);
    }

    private void choices(Check c) throws Throwable {
        // EXCLUSIVE delete and insert.
        List l = new List("L", Choice.EXCLUSIVE, new String[] {"A", "B", "C"}, null);
        l.setSelectedIndex(1, true);
        l.delete(1);
        c.equal(1, l.getSelectedIndex(), "deleting selected B selects C at 1");
        c.equal("C", l.getString(1), "C moved to 1");
        l.append("D", null);
        l.setSelectedIndex(2, true);
        l.delete(2);
        c.equal(1, l.getSelectedIndex(), "deleting the selected last element selects the one before");
        l.insert(0, "X", null);
        c.equal(2, l.getSelectedIndex(), "insert before keeps the same element selected");
        l.setSelectedIndex(2, false);
        c.equal(2, l.getSelectedIndex(), "unselecting in EXCLUSIVE changes nothing");
        l.setSelectedFlags(new boolean[3]);
        c.equal(0, l.getSelectedIndex(), "all flags false selects element 0");
        l.deleteAll();
        c.equal(-1, l.getSelectedIndex(), "empty: -1");

        // MULTIPLE flag shifts.
        List m = new List("M", Choice.MULTIPLE, new String[] {"A", "B", "C"}, null);
        m.setSelectedFlags(new boolean[] {true, true, true});
        m.insert(0, "X", null);
        boolean[] flags = new boolean[5];
        c.equal(3, m.getSelectedFlags(flags), "three selected after insert");
        c.that(!flags[0] && flags[1] && flags[2] && flags[3] && !flags[4], "X unselected, A B C selected, the extra entry false");
        m.delete(0);
        m.append("Y", null);
        c.that(!m.isSelected(3), "an element appended after a delete is unselected");
        c.equal(-1, m.getSelectedIndex(), "MULTIPLE getSelectedIndex is -1");

        // Fonts move with their elements.
        List fl = new List("F", Choice.IMPLICIT, new String[] {"A", "B", "C"}, null);
        Font big = Font.getFont(Font.FACE_SYSTEM, Font.STYLE_BOLD, Font.SIZE_LARGE);
        fl.setFont(1, big);
        fl.insert(0, "X", null);
        c.that(fl.getFont(2) == big, "the font moves to index 2 with its element");
        c.that(fl.getFont(0) != null && fl.getFont(0) != big, "an element without font gets the default font");
        fl.delete(0);
        c.that(fl.getFont(1) == big, "and back after a delete");

        // Types refused, and the table of the model's index errors.
        final List e = new List("E", Choice.EXCLUSIVE, new String[] {"A", "B", "C"}, null);
        Object[][] errors = {
            {"a POPUP List", new Runnable() { public void run() { new List("p", Choice.POPUP); } }, "IllegalArgumentException"},
            {"an IMPLICIT ChoiceGroup", new Runnable() { public void run() { new ChoiceGroup("i", Choice.IMPLICIT); } }, "IllegalArgumentException"},
            {"null elements", new Runnable() { public void run() { new ChoiceGroup("n", Choice.MULTIPLE, null, null); } }, "NullPointerException"},
            {"images of another length", new Runnable() { public void run() { new List("i", Choice.IMPLICIT, new String[] {"a"}, new Image[2]); } }, "IllegalArgumentException"},
            {"setFont(3, null)", new Runnable() { public void run() { e.setFont(3, null); } }, "IndexOutOfBoundsException"},
            {"insert at 4", new Runnable() { public void run() { e.insert(4, "x", null); } }, "ArrayIndexOutOfBoundsException"},
            {"getSelectedFlags short", new Runnable() { public void run() { e.getSelectedFlags(new boolean[2]); } }, "IllegalArgumentException"},
            {"setFitPolicy 3", new Runnable() { public void run() { e.setFitPolicy(3); } }, "IllegalArgumentException"},
            {"append null", new Runnable() { public void run() { e.append(null, null); } }, "NullPointerException"},
            {"isSelected 3", new Runnable() { public void run() { e.isSelected(3); } }, "IndexOutOfBoundsException"},
        };
        for (int i = 0; i < errors.length; i++) {
            c.equal(errors[i][2], thrown((Runnable) errors[i][1]), (String) errors[i][0]);
        }
        c.equal(3, e.size(), "refused calls change nothing");
        c.that(new ChoiceGroup("p", Choice.POPUP, new String[] {"a", "b"}, null).getSelectedIndex() == 0, "POPUP selects like EXCLUSIVE");

        // The select command of an IMPLICIT List.
        final StringBuffer got = new StringBuffer();
        CommandListener cl = new CommandListener() {
            public void commandAction(Command cmd, Displayable d) {
                got.append(cmd == List.SELECT_COMMAND ? "select;" : cmd.getLabel() + ";");
            }
        };
        List imp = new List("I", Choice.IMPLICIT);
        imp.setCommandListener(cl);
        c.equal(1, LcduiAccess.getDisplayableCommandCount(imp), "IMPLICIT has SELECT_COMMAND from the start");
        List exc = new List("X", Choice.EXCLUSIVE);
        exc.setSelectCommand(new Command("S", Command.SCREEN, 1));
        c.equal(0, LcduiAccess.getDisplayableCommandCount(exc), "setSelectCommand on EXCLUSIVE changes nothing");
        LcduiAccess.setListListener(imp, rec);
        LcduiAccess.fireCommandAction(imp, List.SELECT_COMMAND);
        c.equal("", got.toString(), "the select command of an empty IMPLICIT List reaches nobody");
        imp.append("one", null);
        LcduiAccess.fireCommandAction(imp, List.SELECT_COMMAND);
        c.equal("select;", got.toString(), "with one element it does");
        rec.take();
        imp.removeCommand(List.SELECT_COMMAND);
        c.equal(0, LcduiAccess.getDisplayableCommandCount(imp), "removeCommand(SELECT_COMMAND) removes it");
        c.equal("remove command\nlist select command 0\n", rec.take(), "the peer loses the select command");
        imp.deleteAll();
        imp.deleteAll();
        c.equal("list element 0 1 null\nlist element 0 0 null\n", rec.take(),
            "deleteAll tells the peer the count, 0 included");
        LcduiAccess.setListListener(imp, null);

        // User selection of a List from native events; stale indexes are dropped.
        List u = new List("U", Choice.EXCLUSIVE, new String[] {"A", "B", "C"}, null);
        show(u);
        post(11, new int[] {idOf(u), 2, 1});
        c.equal(2, u.getSelectedIndex(), "a native select event selects");
        u.delete(2);
        u.delete(1);
        post(11, new int[] {idOf(u), 2, 1});
        c.equal(0, u.getSelectedIndex(), "a select of a deleted element is dropped");
        c.equal("", LcduiTest.LISTENER.take(), "and reports nothing");

        // ChoiceGroup: one itemStateChanged per user change, none for the application's.
        Form f = new Form("CG");
        StateLog log = new StateLog();
        f.setItemStateListener(log);
        ChoiceGroup g = new ChoiceGroup("G", Choice.MULTIPLE, new String[] {"a", "b"}, null);
        f.append(g);
        show(f);
        LcduiAccess.setFormListeners(f, rec);
        g.setSelectedIndex(0, true);
        settle();
        c.equal("", log.take(), "the application's change notifies nobody");
        c.equal("choice select 0 1\n", rec.take(), "but reaches the peer");
        post(17, new int[] {idOf(g), 1, 1});
        c.that(g.isSelected(1), "the user's change is stored");
        c.equal("G;", log.take(), "one itemStateChanged for the user's change");
        c.equal("", rec.take(), "the user's change is not sent back");
        g.delete(1);
        post(17, new int[] {idOf(g), 1, 1});
        c.equal("", log.take(), "a change of a deleted element is dropped");
        c.equal(1, g.size(), "and does not grow the group");
        f.deleteAll();
    }

    /**
     * The form window shows what the items show, not what the application asked for: a
     * HYPERLINK without commands is plain text, and a mutable image drawn on after it was given
     * keeps the picture it had then (in a Form and in a List).
     */
    private void shownAsSeen(Check c) throws Throwable {
        Image drawnOn = Image.createImage(40, 40);
        Form f = new Form("Seen");
        f.append(new StringItem(null, "MMMMMMMM", Item.HYPERLINK));
        f.append(new ImageItem(null, drawnOn, 0, null));
        Graphics g = drawnOn.getGraphics();
        g.setColor(0xF80000);
        g.fillRect(0, 0, 40, 40);
        show(f);
        settle();
        c.equal(0, screenPixels(0x001F), "a HYPERLINK without commands is not drawn as a link");
        c.equal(0, screenPixels(0xF800), "an ImageItem shows its image as it was when given");

        Image rowImage = Image.createImage(12, 12);
        List l = new List("Rows", Choice.IMPLICIT);
        l.append("row", rowImage);
        Graphics rg = rowImage.getGraphics();
        rg.setColor(0xF80000);
        rg.fillRect(0, 0, 12, 12);
        show(l);
        settle();
        c.equal(0, screenPixels(0xF800), "a List row shows its image as it was when given");
    }

    /** How many pixels of the headless screen have the RGB565 value rgb565. */
    static int screenPixels(int rgb565) {
        int n = 0;
        for (int y = 0; y < 400; y++) {
            for (int x = 0; x < 320; x++) {
                if (ScreenProbe.pixel(x, y) == rgb565) {
                    n++;
                }
            }
        }
        return n;
    }

    private void simpleItems(Check c) throws Throwable {
        Form f = new Form("S");
        StringItem b = new StringItem("btn", "press", Item.BUTTON);
        f.append(b);
        LcduiAccess.setFormListeners(f, rec);
        rec.take();
        c.equal(Item.PLAIN, LcduiAccess.getStringItemAppearance(b), "BUTTON without commands shows PLAIN");
        Command cmd = new Command("Go", Command.ITEM, 1);
        b.addCommand(cmd);
        c.equal(Item.BUTTON, LcduiAccess.getStringItemAppearance(b), "with a command it shows BUTTON");
        c.equal("item add command\nstring appearance\n", rec.take(), "one appearance call for PLAIN to BUTTON");
        b.removeCommand(cmd);
        c.equal(Item.PLAIN, LcduiAccess.getStringItemAppearance(b), "without it PLAIN again");
        c.equal("item remove command\nstring appearance\n", rec.take(), "one appearance call for BUTTON to PLAIN");
        c.equal(Item.BUTTON, b.getAppearanceMode(), "the requested mode stays BUTTON");

        StringItem e = new StringItem("exp", "x");
        e.setLayout(Item.LAYOUT_EXPAND);
        f.append(e);
        rec.take();
        e.setPreferredSize(50, -1);
        c.equal(0, LcduiAccess.getItemCurrentLayout(e) & Item.LAYOUT_EXPAND, "a locked size strips EXPAND");
        c.equal("item size 50 -1\nitem layout 0x1\n", rec.take(), "the peer hears the size and the reduced layout");

        Image still = Image.createImage(Image.createImage(4, 4));
        Image mutable = Image.createImage(4, 4);
        ImageItem ii = new ImageItem("img", still, 0, "alt");
        f.append(ii);
        rec.take();
        ii.setImage(still);
        c.equal("", rec.take(), "the same immutable image makes no peer call");
        ii.setImage(mutable);
        ii.setImage(mutable);
        c.equal("image set 1\nimage set 1\n", rec.take(), "the same mutable image refreshes each time");
        c.that(ii.getImage() == mutable, "getImage returns the application's image");

        Spacer sp = new Spacer(10, 5);
        f.append(sp);
        rec.take();
        sp.setMinimumSize(100000, 5);
        c.equal("spacer size 240 5\n", rec.take(), "the width is clamped to the form window");
        sp.setMinimumSize(100000, 5);
        c.equal("", rec.take(), "the same clamped size makes no call");
        final Spacer s2 = sp;
        Object[][] refused = {
            {"Spacer(-1, 0)", new Runnable() { public void run() { new Spacer(-1, 0); } }, "IllegalArgumentException"},
            {"Spacer.setLabel(null)", new Runnable() { public void run() { s2.setLabel(null); } }, "IllegalStateException"},
            {"Spacer.addCommand", new Runnable() { public void run() { s2.addCommand(new Command("c", Command.OK, 1)); } }, "IllegalStateException"},
            {"StringItem mode 3", new Runnable() { public void run() { new StringItem(null, null, 3); } }, "IllegalArgumentException"},
            {"ImageItem layout 4", new Runnable() { public void run() { new ImageItem(null, null, 4, null); } }, "IllegalArgumentException"},
        };
        for (int i = 0; i < refused.length; i++) {
            c.equal(refused[i][2], thrown((Runnable) refused[i][1]), (String) refused[i][0]);
        }
        c.that(b.getFont() != null, "getFont without a font is the default font");
        f.deleteAll();
        LcduiAccess.setFormListeners(f, null);
    }

    /** How many times part occurs in s. */
    private static int count(String s, String part) {
        int n = 0;
        for (int i = s.indexOf(part); i >= 0; i = s.indexOf(part, i + 1)) {
            n++;
        }
        return n;
    }

    private void gauges(Check c) throws Throwable {
        // interactive, max, initial, expected value or -100 for IllegalArgumentException
        int[][] cases = {
            {1, 0, 0, -100}, {0, Gauge.INDEFINITE, 4, -100}, {0, 10, 50, 10}, {1, 10, -3, 0},
            {0, Gauge.INDEFINITE, Gauge.CONTINUOUS_RUNNING, Gauge.CONTINUOUS_RUNNING}, {0, -2, 0, -100}, {1, Gauge.INDEFINITE, 0, -100},
        };
        for (int i = 0; i < cases.length; i++) {
            int[] k = cases[i];
            try {
                Gauge g = new Gauge(null, k[0] == 1, k[1], k[2]);
                c.equal(k[3], g.getValue(), "gauge case " + i);
            } catch (IllegalArgumentException e) {
                c.equal(k[3], -100, "gauge case " + i + " refused");
            }
        }
        // old max, new max, value before, value after, interactive
        int[][] ranges = {
            {Gauge.INDEFINITE, 10, 2, 0, 0}, {10, Gauge.INDEFINITE, 5, 0, 0}, {10, 4, 7, 4, 1}, {10, 20, 7, 7, 1},
        };
        for (int i = 0; i < ranges.length; i++) {
            int[] r = ranges[i];
            Gauge g = new Gauge(null, r[4] == 1, r[0], r[2]);
            g.setMaxValue(r[1]);
            c.equal(r[3], g.getValue(), "range change " + i);
        }
        final Gauge inter = new Gauge("i", true, 10, 5);
        c.equal("IllegalArgumentException", thrown(new Runnable() {
            public void run() {
                inter.setMaxValue(Gauge.INDEFINITE);
            }
        }), "an interactive gauge cannot become INDEFINITE");

        Form f = new Form("G");
        Gauge ind = new Gauge("busy", false, Gauge.INDEFINITE, 0);
        f.append(ind);
        f.append(inter);
        show(f);
        LcduiAccess.setFormListeners(f, rec);
        rec.take();
        ind.setValue(Gauge.INCREMENTAL_UPDATING);
        ind.setValue(Gauge.INCREMENTAL_UPDATING);
        ind.setValue(Gauge.CONTINUOUS_RUNNING);
        ind.setValue(Gauge.CONTINUOUS_RUNNING);
        c.equal("gauge value 3\ngauge value 3\ngauge value 2\n", rec.take(),
            "INCREMENTAL_UPDATING twice gives two calls, CONTINUOUS_RUNNING twice one");
        StateLog log = new StateLog();
        f.setItemStateListener(log);
        rec.take();
        post(15, new int[] {idOf(inter), 5});
        c.equal("i;", log.take(), "setValueInternal with the same value still notifies once");
        c.equal("", rec.take(), "a user's value is not sent back");
        f.deleteAll();

        // An Alert's gauge refuses changes; released, it takes them again.
        final Gauge g = new Gauge(null, false, 10, 0);
        Alert a = new Alert("A");
        a.setIndicator(g);
        Object[][] refused = {
            {"setLabel", new Runnable() { public void run() { g.setLabel(null); } }},
            {"setLayout", new Runnable() { public void run() { g.setLayout(0); } }},
            {"setPreferredSize", new Runnable() { public void run() { g.setPreferredSize(-1, -1); } }},
            {"addCommand", new Runnable() { public void run() { g.addCommand(new Command("c", Command.OK, 1)); } }},
            {"setItemCommandListener", new Runnable() { public void run() { g.setItemCommandListener(null); } }},
            {"append to a Form", new Runnable() { public void run() { new Form("x").append(g); } }},
        };
        for (int i = 0; i < refused.length; i++) {
            c.equal("IllegalStateException", thrown((Runnable) refused[i][1]), "an Alert's gauge refuses " + refused[i][0]);
        }
        c.equal("none", thrown(new Runnable() {
            public void run() {
                g.notifyStateChanged();
            }
        }), "notifyStateChanged on an Alert's gauge notifies nobody, without an exception");
        a.setIndicator(null);
        g.setLabel("free");
        c.equal("free", g.getLabel(), "released, it accepts setLabel again");
    }

    private void dates(Check c) throws Throwable {
        TimeZone zone = TimeZone.getTimeZone("GMT+02:00");
        Calendar cal = Calendar.getInstance(zone);
        cal.set(Calendar.YEAR, 2024);
        cal.set(Calendar.MONTH, Calendar.MARCH);
        cal.set(Calendar.DATE, 15);
        cal.set(Calendar.HOUR_OF_DAY, 15);
        cal.set(Calendar.MINUTE, 45);
        cal.set(Calendar.SECOND, 30);
        cal.set(Calendar.MILLISECOND, 250);
        Date when = cal.getTime();

        DateField d = new DateField("D", DateField.DATE, zone);
        c.that(d.getDate() == null, "a new DateField has no value");
        d.setDate(when);
        Calendar got = Calendar.getInstance(zone);
        got.setTime(d.getDate());
        c.equal("2024-2-15 0:0:0.0", stamp(got), "DATE gives midnight of the day in the field's zone");
        DateField dt = new DateField("DT", DateField.DATE_TIME, zone);
        dt.setDate(when);
        got.setTime(dt.getDate());
        c.equal("2024-2-15 15:45:0.0", stamp(got), "DATE_TIME drops seconds and milliseconds");
        dt.setInputMode(DateField.DATE);
        dt.setInputMode(DateField.DATE_TIME);
        got.setTime(dt.getDate());
        c.equal("2024-2-15 0:0:0.0", stamp(got), "DATE drops the time of day for good");
        DateField t = new DateField("T", DateField.TIME, zone);
        t.setDate(when);
        got.setTime(t.getDate());
        c.equal("1970-0-1 15:45:0.0", stamp(got), "TIME lies on 1 January 1970");
        t.setDate(new Date(System.currentTimeMillis() + 2 * 86400000L));
        c.that(t.getDate() == null, "a time two days ahead reads null");

        // The native control counts in UTC: both ways carry the field's wall-clock time.
        Form f = new Form("dates");
        StateLog log = new StateLog();
        f.setItemStateListener(log);
        DateField shown = new DateField("S", DateField.DATE_TIME, zone);
        f.append(shown);
        show(f);
        shown.setDate(when);
        long wall = (when.getTime() / 60000L) * 60000L + 2 * 3600000L;
        c.equal(wall, LcduiAccess.getDateFieldNativeMillis(shown),
            "the native control gets the wall-clock time (its UTC fields are the zone's)");
        LcduiAccess.setFormListeners(f, rec);
        long picked = wall + 86400000L;
        post(14, new int[] {idOf(shown), (int) (picked >> 32), (int) picked});
        got.setTime(shown.getDate());
        c.equal("2024-2-16 15:45:0.0", stamp(got), "a date picked in the control comes back as the same wall-clock day");
        c.equal("S;", log.take(), "the user's date notifies once");
        rec.take();
        shown.setDate(null);
        c.that(shown.getDate() == null, "setDate(null) clears");
        c.equal("date " + (when.getTime() / 60000L * 60000L + 86400000L) + "\n", rec.take(),
            "and the peer still receives the last value");
        rec.controlDate = picked + 3600000L;
        got.setTime(shown.getDate());
        c.equal("2024-2-16 16:45:0.0", stamp(got), "a date chosen in the control and not handed over is read");
        c.equal("", log.take(), "without a notification (the control's commit brings it)");
        c.equal("", rec.take(), "and without a peer call");
        rec.controlDate = Long.MIN_VALUE;
        f.deleteAll();
    }

    /** year-month-day h:m:s.ms of a calendar. */
    private static String stamp(Calendar k) {
        return k.get(Calendar.YEAR) + "-" + k.get(Calendar.MONTH) + "-" + k.get(Calendar.DATE) + " "
            + k.get(Calendar.HOUR_OF_DAY) + ":" + k.get(Calendar.MINUTE) + ":" + k.get(Calendar.SECOND) + "."
            + k.get(Calendar.MILLISECOND);
    }

    private void texts(Check c) throws Throwable {
        // text, numeric, decimal
        Object[][] validity = {
            {"", Boolean.TRUE, Boolean.TRUE}, {"-", Boolean.FALSE, Boolean.FALSE}, {"-0", Boolean.TRUE, Boolean.TRUE},
            {"007", Boolean.TRUE, Boolean.TRUE}, {"1-2", Boolean.FALSE, Boolean.FALSE}, {" 1", Boolean.FALSE, Boolean.FALSE},
            {"1.2.3", Boolean.FALSE, Boolean.FALSE}, {".", Boolean.FALSE, Boolean.FALSE}, {"-.", Boolean.FALSE, Boolean.FALSE},
            {".5", Boolean.FALSE, Boolean.TRUE}, {"5.", Boolean.FALSE, Boolean.TRUE}, {"-.5", Boolean.FALSE, Boolean.TRUE},
            {"12a", Boolean.FALSE, Boolean.FALSE},
        };
        for (int i = 0; i < validity.length; i++) {
            String s = (String) validity[i][0];
            c.equal(validity[i][1], (accepts(s, TextField.NUMERIC) ? Boolean.TRUE : Boolean.FALSE), "NUMERIC \"" + s + "\"");
            c.equal(validity[i][2], (accepts(s, TextField.DECIMAL) ? Boolean.TRUE : Boolean.FALSE), "DECIMAL \"" + s + "\"");
        }

        TextField big = new TextField(null, null, 40000, TextField.ANY);
        c.equal(32577, big.getMaxSize(), "40000 is clamped to 32577");
        StringBuffer sb = new StringBuffer();
        for (int i = 0; i < 33000; i++) {
            sb.append('x');
        }
        c.equal(32577, new TextBox(null, sb.toString(), 40000, 0).size(), "a 33000-character text is cut to 32577");
        TextBox huge = new TextBox(null, null, Integer.MAX_VALUE, 0);
        c.equal(32577, huge.getMaxSize(), "Integer.MAX_VALUE is clamped before anything is allocated");

        TextField n = new TextField(null, "-12", 10, TextField.NUMERIC);
        c.equal(2, n.setMaxSize(2), "shrinking to 2 returns 2");
        c.equal("-1", n.getString(), "and leaves -1");
        final TextField n2 = new TextField(null, "-12", 10, TextField.NUMERIC);
        c.equal("IllegalArgumentException", thrown(new Runnable() {
            public void run() {
                n2.setMaxSize(1);
            }
        }), "shrinking to a lone minus fails");
        c.equal("-12", n2.getString(), "the contents stay");
        c.equal(10, n2.getMaxSize(), "with the old capacity");
        final TextField empty = new TextField(null, "", 10, TextField.NUMERIC);
        c.equal("IllegalArgumentException", thrown(new Runnable() {
            public void run() {
                empty.insert("-", 0);
            }
        }), "inserting a lone minus into an empty NUMERIC field");
        c.equal(0, empty.size(), "it stays empty");
        TextField abc = new TextField(null, "abc", 10, TextField.ANY);
        abc.setConstraints(TextField.NUMERIC);
        c.equal("", abc.getString(), "NUMERIC on abc empties without an exception");

        // Edits in a shown Form: positions clamped, one replace step each.
        Form f = new Form("text");
        StateLog log = new StateLog();
        f.setItemStateListener(log);
        TextField tf = new TextField("tf", "abcd", 20, TextField.ANY);
        f.append(tf);
        show(f);
        LcduiAccess.setFormListeners(f, rec);
        rec.take();
        tf.insert("X", -3);
        tf.insert("YZ", 99);
        tf.delete(1, 2);
        tf.setString(null);
        tf.setChars(null, 0, 0);
        c.equal("textfield text 0 0 X\ntextfield text 5 0 YZ\ntextfield text 1 2 null\ntextfield text 0 5 \ntextfield text 0 0 \n",
            rec.take(), "-3 inserts at 0, 99 appends at the end, and each edit is one step");
        String m1 = new String("mode");
        String m2 = new String("mode");
        tf.setInitialInputMode(m1);
        tf.setInitialInputMode(m1);
        tf.setInitialInputMode(m2);
        c.equal("textfield mode mode\ntextfield mode mode\n", rec.take(), "the same mode object makes one call");

        // The user's edits: stored and notified; a refused commit goes back to the control.
        LcduiProbe.postText(13, idOf(tf), "typed");
        settle();
        c.equal("typed", tf.getString(), "the user's text is stored");
        c.equal("tf;", log.take(), "and notified once");
        c.equal("", rec.take(), "without a peer call");
        tf.setConstraints(TextField.NUMERIC);
        tf.setString("42");
        rec.take();
        LcduiTest.LISTENER.take();
        LcduiProbe.postText(13, idOf(tf), "-");
        settle();
        c.equal("42", tf.getString(), "a lone minus from the control is refused");
        c.equal("textfield text 0 1 42\n", rec.take(), "the Java contents go back to the control in one step");
        c.equal("", log.take(), "the application hears nothing");
        c.equal("", LcduiTest.LISTENER.take(), "and no exception is reported");
        typedText(c, tf, log);
        f.deleteAll();
        LcduiProbe.postText(13, idOf(tf), "7");
        settle();
        c.equal("", log.take(), "an edit reaching an item that left its Form notifies nobody");
        c.equal("", LcduiTest.LISTENER.take(), "and fails nowhere");
        c.equal("7", tf.getString(), "but the item keeps the value");

        TextBox box = new TextBox("box", "1.5", 10, TextField.DECIMAL);
        c.equal(0, box.getCaretPosition(), "a TextBox never shown has caret 0");
        show(box);
        LcduiAccess.setTextBoxListener(box, rec);
        rec.take();
        LcduiProbe.postText(8, idOf(box), ".");
        settle();
        c.equal("1.5", box.getString(), "a lone point from the TextBox control is refused");
        c.equal("textbox text 0 1 1.5\n", rec.take(), "and the control gets the Java contents back");
        rec.controlText = "12.";
        c.equal("12.", box.getString(), "text typed into the TextBox control and not handed over is read");
        c.equal(3, box.size(), "and counted");
        c.equal("", rec.take(), "without a peer call");
        rec.controlText = null;
        c.equal("IllegalArgumentException", thrown(new Runnable() {
            public void run() {
                new TextBox(null, "1.2.3", 10, TextField.DECIMAL);
            }
        }), "a DECIMAL TextBox with 1.2.3");
        c.equal("IllegalArgumentException", thrown(new Runnable() {
            public void run() {
                new TextBox(null, null, 0, 0);
            }
        }), "a TextBox of maximum size 0");
    }

    /**
     * The native editor holds text the user typed and has not handed over (no commit, no focus
     * change): reads see it and edits start from it; text the constraint refuses goes back.
     * tf is a NUMERIC field holding 42 in a shown Form whose peer is rec.
     */
    private void typedText(Check c, TextField tf, StateLog log) {
        // typed, the application's call, its result, the text kept after it, the peer calls it made
        Object[][] cases = {
            {"4207", "getString", "4207", "4207", ""},
            {"-5", "size", "2", "-5", ""},
            {"7", "getChars", "7", "7", ""},
            {"12", "insert 9 at 1", "", "192", "textfield text 1 0 9\n"},
            {"123", "delete 0 1", "", "23", "textfield text 0 1 null\n"},
            {"55", "setString 6", "", "6", "textfield text 0 2 6\n"},
            {"-", "getString", "42", "42", "textfield text 0 1 42\n"},
            {"1.5", "size", "2", "42", "textfield text 0 3 42\n"},
            {"123456789012345678901", "getString", "42", "42", "textfield text 0 21 42\n"},
        };
        char[] into = new char[20];
        for (int i = 0; i < cases.length; i++) {
            tf.setString("42");
            rec.take();
            rec.controlText = (String) cases[i][0];
            String call = (String) cases[i][1];
            String got = "";
            if (call.equals("getString")) {
                got = tf.getString();
            } else if (call.equals("size")) {
                got = String.valueOf(tf.size());
            } else if (call.equals("getChars")) {
                got = new String(into, 0, tf.getChars(into));
            } else if (call.equals("insert 9 at 1")) {
                tf.insert("9", 1);
            } else if (call.equals("delete 0 1")) {
                tf.delete(0, 1);
            } else {
                tf.setString("6");
            }
            // The stand-in control does not apply the replace steps: it is gone before the check.
            rec.controlText = null;
            String what = "typed \"" + cases[i][0] + "\" then " + call;
            c.equal(cases[i][2], got, what);
            c.equal(cases[i][4], rec.take(), what + ": peer calls");
            c.equal(cases[i][3], tf.getString(), what + ": kept");
        }
        c.equal("", log.take(), "text taken from the editor notifies nobody (its commit will)");
    }

    /** Whether a TextField takes s under the constraint. */
    private static boolean accepts(String s, int constraint) {
        try {
            new TextField(null, s, 10, constraint);
            return true;
        } catch (IllegalArgumentException e) {
            return false;
        }
    }

    private void alerts(Check c) throws Throwable {
        final Form back = new Form("back");
        show(back);
        final Alert a = new Alert("A", "text", null, AlertType.INFO);
        c.equal(Alert.FOREVER, a.getTimeout(), "a new Alert is modal");
        c.equal(1, LcduiAccess.getDisplayableCommandCount(a), "it has DISMISS_COMMAND");
        c.that(LcduiAccess.getDisplayableCommand(a, 0) == Alert.DISMISS_COMMAND, "and only that");
        Object[][] timeouts = {{new Integer(0), "IllegalArgumentException"}, {new Integer(-5), "IllegalArgumentException"},
            {new Integer(Alert.FOREVER), "none"}};
        for (int i = 0; i < timeouts.length; i++) {
            final int t = ((Integer) timeouts[i][0]).intValue();
            c.equal(timeouts[i][1], thrown(new Runnable() {
                public void run() {
                    a.setTimeout(t);
                }
            }), "setTimeout(" + t + ")");
        }
        a.setTimeout(2000);
        display.setCurrent(a);
        LcduiTest.await(new LcduiTest.Cond() {
            public boolean holds() {
                return a.isShown();
            }
        });
        LcduiTest.drain(display);
        advance(23);
        c.that(a.isShown(), "still shown at 1500 ms");
        show(back);
        show(a);
        advance(23);
        c.that(a.isShown(), "shown again, it waits the whole 2000 ms again");
        advance(10);
        LcduiTest.await(new LcduiTest.Cond() {
            public boolean holds() {
                return back.isShown();
            }
        });
        c.that(back.isShown(), "after 2000 ms the default listener returns to the Form");

        Command one = new Command("One", Command.OK, 1);
        Command two = new Command("Two", Command.CANCEL, 1);
        a.addCommand(one);
        c.equal(1, LcduiAccess.getDisplayableCommandCount(a), "an own command replaces DISMISS_COMMAND");
        c.equal(2000, a.getTimeout(), "one own command keeps the timeout");
        a.addCommand(two);
        c.equal(Alert.FOREVER, a.getTimeout(), "a second command makes it FOREVER");
        a.setTimeout(3000);
        c.equal(Alert.FOREVER, a.getTimeout(), "and setTimeout is ignored then");
        a.removeCommand(one);
        a.removeCommand(two);
        c.that(LcduiAccess.getDisplayableCommand(a, 0) == Alert.DISMISS_COMMAND, "removing the last own command brings DISMISS_COMMAND back");
        a.removeCommand(Alert.DISMISS_COMMAND);
        a.addCommand(Alert.DISMISS_COMMAND);
        c.equal(1, LcduiAccess.getDisplayableCommandCount(a), "DISMISS_COMMAND itself is ignored by add and remove");

        final Alert ia = new Alert("I");
        Object[][] refusals = {
            {"interactive", new Gauge(null, true, 10, 0)},
            {"labelled", new Gauge("l", false, 10, 0)},
            {"in a Form", inForm(new Gauge(null, false, 10, 0))},
            {"with a layout", withLayout(new Gauge(null, false, 10, 0))},
            {"with a command", withCommand(new Gauge(null, false, 10, 0))},
            {"with a locked size", withSize(new Gauge(null, false, 10, 0))},
        };
        for (int i = 0; i < refusals.length; i++) {
            final Gauge g = (Gauge) refusals[i][1];
            c.equal("IllegalArgumentException", thrown(new Runnable() {
                public void run() {
                    ia.setIndicator(g);
                }
            }), "an indicator " + refusals[i][0]);
        }
        final Gauge first = new Gauge(null, false, Gauge.INDEFINITE, 0);
        ia.setIndicator(first);
        c.equal("IllegalArgumentException", thrown(new Runnable() {
            public void run() {
                new Alert("other").setIndicator(first);
            }
        }), "the indicator of another alert");
        show(ia);
        c.that(LcduiAccess.getItemData(first) != null, "a shown alert's indicator has a native control");
        Gauge second = new Gauge(null, false, 10, 3);
        ia.setIndicator(second);
        c.that(LcduiAccess.getItemData(first) == null, "replaced while shown, the old gauge has no native id");
        c.that(LcduiAccess.getItemData(second) != null, "the new one has one");
        LcduiAccess.setAlertListeners(ia, rec);
        first.setLabel("free again");
        second.setValue(7);
        c.equal("gauge value 7\n", rec.take(), "the released gauge makes no peer call; the new one reaches the alert's peer");

        // Display.setCurrent(Alert, next) and a user's command.
        List next = new List("next", Choice.IMPLICIT);
        Alert b = new Alert("B");
        display.setCurrent(b, next);
        LcduiTest.drain(display);
        LcduiTest.drain(display);
        LcduiAccess.setAlertListeners(b, rec);
        rec.take();
        post(1, new int[] {idOf(b), ((Integer) LcduiAccess.getCommandData(Alert.DISMISS_COMMAND)).intValue()});
        LcduiTest.drain(display);
        c.that(display.getCurrent() == next, "dismissing goes to the next screen given to setCurrent");
        c.equal("alert dismissed 0\n", rec.take(), "the peer hears of the dismissal");
    }

    /** Moves the fake clock by ticks and lets the event thread see it. */
    private void advance(int ticks) throws InterruptedException {
        CLOCK.advanceTicks(ticks);
        LcduiAccess.getDisplayBridge(display).eventLoop().wake();
        Thread.sleep(40);
        LcduiTest.drain(display);
    }

    private static Gauge inForm(Gauge g) {
        new Form("holder").append(g);
        return g;
    }

    private static Gauge withLayout(Gauge g) {
        g.setLayout(Item.LAYOUT_CENTER);
        return g;
    }

    private static Gauge withCommand(Gauge g) {
        g.addCommand(new Command("c", Command.ITEM, 1));
        return g;
    }

    private static Gauge withSize(Gauge g) {
        g.setPreferredSize(10, -1);
        return g;
    }

    private void itemCommandsList(Check c) throws Throwable {
        Command own = new Command("Own", Command.SCREEN, 1);
        Command a = new Command("A", Command.ITEM, 1);
        Command b = new Command("B", Command.ITEM, 2);
        ItemCommandsList l = new ItemCommandsList("icl", Choice.IMPLICIT);
        l.addCommand(own);
        l.append("zero", null, new Command[] {a, b});
        l.append("one", null, new Command[] {b});
        l.append("two", null);
        show(l);
        c.equal(4, LcduiAccess.getDisplayableCommandCount(l), "the shown List has its own commands plus element 0's");
        LcduiAccess.setListListener(l, rec);
        LcduiAccess.fireListFocusChanged(l, 1);
        c.equal(3, LcduiAccess.getDisplayableCommandCount(l), "element 1: the List's commands plus B");
        c.that(LcduiAccess.getDisplayableCommand(l, 2) == b, "B after the List's own");
        c.equal("commands\n", rec.take(), "the native menu is rebuilt once");
        LcduiAccess.fireListFocusChanged(l, 2);
        c.equal(2, LcduiAccess.getDisplayableCommandCount(l), "an element without commands takes B away");
        ItemCommandsList withElements = new ItemCommandsList("e", Choice.IMPLICIT, new String[] {"x", "y"}, null);
        withElements.append("z", null, new Command[] {a});
        LcduiAccess.fireListFocusChanged(withElements, 2);
        c.that(LcduiAccess.getDisplayableCommand(withElements, LcduiAccess.getDisplayableCommandCount(withElements) - 1) == a,
            "built with elements, each has an entry, so element 2 finds its own commands");
        LcduiAccess.fireListFocusChanged(withElements, 0);
        c.equal(1, LcduiAccess.getDisplayableCommandCount(withElements), "an initial element's null entry removes them");
    }
}

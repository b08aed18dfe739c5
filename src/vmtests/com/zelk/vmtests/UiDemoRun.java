/*
 * Scripts for real MIDlets on LCDUI screens, run headless by MidletRun: keys and soft keys go
 * in through the input script, and each step is checked three ways: what the form window
 * shows (LcduiProbe.describe, read on its own thread), the Java state of the MIDlet's screens
 * and the pixels of the headless screen.
 */
package com.zelk.vmtests;

import java.util.Calendar;
import java.util.Date;
import java.util.TimeZone;
import javax.microedition.lcdui.Alert;
import javax.microedition.lcdui.AlertType;
import javax.microedition.lcdui.ChoiceGroup;
import javax.microedition.lcdui.DateField;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Gauge;
import javax.microedition.lcdui.LcduiAccess;
import javax.microedition.lcdui.List;
import javax.microedition.lcdui.TextBox;
import javax.microedition.lcdui.TextField;

final class UiDemoRun {
    /** The screen's size (the test screen is 240 by 320). */
    static final int WIDTH = 240;
    static final int HEIGHT = 320;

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
        Displayable s = shown();
        return s == null ? "none" : s.getClass().getName() + " " + s.getTitle();
    }

    /** The Displayable the foreground Display shows, or null. */
    static Displayable shown() {
        Display d = LcduiAccess.getForegroundDisplay();
        return d == null ? null : d.getCurrent();
    }

    /** Runs input-script lines (separated by ';'), then lets the window and Java settle. */
    static void keys(Check c, String lines) throws InterruptedException {
        String error = ScreenProbe.script(lines.replace(';', '\n') + "\n");
        c.that(error == null, "input script " + lines + ": " + error);
        Thread.sleep(800);
    }

    /** Waits up to about 20 s until the form window shows every line of facts; false if it never does. */
    static boolean awaitShows(Check c, String[] facts, String what) throws InterruptedException {
        String d = "";
        for (int i = 0; i < 70; i++) {
            d = LcduiProbe.describe();
            if (showsAll(d, facts)) {
                c.that(true, what);
                return true;
            }
            Thread.sleep(300);
        }
        c.that(false, what + ": the window shows\n" + d);
        return false;
    }

    static boolean awaitShows(Check c, String fact, String what) throws InterruptedException {
        return awaitShows(c, new String[] {fact}, what);
    }

    private static boolean showsAll(String described, String[] facts) {
        for (int i = 0; i < facts.length; i++) {
            if (("\n" + described).indexOf("\n" + facts[i] + "\n") < 0) {
                return false;
            }
        }
        return true;
    }

    /**
     * The screen's pixels in one array, rows top to bottom: read back from the X server when
     * the run shows its windows there, else from the headless screen.
     */
    static int[] screen() {
        int[] p = new int[WIDTH * HEIGHT];
        ScreenProbe.grab(p, WIDTH, HEIGHT);
        return p;
    }

    /**
     * Reads the screen into into once it has settled (two reads 300 ms apart agree; an X server
     * may still be drawing what the window already shows); what ScreenProbe.grab returned.
     */
    static int settle(int[] into) throws InterruptedException {
        int[] a = new int[WIDTH * HEIGHT];
        int via = ScreenProbe.grab(a, WIDTH, HEIGHT);
        for (int i = 0; i < 20; i++) {
            Thread.sleep(300);
            via = ScreenProbe.grab(into, WIDTH, HEIGHT);
            if (changedRows(a, into)[0] < 0) {
                break;
            }
            System.arraycopy(into, 0, a, 0, a.length);
        }
        return via;
    }

    /** The screen once it has settled (see settle). */
    static int[] settledScreen() throws InterruptedException {
        int[] p = new int[WIDTH * HEIGHT];
        settle(p);
        return p;
    }

    /**
     * Prints a digest of the settled screen as "screen <name> <digest> via x11|headless", for
     * runs that compare the screen of an X server with the headless one. The screen counts as
     * settled when two reads 300 ms apart agree.
     */
    static void printScreen(Check c, String name) throws InterruptedException {
        int[] b = new int[WIDTH * HEIGHT];
        int via = settle(b);
        c.that(via != 0, "the screen can be read back");
        int digest = 17;
        for (int i = 0; i < b.length; i++) {
            digest = digest * 31 + b[i];
        }
        System.out.println("screen " + name + " " + Integer.toHexString(digest) + " via "
            + (via == 1 ? "x11" : via == 2 ? "headless" : "nothing"));
    }

    /** {first, last} row that differs between two screens; {-1, -1} when none does. */
    static int[] changedRows(int[] a, int[] b) {
        int first = -1;
        int last = -1;
        for (int y = 0; y < HEIGHT; y++) {
            for (int x = 0; x < WIDTH; x++) {
                if (a[y * WIDTH + x] != b[y * WIDTH + x]) {
                    first = first < 0 ? y : first;
                    last = y;
                    break;
                }
            }
        }
        return new int[] {first, last};
    }

    /** The script of one MIDlet. */
    static void run(Check c, String midlet) throws InterruptedException {
        if (midlet.equals("list.ListDemo")) {
            listDemo(c);
        } else if (midlet.equals("choicegroup.ChoiceGroupDemo")) {
            choiceGroupDemo(c);
        } else if (midlet.equals("textfield.TextFieldDemo")) {
            textFieldDemo(c);
        } else if (midlet.equals("gauge.GaugeDemo")) {
            gaugeDemo(c);
        } else if (midlet.equals("ticker.TickerDemo")) {
            tickerDemo(c);
        } else if (midlet.equals("textbox.TextBoxDemo")) {
            textBoxDemo(c);
        } else if (midlet.equals("alert.AlertDemo")) {
            alertDemo(c);
        } else if (midlet.equals("stringitem.StringItemDemo")) {
            stringItemDemo(c);
        } else if (midlet.equals("customitem.CustomItemDemo")) {
            customItemDemo(c);
        } else if (midlet.equals("example.tilepuzzle.TilePuzzle")) {
            tilePuzzle(c);
        } else if (midlet.equals("datefield.DateFieldDemo")) {
            dateFieldDemo(c);
        } else if (midlet.equals("example.fc.FileBrowser")) {
            fileBrowser(c);
        } else {
            c.that(false, "no script for " + midlet);
        }
    }

    /** The main List leads to an IMPLICIT and a MULTIPLE List; Back returns, keys select. */
    private static void listDemo(Check c) throws InterruptedException {
        if (!awaitShows(c, new String[] {"title Choose type", "soft Exit|",
            "list type=3 sel=0 mark=0 rows [x]Exclusive [ ]Implicit [ ]Multiple"}, "the main List shows its three types")) {
            return;
        }
        int[] before = settledScreen();
        keyDown(c);
        awaitShows(c, "list type=3 sel=0 mark=1 rows [x]Exclusive [ ]Implicit [ ]Multiple",
            "down moves the highlight, not the selection");
        int[] rows = changedRows(before, settledScreen());
        c.that(rows[0] > 0 && rows[1] - rows[0] < 2 * 24 + 4,
            "on the screen only the first two rows change: " + rows[0] + ".." + rows[1]);
        printScreen(c, "list");
        keys(c, "key return");
        awaitShows(c, new String[] {"title Implicit", "soft Back|Exit",
            "list type=3 sel=0 mark=0 rows [x]Option A [ ]Option B [ ]Option C [ ]Option D"},
            "Return selects the highlighted row and its command shows the IMPLICIT List");
        keys(c, "key down;key return");
        awaitShows(c, "list type=3 sel=1 mark=1 rows [ ]Option A [x]Option B [ ]Option C [ ]Option D",
            "Return selects Option B");
        Displayable s = shown();
        c.that(s instanceof List && ((List) s).getSelectedIndex() == 1, "the List in Java has Option B selected");
        keys(c, "key f1");
        awaitShows(c, new String[] {"title Choose type", "list type=3 sel=1 mark=1 rows [ ]Exclusive [x]Implicit [ ]Multiple"},
            "Back on the left soft key returns to the main List");
        keys(c, "key down;key return");
        awaitShows(c, new String[] {"title Multiple", "list type=2 sel=-1 mark=0 rows [ ]Option A [ ]Option B [ ]Option C [ ]Option D"},
            "the MULTIPLE List shows nothing selected");
        keys(c, "key down;key return;key down;key down;key return");
        awaitShows(c, "list type=2 sel=-1 mark=3 rows [ ]Option A [x]Option B [ ]Option C [x]Option D",
            "Return toggles the highlighted rows");
        s = shown();
        boolean[] flags = new boolean[4];
        if (s instanceof List) {
            ((List) s).getSelectedFlags(flags);
        }
        c.that(!flags[0] && flags[1] && !flags[2] && flags[3], "the MULTIPLE List in Java has B and D selected");
        // The rows start where the first row's highlight changed above.
        tap(c, 20, rows[0] + 4);
        awaitShows(c, "list type=2 sel=-1 mark=0 rows [x]Option A [x]Option B [ ]Option C [x]Option D",
            "a tap on Option A toggles it");
        if (s instanceof List) {
            ((List) s).getSelectedFlags(flags);
        }
        c.that(flags[0] && flags[1] && !flags[2] && flags[3], "the MULTIPLE List in Java has A, B and D selected");
        turnedScreen(c, "the MULTIPLE List");
    }

    /** Whether the run shows its windows on an X server. */
    private static boolean isX11() {
        int[] p = new int[1];
        return ScreenProbe.grab(p, 1, 1) == 1;
    }

    /** The soft-key bar along the bottom of the headless screen shows no label: below its edge line every pixel is its face colour. */
    static boolean softBarBlank() {
        int face = ScreenProbe.pixel(2, HEIGHT - 3);
        for (int y = HEIGHT - 22; y < HEIGHT - 1; y++) {
            for (int x = 0; x < WIDTH; x++) {
                if (ScreenProbe.pixel(x, y) != face) {
                    return false;
                }
            }
        }
        return true;
    }

    /**
     * The number of bands of rows below the task bar and above the soft-key bar of the headless
     * screen (w by h) that hold the highlight colour (the task bar's own background): one per
     * highlighted item.
     */
    static int highlightBands(int w, int h) {
        int highlight = ScreenProbe.pixel(w - 2, 3);
        int bands = 0;
        boolean inBand = false;
        for (int y = 27; y < h - 27; y++) {
            int n = 0;
            for (int x = 0; x < w; x++) {
                if (ScreenProbe.pixel(x, y) == highlight) {
                    n++;
                }
            }
            boolean lit = n >= 20;
            if (lit && !inBand) {
                bands++;
            }
            inBand = lit;
        }
        return bands;
    }

    /** The rightmost column of the headless screen (w by h) holding the highlight colour below the task bar; -1 for none. */
    static int highlightRight(int w, int h) {
        int highlight = ScreenProbe.pixel(w - 2, 3);
        for (int x = w - 1; x >= 0; x--) {
            for (int y = 27; y < h - 27; y++) {
                if (ScreenProbe.pixel(x, y) == highlight) {
                    return x;
                }
            }
        }
        return -1;
    }

    /** The top-left corner of an 8 by 8 block of black pixels between the bars of the headless screen (w by h), or null. */
    static int[] blackBlock(int w, int h) {
        for (int y = 27; y + 8 < h - 27; y += 4) {
            for (int x = 0; x + 8 <= w; x += 4) {
                boolean black = true;
                for (int dy = 0; dy < 8 && black; dy++) {
                    for (int dx = 0; dx < 8 && black; dx++) {
                        black = ScreenProbe.pixel(x + dx, y + dy) == 0;
                    }
                }
                if (black) {
                    return new int[] {x, y};
                }
            }
        }
        return null;
    }

    /**
     * Turns the headless screen to landscape and back: turned, the shown screen is drawn again
     * at the landscape width (its highlight reaches past the portrait width, no item is left a
     * black box), and turned back it is drawn at the portrait width again.
     */
    private static void turnedScreen(Check c, String what) throws InterruptedException {
        if (isX11()) {
            return;
        }
        keys(c, "orientation 90");
        Thread.sleep(4000);
        int[] block = blackBlock(HEIGHT, WIDTH);
        c.that(block == null, what + " turned: no item is a black box"
            + (block == null ? "" : " (black at " + block[0] + "," + block[1] + ")"));
        int right = highlightRight(HEIGHT, WIDTH);
        c.that(right >= HEIGHT - 40, what + " turned: the highlight reaches across the landscape width (to x=" + right + ")");
        keys(c, "orientation 0");
        Thread.sleep(4000);
        block = blackBlock(WIDTH, HEIGHT);
        c.that(block == null, what + " turned back: no item is a black box");
        right = highlightRight(WIDTH, HEIGHT);
        c.that(right >= WIDTH - 40 && right < WIDTH, what + " turned back: the highlight spans the portrait width (to x=" + right + ")");
    }

    /** The X keysym of the down arrow. */
    private static final int XK_DOWN = 0xff54;

    /** The down arrow: through the X server when the screen is X11, else through the input script. */
    private static void keyDown(Check c) throws InterruptedException {
        if (ScreenProbe.xInput(0, XK_DOWN, 0) == 0) {
            keys(c, "key down");
        } else {
            System.out.println("x11 input: key down");
            Thread.sleep(800);
        }
    }

    /**
     * A tap at the screen point (x, y): through the X server when the screen is X11, else through
     * the input script (whose points are screen points too).
     */
    private static void tap(Check c, int x, int y) throws InterruptedException {
        if (ScreenProbe.xInput(1, x, y) == 0) {
            keys(c, "tap " + x + " " + y);
        } else {
            System.out.println("x11 input: tap " + x + " " + y);
            Thread.sleep(800);
        }
    }

    /** A Form of an EXCLUSIVE, a MULTIPLE and a POPUP ChoiceGroup; the popup opens a dialog. */
    private static void choiceGroupDemo(Check c) throws InterruptedException {
        if (!awaitShows(c, new String[] {"title Choice Group",
            "item 1 choicegroup focused label=Exclusive type=1 sel=0 mark=0 rows [x]Option A [ ]Option B [ ]Option C [ ]Option D"},
            "the Form shows with the EXCLUSIVE group focused")) {
            return;
        }
        keys(c, "key down;key down;key return");
        awaitShows(c, "item 1 choicegroup focused label=Exclusive type=1 sel=2 mark=2 rows [ ]Option A [ ]Option B [x]Option C [ ]Option D",
            "down twice and Return choose Option C of the EXCLUSIVE group");
        Form f = (Form) shown();
        c.equal(2, ((ChoiceGroup) f.get(1)).getSelectedIndex(), "the EXCLUSIVE group in Java has Option C");
        keys(c, "key down;key down");
        awaitShows(c, "item 2 choicegroup focused label=Multiple type=2 sel=-1 mark=0 rows [ ]Option A [ ]Option B [ ]Option C [ ]Option D",
            "down leaves the group at its last row for the MULTIPLE group");
        keys(c, "key return;key down;key down;key return");
        awaitShows(c, "item 2 choicegroup focused label=Multiple type=2 sel=-1 mark=2 rows [x]Option A [ ]Option B [x]Option C [ ]Option D",
            "Return toggles A and C of the MULTIPLE group");
        boolean[] flags = new boolean[4];
        ((ChoiceGroup) f.get(2)).getSelectedFlags(flags);
        c.that(flags[0] && !flags[1] && flags[2] && !flags[3], "the MULTIPLE group in Java has A and C");
        keys(c, "key down;key down");
        awaitShows(c, "item 3 choicegroup focused label=Pop-Up type=4 sel=0 mark=0 rows [x]Option A [ ]Option B [ ]Option C [ ]Option D",
            "the POPUP group takes the focus");
        keys(c, "key return down 13;key return up");
        awaitShows(c, "popup open", "Return opens the popup dialog");
        awaitShows(c, "popup title Pop-Up", "the popup shows the group's label as its title");
        if (!isX11()) {
            c.that(softBarBlank(), "the popup's soft-key bar is empty: the screen's commands do not show");
        }
        // Its soft keys are its own: neither the key nor a tap on it runs the screen's Exit.
        keys(c, "key f1;tap 60 307");
        Thread.sleep(1500);
        awaitShows(c, "popup open", "the left soft key leaves the popup open");
        c.that(shown() == f, "the left soft key did not run the screen's command");
        keys(c, "key down;key down;key return down 13;key return up");
        awaitShows(c, "item 3 choicegroup focused label=Pop-Up type=4 sel=2 mark=0 rows [ ]Option A [ ]Option B [x]Option C [ ]Option D",
            "choosing Option C in the dialog closes it and shows C");
        c.that(LcduiProbe.describe().indexOf("popup open") < 0, "the dialog is closed");
        c.equal(2, ((ChoiceGroup) f.get(3)).getSelectedIndex(), "the POPUP group in Java has Option C");
        turnedScreen(c, "the ChoiceGroup Form");
    }

    /** Text fields of each constraint: digits go into NUMERIC, a letter is refused. */
    private static void textFieldDemo(Check c) throws InterruptedException {
        if (!awaitShows(c, new String[] {"title Text Field", "item 3 textfield label=Number text="},
            "the Form shows its text fields")) {
            return;
        }
        keys(c, "key 5 down 53;key 5 up;key down;key x down 120;key x up");
        keys(c, "key down;key 4 down 52;key 4 up;key a down 97;key a up;key 2 down 50;key 2 up");
        awaitShows(c, new String[] {"item 1 textfield label=Any Character text=5", "item 2 textfield label=E-Mail text=x",
            "item 3 textfield focused label=Number text=42"}, "typed keys reach the fields; the letter stays out of Number");
        // Still in the Number field: its text has not been handed over, yet Java reads it.
        Form f = (Form) shown();
        TextField number = (TextField) f.get(3);
        c.equal("42", number.getString(), "the focused Number field reads 42 from the MIDlet while typing");
        c.equal(2, number.size(), "its size is 2");
        c.equal(2, number.getCaretPosition(), "the caret stands after the 2");
        keys(c, "key down");
        awaitShows(c, "item 4 textfield focused label=Decimal text=", "down moves to the Decimal field");
        c.equal("42", ((TextField) f.get(3)).getString(), "the Number field in Java holds 42");
        c.equal("5", ((TextField) f.get(1)).getString(), "the Any field in Java holds 5");
    }

    /** The interactive gauge rises and falls with the right and left keys. */
    private static void gaugeDemo(Check c) throws InterruptedException {
        if (!awaitShows(c, new String[] {"title Gauge Demo", "item 0 gauge focused label=Interactive value=0 max=10 interactive"},
            "the Form shows the interactive gauge focused at 0")) {
            return;
        }
        int[] before = screen();
        keys(c, "key right;key right;key right");
        awaitShows(c, "item 0 gauge focused label=Interactive value=3 max=10 interactive", "right three times raises it to 3");
        Form f = (Form) shown();
        c.equal(3, ((Gauge) f.get(0)).getValue(), "the gauge in Java holds 3");
        int[] rows = changedRows(before, screen());
        c.that(rows[0] >= 0, "the gauge's pixels change");
        keys(c, "key left");
        awaitShows(c, "item 0 gauge focused label=Interactive value=2 max=10 interactive", "left lowers it to 2");
        c.equal(2, ((Gauge) f.get(0)).getValue(), "the gauge in Java holds 2");
    }

    /** The ticker scrolls by itself as time passes, and its pixels move. */
    private static void tickerDemo(Check c) throws InterruptedException {
        if (!awaitShows(c, "title Ticker", "the Form with the ticker shows")) {
            return;
        }
        int first = tickerOffset();
        int[] before = screen();
        Thread.sleep(2000);
        int later = tickerOffset();
        c.that(first != Integer.MIN_VALUE && later < first, "the ticker's text moves left: " + first + " then " + later);
        int[] rows = changedRows(before, screen());
        c.that(rows[0] >= 0 && rows[1] - rows[0] < 24, "only the ticker's band of rows changes: " + rows[0] + ".." + rows[1]);
        c.that(LcduiProbe.describe().indexOf(" This is a ticker") > 0, "the ticker shows the MIDlet's text");
    }

    /** The ticker's scroll offset, Integer.MIN_VALUE when none shows. */
    private static int tickerOffset() {
        String d = LcduiProbe.describe();
        int at = d.indexOf("ticker offset=");
        if (at < 0) {
            return Integer.MIN_VALUE;
        }
        int from = at + "ticker offset=".length();
        int end = d.indexOf(' ', from);
        return Integer.parseInt(d.substring(from, end));
    }

    /** A NUMERIC TextBox with a ticker: digits reach getString, a letter is refused, the ticker moves. */
    private static void textBoxDemo(Check c) throws InterruptedException {
        if (!awaitShows(c, new String[] {"title Select a Text Box Type", "soft Show|Exit"}, "the options Form shows")) {
            return;
        }
        keys(c, "key down;key down;key return;key down;key down;key down;key down;key down;key return");
        awaitShows(c, new String[] {
            "item 1 choicegroup label=Choose type type=1 sel=2 mark=5 rows [ ]Any Character [ ]E-Mail [x]Number [ ]Decimal [ ]Phone [ ]Url",
            "item 2 choicegroup focused label=Options type=2 sel=-1 mark=1 rows [ ]As Password [x]Show Ticker"},
            "Number and Show Ticker are chosen");
        keys(c, "key f1");
        if (!awaitShows(c, "kind 2", "Show on the left soft key shows the TextBox")) {
            return;
        }
        keys(c, "key 1 down 49;key 1 up;key x down 120;key x up;key 2 down 50;key 2 up");
        awaitShows(c, "textbox 12", "digits are typed, the letter is refused");
        int first = tickerOffset();
        Thread.sleep(1500);
        int later = tickerOffset();
        c.that(first != Integer.MIN_VALUE && later != first, "the ticker moves: " + first + " then " + later);
        // Read while typing, before any command or focus change hands the text over.
        Displayable s = shown();
        TextBox box = s instanceof TextBox ? (TextBox) s : null;
        c.equal("12", box == null ? null : box.getString(), "the TextBox reads 12 from the MIDlet while typing");
        c.equal(2, box == null ? -1 : box.size(), "its size is 2");
        keys(c, "key 3 down 51;key 3 up");
        awaitShows(c, "textbox 123", "a third digit is typed");
        c.equal("123", box == null ? null : box.getString(), "and read at once");
        // The native control hands its text over when a command is chosen (as the application
        // reads it in commandAction).
        keys(c, "key f1");
        awaitShows(c, "title Select a Text Box Type", "the left soft key goes back to the options");
        String text = s instanceof TextBox ? ((TextBox) s).getString() : null;
        c.equal("123", text, "the TextBox in Java holds 123");
    }

    /**
     * An Alarm alert of 2 seconds shows and returns to its Form by itself; then an Info alert of
     * 2 seconds with an indicator, chosen in the options Form, does the same.
     */
    private static void alertDemo(Check c) throws InterruptedException {
        if (!awaitShows(c, new String[] {"title Alert Options", "soft Show|Exit"}, "the options Form shows")) {
            return;
        }
        if (!isX11()) {
            Thread.sleep(1000);
            c.equal(1, highlightBands(WIDTH, HEIGHT), "one item is highlighted on the Form, the focused one");
        }
        // Timed from before the key: keys() lets 800 ms pass after it, while the Alert's
        // timeout may already run.
        long shownAt = System.currentTimeMillis();
        keys(c, "key f1");
        if (!awaitShows(c, "kind 3", "Show on the left soft key shows the Alert")) {
            return;
        }
        c.that(LcduiProbe.describe().indexOf("\nalert ") >= 0, "the Alert's text shows");
        awaitShows(c, "title Alert Options", "the Alert returns to its Form by itself");
        long took = System.currentTimeMillis() - shownAt;
        c.that(took >= 1500 && took < 15000, "after about its 2 s timeout: " + took + " ms");

        // Info from the POPUP type, 2 Seconds, and the indicator.
        keys(c, "key return down 13;key return up");
        awaitShows(c, "popup open", "Return opens the Type popup");
        keys(c, "key down;key down;key down;key return down 13;key return up");
        awaitShows(c, "item 0 choicegroup focused label=Type type=4 sel=3 mark=0 rows [ ]Alarm [ ]Confirmation [ ]Error [x]Info [ ]Warning",
            "Info is chosen in the popup");
        keys(c, "key down;key down;key return");
        awaitShows(c, new String[] {"item 1 choicegroup label=Timeout type=4 sel=0 mark=0 rows [x]2 Seconds [ ]4 Seconds [ ]8 Seconds [ ]Forever",
            "item 2 choicegroup focused label=Options type=2 sel=-1 mark=0 rows [x]Show Indicator"}, "Show Indicator is chosen");
        shownAt = System.currentTimeMillis();
        keys(c, "key f1");
        if (!awaitShows(c, "kind 3", "Show shows the Info Alert")) {
            return;
        }
        Displayable s = shown();
        Alert a = s instanceof Alert ? (Alert) s : null;
        c.that(a != null && a.getType() == AlertType.INFO, "the Alert in Java is of type INFO");
        c.that(a != null && a.getIndicator() != null, "with an indicator");
        c.equal(2000, a == null ? -1 : a.getTimeout(), "and a timeout of 2000 ms");
        Gauge g = a == null ? null : a.getIndicator();
        String gauge = g == null ? "?" : " gauge label= value=" + g.getValue() + " max=" + g.getMaxValue() + "\n";
        c.that(LcduiProbe.describe().indexOf(gauge) >= 0, "the window shows the indicator as" + gauge + LcduiProbe.describe());
        awaitShows(c, "title Alert Options", "the Info Alert returns to its Form by itself");
        took = System.currentTimeMillis() - shownAt;
        c.that(took >= 1500 && took < 15000, "after about 2 s: " + took + " ms");
    }

    /** Return on the button StringItem shows an Alert; the soft key dismisses it. */
    private static void stringItemDemo(Check c) throws InterruptedException {
        if (!awaitShows(c, "item 4 string label=Button  text=Button", "the Form shows its button item")) {
            return;
        }
        keys(c, "key down;key down;key down;key down;key down");
        awaitShows(c, "item 4 string focused label=Button  text=Button", "down reaches the button");
        keys(c, "key return down 13;key return up");
        if (!awaitShows(c, "kind 3", "Return on the button shows its Alert")) {
            return;
        }
        keys(c, "key f1");
        awaitShows(c, new String[] {"kind 4", "title String Item Demo"}, "the left soft key dismisses it back to the Form");
    }

    /** The table CustomItem: Edit opens a TextBox whose text goes into the cell. */
    private static void customItemDemo(Check c) throws InterruptedException {
        if (!awaitShows(c, "item 0 textfield focused label=Upper Item text=", "the Form shows with the upper field focused")) {
            return;
        }
        keys(c, "key down");
        awaitShows(c, new String[] {"soft Edit|Exit", "item 1 custom focused label=Table size=151x101"},
            "down enters the table, which offers Edit");
        int[] before = screen();
        keys(c, "key return down 13;key return up");
        if (!awaitShows(c, new String[] {"kind 2", "title Enter Text"}, "Return edits the cell in a TextBox")) {
            return;
        }
        keys(c, "key 7 down 55;key 7 up;key 9 down 57;key 9 up");
        awaitShows(c, "textbox 79", "the text is typed");
        keys(c, "key f1");
        awaitShows(c, new String[] {"kind 4", "item 1 custom focused label=Table size=151x101"}, "OK returns to the table");
        Thread.sleep(500);
        int[] rows = changedRows(before, screen());
        // A row of the table is a fifth of its 101 pixels: only the edited cell changes, so the
        // highlight stays on the cell's row.
        c.that(rows[0] >= 0 && rows[1] - rows[0] < 101 / 5,
            "only the edited cell is painted anew, the highlight stays on its row: rows " + rows[0] + ".." + rows[1]);
    }

    /** The box {left, top, right, bottom} of the pixels that differ between two screens, or null. */
    static int[] changedBox(int[] a, int[] b) {
        int[] box = null;
        for (int y = 0; y < HEIGHT; y++) {
            for (int x = 0; x < WIDTH; x++) {
                if (a[y * WIDTH + x] != b[y * WIDTH + x]) {
                    if (box == null) {
                        box = new int[] {x, y, x, y};
                    }
                    box[0] = Math.min(box[0], x);
                    box[1] = Math.min(box[1], y);
                    box[2] = Math.max(box[2], x);
                    box[3] = Math.max(box[3], y);
                }
            }
        }
        return box;
    }

    /** How many pixels of the rectangle differ from its top-left pixel's colour. */
    private static int mixed(int[] s, int x0, int y0, int x1, int y1) {
        int n = 0;
        int first = s[y0 * WIDTH + x0];
        for (int y = y0; y <= y1; y++) {
            for (int x = x0; x <= x1; x++) {
                n += s[y * WIDTH + x] != first ? 1 : 0;
            }
        }
        return n;
    }

    /**
     * The way the puzzle's empty cell moved between two screens, {dx, dy}: the changed box holds
     * two cells side by side, and the one that is plainer afterwards is where the empty cell is
     * now. Null when nothing or no such pair changed.
     */
    static int[] emptyCellMove(int[] before, int[] after) {
        int[] box = changedBox(before, after);
        if (box == null) {
            return null;
        }
        int w = box[2] - box[0] + 1;
        int h = box[3] - box[1] + 1;
        int first;
        int second;
        if (w >= h) {
            int mid = box[0] + w / 2;
            first = mixed(after, box[0], box[1], mid - 1, box[3]);
            second = mixed(after, mid, box[1], box[2], box[3]);
        } else {
            int mid = box[1] + h / 2;
            first = mixed(after, box[0], box[1], box[2], mid - 1);
            second = mixed(after, box[0], mid, box[2], box[3]);
        }
        if (first == second) {
            return null;
        }
        int step = first < second ? -1 : 1;
        return w >= h ? new int[] {step, 0} : new int[] {0, step};
    }

    /**
     * The tile puzzle: after Start an arrow key moves a tile (the empty cell moves one way);
     * after "reverse arrows" in its Options Form, the same key moves the empty cell the other way.
     */
    private static void tilePuzzle(Check c) throws InterruptedException {
        if (!awaitShows(c, "soft Start|Menu", "the puzzle shows with Start")) {
            return;
        }
        keys(c, "key f1");
        awaitShows(c, "soft Reset|Menu", "Start shuffles and offers Reset");
        Thread.sleep(1000);
        String[] arrows = {"right", "left", "down", "up"};
        String key = null;
        int[] moved = null;
        for (int i = 0; i < arrows.length && moved == null; i++) {
            int[] before = screen();
            keys(c, "key " + arrows[i]);
            moved = emptyCellMove(before, screen());
            key = arrows[i];
        }
        c.that(moved != null, "an arrow key moves a tile");
        if (moved == null) {
            return;
        }
        keys(c, "key f2;key return");
        if (!awaitShows(c, new String[] {"title Options",
            "item 0 choicegroup focused label= type=2 sel=-1 mark=0 rows [ ]reverse arrows [ ]funny shuffle"},
            "Options from the menu shows its Form")) {
            return;
        }
        keys(c, "key return");
        awaitShows(c, "item 0 choicegroup focused label= type=2 sel=-1 mark=0 rows [x]reverse arrows [ ]funny shuffle",
            "Return chooses reverse arrows");
        Displayable options = shown();
        c.that(options instanceof Form && ((ChoiceGroup) ((Form) options).get(0)).isSelected(0),
            "the choice in Java has reverse arrows");
        keys(c, "key f1");
        if (!awaitShows(c, "soft Reset|Menu", "OK returns to the board")) {
            return;
        }
        Thread.sleep(1000);
        int[] before = screen();
        keys(c, "key " + key);
        int[] back = emptyCellMove(before, screen());
        c.that(back != null && back[0] == -moved[0] && back[1] == -moved[1], "the same key (" + key
            + ") now moves the empty cell the other way: " + moved[0] + "," + moved[1] + " then "
            + (back == null ? "none" : back[0] + "," + back[1]));
    }

    /** A day in milliseconds. */
    private static final long DAY = 86400000L;

    /** The native value of the date field described as item index, Long.MIN_VALUE when unset or absent. */
    private static long nativeMillis(int index) {
        String d = LcduiProbe.describe();
        int at = d.indexOf("item " + index + " datefield");
        int m = at < 0 ? -1 : d.indexOf("millis=", at);
        int line = at < 0 ? -1 : d.indexOf('\n', at);
        if (m < 0 || (line >= 0 && m > line)) {
            return Long.MIN_VALUE;
        }
        int end = d.indexOf(' ', m);
        return Long.parseLong(d.substring(m + "millis=".length(), end));
    }

    /** The UTC calendar fields of ms: the wall-clock time the native date control shows. */
    private static Calendar utc(long ms) {
        Calendar k = Calendar.getInstance(TimeZone.getTimeZone("GMT"));
        k.setTime(new Date(ms));
        return k;
    }

    /** Whether Java's date d has the wall-clock fields of the native value in the given fields. */
    private static boolean sameFields(Date d, long nativeMs, int[] fields) {
        if (d == null) {
            return false;
        }
        Calendar j = Calendar.getInstance();
        j.setTime(d);
        Calendar n = utc(nativeMs);
        for (int i = 0; i < fields.length; i++) {
            if (j.get(fields[i]) != n.get(fields[i])) {
                return false;
            }
        }
        return true;
    }

    /**
     * Three date fields without a value: down focuses the first, Return edits the Date field
     * (starting from today), up steps its day, right and up its month, Return ends editing;
     * down moves on to the Time field, whose hour is stepped the same way. Java reads each
     * value from the control.
     */
    private static void dateFieldDemo(Check c) throws InterruptedException {
        if (!awaitShows(c, new String[] {"title Alert Options", "item 0 datefield label=Date mode=1 unset text=?-?-?",
            "item 1 datefield label=Time mode=2 unset text=?-?-?"}, "the Form shows its date fields without a value")) {
            return;
        }
        keys(c, "key down");
        awaitShows(c, "item 0 datefield focused label=Date mode=1 unset text=?-?-?", "down focuses the Date field");
        Form f = (Form) shown();
        DateField date = (DateField) f.get(0);
        c.that(date.getDate() == null, "the Date field in Java has no value");
        keys(c, "key return down 13;key return up");
        long start = nativeMillis(0);
        c.that(start != Long.MIN_VALUE && LcduiProbe.describe().indexOf("item 0 datefield focused label=Date mode=1 millis=") >= 0
            && LcduiProbe.describe().indexOf(" editing text=") >= 0, "Return edits the Date field from today:\n" + LcduiProbe.describe());
        keys(c, "key up");
        long day = nativeMillis(0);
        c.that(day - start == DAY || (utc(day).get(Calendar.DATE) == 1 && day < start),
            "up steps the day (wrapping in its month): " + start + " to " + day);
        int[] ymd = {Calendar.YEAR, Calendar.MONTH, Calendar.DATE};
        c.that(sameFields(date.getDate(), day, ymd), "Java reads the stepped day while editing: " + date.getDate());
        keys(c, "key right;key up");
        long month = nativeMillis(0);
        Calendar m = utc(month);
        c.equal((utc(day).get(Calendar.MONTH) + 1) % 12, m.get(Calendar.MONTH), "right and up step the month");
        keys(c, "key return down 13;key return up");
        awaitShows(c, "item 0 datefield focused label=Date mode=1 millis=" + month + " text=" + m.get(Calendar.DATE) + "-"
            + (m.get(Calendar.MONTH) + 1) + "-" + m.get(Calendar.YEAR), "Return ends editing and the control shows the date");
        c.that(sameFields(date.getDate(), month, ymd), "the Date field in Java holds the picked date: " + date.getDate());
        Calendar midnight = Calendar.getInstance();
        midnight.setTime(date.getDate());
        c.that(midnight.get(Calendar.HOUR_OF_DAY) == 0 && midnight.get(Calendar.MINUTE) == 0, "at midnight");

        keys(c, "key down");
        if (!awaitShows(c, "item 1 datefield focused label=Time mode=2 unset text=?-?-?", "down moves on to the Time field")) {
            return;
        }
        keys(c, "key return down 13;key return up;key up");
        long time = nativeMillis(1);
        DateField clock = (DateField) f.get(1);
        int[] hm = {Calendar.HOUR_OF_DAY, Calendar.MINUTE};
        c.that(sameFields(clock.getDate(), time, hm), "Java reads the stepped hour while editing: " + clock.getDate());
        keys(c, "key return down 13;key return up");
        Calendar k = Calendar.getInstance();
        k.setTime(clock.getDate());
        c.that(k.get(Calendar.YEAR) == 1970 && k.get(Calendar.MONTH) == Calendar.JANUARY && k.get(Calendar.DATE) == 1
            && sameFields(clock.getDate(), time, hm),
            "the Time field in Java holds the time on 1 January 1970: " + clock.getDate());
        c.that(sameFields(date.getDate(), month, ymd), "and the Date field keeps its date");
    }

    /** The file browser over the card "SD": the roots, the card, a folder and a text file. */
    private static void fileBrowser(Check c) throws InterruptedException {
        if (!awaitShows(c, new String[] {"title /", "soft View|Exit", "list type=3 sel=0 mark=0 rows [x]SD/ [ ]/"},
            "the browser lists the card's root and the local root")) {
            return;
        }
        keys(c, "key return");
        awaitShows(c, new String[] {"title SD/", "soft View|Menu", "menu [Properties] [New] [Delete] [Exit]",
            "list type=3 sel=0 mark=0 rows [x].. [ ]notes/ [ ]pictures/ [ ]top.txt"},
            "Return opens the card: its folders and file in order, after ..");
        keys(c, "key down;key return");
        awaitShows(c, new String[] {"title SD/notes/", "list type=3 sel=0 mark=0 rows [x].. [ ]later.txt [ ]today.txt"},
            "Return on notes/ opens the folder");
        keys(c, "key down;key down;key return");
        awaitShows(c, "title View File: today.txt", "Return on today.txt shows the file");
        Displayable s = shown();
        String text = s instanceof TextBox ? ((TextBox) s).getString() : null;
        c.equal("Buy milk\nCall home\n", text, "the TextBox in Java holds the file's text");
        awaitShows(c, "textbox Buy milk\\nCall home\\n", "and the window shows it");
        keys(c, "key f1");
        awaitShows(c, new String[] {"title SD/notes/", "list type=3 sel=0 mark=0 rows [x].. [ ]later.txt [ ]today.txt"},
            "Back returns to the folder");
        keys(c, "key return");
        if (!awaitShows(c, "list type=3 sel=0 mark=0 rows [x].. [ ]notes/ [ ]pictures/ [ ]top.txt", "Return on .. goes up to the card")) {
            return;
        }
        fileBrowserChanges(c);
    }

    /** Types a name into the focused text field, one character at a time. */
    private static void type(Check c, String text) throws InterruptedException {
        StringBuffer lines = new StringBuffer();
        for (int i = 0; i < text.length(); i++) {
            lines.append(i == 0 ? "" : ";").append("char ").append(text.charAt(i));
        }
        keys(c, lines.toString());
    }

    /**
     * New and Delete of the file browser's menu on the card: a file and a folder made with the
     * typed names, a file deleted, a folder that is not empty refused with the browser's alert.
     * The card's files are checked afterwards by the test (filebrowser_root.cmake).
     */
    private static void fileBrowserChanges(Check c) throws InterruptedException {
        String[] form = {"title New File", "item 0 textfield focused label=Enter Name text=",
            "item 1 choicegroup label=Enter File Type type=1 sel=0 mark=0 rows [x]Regular File [ ]Directory"};
        keys(c, "key f2;key down;key return");
        if (!awaitShows(c, form, "New in the menu asks for the name and kind")) {
            return;
        }
        type(c, "memo.txt");
        awaitShows(c, "item 0 textfield focused label=Enter Name text=memo.txt", "the name is typed");
        keys(c, "key f1");
        awaitShows(c, "list type=3 sel=0 mark=0 rows [x].. [ ]memo.txt [ ]notes/ [ ]pictures/ [ ]top.txt",
            "OK makes the regular file, listed in order");
        keys(c, "key f2;key down;key return");
        if (!awaitShows(c, form, "New again starts with an empty name")) {
            return;
        }
        type(c, "drafts");
        keys(c, "key down;key down;key return");
        awaitShows(c, new String[] {"item 0 textfield label=Enter Name text=drafts",
            "item 1 choicegroup focused label=Enter File Type type=1 sel=1 mark=1 rows [ ]Regular File [x]Directory"},
            "Directory is chosen");
        keys(c, "key f1");
        awaitShows(c, "list type=3 sel=0 mark=0 rows [x].. [ ]drafts/ [ ]memo.txt [ ]notes/ [ ]pictures/ [ ]top.txt",
            "OK makes the folder, listed with its '/'");
        keys(c, "key down;key down;key down;key down;key down");
        awaitShows(c, "list type=3 sel=0 mark=5 rows [x].. [ ]drafts/ [ ]memo.txt [ ]notes/ [ ]pictures/ [ ]top.txt",
            "down moves to top.txt");
        keys(c, "key f2;key down;key down;key return");
        awaitShows(c, "list type=3 sel=0 mark=0 rows [x].. [ ]drafts/ [ ]memo.txt [ ]notes/ [ ]pictures/",
            "Delete in the menu removes the focused file");
        keys(c, "key down;key down;key down");
        awaitShows(c, "list type=3 sel=0 mark=3 rows [x].. [ ]drafts/ [ ]memo.txt [ ]notes/ [ ]pictures/",
            "down moves to notes/");
        keys(c, "key f2;key down;key down;key return");
        awaitShows(c, new String[] {"title Error!", "alert Can not delete The non-empty folder: notes/"},
            "a folder with files is not deleted: the browser's alert says so");
        keys(c, "key f1");
        awaitShows(c, "list type=3 sel=3 mark=3 rows [ ].. [ ]drafts/ [ ]memo.txt [x]notes/ [ ]pictures/",
            "the alert goes and the folder is still listed");
    }
}

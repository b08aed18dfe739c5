/*
 * Start class that runs one real MIDlet headless: the suite's JAR is compiled on the device,
 * the scheduler starts the MIDlet as it would an installed suite's, and then keys and soft keys go in through the input script while the screen's pixels are read
 * back. Arguments: the JAR's device path and the MIDlet class, and for a look around
 * "explore:" with input-script lines separated by ';' (each followed by what the form window
 * shows). The worm game of the WTK's Games suite: the worm moves, turns on arrow and digit
 * keys, the score and the food show, and "Start" on the left soft key puts the worm back at
 * its start. The scene MIDlet of our m3gsuite: the M3G scene of its JAR on a Canvas, matching
 * the kit's golden. The PIM demo of the PDAPDemo suite runs over a seeded device store
 * (PimDemoRun); the other MIDlets of the UIDemo and PDAPDemo suites run the scripts of
 * UiDemoRun.
 * Ends with "N passed, N failed".
 */
package com.zelk.vmtests;

import com.zelk.ams.PermissionTable;
import com.zelk.ams.SecurityDomain;
import com.zelk.io.FileSystemRegistryImpl;
import com.zelk.io.JarLookup;
import com.zelk.loader.SuiteCompiler;

public final class MidletRun {
    /** RGB565 colours of the worm game: worm and border, food (level and score are black text). */
    static final int BLACK = 0x0000;
    static final int GREEN = 0x07E0;
    /** The Canvas's rows on the screen: below the title bar, above the soft-key bar. */
    static final int TOP = 26;
    static final int BOTTOM = 320 - 26;
    static final int WIDTH = 240;

    /** No instances. */
    private MidletRun() {
    }

    public static void main(String[] args) {
        Check c = new Check();
        LcduiTest.Recorder listener = new LcduiTest.Recorder();
        SuiteRun run = new SuiteRun();
        try {
            run.setUp(listener);
            // As the application manager does before any suite runs: the storage roots.
            FileSystemRegistryImpl.startRootMonitoring();
            SuiteCompileMain l = new SuiteCompileMain();
            SuiteCompiler.compileInMemory(JarLookup.openJarFile(args[0]), l, 0);
            final String midlet = args[1];
            boolean pim = midlet.equals(PimDemoRun.MIDLET);
            final SecurityDomain domain = new SecurityDomain(midlet, "s9_", false);
            if (pim) {
                // The demo reads and writes every list: the run stands for a trusted suite (the
                // command line's -domain) whose user chose "always" for the PIM permissions, so
                // no question waits for an answer.
                SecurityDomain.setCommandDomain("trusted");
                String[] lists = {"ContactList.read", "EventList.read", "ToDoList.read", "ContactList.write",
                    "EventList.write", "ToDoList.write"};
                for (int i = 0; i < lists.length; i++) {
                    domain.setGroupMode(PermissionTable.groupIndex("javax.microedition.pim." + lists[i]),
                        PermissionTable.MODE_BLANKET);
                }
                PimDemoRun.seed();
            }
            if (midlet.equals("example.fc.FileBrowser")) {
                // The browser reads and changes the card: the run stands for a trusted suite
                // whose user chose "always" for file access, so no question waits.
                SecurityDomain.setCommandDomain("trusted");
                domain.setGroupMode(PermissionTable.groupIndex("javax.microedition.io.Connector.file.read"),
                    PermissionTable.MODE_BLANKET);
                domain.setGroupMode(PermissionTable.groupIndex("javax.microedition.io.Connector.file.write"),
                    PermissionTable.MODE_BLANKET);
            }
            // The scheduler runs the suite's MIDlet as it would for an installed suite: it
            // makes the MIDlet's context and Display, starts it and brings it to the front.
            run.start(domain, c);
            if (args.length > 2 && args[2].startsWith("explore:")) {
                UiDemoRun.explore(args[2].substring(8));
            } else if (pim) {
                c.group("pim demo");
                PimDemoRun.run(c);
            } else if (midlet.equals("zelk.m3gsuite.SceneMidlet")) {
                c.group("scene");
                scene(c);
                c.endGroup();
            } else if (midlet.equals("example.wormgame.WormMain")) {
                c.group("worm");
                worm(c);
                c.endGroup();
            } else {
                c.group(midlet);
                UiDemoRun.run(c, midlet);
                c.endGroup();
            }
            c.that("".equals(listener.take()), "no application exception");
        } catch (Throwable t) {
            c.that(false, "the run threw " + t);
            t.printStackTrace();
        }
        run.end(c, null);
    }

    /** The worm's cells: black pixels whose 3 by 3 neighbourhood is all black (lines have none). */
    static final class Frame {
        int count;
        int minX = WIDTH;
        int minY = BOTTOM;
        int maxX = -1;
        int maxY = -1;
        int green;
        /** Black pixels below the pit's bottom border: the level and score text. */
        int text;

        Frame() {
            int border = -1;
            for (int y = BOTTOM - 1; y > TOP && border < 0; y--) {
                int run = 0;
                for (int x = 0; x < WIDTH; x++) {
                    run += ScreenProbe.pixel(x, y) == BLACK ? 1 : 0;
                }
                if (run > WIDTH / 2) {
                    border = y;
                }
            }
            for (int y = border + 1; border > 0 && y < BOTTOM; y++) {
                for (int x = 0; x < WIDTH; x++) {
                    text += ScreenProbe.pixel(x, y) == BLACK ? 1 : 0;
                }
            }
            for (int y = TOP + 1; y < BOTTOM - 1; y++) {
                for (int x = 1; x < WIDTH - 1; x++) {
                    int p = ScreenProbe.pixel(x, y);
                    if (p == GREEN) {
                        green++;
                    } else if (p == BLACK && filled(x, y)) {
                        count++;
                        minX = Math.min(minX, x);
                        maxX = Math.max(maxX, x);
                        minY = Math.min(minY, y);
                        maxY = Math.max(maxY, y);
                    }
                }
            }
        }

        private static boolean filled(int x, int y) {
            for (int dy = -1; dy <= 1; dy++) {
                for (int dx = -1; dx <= 1; dx++) {
                    if (ScreenProbe.pixel(x + dx, y + dy) != BLACK) {
                        return false;
                    }
                }
            }
            return true;
        }

        int height() {
            return maxY - minY + 1;
        }

        public String toString() {
            return count + " cells px in " + minX + "," + minY + ".." + maxX + "," + maxY + ", green " + green
                + ", text " + text;
        }
    }

    /**
     * Waits up to about 20 s for the worm and the text below the pit to show: the game paints
     * the text after the pit, so a frame read while it paints may hold the worm alone.
     */
    static Frame awaitWorm() throws InterruptedException {
        Frame f = new Frame();
        for (int i = 0; i < 100 && (f.count == 0 || f.text == 0); i++) {
            Thread.sleep(200);
            f = new Frame();
        }
        return f;
    }

    /** Runs input-script commands; a failure counts as a failed check. */
    static void script(Check c, String commands) {
        String error = ScreenProbe.script(commands);
        c.that(error == null, "input script " + commands + ": " + error);
    }

    /**
     * The 3D scene MIDlet: its Canvas shows the scene of its JAR (skaterboy.m3g) 8 pixels in
     * from the Canvas's corner, matching the kit's golden of that scene.
     */
    private static void scene(Check c) throws java.io.IOException, InterruptedException {
        script(c, "wait-window Java\n");
        byte[] golden = M3GProbe.hostFile(1, "skaterboy.png");
        c.that(golden != null, "the golden is readable");
        if (golden == null) {
            return;
        }
        short[] want = new short[M3GCanvasTest.W * M3GCanvasTest.H];
        M3GProbe.readPlanes(M3GProbe.handle((javax.microedition.m3g.Image2D)
            javax.microedition.m3g.Loader.load(golden, 0)[0]), want, null);
        M3GCanvasTest.showsScene(c, "skaterboy from the suite's JAR", 8, 8, want, 100);
    }

    private static void worm(Check c) throws InterruptedException {
        script(c, "wait-window Java\n");
        Frame start = awaitWorm();
        c.that(start.count > 0, "the worm shows: " + start);
        c.that(start.height() <= 5, "it starts as one row of cells: " + start);
        c.that(start.green > 0, "the food shows: " + start);
        c.that(start.text > 0, "the level and score show below the pit: " + start);
        Thread.sleep(1500);
        Frame later = new Frame();
        c.that(later.maxX > start.maxX, "the worm moves right by itself: " + start + " then " + later);
        script(c, "key down\n");
        Thread.sleep(1500);
        Frame down = new Frame();
        c.that(down.maxY > later.maxY + 5, "the down arrow turns it down: " + later + " then " + down);
        script(c, "key 4 down 52\nkey 4 up\n");
        Thread.sleep(1500);
        Frame left = new Frame();
        c.that(left.minX < down.minX, "the digit 4 turns it left: " + down + " then " + left);
        script(c, "key f1\n");
        Frame again = new Frame();
        for (int i = 0; i < 50 && !(again.height() <= 5 && again.minY == start.minY); i++) {
            Thread.sleep(200);
            again = new Frame();
        }
        c.that(again.height() <= 5 && again.minY == start.minY && again.minX <= start.maxX,
            "Start on the left soft key puts the worm back at its start: " + start + " now " + again);
        changeLevel(c);
    }

    /** Whether two pixel arrays of one length differ anywhere. */
    private static boolean differs(int[] a, int[] b) {
        for (int i = 0; i < a.length; i++) {
            if (a[i] != b[i]) {
                return true;
            }
        }
        return false;
    }

    /** The text below the pit (level and score) as pixels, rows top to bottom. */
    private static int[] textBand() {
        int[] band = new int[WIDTH * 24];
        int border = -1;
        for (int y = BOTTOM - 1; y > TOP && border < 0; y--) {
            int run = 0;
            for (int x = 0; x < WIDTH; x++) {
                run += ScreenProbe.pixel(x, y) == BLACK ? 1 : 0;
            }
            if (run > WIDTH / 2) {
                border = y;
            }
        }
        for (int y = border + 1; border > 0 && y < BOTTOM && y <= border + 24; y++) {
            for (int x = 0; x < WIDTH; x++) {
                band[(y - border - 1) * WIDTH + x] = ScreenProbe.pixel(x, y);
            }
        }
        return band;
    }

    /**
     * "Change Level" from the menu opens a Form whose interactive gauge the right key raises;
     * OK resumes the game at that level: the text below the pit changes, and the Form opened
     * again starts from the new level.
     */
    private static void changeLevel(Check c) throws InterruptedException {
        int[] before = textBand();
        UiDemoRun.keys(c, "key f2;key down;key return");
        if (!UiDemoRun.awaitShows(c, new String[] {"title Change Level", "soft OK|Cancel",
            "item 0 gauge focused label=Level value=5 max=9 interactive"}, "Change Level opens its Form at level 5")) {
            return;
        }
        UiDemoRun.keys(c, "key right;key right;key right;key right");
        UiDemoRun.awaitShows(c, "item 0 gauge focused label=Level value=9 max=9 interactive", "the right key raises the gauge to 9");
        javax.microedition.lcdui.Displayable form = UiDemoRun.shown();
        c.that(form instanceof javax.microedition.lcdui.Form
            && ((javax.microedition.lcdui.Gauge) ((javax.microedition.lcdui.Form) form).get(0)).getValue() == 9,
            "the gauge in Java holds 9");
        UiDemoRun.keys(c, "key f1");
        if (!UiDemoRun.awaitShows(c, new String[] {"kind 5", "title Java"}, "OK returns to the game")) {
            return;
        }
        int[] after = before;
        for (int i = 0; i < 25 && !differs(before, after); i++) {
            Thread.sleep(200);
            after = textBand();
        }
        c.that(differs(before, after), "the level shown below the pit changes");
        UiDemoRun.keys(c, "key f2;key down;key return");
        UiDemoRun.awaitShows(c, "item 0 gauge focused label=Level value=9 max=9 interactive",
            "Change Level again starts from the level in force, 9");
        UiDemoRun.keys(c, "key f2");
        UiDemoRun.awaitShows(c, new String[] {"kind 5", "title Java"}, "Cancel returns to the game");
    }
}

/*
 * Start class that runs the manager MIDlet headless over suites installed in the data root
 * (Games from its descriptor, with its icons; a suite of one MIDlet named "Canvas Suite") and
 * plays the user through its commands, reading back what the
 * manager shows: the list's texts and images, the boxes, choosers, alerts and forms, the tree
 * and the command state it leaves for the next run. Closes with "N passed, N failed".
 */
package com.zelk.vmtests;

import com.zelk.ams.AmsCommandLine;
import com.zelk.ams.AmsPlatform;
import com.zelk.ams.AmsText;
import com.zelk.ams.InstalledSuite;
import com.zelk.ams.MIDletMap;
import com.zelk.ams.Main;
import com.zelk.ams.Manager;
import com.zelk.ams.Scheduler;
import com.zelk.ams.SecurityDomain;
import com.zelk.ams.SelectorNode;
import com.zelk.ams.SelectorStream;
import com.zelk.midp.MIDPToolkit;
import com.zelk.midp.VizEdaMidpToolkit;
import com.zelk.system.TaskRequestBroker;
import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import javax.microedition.lcdui.Alert;
import javax.microedition.lcdui.AlertType;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.List;
import javax.microedition.lcdui.StringItem;
import javax.microedition.lcdui.TextBox;

public final class ManagerRun {
    static final String GAMES = "SunSamples - Games";
    static final String INDENT = "\u0007\u0010";
    static Thread run;
    /** Texts the manager's screens show: the wording file must have each. */
    static final int[] WORDED = {4, 9, 37, 38, 39, 40, 41, 49, 50, 51, 52, 53, 56, 63, 92, 93, 97, 99, 100, 101,
        114, 116, 118, 124, 127, 128, 129, 218, 219, 220, 221, 227, 234, 238, 239, 240, 241, 242, 248, 253, 255, 259, 261, 263, 264,
        236, 272, 273, 277, 279, 284, 285, 402, 403, 409, 424, 427, 472, 621, 642, 8, 115, 226, 281, 282, 320, 321,
        721, 722, 723};

    /** No instances. */
    private ManagerRun() {
    }

    /**
     * Without arguments every scenario over the installed suites; with "web" and a base URL
     * ending in "/" only the page browser over that server's pages.
     */
    public static void main(String[] args) {
        Check c = new Check();
        try {
            MIDletMap.setCurrentMidletMap(new MIDletMap(true));
            if (MIDPToolkit.getToolkit() == null) {
                new VizEdaMidpToolkit();
            }
            SelectorStream.load();
            AmsPlatform.initServices();
            if (args != null && args.length == 2 && args[0].equals("web")) {
                c.group("fresh device");
                c.that(com.zelk.ams.ImageRegistry.getImage("_single_8.png") != null,
                        "the manager's pictures are written into a fresh data root");
                c.endGroup();
                c.group("browse " + args[1]);
                browse(c, args[1]);
                c.endGroup();
                c.group("install screens");
                installScreens(c, args[1]);
                c.endGroup();
                finish(c);
                return;
            }
            c.group("wording");
            for (int i = 0; i < WORDED.length; i++) {
                c.that(!AmsText.get(WORDED[i]).startsWith("I18N:"), "text " + WORDED[i] + " has its wording");
            }
            c.endGroup();
            c.group("list");
            Manager m = start(c, AmsCommandLine.MANAGER);
            listing(c, m);
            c.endGroup();
            c.group("folders");
            folders(c, m);
            c.endGroup();
            c.group("information");
            information(c, m);
            c.endGroup();
            c.group("launch");
            m = launch(c, m);
            c.endGroup();
            c.group("exit key");
            exitKey(c, m);
            c.endGroup();
            c.group("selection");
            selection(c);
            c.endGroup();
            c.group("delete");
            delete(c);
            c.endGroup();
            c.group("page links");
            pageLinks(c);
            c.endGroup();
            c.group("browse");
            browse(c, "file:///suites/");
            c.endGroup();
            c.group("menu");
            menu(c);
            c.endGroup();
            c.group("install from a file");
            fileInstall(c);
            c.endGroup();
            c.group("folder chooser answer");
            chooserAnswer(c);
            c.endGroup();
            c.group("answer before the wait");
            answerBeforeWait(c);
            c.endGroup();
            c.group("alert gives way");
            alertGivesWay(c);
            c.endGroup();
        } catch (Throwable t) {
            c.that(false, "the run threw " + t);
            t.printStackTrace();
        }
        finish(c);
    }

    /** Ends every run and prints the closing line. */
    static void finish(Check c) {
        Scheduler.destroyAllMidlets();
        join();
        TaskRequestBroker.getInstance().stopWorker();
        System.out.println(c.passedCount() + " passed, " + c.failedCount() + " failed");
    }

    // ---- driving ----

    /** Starts a manager run with the command (a fresh command state); waits for its list. */
    static Manager start(Check c, int command) throws InterruptedException {
        AmsCommandLine st = new AmsCommandLine();
        st.command = command;
        st.manage = command == AmsCommandLine.MANAGER;
        return start(c, st);
    }

    /** Starts a manager run over the command state st. */
    static Manager start(Check c, AmsCommandLine st) throws InterruptedException {
        Main.commandState = st;
        run = new Thread() {
            public void run() {
                Scheduler.schedule(new SecurityDomain("com.zelk.ams.Manager", Main.MANAGER_STORAGE_NAME, true));
            }
        };
        run.start();
        for (int i = 0; i < 600 && (Manager.instance == null || Manager.instance.current() == null); i++) {
            Thread.sleep(100);
        }
        c.that(Manager.instance != null && Manager.instance.current() != null, "the manager shows a screen");
        return Manager.instance;
    }

    /** Waits for the end of the manager's run. */
    static void join() {
        if (run == null) {
            return;
        }
        try {
            for (int i = 0; i < 600 && run.isAlive(); i++) {
                Thread.sleep(100);
            }
        } catch (InterruptedException e) {
            // the checks after it see the run as it stands
        }
        run = null;
    }

    /**
     * The user chooses cmd on screen d. The call is made from the test's thread: the manager's
     * handlers are not tied to a thread, and a serial call can wait behind a repaint that a
     * screen not shown yet never completes.
     */
    static void act(final Manager m, final Command cmd, final Displayable d) {
        m.commandAction(cmd, d);
    }

    /** The user chooses c on the main list with element n selected. */
    static void onEntry(final Manager m, int n, Command cmd) {
        m.mainList().setSelectedIndex(n, true);
        act(m, cmd, m.mainList());
    }

    /**
     * Waits until the manager shows what the test expects (a screen, or a screen of a class
     * other than the main list); the shown screen.
     */
    static Displayable shown(Manager m, Object expected) throws InterruptedException {
        for (int i = 0; i < 100; i++) {
            Displayable d = m.current();
            if (expected instanceof Class ? ((Class) expected).isInstance(d) && d != m.mainList() : d == expected) {
                return d;
            }
            Thread.sleep(50);
        }
        return m.current();
    }

    /** The texts of the main list, joined by "|". */
    static String texts(Manager m) {
        StringBuffer b = new StringBuffer();
        List l = m.mainList();
        for (int i = 0; i < l.size(); i++) {
            b.append(i == 0 ? "" : "|").append(l.getString(i));
        }
        return b.toString();
    }

    /** The element whose text is t, or -1. */
    static int element(Manager m, String t) {
        List l = m.mainList();
        for (int i = 0; i < l.size(); i++) {
            if (l.getString(i).equals(t)) {
                return i;
            }
        }
        return -1;
    }

    /** Whether two images have the same size and pixels. */
    static boolean samePixels(Image a, Image b) {
        if (a == null || b == null || a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight()) {
            return false;
        }
        int[] pa = new int[a.getWidth() * a.getHeight()];
        int[] pb = new int[pa.length];
        a.getRGB(pa, 0, a.getWidth(), 0, 0, a.getWidth(), a.getHeight());
        b.getRGB(pb, 0, b.getWidth(), 0, 0, b.getWidth(), b.getHeight());
        for (int i = 0; i < pa.length; i++) {
            if (pa[i] != pb[i]) {
                return false;
            }
        }
        return true;
    }

    /** The text of the shown alert, or a note that none is shown. */
    static String alertText(Manager m) throws InterruptedException {
        Displayable d = shown(m, Alert.class);
        return d instanceof Alert ? ((Alert) d).getString() : "no alert but " + d;
    }

    // ---- scenarios ----

    /** The root: the single-MIDlet suite as one element, Games and its three MIDlets indented, icons from the JAR. */
    static void listing(Check c, Manager m) throws Exception {
        c.equal("Canvas Suite|" + GAMES + "|" + INDENT + "PushPuzzle|" + INDENT + "TilePuzzle|" + INDENT + "WormGame",
                texts(m), "the root's elements in display order (a suite's MIDlets by name after it)");
        c.that(shown(m, m.mainList()) == m.mainList(), "the main list is shown");
        c.equal(AmsText.get(92), m.mainList().getTitle(), "the root's title");
        SelectorNode games = m.entryAt(1);
        InstalledSuite rec = new InstalledSuite(games, null);
        rec.openArchive();
        String[] icons = {null, null, "/icons/PushPuzzle.png", "/icons/TilePuzzle.png", "/icons/App.png"};
        for (int i = 0; i < 100 && m.entryAt(4).iconState != 2; i++) {
            Thread.sleep(100);
        }
        for (int i = 2; i < icons.length; i++) {
            byte[] png = rec.getResource(icons[i]);
            c.that(png != null, "the JAR holds " + icons[i]);
            Image want = Image.createImage(png, 0, png.length);
            c.that(samePixels(want, m.mainList().getImage(i)), "element " + i + " shows " + icons[i]);
        }
        rec.closeArchive();
        c.that(samePixels(com.zelk.ams.ImageRegistry.getImage("_single_8.png"), m.mainList().getImage(0)),
                "a suite without an icon shows the single-MIDlet picture");
    }

    /** New folder, rename, move and their refusals. */
    static void folders(Check c, Manager m) throws Exception {
        act(m, m.newFolderCommand, m.mainList());
        TextBox box = (TextBox) shown(m, TextBox.class);
        box.setString(" Zed\tFolder\n");
        act(m, m.nameOkCommand, box);
        shown(m, m.mainList());
        c.equal("Zed Folder|Canvas Suite|" + GAMES, texts(m).substring(0, texts(m).indexOf('|' + INDENT)),
                "the new folder comes first, its blanks cleaned");
        c.equal(0, m.mainList().getSelectedIndex(), "the new folder is selected");
        SelectorNode zed = m.entryAt(0);
        c.that(zed.kind == SelectorNode.FOLDER && zed.parent == SelectorStream.root, "the folder is in the root");

        // Refusals: a name taken, an empty name; the box stays behind the alert.
        String[][] refused = {{"Zed Folder", AmsText.get(273, new String[] {"Zed Folder"})},
            {" \n\t", AmsText.get(272)}};
        for (int i = 0; i < refused.length; i++) {
            act(m, m.newFolderCommand, m.mainList());
            box = (TextBox) shown(m, TextBox.class);
            box.setString(refused[i][0]);
            act(m, m.nameOkCommand, box);
            c.equal(refused[i][1], alertText(m), "new folder named [" + refused[i][0] + "] refused");
            c.that(((Alert) m.current()).getType() == AlertType.ERROR, "the refusal is an error");
            act(m, m.cancelCommand, box);
            shown(m, m.mainList());
        }
        c.equal(1, count(SelectorStream.root, "Zed Folder"), "no second folder of that name");

        // Rename: another entry's name is refused, the entry's own name is taken.
        int canvas = element(m, "Canvas Suite");
        onEntry(m, canvas, m.renameCommand);
        box = (TextBox) shown(m, TextBox.class);
        c.equal("Canvas Suite", box.getString(), "the rename box holds the name");
        box.setString(GAMES);
        act(m, m.renameOkCommand, box);
        c.equal(AmsText.get(273, new String[] {GAMES}), alertText(m), "a sibling's name is refused");
        box.setString("Canvas Suite");
        act(m, m.renameOkCommand, box);
        shown(m, m.mainList());
        c.equal("Canvas Suite", m.mainList().getString(element(m, "Canvas Suite")), "the own name is kept");
        onEntry(m, element(m, "Canvas Suite"), m.renameCommand);
        box = (TextBox) shown(m, TextBox.class);
        box.setString("Canvas\nRenamed");
        act(m, m.renameOkCommand, box);
        shown(m, m.mainList());
        c.that(element(m, "Canvas Renamed") >= 0, "renamed, the line break made a blank");
        c.equal(element(m, "Canvas Renamed"), m.mainList().getSelectedIndex(), "the renamed entry is selected");

        // Move the suite into the folder: the list then shows that folder with the suite selected.
        onEntry(m, element(m, "Canvas Renamed"), m.moveCommand);
        List moves = (List) shown(m, List.class);
        c.equal(2, moves.size(), "the root and the folder are move targets");
        c.equal(INDENT + "Zed Folder", moves.getString(1), "a folder below the root is indented");
        moves.setSelectedIndex(1, true);
        act(m, m.chooseOkCommand, moves);
        shown(m, m.mainList());
        c.equal("Zed Folder", m.mainList().getTitle(), "the list shows the target folder");
        c.equal("Canvas Renamed", texts(m), "the moved suite is there");
        SelectorNode suite = m.entryAt(0);
        c.that(suite.parent == zed, "the tree holds the move");

        // A sub-folder, then the folder moved into it: refused, nothing changes.
        act(m, m.newFolderCommand, m.mainList());
        box = (TextBox) shown(m, TextBox.class);
        box.setString("Sub");
        act(m, m.nameOkCommand, box);
        shown(m, m.mainList());
        c.equal("Sub|Canvas Renamed", texts(m), "the sub-folder first");
        act(m, m.backCommand, m.mainList());
        shown(m, m.mainList());
        c.equal(AmsText.get(92), m.mainList().getTitle(), "back at the root");
        c.equal(element(m, "Zed Folder"), m.mainList().getSelectedIndex(), "the folder left is selected");
        onEntry(m, element(m, "Zed Folder"), m.moveCommand);
        moves = (List) shown(m, List.class);
        c.equal(1, moves.size(), "neither the root (its parent) nor the folder itself is a target");
        c.equal("\u0007\u0020Sub", moves.getString(0), "a deeper folder is indented further");
        act(m, m.chooseOkCommand, moves);
        c.equal(AmsText.get(37), alertText(m), "a move below itself is refused");
        c.that(zed.parent == SelectorStream.root, "the folder stays where it was");
        act(m, m.cancelCommand, m.current());
        shown(m, m.mainList());
    }

    /** How many children of folder have that name. */
    static int count(SelectorNode folder, String name) {
        int n = 0;
        for (SelectorNode ch = folder.firstChild; ch != null; ch = ch.next) {
            n += name.equals(ch.name) ? 1 : 0;
        }
        return n;
    }

    /** The suite information form and the about box. */
    static void information(Check c, Manager m) throws Exception {
        onEntry(m, element(m, INDENT + "WormGame"), m.infoCommand);
        Form f = (Form) shown(m, Form.class);
        c.equal(AmsText.get(50) + ": " + GAMES, f.getTitle(), "the information's title names the suite");
        String unsignedLabel = AmsText.get(285) + ":";
        String midletsLabel = AmsText.get(56);
        String vendor = null;
        String domain = null;
        String midlets = null;
        for (int i = 0; i < f.size(); i++) {
            Item it = f.get(i);
            if (it instanceof StringItem) {
                String label = it.getLabel();
                if ((AmsText.get(53) + ":").equals(label)) {
                    vendor = ((StringItem) it).getText();
                } else if (unsignedLabel.equals(label)) {
                    domain = ((StringItem) it).getText();
                } else if (midletsLabel.equals(label)) {
                    midlets = ((StringItem) it).getText();
                }
            }
        }
        c.equal("Sun Microsystems, Inc.", vendor, "the vendor");
        c.equal(m.entryAt(element(m, GAMES)).domain, domain, "an unsigned suite shows its domain as unsigned");
        c.equal("  TilePuzzle\n  WormGame\n  PushPuzzle\n", midlets, "the MIDlets listed");
        act(m, m.cancelCommand, f);
        shown(m, m.mainList());
        act(m, m.aboutCommand, m.mainList());
        c.equal("Halvoran Zelk Build ID: " + System.getProperty("vm.buildID") + "\n\n" + AmsText.get(63),
                alertText(m), "the about box");
        act(m, m.cancelCommand, m.current());
        c.that(shown(m, m.mainList()) == m.mainList(), "the about box returns to the list");
    }

    /** Launching records the MIDlet and ends the run; the next manager run selects it again. */
    static Manager launch(Check c, Manager m) throws Exception {
        int worm = element(m, INDENT + "WormGame");
        onEntry(m, worm, m.openCommand);
        join();
        AmsCommandLine st = Main.commandState;
        c.equal(AmsCommandLine.RUN, st.nextCommand, "a launch asks for a run next");
        c.equal("WormGame", st.midletName, "of the MIDlet");
        c.equal(m.entryAt(worm).parent.storageName, st.storageName, "of its suite");
        c.equal(worm, st.managerSelection, "the list position is kept");
        c.that(Manager.instance == null, "the manager has ended");
        // The run after the MIDlet's: the command state as the restore gives it, the manager again.
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        st.write(out);
        AmsCommandLine next = new AmsCommandLine();
        next.read(new ByteArrayInputStream(out.toByteArray()));
        next.command = AmsCommandLine.MANAGER;
        m = start(c, next);
        shown(m, m.mainList());
        c.equal(worm, m.mainList().getSelectedIndex(), "the next manager run selects the launched MIDlet");
        return m;
    }

    /** The exit key: up one folder inside a sub-folder, the end at the root. */
    static void exitKey(Check c, Manager m) throws Exception {
        onEntry(m, element(m, "Zed Folder"), m.openFolderCommand);
        shown(m, m.mainList());
        c.equal("Zed Folder", m.mainList().getTitle(), "inside the folder");
        Scheduler.onExitKey();
        for (int i = 0; i < 50 && !AmsText.get(92).equals(m.mainList().getTitle()); i++) {
            Thread.sleep(100);
        }
        c.equal(AmsText.get(92), m.mainList().getTitle(), "the exit key goes up one folder");
        c.that(shown(m, m.mainList()) == m.mainList(), "the root's list is shown");
        c.equal(element(m, "Zed Folder"), m.mainList().getSelectedIndex(), "with the folder selected");
        Scheduler.onExitKey();
        join();
        c.that(Manager.instance == null, "the exit key at the root ends the manager");
        c.equal(AmsCommandLine.IDLE, Main.commandState.nextCommand, "and the process after the run");
    }

    /** Selection mode: the chosen MIDlet's number and name, or the suite's number 1. */
    static void selection(Check c) throws Exception {
        Object[][] cases = {{INDENT + "PushPuzzle", new Integer(3), "PushPuzzle"},
            {INDENT + "TilePuzzle", new Integer(1), "TilePuzzle"}, {GAMES, new Integer(1), null}};
        for (int i = 0; i < cases.length; i++) {
            Manager m = start(c, AmsCommandLine.SELECT);
            shown(m, m.mainList());
            String t = (String) cases[i][0];
            onEntry(m, element(m, t), List.SELECT_COMMAND);
            join();
            AmsCommandLine st = Main.commandState;
            c.equal(((Integer) cases[i][1]).intValue(), st.midletNumber, "number chosen by " + t);
            c.equal((String) cases[i][2], st.midletName, "name chosen by " + t);
            c.equal("s0_", st.storageName, "suite chosen by " + t);
            c.equal(0, st.status, "a choice is a success");
        }
        AmsCommandLine st = new AmsCommandLine();
        st.command = AmsCommandLine.MANAGER_INSTEAD;
        st.storageName = "s77_";
        Manager m = start(c, st);
        c.equal(AmsText.get(264, new String[] {"s77_"}), alertText(m), "a run request for a missing suite");
        Scheduler.onExitKey();
        Scheduler.onExitKey();
        Scheduler.destroyAllMidlets();
        join();
    }

    /** Deletes honour the flags: a folder keeps what may not go, and itself with it. */
    static void delete(Check c) throws Exception {
        Manager m = start(c, AmsCommandLine.MANAGER);
        shown(m, m.mainList());
        SelectorNode zed = m.entryAt(element(m, "Zed Folder"));
        SelectorNode canvas = null;
        for (SelectorNode ch = zed.firstChild; ch != null; ch = ch.next) {
            canvas = ch.kind == SelectorNode.SUITE ? ch : canvas;
        }
        canvas.removable = false;
        onEntry(m, element(m, "Zed Folder"), m.deleteCommand);
        Alert confirm = (Alert) shown(m, Alert.class);
        c.that(confirm.getType() == AlertType.CONFIRMATION, "a delete asks first");
        act(m, m.deleteOkCommand, confirm);
        shown(m, m.mainList());
        c.equal(0, count(zed, "Sub"), "the empty sub-folder went");
        c.equal(1, count(zed, "Canvas Renamed"), "the suite that may not go stayed");
        c.that(zed.parent == SelectorStream.root, "and so did its folder");
        onEntry(m, element(m, "Zed Folder"), m.openFolderCommand);
        shown(m, m.mainList());
        onEntry(m, 0, m.deleteCommand);
        c.equal(AmsText.get(402), alertText(m), "a suite that may not go is refused");
        act(m, m.cancelCommand, m.current());
        canvas.removable = true;
        onEntry(m, 0, m.deleteCommand);
        confirm = (Alert) shown(m, Alert.class);
        act(m, m.deleteOkCommand, confirm);
        shown(m, m.mainList());
        c.equal(0, zed.childCount, "the suite is removed");
        c.that(SelectorStream.selectorFindSuite(canvas.storageName) == null, "and gone from the selector");
        c.that(new InstalledSuite(canvas, null).attributes.get("MIDlet-Name") == null, "with its files");
        m.exitAll();
        join();
    }

    /** Page, remote or not, and the links (target and text pairs joined by "|") it lists. */
    static final String[][] PAGES = {
        {"<a HREF = \"Games.JAD\">Sun  Games</a>", "r", "Games.JAD|Sun Games"},
        {"<a href=s/x.jar>X</a><a href=\"y.jad\" class=b>Y</a>", "r", "s/x.jar|X"},
        {"<A hReF\t=\t\"p2.html\">Next &#80;age &amp; &#x51;</A>", "r", "p2.html|Next Page &amp; Q"},
        {"<a href=\"a.txt\">A</a><a href=\"b.gif\">B</a>", "r", ""},
        {"<a href=\"file:///suites/Games.jad\">Local</a>", "r", ""},
        {"<a href=\"file:///suites/Games.jad\">Local</a>", "l", "file:///suites/Games.jad|Local"},
        {"<a href=\"socket://h:1/x.jad\">S</a><a href=\"https://h/x.jad\">H</a>", "r", "https://h/x.jad|H"},
        {"<a href=\"x.jad\">\n\t  spaced \r\n out  </a>", "r", "x.jad|spaced out "},
        {"<a hre f=\"x.jad\">no</a><a href=\"z.jad\">", "r", ""},
        {"<a href=\"&#1;.jad\">&#xZZ; &#; &#65</a>", "r", "&#1;.jad|&#xZZ; &#; &#65"},
    };

    /** The page scanner: targets and texts as a page writes them, bounds, schemes. */
    static void pageLinks(Check c) throws Exception {
        for (int i = 0; i < PAGES.length; i++) {
            java.util.Vector v = com.zelk.ams.DownloadPageBrowser.scanLinks(reader(PAGES[i][0]), PAGES[i][1].equals("r"));
            StringBuffer b = new StringBuffer();
            for (int k = 0; k < v.size(); k++) {
                b.append(k == 0 ? "" : "|").append((String) v.elementAt(k));
            }
            c.equal(PAGES[i][2], b.toString(), "page " + i);
        }
        StringBuffer big = new StringBuffer("<a href=\"");
        for (int i = 0; i < 3000; i++) {
            big.append('a');
        }
        big.append(".jad\">Long</a><a href=\"ok.jad\">");
        for (int i = 0; i < 300; i++) {
            big.append('t');
        }
        big.append("</a><a href=\"last.jad\">Last</a>");
        java.util.Vector v = com.zelk.ams.DownloadPageBrowser.scanLinks(reader(big.toString()), true);
        c.equal(2, v.size(), "an over-long target and an over-long text are skipped");
        c.equal("last.jad", v.size() > 0 ? v.elementAt(0) : null, "the link after them is listed");
        StringBuffer many = new StringBuffer();
        for (int i = 0; i < 500; i++) {
            many.append("<a href=\"s").append(i).append(".jad\">S</a>");
        }
        v = com.zelk.ams.DownloadPageBrowser.scanLinks(reader(many.toString()), true);
        c.equal(2 * com.zelk.ams.DownloadPageBrowser.MAX_LINKS, v.size(), "a page lists a bounded number of links");
    }

    /** A reader over the text's Latin-1 bytes. */
    static java.io.Reader reader(String text) throws Exception {
        return new java.io.InputStreamReader(new ByteArrayInputStream(text.getBytes("ISO8859_1")), "ISO8859_1");
    }

    /** Waits for a List other than the main list titled title, other than not; the list or null. */
    static List listTitled(Manager m, String title, Displayable not) throws InterruptedException {
        for (int i = 0; i < 200; i++) {
            Displayable d = m.current();
            if (d instanceof List && d != m.mainList() && d != not && title.equals(d.getTitle())) {
                return (List) d;
            }
            Thread.sleep(100);
        }
        Displayable d = m.current();
        System.out.println("waited for list " + title + ", shown: " + (d == null ? null : d.getTitle())
                + (d instanceof Alert ? " " + ((Alert) d).getString() : ""));
        return null;
    }

    /** The texts of a list joined by "|". */
    static String texts(List l) {
        StringBuffer b = new StringBuffer();
        for (int i = 0; l != null && i < l.size(); i++) {
            b.append(i == 0 ? "" : "|").append(l.getString(i));
        }
        return b.toString();
    }

    /**
     * The page browser over the pages below base (the device's files or a web server); a
     * listed suite installs through the install screens.
     */
    static void browse(Check c, String base) throws Exception {
        Manager m = start(c, AmsCommandLine.MANAGER);
        shown(m, m.mainList());
        com.zelk.ams.DownloadPageBrowser b = m.browse(base + "index.html");
        String title = AmsText.get(127);
        List first = listTitled(m, title, null);
        c.equal("Floating point Demo|More &amp; more", texts(first), "the page's suite and page links (a named entity stays)");
        first.setSelectedIndex(1, true);
        b.commandAction(List.SELECT_COMMAND, first);
        List second = listTitled(m, title, first);
        c.equal("Back|Again", texts(second), "the nested page's links");
        b.commandAction(m.cancelCommand, second);
        List again = listTitled(m, title, second);
        c.equal(texts(first), texts(again), "cancel goes back to the first page");
        b.commandAction(m.cancelCommand, again);
        c.that(shown(m, m.mainList()) == m.mainList(), "cancel on the first page returns to the manager");
        String[][] failing = {{base + "empty.html", AmsText.get(128)}, {base + "none.html", AmsText.get(129)}};
        for (int i = 0; i < failing.length; i++) {
            m.browse(failing[i][0]);
            c.equal(failing[i][1], alertText(m), "browsing " + failing[i][0]);
            act(m, Alert.DISMISS_COMMAND, m.current());
            shown(m, m.mainList());
        }
        // The listed suite installs: descriptor, folder, confirmation, then the launch question.
        b = m.browse(base + "index.html");
        first = listTitled(m, title, null);
        first.setSelectedIndex(0, true);
        b.commandAction(List.SELECT_COMMAND, first);
        Form f = (Form) waitFor(m, Form.class, AmsText.get(50) + ": FPDemo");
        c.that(f != null, "the descriptor of the linked suite is shown");
        com.zelk.ams.AmsScreens s = com.zelk.ams.AmsScreens.current;
        s.commandAction(s.descriptorOkCommand, f);
        List chooser = listTitled(m, AmsText.get(124), null);
        c.that(chooser != null, "the installer asks for the folder");
        chooser.setSelectedIndex(0, true);
        act(m, m.chooseOkCommand, chooser);
        Alert confirm = (Alert) waitFor(m, Alert.class, AmsText.get(279));
        c.that(confirm != null, "an unsigned suite asks for confirmation");
        s.commandAction(s.unsignedYesCommand, confirm);
        Form launch = (Form) waitFor(m, Form.class, "FPDemo");
        c.that(launch != null, "the install ends with the launch question");
        s.commandAction(s.launchNoCommand, launch);
        shown(m, m.mainList());
        SelectorNode fp = null;
        for (SelectorNode n = SelectorStream.root.firstChild; n != null; n = n.next) {
            fp = "FPDemo".equals(n.name) ? n : fp;
        }
        c.that(fp != null && fp.kind == SelectorNode.SUITE, "the suite is installed in the chosen folder");
        c.that(element(m, "FPDemo") >= 0, "and listed");
        m.exitAll();
        join();
    }

    /**
     * The folder chooser's OK sets the screen before it back while the installer's thread still
     * waits: that thread shows its next screen (the unsigned-suite question) as soon as it has
     * the folder, and a switch back after that hid the question for good.
     */
    static void chooserAnswer(Check c) throws Exception {
        final Manager m = start(c, AmsCommandLine.MANAGER);
        shown(m, m.mainList());
        final javax.microedition.lcdui.SwitchProbeAlert before =
                new javax.microedition.lcdui.SwitchProbeAlert("before the chooser");
        javax.microedition.lcdui.Display.getDisplay(m).setCurrent(before);
        c.that(shown(m, before) == before, "the screen before the chooser is shown");
        final SelectorNode[] chosen = new SelectorNode[1];
        Thread installer = new Thread() {
            public void run() {
                chosen[0] = m.chooseFolder(null);
            }
        };
        installer.start();
        List chooser = listTitled(m, AmsText.get(124), null);
        c.that(chooser != null, "the folder chooser is shown");
        final boolean[] waitingAtSwitch = {false, false};
        before.onSwitch = new Runnable() {
            public void run() {
                waitingAtSwitch[0] = true;
                waitingAtSwitch[1] = com.zelk.ams.ChooserProbe.waiting(m);
            }
        };
        if (chooser != null) {
            chooser.setSelectedIndex(0, true);
            act(m, m.chooseOkCommand, chooser);
            installer.join();
        }
        before.onSwitch = null;
        c.that(chosen[0] != null, "the installer's thread has the chosen folder");
        c.that(waitingAtSwitch[0], "OK switches back to the screen before the chooser");
        c.that(waitingAtSwitch[1], "the switch back comes before the installer's thread has the folder");
        m.exitAll();
        join();
    }

    /**
     * The install screens' wait for the user: an answer that comes between a question being
     * shown and the installer's thread starting to wait ends that wait (it was lost, and the
     * install hung); an answer to an earlier screen does not end the next question's wait.
     */
    static void answerBeforeWait(Check c) throws Exception {
        Manager m = start(c, AmsCommandLine.MANAGER);
        shown(m, m.mainList());
        com.zelk.ams.AmsScreens s = com.zelk.ams.AnswerProbe.screens(m);
        Form first = new Form("first question");
        com.zelk.ams.AnswerProbe.show(s, first);
        s.commandAction(s.launchNoCommand, first);
        Thread waiter = com.zelk.ams.AnswerProbe.startWaiter(s);
        c.that(ends(waiter), "an answer given before the wait ends it");
        s.commandAction(s.launchNoCommand, first);  // frees a waiter the check found stuck

        Form earlier = new Form("earlier screen");
        Form next = new Form("next question");
        com.zelk.ams.AnswerProbe.show(s, earlier);
        s.commandAction(s.launchNoCommand, earlier);
        com.zelk.ams.AnswerProbe.show(s, next);
        waiter = com.zelk.ams.AnswerProbe.startWaiter(s);
        for (int i = 0; i < 100 && waiter.isAlive() && !com.zelk.ams.AnswerProbe.waiting(s); i++) {
            Thread.sleep(20);
        }
        c.that(waiter.isAlive() && com.zelk.ams.AnswerProbe.waiting(s),
                "the next question waits for its own answer");
        s.commandAction(s.launchNoCommand, next);
        c.that(ends(waiter), "and its answer ends the wait");
        m.exitAll();
        join();
    }

    /**
     * The install screens' dismissAlert, which the compiler calls as each pass starts: an alert
     * on show gives way to the screen shown with it, else to the screen it was shown over.
     */
    static void alertGivesWay(Check c) throws Exception {
        Manager m = start(c, AmsCommandLine.MANAGER);
        shown(m, m.mainList());
        com.zelk.ams.AmsScreens s = com.zelk.ams.AnswerProbe.screens(m);
        Form follow = new Form("follow-up");
        Alert over = new Alert("over the follow-up", "text", null, AlertType.INFO);
        over.setTimeout(Alert.FOREVER);
        com.zelk.ams.AnswerProbe.showAlert(s, follow, over);
        c.that(shown(m, over) == over, "an alert with a follow-up screen is shown");
        s.dismissAlert(0);
        c.that(shown(m, follow) == follow, "dismissAlert shows the follow-up screen in the alert's place");

        Alert alone = new Alert("alone", "text", null, AlertType.INFO);
        alone.setTimeout(Alert.FOREVER);
        com.zelk.ams.AnswerProbe.showAlert(s, null, alone);
        c.that(shown(m, alone) == alone, "an alert shown alone is shown");
        s.dismissAlert(0);
        c.that(shown(m, follow) == follow, "dismissAlert shows the screen the alert came over");
        m.exitAll();
        join();
    }

    /** Whether t ends within ten seconds. */
    static boolean ends(Thread t) throws InterruptedException {
        for (int i = 0; i < 500 && t.isAlive(); i++) {
            Thread.sleep(20);
        }
        return !t.isAlive();
    }

    /** Whether d carries the command cmd. */
    static boolean carries(Displayable d, Command cmd) {
        for (int i = 0; i < javax.microedition.lcdui.LcduiAccess.getDisplayableCommandCount(d); i++) {
            if (javax.microedition.lcdui.LcduiAccess.getDisplayableCommand(d, i) == cmd) {
                return true;
            }
        }
        return false;
    }

    /**
     * The list's root-certificate, browse and test-runner commands: the settings form opens
     * and goes back, the browser starts (the test's stand-in browser leaves a mark the script
     * checks), the test runner is offered only while it is enabled.
     */
    static void menu(Check c) throws Exception {
        Manager m = start(c, AmsCommandLine.MANAGER);
        shown(m, m.mainList());
        c.that(carries(m.mainList(), m.certificatesCommand), "the list offers the root certificates");
        c.that(carries(m.mainList(), m.browseCommand), "the list offers the browser");
        c.that(!carries(m.mainList(), m.tckRunnerCommand), "the test runner is not offered while disabled");
        act(m, m.certificatesCommand, m.mainList());
        Displayable d = shown(m, com.zelk.ams.RootCertificateSettingsForm.class);
        c.that(d instanceof com.zelk.ams.RootCertificateSettingsForm, "the root certificate settings are shown");
        if (d instanceof com.zelk.ams.RootCertificateSettingsForm) {
            com.zelk.ams.RootCertificateSettingsForm f = (com.zelk.ams.RootCertificateSettingsForm) d;
            f.commandAction(f.backCommand, f);
            c.that(shown(m, m.mainList()) == m.mainList(), "back from the settings shows the list");
        }
        act(m, m.browseCommand, m.mainList());
        c.that(m.current() == m.mainList(), "the manager stays after starting the browser");
        SelectorStream.tckRunnerEnabled = true;
        m.refresh();
        c.that(carries(m.mainList(), m.tckRunnerCommand), "the enabled test runner is offered");
        SelectorStream.tckRunnerEnabled = false;
        m.refresh();
        c.that(!carries(m.mainList(), m.tckRunnerCommand), "and no longer once disabled");
        m.exitAll();
        join();
    }

    /**
     * The install screens over the server below base, after FPDemo was installed from it:
     * the warning of an install of the same version cancelled and continued, cancel on the
     * descriptor and on the confirmation, and the login a protected descriptor asks for (an
     * empty password refused, then the server sees the credentials).
     */
    static void installScreens(Check c, String base) throws Exception {
        Manager m = start(c, AmsCommandLine.MANAGER);
        shown(m, m.mainList());
        javax.microedition.lcdui.Display display = javax.microedition.lcdui.Display.getDisplay(m);
        String descriptor = AmsText.get(50) + ": FPDemo";
        int before = SelectorStream.listSuites(null).size();
        // The same version again warns first: cancelled on the warning, then continued and
        // cancelled on the descriptor, then continued, accepted and cancelled on the confirmation.
        for (int round = 0; round < 3; round++) {
            String what = " (round " + round + ")";
            com.zelk.ams.AmsScreens s = com.zelk.ams.AmsScreens.startInstall(m, display, "FPDemo",
                    new com.zelk.ams.InstallRequest(base + "FPDEMO.JAD", false, com.zelk.ams.InstallRequest.ORIGIN_COMMAND), false);
            Alert warning = (Alert) waitFor(m, Alert.class, AmsText.get(48));
            c.that(warning != null, "installing the same version warns" + what);
            if (warning == null) {
                break;
            }
            if (round == 0) {
                s.commandAction(s.cancelRunCommand, warning);
                c.that(shown(m, m.mainList()) == m.mainList(), "cancel on the warning returns to the list");
                continue;
            }
            s.commandAction(s.continueCommand, warning);
            Form f = (Form) waitFor(m, Form.class, descriptor);
            c.that(f != null, "a continued warning goes on to the descriptor" + what);
            if (f == null) {
                break;
            }
            if (round == 1) {
                s.commandAction(s.descriptorCancelCommand, f);
            } else {
                s.commandAction(s.descriptorOkCommand, f);
                Alert confirm = (Alert) waitFor(m, Alert.class, AmsText.get(279));
                c.that(confirm != null, "the descriptor accepted goes on to the confirmation");
                if (confirm == null) {
                    break;
                }
                s.commandAction(s.unsignedNoCommand, confirm);
            }
            c.that(waitFor(m, Alert.class, AmsText.get(417)) != null, "cancelled" + what);
            act(m, Alert.DISMISS_COMMAND, m.current());
        }
        shown(m, m.mainList());
        c.equal(before, SelectorStream.listSuites(null).size(), "no suite was added or removed");
        // A protected descriptor: the login form, an empty password refused, then the login.
        com.zelk.ams.AmsScreens s = com.zelk.ams.AmsScreens.startInstall(m, display, "Games",
                new com.zelk.ams.InstallRequest(base + "private/Games.jad", false, com.zelk.ams.InstallRequest.ORIGIN_COMMAND), false);
        Form login = waitForLogin(m);
        c.that(login != null, "a 401 asks for the login");
        if (login != null) {
            ((javax.microedition.lcdui.TextField) login.get(0)).setString("tester");
            s.commandAction(s.loginCommand, login);
            Alert refused = (Alert) waitFor(m, Alert.class, AmsText.get(49));
            c.that(refused != null && AmsText.get(122).equals(refused.getString()), "an empty password is refused");
            ((javax.microedition.lcdui.TextField) login.get(0)).setString("tester");
            ((javax.microedition.lcdui.TextField) login.get(1)).setString("secret word");
            s.commandAction(s.loginCommand, login);
            Form f = (Form) waitFor(m, Form.class, AmsText.get(50) + ": SunSamples - Games");
            c.that(f != null, "with the login the protected descriptor is read");
            if (f != null) {
                s.commandAction(s.descriptorCancelCommand, f);
                c.that(waitFor(m, Alert.class, AmsText.get(417)) != null, "and cancelled on its descriptor");
                act(m, Alert.DISMISS_COMMAND, m.current());
            }
        }
        shown(m, m.mainList());
        c.equal(before, SelectorStream.listSuites(null).size(), "the cancelled installs added nothing");
        m.exitAll();
        join();
    }

    /** Waits up to two minutes for the install screens' login form (user and password fields). */
    static Form waitForLogin(Manager m) throws InterruptedException {
        for (int i = 0; i < 1200; i++) {
            Displayable d = m.current();
            if (d instanceof Form && ((Form) d).size() == 2 && ((Form) d).get(1) instanceof javax.microedition.lcdui.TextField
                    && AmsText.get(120).equals(((Form) d).get(1).getLabel())) {
                return (Form) d;
            }
            Thread.sleep(100);
        }
        System.out.println("waited for the login, shown: " + m.current());
        return null;
    }

    /**
     * Install from a file over the data root's suites: the list of descriptors and archives
     * (a descriptor and its archive as one entry, none of the installed suites' own files), a
     * file's information, an archive without a manifest refused, back to the manager, and an
     * install started and cancelled on its folder chooser.
     */
    static void fileInstall(Check c) throws Exception {
        Manager m = start(c, AmsCommandLine.MANAGER);
        shown(m, m.mainList());
        act(m, m.installFileCommand, m.mainList());
        List files = listTitled(m, AmsText.get(723), null);
        c.that(files != null, "the search lists the files");
        if (files == null) {
            m.exitAll();
            join();
            return;
        }
        java.util.Vector names = new java.util.Vector();
        for (int i = 0; i < files.size(); i++) {
            names.addElement(files.getString(i));
        }
        String[] want = {"FPDEMO", "FPDemo", "Games", "UIDemo", "amssuite"};
        for (int i = 0; i < want.length; i++) {
            c.that(names.contains(want[i]), "listed: " + want[i] + " in " + names);
        }
        c.equal(want.length, names.size(), "each name once, no installed suite's file: " + names);
        // The information of an archive: its manifest's attributes.
        files.setSelectedIndex(names.indexOf("UIDemo"), true);
        fire(files, com.zelk.ams.FileInstallScreen.infoCommand());
        Form info = (Form) waitFor(m, Form.class, AmsText.get(50) + ": UIDemo.jar");
        c.that(info != null && ((StringItem) info.get(0)).getText().equals(AmsText.get(282) + ": UIDemo\n"),
                "the archive's information names the suite");
        if (info != null) {
            fire(info, com.zelk.ams.FileInstallScreen.backCommand());
            c.that(shown(m, files) == files, "back from the information shows the list");
        }
        // An archive without a manifest cannot be described.
        files.setSelectedIndex(names.indexOf("amssuite"), true);
        fire(files, com.zelk.ams.FileInstallScreen.infoCommand());
        String text = alertText(m);
        c.that(text.startsWith(AmsText.get(21)), "an archive without a manifest gives an error: " + text);
        act(m, Alert.DISMISS_COMMAND, m.current());
        // The descriptor of Games is the entry: its information comes from the descriptor.
        files.setSelectedIndex(names.indexOf("Games"), true);
        fire(files, com.zelk.ams.FileInstallScreen.infoCommand());
        c.that(waitFor(m, Form.class, AmsText.get(50) + ": Games.jad") != null, "a descriptor stands for its archive");
        fire(m.current(), com.zelk.ams.FileInstallScreen.backCommand());
        fire(files, com.zelk.ams.FileInstallScreen.backCommand());
        c.that(shown(m, m.mainList()) == m.mainList(), "back from the list returns to the manager");
        // An install from the list starts the install screens; cancelled there.
        files.setSelectedIndex(names.indexOf("UIDemo"), true);
        fire(files, com.zelk.ams.FileInstallScreen.installCommand());
        Form progress = (Form) waitFor(m, Form.class, AmsText.get(112, new String[] {"UIDemo.jar"}));
        c.that(progress != null, "the install of the chosen file starts");
        int before = SelectorStream.listSuites(null).size();
        // An archive alone: the manifest read, the installer asks for the folder; cancelled there.
        List chooser = progress == null ? null : listTitled(m, AmsText.get(124), null);
        c.that(chooser != null, "the install of the archive asks for the folder");
        if (chooser != null) {
            act(m, m.cancelCommand, chooser);
            c.that(waitFor(m, Alert.class, AmsText.get(417)) != null, "cancel on the folder chooser cancels the install");
            act(m, Alert.DISMISS_COMMAND, m.current());
        }
        c.equal(before, SelectorStream.listSuites(null).size(), "the cancelled install added nothing");
        m.exitAll();
        join();
    }

    /** The user chooses cmd on d: d's own listener gets it. */
    static void fire(Displayable d, Command cmd) {
        javax.microedition.lcdui.LcduiAccess.fireCommandAction(d, cmd);
    }

    /** Waits up to two minutes for a screen of the class titled title. */
    static Displayable waitFor(Manager m, Class kind, String title) throws InterruptedException {
        for (int i = 0; i < 1200; i++) {
            Displayable d = m.current();
            if (kind.isInstance(d) && title.equals(d.getTitle())) {
                return d;
            }
            Thread.sleep(100);
        }
        Displayable d = m.current();
        System.out.println("waited for " + title + ", shown: " + d + " " + (d == null ? "" : d.getTitle())
                + (d instanceof Alert ? ": " + ((Alert) d).getString() : ""));
        return null;
    }
}

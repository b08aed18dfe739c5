/*
 * The settings screens of the application manager over the bound form window: the permission
 * screen's groups as the levels offer them, the blanket conflicts as the user chooses (a
 * refusal that puts the old option back, a warning that keeps the new one), Back saving
 * nothing, OK saving the letters that the suite's next levels follow; the root certificate
 * screen clearing a root with and without the confirmation, "certs.dat" and the store after OK.
 * User choices and commands arrive as native UI events, as the form window posts them.
 */
package com.zelk.vmtests;

import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.DataInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.util.Hashtable;

import com.zelk.ams.AmsTexts;
import com.zelk.ams.CertificateStore;
import com.zelk.ams.DomainPermissions;
import com.zelk.ams.InstalledSuite;
import com.zelk.ams.NodeOperations;
import com.zelk.ams.PermissionTable;
import com.zelk.ams.RootCertificateSettingsForm;
import com.zelk.ams.SecurityService;
import com.zelk.ams.SelectorNode;
import com.zelk.ams.SelectorStream;
import com.zelk.ams.SuiteFiles;
import com.zelk.ams.SuiteSettingsScreen;
import com.zelk.ams.X509Certificate;
import com.zelk.io.NativeFile;
import javax.microedition.lcdui.Alert;
import javax.microedition.lcdui.AlertType;
import javax.microedition.lcdui.ChoiceGroup;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.LcduiAccess;
import javax.microedition.lcdui.StringItem;

final class SettingsScreenCases {
    /** Native event opcodes of a command and of a choice element's selection. */
    static final int OP_COMMAND = 1;
    static final int OP_CHOICE_SELECT = 17;

    /** Groups in the order the permission screen shows them (by category). */
    static final int[] SHOWN = {1, 3, 2, 4, 0, 5, 6};

    private final CustomItemCases.Screen screen;
    private final Check c;
    private final Display display;
    private final Form manager = new Form("Manager");

    private SettingsScreenCases(Check c, CustomItemCases.Screen screen) {
        this.c = c;
        this.screen = screen;
        this.display = screen.display();
    }

    /** Runs every case on the screen of the in-VM suite. */
    static void run(Check c, CustomItemCases.Screen screen) throws Exception {
        SettingsScreenCases t = new SettingsScreenCases(c, screen);
        SelectorTest.makeBase();
        SelectorStream.load();
        t.groupShapes();
        t.conflictsAndBack();
        t.saved();
        t.failedSave();
        t.headings();
        t.roots();
    }

    // ---- helpers ----

    /** The option letter of an option text: A always, D ask, N never. */
    static char letterOf(String option) {
        if (option.equals(AmsTexts.text(160))) {
            return 'A';
        }
        if (option.equals(AmsTexts.text(158))) {
            return 'N';
        }
        return option.equals(AmsTexts.text(159)) ? 'D' : '?';
    }

    /** The group number of a display name, or -1. */
    static int groupOfText(String text) {
        for (int g = 0; g < PermissionTable.GROUP_NAMES.length; g++) {
            if (text.startsWith(PermissionTable.groupText(g))) {
                return g;
            }
        }
        return -1;
    }

    /**
     * The groups of a permission form after its headings switch: "g:opts@sel" for a choice
     * (its option letters and the selected one), "g=L" for a group shown as text.
     */
    static String shape(Form f) {
        StringBuffer b = new StringBuffer();
        for (int i = 1; i < f.size(); i++) {
            Item item = f.get(i);
            if (b.length() > 0) {
                b.append(' ');
            }
            if (item instanceof ChoiceGroup) {
                ChoiceGroup cg = (ChoiceGroup) item;
                b.append(groupOfText(cg.getLabel())).append(':');
                for (int k = 0; k < cg.size(); k++) {
                    b.append(letterOf(cg.getString(k)));
                }
                b.append('@').append(letterOf(cg.getString(cg.getSelectedIndex())));
            } else {
                String text = ((StringItem) item).getText();
                int dash = text.indexOf(" - ");
                if (dash < 0) {
                    b.append('[').append(text).append(']');
                } else {
                    b.append(groupOfText(text)).append('=')
                        .append(letterOf(text.substring(dash + 3, text.length() - 1)));
                }
            }
        }
        return b.toString();
    }

    /** The choice of group g on form f. */
    static ChoiceGroup choiceOf(Form f, int g) {
        for (int i = 1; i < f.size(); i++) {
            Item item = f.get(i);
            if (item instanceof ChoiceGroup && groupOfText(item.getLabel()) == g) {
                return (ChoiceGroup) item;
            }
        }
        return null;
    }

    /** The index of an option letter in a group's choice. */
    static int optionIndex(ChoiceGroup cg, char letter) {
        for (int k = 0; k < cg.size(); k++) {
            if (letterOf(cg.getString(k)) == letter) {
                return k;
            }
        }
        return -1;
    }

    /** The command of d whose label is text number id, or null. */
    static Command commandOf(Displayable d, int id) {
        for (int i = 0; i < LcduiAccess.getDisplayableCommandCount(d); i++) {
            Command cmd = LcduiAccess.getDisplayableCommand(d, i);
            if (cmd.getLabel().equals(AmsTexts.text(id))) {
                return cmd;
            }
        }
        return null;
    }

    /** The native id of a shown item or screen or command. */
    static int id(Object data) {
        return ((Integer) data).intValue();
    }

    /** The user chooses option letter of group g on the shown form. */
    private void choose(Form f, int g, char letter) throws InterruptedException {
        ChoiceGroup cg = choiceOf(f, g);
        screen.post(OP_CHOICE_SELECT, new int[] {id(LcduiAccess.getItemData(cg)), optionIndex(cg, letter), 1});
    }

    /** The user presses the command labelled text id on the shown screen d. */
    private void press(Displayable d, int textId) throws InterruptedException {
        Command cmd = commandOf(d, textId);
        c.that(cmd != null, "command " + textId + " is on the screen");
        if (cmd == null) {
            return;
        }
        screen.post(OP_COMMAND, new int[] {id(LcduiAccess.getDisplayableData(d)), id(LcduiAccess.getCommandData(cmd))});
    }

    /** The screen shown now, once the switch ran. */
    private Displayable current() throws InterruptedException {
        screen.settle();
        return display.getCurrent();
    }

    /** Opens the permission screen of suite from the manager's screen and returns its form. */
    private Form open(InstalledSuite suite) throws InterruptedException {
        screen.show(manager);
        new SuiteSettingsScreen(suite, display, manager).show();
        Displayable d = current();
        c.that(d instanceof Form && AmsTexts.text(24).equals(d.getTitle()), "the permission screen is shown");
        return (Form) d;
    }

    /** The selector file's bytes. */
    private static byte[] selectorBytes() throws IOException {
        return SelectorTest.get(SelectorStream.FILE);
    }

    // ---- the permission screen ----

    /** Each group shows the options its level offers, the stored letter selected; fixed letters as text. */
    private void groupShapes() throws Exception {
        String[][] cases = {
            // domain, group letters, the groups as shown
            {"trusted", null, "1:ADN@D 3:ADN@D 2:DN@D 4:ADN@D 0:ADN@D 5:ADN@D 6:ADN@D"},
            {"trusted", "XNDADDM", "1:ADN@N 3:ADN@A 2:DN@D 4:ADN@D 0=N 5:ADN@D 6=A"},
            {"manufacturer", null, "1=A 3=A 2=A 4=A 0=A 5=A 6=A"},
            {"untrusted", "DADDNDD", "1:ADN@A 3:DN@D 2:DN@D 4:DN@N 0:DN@D 5:DN@D 6:DN@D"},
            // A stored where the level offers no A (Messaging for trusted) shows the ask option.
            {"trusted", "DDADDDD", "1:ADN@D 3:ADN@D 2:DN@D 4:ADN@D 0:ADN@D 5:ADN@D 6:ADN@D"},
        };
        for (int i = 0; i < cases.length; i++) {
            InstalledSuite s = SettingsFixture.install("Shape" + i, cases[i][0], null, cases[i][1]);
            Form f = open(s);
            c.equal(cases[i][2], shape(f), "groups of " + cases[i][0] + " with " + cases[i][1]);
            c.that(commandOf(f, 219) == null, "no OK before a change");
            c.that(commandOf(f, 222) != null, "Back is on the screen");
            c.that(commandOf(f, 251) == null, "the command that opened the screen is not offered again");
            NodeOperations.removeSuite(s.suiteNode);
        }
    }

    /**
     * AppAutoInvocation always, then NetAccess always: refused with the error alert and the old
     * option back; MultimediaRecording always with NetAccess always: kept with the warning.
     * Back then saves nothing.
     */
    private void conflictsAndBack() throws Exception {
        InstalledSuite s = SettingsFixture.install("Conflicts", "trusted", null, null);
        byte[] before = selectorBytes();
        Form f = open(s);
        choose(f, PermissionTable.GROUP_AUTO_INVOCATION, 'A');
        c.that(current() == f, "AppAutoInvocation always is accepted without an alert");
        c.that(commandOf(f, 219) != null, "a change puts OK on the screen");

        choose(f, PermissionTable.GROUP_NET_ACCESS, 'A');
        Displayable d = current();
        c.that(d instanceof Alert, "NetAccess always while AppAutoInvocation holds always: an alert");
        if (d instanceof Alert) {
            Alert a = (Alert) d;
            c.that(a.getType() == AlertType.ERROR, "an error alert");
            c.equal(AmsTexts.text(49), a.getTitle(), "the error title");
            c.equal(AmsTexts.text(292, new String[] {PermissionTable.groupText(0)}), a.getString(),
                "the message names AppAutoInvocation");
            c.equal(Alert.FOREVER, a.getTimeout(), "shown until dismissed");
        }
        screen.show(f);
        c.equal('D', letterOf(choiceOf(f, PermissionTable.GROUP_NET_ACCESS).getString(
            choiceOf(f, PermissionTable.GROUP_NET_ACCESS).getSelectedIndex())), "NetAccess is back at ask");

        choose(f, PermissionTable.GROUP_AUTO_INVOCATION, 'D');
        choose(f, PermissionTable.GROUP_NET_ACCESS, 'A');
        c.that(current() == f, "NetAccess always once AppAutoInvocation asks: accepted");
        choose(f, PermissionTable.GROUP_MULTIMEDIA_RECORDING, 'A');
        d = current();
        c.that(d instanceof Alert && ((Alert) d).getType() == AlertType.WARNING,
            "MultimediaRecording always with NetAccess always: a warning");
        if (d instanceof Alert) {
            c.equal(AmsTexts.text(48), d.getTitle(), "the warning title");
            c.equal(AmsTexts.text(291, new String[] {PermissionTable.groupText(4)}), ((Alert) d).getString(),
                "the warning names NetAccess only");
        }
        screen.show(f);
        ChoiceGroup mm = choiceOf(f, PermissionTable.GROUP_MULTIMEDIA_RECORDING);
        c.equal('A', letterOf(mm.getString(mm.getSelectedIndex())), "the warned choice is kept");

        press(f, 222);
        c.that(current() == manager, "Back shows the manager's screen");
        c.equal(null, s.suiteNode.fgPermissions, "Back records no group letter");
        c.equal(null, s.suiteNode.permissions, "nor a permission letter");
        c.that(SelectorTest.same(before, selectorBytes()), "and leaves the selector file as it was");
        NodeOperations.removeSuite(s.suiteNode);
    }

    /** OK records the changed groups; the levels built from the saved entry follow them. */
    private void saved() throws Exception {
        InstalledSuite s = SettingsFixture.install("Saved", "trusted", null, null);
        String storage = s.suiteNode.storageName;
        Form f = open(s);
        choose(f, PermissionTable.GROUP_NET_ACCESS, 'N');
        choose(f, PermissionTable.GROUP_LOCAL_CONNECTIVITY, 'A');
        press(f, 219);
        c.that(current() == manager, "OK shows the manager's screen");

        SelectorStream.load();
        SelectorNode n = SelectorStream.selectorFindSuite(storage);
        c.that(n != null, "the suite is in the saved selector");
        if (n == null) {
            return;
        }
        c.equal("DADDNDD", n.fgPermissions, "the saved group letters");
        c.equal("ADNNNNDDDDDDDDDDDNDNNND", n.permissions, "the members take their group's letter");
        DomainPermissions p = new DomainPermissions(n.domain, n.permissions, n.fgPermissions);
        c.equal("Operation not permitted", denial(p, "javax.microedition.io.Connector.http"), "http is now denied");
        c.equal("1", denial(p, "javax.microedition.io.Connector.comm"), "comm is now allowed unasked");
        c.equal("0", denial(p, "javax.microedition.pim.ContactList.read"), "an unchanged group still asks");

        // Reopened, the screen shows the saved letters.
        Form again = open(new InstalledSuite(n, null));
        c.equal("1:ADN@A 3:ADN@D 2:DN@D 4:ADN@N 0:ADN@D 5:ADN@D 6:ADN@D", shape(again), "the saved letters are shown");
        press(again, 222);
        current();
        NodeOperations.removeSuite(n);
    }

    /** Makes path unwritable: a folder of that name holding a file. */
    static void block(String path) throws IOException {
        NativeFile.mkdir(path);
        OutputStream o = SuiteFiles.openOutput(path + "/x");
        o.close();
    }

    /** Takes the folder of block away. */
    static void unblock(String path) throws IOException {
        NativeFile.delete(path + "/x");
        NativeFile.delete(path);
    }

    /**
     * OK whose selector save fails: the error is shown, the screen stays, the suite's entry
     * keeps its letters; OK once the file can be written saves them.
     */
    private void failedSave() throws Exception {
        InstalledSuite s = SettingsFixture.install("Unsaved", "trusted", null, null);
        byte[] before = selectorBytes();
        Form f = open(s);
        choose(f, PermissionTable.GROUP_NET_ACCESS, 'N');
        String temp = SelectorTest.BASE + SelectorStream.TEMP;
        block(temp);
        try {
            press(f, 219);
            Displayable d = current();
            c.that(d instanceof Alert && ((Alert) d).getType() == AlertType.ERROR, "a failed save shows an error");
            c.equal(null, s.suiteNode.fgPermissions, "the entry keeps its group letters");
            c.equal(null, s.suiteNode.permissions, "and its permission letters");
            c.that(SelectorTest.same(before, selectorBytes()), "the selector file is unchanged");
        } finally {
            unblock(temp);
        }
        screen.show(f);
        press(f, 219);
        c.that(current() == manager, "OK again, with the file writable, goes back");
        c.equal("DDDDNDD", s.suiteNode.fgPermissions, "and saves the letters");
        NodeOperations.removeSuite(s.suiteNode);
    }

    /** checkLevel of a permission's level: "1", "0", or the denial's message. */
    private static String denial(DomainPermissions p, String permission) {
        try {
            return String.valueOf(PermissionTable.checkLevel(p.getPermissionLevel(permission)));
        } catch (SecurityException e) {
            return e.getMessage();
        }
    }

    /** The headings switch rebuilds the screen with the six category headings, the edits kept. */
    private void headings() throws Exception {
        InstalledSuite s = SettingsFixture.install("Headings", "trusted", null, null);
        Form f = open(s);
        choose(f, PermissionTable.GROUP_NET_ACCESS, 'N');
        ChoiceGroup sw = (ChoiceGroup) f.get(0);
        c.equal(AmsTexts.text(148, new String[] {"Headings"}), sw.getString(0), "the switch names the suite");
        screen.post(OP_CHOICE_SELECT, new int[] {id(LcduiAccess.getItemData(sw)), 0, 1});
        Displayable d = current();
        c.that(d instanceof Form && d != f, "a new form is shown");
        if (!(d instanceof Form)) {
            return;
        }
        Form h = (Form) d;
        StringBuffer b = new StringBuffer();
        for (int i = 1; i < h.size(); i++) {
            if (h.get(i) instanceof StringItem) {
                b.append(((StringItem) h.get(i)).getText()).append('|');
            }
        }
        String expected = "";
        int[] order = {0, 1, 2, 3, 4, 5};
        for (int i = 0; i < order.length; i++) {
            expected += AmsTexts.text(PermissionTable.CATEGORY_TEXT_IDS[order[i]]) + "|";
        }
        c.equal(expected, b.toString(), "one heading per category, in category order");
        ChoiceGroup net = choiceOf(h, PermissionTable.GROUP_NET_ACCESS);
        c.equal('N', letterOf(net.getString(net.getSelectedIndex())), "the edit survives the rebuild");
        c.that(commandOf(h, 219) != null, "and so does OK");
        press(h, 222);
        current();
        NodeOperations.removeSuite(s.suiteNode);
    }

    // ---- the root certificate screen ----

    /** The records of "certs.dat": hash to "1" or "0"; empty when there is no file. */
    private static Hashtable flagsFile() throws IOException {
        Hashtable t = new Hashtable();
        byte[] data = flagsBytes();
        if (data == null) {
            return t;
        }
        DataInputStream in = new DataInputStream(new ByteArrayInputStream(data));
        while (in.available() > 0) {
            String h = in.readUTF();
            t.put(h, in.readBoolean() ? "1" : "0");
        }
        return t;
    }

    /** The bytes of "certs.dat" in the security root, or null. */
    private static byte[] flagsBytes() throws IOException {
        String path = SecurityService.securityRoot() + CertificateStore.FLAGS_FILE;
        if (!SuiteFiles.exists(path)) {
            return null;
        }
        InputStream in = SuiteFiles.openInput(path);
        ByteArrayOutputStream b = new ByteArrayOutputStream();
        SuiteFiles.copy(in, b);
        in.close();
        return b.toByteArray();
    }

    /** Opens the root screen from the manager's screen. */
    private RootCertificateSettingsForm openRoots() throws InterruptedException {
        screen.show(manager);
        RootCertificateSettingsForm f = new RootCertificateSettingsForm(display, manager);
        screen.show(f);
        return f;
    }

    /** The user sets or clears root box i. */
    private void box(RootCertificateSettingsForm f, int i, boolean on) throws InterruptedException {
        screen.post(OP_CHOICE_SELECT, new int[] {id(LcduiAccess.getItemData(f.get(0))), i, on ? 1 : 0});
    }

    /** The index of the box whose label holds text, or -1. */
    private static int boxOf(ChoiceGroup boxes, String text) {
        for (int i = 0; i < boxes.size(); i++) {
            if (boxes.getString(i).indexOf(text) >= 0) {
                return i;
            }
        }
        return -1;
    }

    private void roots() throws Exception {
        SettingsFixture.placeRoots(new String[] {"trusted", "trusted", "operator"});
        try {
            rootScreens();
        } finally {
            SettingsFixture.removeRoots();
        }
    }

    private void rootScreens() throws Exception {
        String hashA = CertificateStore.hash(SettingsFixture.root(0));
        String hashB = CertificateStore.hash(SettingsFixture.root(1));
        RootCertificateSettingsForm f = openRoots();
        ChoiceGroup boxes = (ChoiceGroup) f.get(0);
        c.equal(2, boxes.size(), "one box per trusted root");
        int a = boxOf(boxes, "Zelk Root A");
        int b = boxOf(boxes, "Zelk Root B");
        c.that(a >= 0 && b >= 0, "labelled by their roots");
        if (a < 0 || b < 0) {
            return;
        }
        c.that(boxes.isSelected(a) && boxes.isSelected(b), "both at their default");
        c.equal(AmsTexts.text(362), f.get(1).getLabel(), "the heading of the other roots");
        c.equal(3, f.size(), "one line for the operator root");
        c.that(f.size() == 3 && ((StringItem) f.get(2)).getText().indexOf("Zelk Root C") >= 0, "naming it");
        c.that(commandOf(f, 222) != null && commandOf(f, 219) == null, "only Back at first");

        // Root B cleared and the disabling confirmed, then OK.
        box(f, b, false);
        Displayable d = current();
        c.that(d instanceof Alert && ((Alert) d).getType() == AlertType.CONFIRMATION, "a cleared box asks");
        if (d instanceof Alert) {
            c.equal(AmsTexts.text(268), d.getTitle(), "the confirmation's title");
            press(d, 231);
        }
        c.that(current() == f, "the answer shows the form again");
        press(f, 219);
        c.that(current() == manager, "OK shows the manager's screen");
        Hashtable t = flagsFile();
        c.equal(1, t.size(), "one record");
        c.equal("0", t.get(hashB), "root B recorded disabled");
        CertificateStore store = CertificateStore.getSigningStore();
        X509Certificate rootB = store.entriesOfDomain("trusted")[b].certificate;
        c.equal(0, store.certificates(rootB.getSubject()).length, "the store hides the disabled root");
        c.equal(2, store.entriesOfDomain("trusted").length, "but still lists it");

        // Root A cleared and kept: a record that says enabled. Root B stays cleared.
        f = openRoots();
        boxes = (ChoiceGroup) f.get(0);
        c.that(boxes.isSelected(a) && !boxes.isSelected(b), "the saved state is shown");
        box(f, a, false);
        d = current();
        if (d instanceof Alert) {
            press(d, 232);
        }
        press(f, 219);
        current();
        t = flagsFile();
        c.equal(2, t.size(), "two records");
        c.equal("1", t.get(hashA), "root A kept enabled");
        c.equal("0", t.get(hashB), "root B still disabled");

        // Root A set back to its default, OK while "certs.dat" cannot be written: the error
        // shows and neither the file nor the store changes (A keeps its record).
        byte[] saved = flagsBytes();
        f = openRoots();
        box(f, a, true);
        d = current();
        c.that(d instanceof Alert && ((Alert) d).getType() == AlertType.INFO, "a set box tells of its default");
        screen.show(f);
        String temp = SecurityService.securityRoot() + CertificateStore.FLAGS_FILE + ".tmp";
        block(temp);
        try {
            press(f, 219);
            d = current();
            c.that(d instanceof Alert && ((Alert) d).getType() == AlertType.ERROR, "a failed flag save shows an error");
            c.that(SelectorTest.same(saved, flagsBytes()), "and leaves \"certs.dat\" as it was");
            c.that(!store.isDefault(store.entriesOfDomain("trusted")[a]), "the store keeps root A's record");
        } finally {
            unblock(temp);
        }
        screen.show(manager);

        // Root B set again, then Back: "certs.dat" unchanged.
        byte[] file = flagsBytes();
        f = openRoots();
        box(f, b, true);
        d = current();
        c.that(d instanceof Alert && ((Alert) d).getType() == AlertType.INFO, "and so does B's");
        screen.show(f);
        press(f, 222);
        c.that(current() == manager, "Back shows the manager's screen");
        c.that(SelectorTest.same(file, flagsBytes()), "Back saves nothing");
    }
}

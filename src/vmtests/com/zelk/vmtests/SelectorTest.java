/*
 * The selector database and suite storage in the base directory of the run's data root: the
 * file of a folder with a suite of two MIDlets against a text written by hand from the
 * format, a round trip of every field and escape, the reader's variants and damage, loading
 * with a left-over temporary file, a damaged file kept and numbers never handed out twice,
 * the sweep of unlisted suite files, the display order, the node operations with their
 * refusals, a save too large for the file, suite files and installed suites with and without
 * a code image, and a mutation run over the reader.
 */
package com.zelk.vmtests;

import com.zelk.ams.AmsPlatform;
import com.zelk.ams.CodeLoader;
import com.zelk.ams.InstalledSuite;
import com.zelk.ams.Installer;
import com.zelk.ams.NodeOperations;
import com.zelk.ams.NodeRefused;
import com.zelk.ams.NodeSorter;
import com.zelk.ams.SelectorNode;
import com.zelk.ams.SelectorStream;
import com.zelk.ams.SelectorTexts;
import com.zelk.ams.SuiteFiles;
import com.zelk.io.NativeFile;
import com.zelk.io.ZipArchiveReader;
import com.zelk.system.AttributeList;
import com.zelk.system.ObjectList;
import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.util.Random;
import java.util.Vector;

public final class SelectorTest implements VmTest {
    /** The base directory of suite storage in the test runs. */
    static final String BASE = "/Windows/appdb/";

    /**
     * A folder "Games" holding the suite "Games" of two MIDlets, as the format describes it:
     * the header, the folder with its three flags, the suite's fields in their order (a comma
     * escaped in the vendor), the MIDlets with icon and class, and the folder's end.
     */
    static final String GOLDEN = "nextroot=1\n"
            + "folder=Games, \\\n"
            + "\tmodifiable=Y, \\\n"
            + "\tremovable=Y, \\\n"
            + "\tmodifiableContent=Y\n"
            + "suite=Games, \\\n"
            + "\tvendor=Sun Microsystems\\, Inc., \\\n"
            + "\troot=s0_, \\\n"
            + "\tnum=2, \\\n"
            + "\tpreinstalled=N, \\\n"
            + "\tdomain=untrusted, \\\n"
            + "\tremovable=Y, \\\n"
            + "\tinstall_time=1170000000000, \\\n"
            + "\tversion=2.0\n"
            + "midlet=TilePuzzle, \\\n"
            + "\ticon=/icons/Tiles.png, \\\n"
            + "\tclass=example.tilepuzzle.TilePuzzle\n"
            + "midlet=WormGame, \\\n"
            + "\tclass=example.wormgame.WormGame\n"
            + "endfolder=\n";

    public void run(Check c) throws Throwable {
        makeBase();
        clearBase();
        golden(c);
        roundTrip(c);
        loadVariants(c);
        // Under the collector's stress mode every allocation collects: the saves and loads
        // above cross the file natives; the rest runs in the normal runs only.
        if (System.getProperty("com.zelk.vm.gcStress") == null) {
            readerTable(c);
            numbersAndSweep(c);
            displayOrder(c);
            lookups(c);
            operations(c);
            removePreinstalled(c);
            suiteFiles(c);
            platform(c);
            tooLarge(c);
            installedSuites(c);
            fuzz(c);
        }
        clearBase();
    }

    // ---- helpers ----

    /** Creates the base directory when missing. */
    static void makeBase() throws IOException {
        for (int at = BASE.indexOf('/', 1); at > 0; at = BASE.indexOf('/', at + 1)) {
            if (NativeFile.getType(BASE.substring(0, at)) == -1) {
                NativeFile.mkdir(BASE.substring(0, at));
            }
        }
    }

    /** Deletes every file directly in the base directory. */
    static void clearBase() throws IOException {
        Vector files = NativeFile.list(BASE);
        for (int i = 0; i < files.size(); i++) {
            NativeFile.delete((String) files.elementAt(i));
        }
    }

    /** Writes bytes to a file of the base directory. */
    static void put(String name, byte[] bytes) throws IOException {
        OutputStream o = SuiteFiles.openOutput(BASE + name);
        o.write(bytes);
        o.close();
    }

    /** A text as a writeUTF record. */
    static byte[] utf(String text) throws IOException {
        ByteArrayOutputStream b = new ByteArrayOutputStream();
        new DataOutputStream(b).writeUTF(text);
        return b.toByteArray();
    }

    /** The bytes of a file of the base directory, or null. */
    static byte[] get(String name) throws IOException {
        if (!NativeFile.isFile(BASE + name)) {
            return null;
        }
        InputStream in = SuiteFiles.openInput(BASE + name);
        ByteArrayOutputStream b = new ByteArrayOutputStream();
        SuiteFiles.copy(in, b);
        in.close();
        return b.toByteArray();
    }

    /** Whether two arrays hold the same bytes. */
    static boolean same(byte[] a, byte[] b) {
        if (a == null || b == null || a.length != b.length) {
            return false;
        }
        for (int i = 0; i < a.length; i++) {
            if (a[i] != b[i]) {
                return false;
            }
        }
        return true;
    }

    /**
     * A compact description of the tree below r, independent of the writer: each node as
     * kind letter, name, storage name and count, children in brackets.
     */
    static String shape(SelectorNode r) {
        StringBuffer b = new StringBuffer();
        for (SelectorNode n = r.firstChild; n != null; n = n.next) {
            b.append("fsgmc".charAt(n.kind == 4 ? 4 : n.kind == 2 ? 0 : n.kind == 1 ? 1 : 3));
            b.append(':').append(n.name);
            if (n.storageName != null) {
                b.append('/').append(n.storageName);
            }
            if (n.firstChild != null) {
                b.append('[').append(shape(n)).append(']');
            }
            b.append(n.childCount == count(n) ? "" : "!COUNT").append(' ');
        }
        return b.toString().trim();
    }

    /** The length of a node's child list. */
    static int count(SelectorNode n) {
        int k = 0;
        for (SelectorNode c = n.firstChild; c != null; c = c.next) {
            k++;
        }
        return k;
    }

    /** Parses text into a fresh root; the IOException or RuntimeException, or null. */
    static Throwable parseInto(SelectorNode r, String text) {
        try {
            new SelectorStream(r).readSelector(new ByteArrayInputStream(utf(text)), false);
            return null;
        } catch (IOException e) {
            return e;
        } catch (RuntimeException e) {
            return e;
        }
    }

    /** A fresh folder standing for a root. */
    static SelectorNode newRoot() {
        return new SelectorNode(SelectorNode.FOLDER, "root");
    }

    /** The golden tree built in memory. */
    static void buildGoldenTree() {
        SelectorNode folder = new SelectorNode(SelectorNode.FOLDER, "Games");
        SelectorStream.appendChild(folder, SelectorStream.root);
        SelectorNode suite = new SelectorNode(SelectorNode.SUITE, "Games");
        suite.realName = "Games";
        suite.vendor = "Sun Microsystems, Inc.";
        suite.storageName = SelectorStream.newStorageName();
        suite.domain = "untrusted";
        suite.installTime = 1170000000000L;
        suite.version = "2.0";
        SelectorStream.appendChild(suite, folder);
        SelectorNode m1 = new SelectorNode(SelectorNode.MIDLET, "TilePuzzle");
        m1.icon = "/icons/Tiles.png";
        m1.className = "example.tilepuzzle.TilePuzzle";
        SelectorNode m2 = new SelectorNode(SelectorNode.MIDLET, "WormGame");
        m2.className = "example.wormgame.WormGame";
        SelectorStream.appendChild(m1, suite);
        SelectorStream.appendChild(m2, suite);
    }

    // ---- the checks ----

    /** The written file equals the hand-written text, and reads back into the same tree. */
    private static void golden(Check c) throws IOException {
        SelectorStream.load();
        c.equal(0, SelectorStream.nextSuiteNumber, "no file: numbers start at 0");
        c.equal(SelectorTexts.amsText(260), SelectorStream.root.name, "the root is named by text 260");
        buildGoldenTree();
        SelectorStream.save(SelectorStream.root);
        c.that(same(utf(GOLDEN), get("selector.utf")), "selector.utf equals the golden text: "
                + SelectorStream.textOf(SelectorStream.root, true));
        c.that(get("selector.wrt") == null, "no temporary file is left");
        SelectorStream.load();
        c.equal("f:Games[s:Games/s0_[m:TilePuzzle m:WormGame]]", shape(SelectorStream.root), "read back");
        SelectorNode suite = SelectorStream.selectorFindSuite("s0_");
        c.equal("Sun Microsystems, Inc.", suite == null ? null : suite.vendor, "the escaped comma");
        c.equal(1, SelectorStream.nextSuiteNumber, "nextroot");
        SelectorNode m = SelectorStream.childAt(suite, 1);
        c.equal(1, m.iconState, "an icon name sets iconState 1");
        c.equal(2, SelectorStream.childAt(suite, 2).index, "MIDlets are numbered from 1");
        c.that(SelectorStream.loadedClean, "a clean load");
    }

    /** Every field and escape survives a save and a load. */
    private static void roundTrip(Check c) throws IOException {
        clearBase();
        SelectorStream.load();
        SelectorStream.tckRunnerEnabled = true;
        SelectorNode f = new SelectorNode(SelectorNode.FOLDER, "a\\b,c");
        f.icon = "i,\\con";
        f.hidden = true;
        f.linkedIn = true;
        f.modifiable = false;
        f.removable = false;
        f.modifiableContent = false;
        SelectorStream.appendChild(f, SelectorStream.root);
        SelectorNode s = new SelectorNode(SelectorNode.SUITE, "  padded  ");
        s.realName = "Real, name";
        s.vendor = "V\\endor";
        s.storageName = SelectorStream.newStorageName();
        s.preinstalled = true;
        s.domain = "trusted";
        s.removable = false;
        s.rootKeyHash = "k=1";
        s.rootCertHash = "c";
        s.signingInfo = "info";
        s.permissions = "AAAA";
        s.fgPermissions = "NNNN";
        s.installTime = -5;
        s.suiteId = "id";
        s.version = "1.2.3";
        s.nameId = 7;
        SelectorStream.appendChild(s, f);
        SelectorNode m = new SelectorNode(SelectorNode.MIDLET, "line\nbreak");
        m.className = "a.B";
        SelectorStream.appendChild(m, s);
        SelectorNode cmd = new SelectorNode(SelectorNode.COMMAND, "cmd");
        cmd.realName = "cmd";
        SelectorStream.appendChild(cmd, SelectorStream.root);
        SelectorStream.save(SelectorStream.root);
        SelectorStream.load();
        SelectorNode f2 = SelectorStream.root.firstChild;
        c.equal("a\\b,c", f2.name, "backslash and comma in a name");
        c.equal("i,\\con", f2.icon, "and in a value");
        c.that(f2.hidden && f2.linkedIn && !f2.modifiable && !f2.removable && !f2.modifiableContent, "folder flags");
        SelectorNode s2 = f2.firstChild;
        c.equal(SelectorTexts.selectorText(7), s2.name, "i18n-name replaces the name by the selector text");
        c.equal(7, s2.nameId, "nameId");
        c.equal("Real, name", s2.realName, "real-name");
        c.equal("V\\endor", s2.vendor, "vendor");
        c.that(s2.preinstalled && !s2.removable, "suite flags");
        c.equal("trusted|k=1|c|info|AAAA|NNNN|id|1.2.3", s2.domain + "|" + s2.rootKeyHash + "|" + s2.rootCertHash
                + "|" + s2.signingInfo + "|" + s2.permissions + "|" + s2.fgPermissions + "|" + s2.suiteId + "|"
                + s2.version, "the suite's strings");
        c.equal(-5L, s2.installTime, "install_time");
        c.equal("line break", s2.firstChild.name, "a line break in a name is stored as a blank");
        c.equal("a.B", s2.firstChild.className, "class");
        c.equal("command", SelectorNode.KIND_NAMES[f2.next.kind], "a command after the folder");
        c.equal("cmd", f2.next.realName, "a command's real name");
        c.that(SelectorStream.tckRunnerEnabled, "enabletckrunner");
        c.equal(1, SelectorStream.nextSuiteNumber, "nextroot");
        // A name with blanks at its ends reads back trimmed.
        SelectorNode r = newRoot();
        parseInto(r, "folder=  x  \nendfolder=\n");
        c.equal("x", r.firstChild.name, "names are trimmed");
        SelectorStream.tckRunnerEnabled = false;
    }

    /** A reader case: text, and the shape it gives or null when it is refused. */
    static final String[][] READER_CASES = {
        {"CR LF line ends", "nextroot=2\r\nfolder=F, \\\r\n\tmodifiable=Y\r\nsuite=S, \\\r\n\troot=s1_, \\\r\n"
                + "\tnum=1\r\nmidlet=M\r\nendfolder=\r\n", "f:F[s:S/s1_[m:M]]"},
        {"character 26 dropped", "folder=F\u001a\nendfolder=\n\u001a", "f:F"},
        {"continued lines", "folder=Lo\\\nng\nendfolder=\n", "f:Long"},
        {"illegal tag on a suite", "suite=S, bogus=1, root=s3_, num=0\n", "s:S/s3_"},
        {"stray endfolder", "endfolder=\nfolder=F\nendfolder=\nendfolder=\n", "f:F"},
        {"MIDlet outside a suite", "midlet=M\nfolder=F\nendfolder=\n", "f:F"},
        {"unknown kind", "gadget=G, class=x\nfolder=F\nendfolder=\n", "f:F"},
        {"blank lines", "\n\n  \nfolder=F\n\nendfolder=\n", "f:F"},
        {"MIDlet count mismatch", "suite=S, root=s1_, num=2\nmidlet=M\n", null},
        {"no num", "suite=S, root=s1_\n", null},
        {"no root", "suite=S, num=0\n", null},
        {"empty root", "suite=S, root=, num=0\n", null},
        {"root without digits", "suite=S, root=s_, num=0\n", null},
        {"root with a leading zero", "suite=S, root=s01_, num=0\n", null},
        {"root of another shape", "suite=S, root=x1_, num=0\n", null},
        {"root with a path", "suite=S, root=../s1_, num=0\n", null},
        {"root too long", "suite=S, root=s1234567890_, num=0\n", null},
        {"two suites with one root", "suite=A, root=s1_, num=0\nsuite=B, root=s1_, num=0\n", null},
        {"a field without =", "folder=F, junk\n", null},
        {"nextroot not a number", "nextroot=x\n", null},
        {"nextroot negative", "nextroot=-3\n", null},
    };

    /** The reader's variants, and damage refused with the suite being read left out. */
    private static void readerTable(Check c) {
        for (int i = 0; i < READER_CASES.length; i++) {
            String[] k = READER_CASES[i];
            SelectorNode r = newRoot();
            Throwable t = parseInto(r, k[1]);
            if (k[2] == null) {
                c.that(t != null, k[0] + " is refused");
                c.that(shape(r).indexOf("s:") < 0 || k[0].startsWith("two"), k[0] + ": the suite is not linked");
            } else {
                c.that(t == null, k[0] + " reads: " + t);
                c.equal(k[2], shape(r), k[0]);
            }
        }
        SelectorNode r = newRoot();
        Throwable t = parseInto(r, "suite=A, root=s1_, num=0\nsuite=B, root=s1_, num=0\n");
        c.equal("s:A/s1_", shape(r), "of two suites with one root the first stays");
        c.that(t != null, "and the second is refused");
        parseInto(newRoot(), "nextroot=7,enabletckrunner=Y\n");
        c.equal(7, SelectorStream.nextSuiteNumber, "two header fields on one line: nextroot");
        c.that(SelectorStream.tckRunnerEnabled, "and enabletckrunner");
        parseInto(newRoot(), "enabletckrunner=N\n");
        c.that(!SelectorStream.tckRunnerEnabled, "enabletckrunner=N");
        c.equal(-1, SelectorStream.nextSuiteNumber, "without nextroot the header supplies -1");
    }

    /** Left-over temporary files and a damaged file at start. */
    private static void loadVariants(Check c) throws IOException {
        clearBase();
        put("selector.utf", utf("nextroot=5\nfolder=Old\nendfolder=\n"));
        put("selector.wrt", utf("nextroot=6\nfolder=New\nendfolder=\n"));
        SelectorStream.load();
        c.equal("f:Old", shape(SelectorStream.root), "both files: the complete .utf is read");
        c.that(get("selector.wrt") == null, "and the .wrt deleted");

        clearBase();
        put("selector.wrt", utf("nextroot=6\nfolder=New\nendfolder=\n"));
        SelectorStream.load();
        c.equal("f:New", shape(SelectorStream.root), "only a whole .wrt: it becomes the file");
        c.that(get("selector.wrt") == null && get("selector.utf") != null, "moved over");

        clearBase();
        byte[] cut = utf("nextroot=6\nfolder=New\nendfolder=\n");
        byte[] half = new byte[cut.length / 2];
        System.arraycopy(cut, 0, half, 0, half.length);
        put("selector.wrt", half);
        SelectorStream.load();
        c.equal("", shape(SelectorStream.root), "only a cut .wrt: it goes and the tree is empty");
        c.that(get("selector.wrt") == null && get("selector.utf") == null, "nothing left");

        clearBase();
        byte[] damaged = utf("nextroot=3\nfolder=Kept\nendfolder=\nsuite=Bad, root=, num=0\nfolder=Lost\n");
        put("selector.utf", damaged);
        put("s0_suite.jar", new byte[] {1});
        SelectorStream.load();
        c.equal("f:Kept", shape(SelectorStream.root), "a damaged file keeps the nodes before the damage");
        c.that(!SelectorStream.loadedClean, "and the load is not clean");
        c.that(same(damaged, get("selector.bad")), "a copy of the damaged file is kept");
        c.that(get("s0_suite.jar") != null, "no sweep after a damaged load");
    }

    /** Numbers above the header, the tree and the files; the sweep after a clean load. */
    private static void numbersAndSweep(Check c) throws IOException {
        clearBase();
        put("selector.utf", utf("nextroot=2\nsuite=S, root=s4_, num=0\n"));
        put("s4_suite.jar", new byte[] {1});
        put("s1_suite.jar", new byte[] {1});
        put("s1_d0.db", new byte[] {1});
        put("s9_suite.utf", new byte[] {1});
        put("s10x.txt", new byte[] {1});
        put("t.p", new byte[] {1});
        put("t.p.jar", new byte[] {1});
        put("policy.utf", new byte[] {1});
        SelectorStream.load();
        c.equal(10, SelectorStream.nextSuiteNumber, "the next number is above every s<n>_ file");
        c.that(get("s4_suite.jar") != null, "a listed suite keeps its files");
        c.that(get("s1_suite.jar") == null && get("s1_d0.db") == null && get("s9_suite.utf") == null,
                "unlisted suites' files are swept, record stores included");
        c.that(get("t.p") == null && get("t.p.jar") == null, "the installer's t.p files are swept");
        c.that(get("s10x.txt") != null && get("policy.utf") != null, "other files stay");
        SelectorStream.load();
        c.equal(10, SelectorStream.nextSuiteNumber, "the raised number was saved before the sweep");
        c.equal("s10_", SelectorStream.newStorageName(), "and is handed out next");

        // A lost header restarts nothing: the tree's numbers count too.
        clearBase();
        put("selector.utf", utf("suite=S, root=s6_, num=0\n"));
        SelectorStream.load();
        c.equal(7, SelectorStream.nextSuiteNumber, "without a header the tree's numbers count");

        // Files of a suite named only in the damaged copy are kept for recovery.
        clearBase();
        put("selector.bad", utf("suite=S, root=s2_, num=0\n"));
        put("selector.utf", utf("nextroot=3\n"));
        put("s2_suite.jar", new byte[] {1});
        SelectorStream.load();
        c.that(get("s2_suite.jar") != null, "a suite of the damaged copy keeps its files");
    }

    /** The display order of a preinstalled folder, folders, suites and MIDlets. */
    private static void displayOrder(Check c) {
        SelectorNode z = new SelectorNode(SelectorNode.FOLDER, "z");
        SelectorNode a = new SelectorNode(SelectorNode.SUITE, "a");
        SelectorNode bigB = new SelectorNode(SelectorNode.SUITE, "B");
        SelectorNode m = new SelectorNode(SelectorNode.MIDLET, "m");
        SelectorNode k = new SelectorNode(SelectorNode.MIDLET, "k");
        m.parent = bigB;
        k.parent = bigB;
        SelectorNode pre = new SelectorNode(SelectorNode.FOLDER, "zz");
        pre.preinstalled = true;
        SelectorNode y = new SelectorNode(SelectorNode.FOLDER, "Y");
        Object[][] cases = {
            {new SelectorNode[] {m, bigB, z, a}, "z a B m"},
            {new SelectorNode[] {k, m, bigB}, "B k m"},
            {new SelectorNode[] {z, y, pre}, "zz Y z"},
            {new SelectorNode[] {a}, "a"},
            {new SelectorNode[] {}, ""},
            {new SelectorNode[] {a, a, bigB, a}, "a a a B"},
        };
        for (int i = 0; i < cases.length; i++) {
            SelectorNode[] in = (SelectorNode[]) cases[i][0];
            ObjectList list = new ObjectList(4, 0);
            for (int j = 0; j < in.length; j++) {
                list.addElement(in[j]);
            }
            NodeSorter.sortNodesByName(list, null);
            StringBuffer b = new StringBuffer();
            for (int j = 0; j < list.size(); j++) {
                b.append(j == 0 ? "" : " ").append(((SelectorNode) list.elementAt(j)).name);
            }
            c.equal(cases[i][1], b.toString(), "display order " + i);
        }
        c.that(AmsPlatform.compareNodes(pre, y) < 0 && AmsPlatform.compareNodes(y, pre) > 0,
                "a preinstalled folder first whatever the names");
        // A longer list in reverse order sorts (and the recursion stays bounded).
        ObjectList many = new ObjectList(200, 0);
        for (int i = 199; i >= 0; i--) {
            many.addElement(new SelectorNode(SelectorNode.SUITE, "n" + (1000 + i)));
        }
        NodeSorter.sortNodesByName(many, null);
        boolean ordered = true;
        for (int i = 1; i < many.size(); i++) {
            ordered &= SelectorNode.compareNames(many.elementAt(i - 1), many.elementAt(i)) <= 0;
        }
        c.that(ordered, "200 nodes in reverse order are sorted");
    }

    /** The lookups over the tree. */
    private static void lookups(Check c) throws IOException {
        clearBase();
        put("selector.utf", utf("nextroot=3\nfolder=A, i18n-name=5\nsuite=S, vendor=V, root=s1_, num=1\n"
                + "midlet=M, class=x.M\nfolder=H, hidden=Y\nsuite=T, real-name=TT, vendor=W, root=s2_, num=0\n"
                + "endfolder=\nendfolder=\n"));
        SelectorStream.load();
        c.equal(1, SelectorStream.listSuites(null).size(), "visible suites");
        c.equal(2, SelectorStream.allSuites().size(), "all suites");
        c.equal(2, SelectorStream.listFolders(null).size(), "the root and the visible folder");
        c.equal(3, SelectorStream.allFolders().size(), "the root and all folders");
        SelectorNode a = SelectorStream.findFolderByNameId(5);
        c.that(a != null && a == SelectorStream.findFolder(SelectorTexts.selectorText(5)), "by name id and by name");
        c.that(SelectorStream.findChild(a, null) == a.firstChild, "findChild of null is the first child");
        c.that(SelectorStream.childAt(a, 0) == a.firstChild, "childAt 0 is the first child");
        c.that(SelectorStream.childAt(a, 9) == null, "childAt past the end");
        SelectorNode s = SelectorStream.selectorFindSuite("s1_");
        c.that(s != null && SelectorStream.selectorFindMidlet(s, "x.M") == s.firstChild, "a MIDlet by class");
        c.that(SelectorStream.findSuiteByVendorAndName("W", "TT") == SelectorStream.selectorFindSuite("s2_"),
                "by vendor and real name");
        c.equal(12, SelectorStream.storageNumber(SelectorStream.storageName(12)), "storageNumber");
        SelectorNode made = SelectorStream.findOrCreateSuite("s7_", true);
        c.that(made != null && made.parent == SelectorStream.root && made.storageName.equals("s7_"), "created");
        try {
            SelectorStream.findOrCreateSuite("", true);
            c.that(false, "an invalid storage name is not created");
        } catch (IllegalArgumentException e) {
            c.that(true, "an invalid storage name is not created");
        }
    }

    /** The node operations: refusals leave the tree and the file alone; changes are saved. */
    private static void operations(Check c) throws IOException {
        clearBase();
        SelectorStream.load();
        buildGoldenTree();
        SelectorStream.save(SelectorStream.root);
        SelectorNode games = SelectorStream.root.firstChild;
        SelectorNode suite = games.firstChild;
        SelectorNode other = null;
        try {
            other = NodeOperations.newFolder(null, null, "  Tools\n ");
            c.equal("Tools", other.name, "a typed name is cleaned");
            c.that(SelectorStream.root.firstChild == other, "linked as the first child");
            NodeOperations.newFolder(null, null, "Tools");
            c.that(false, "a duplicate folder name");
        } catch (NodeRefused e) {
            c.equal(273, e.textId, "a duplicate folder name is refused with text 273");
        }
        refused(c, 272, "an empty folder name", new Op() {
            void run() throws Exception {
                NodeOperations.newFolder(null, null, " \t ");
            }
        });
        final SelectorNode g = games;
        final SelectorNode o = other;
        refused(c, 427, "renaming to blanks", new Op() {
            void run() throws Exception {
                NodeOperations.rename(g, "  ");
            }
        });
        refused(c, 273, "renaming to a sibling's name", new Op() {
            void run() throws Exception {
                NodeOperations.rename(g, "Tools");
            }
        });
        try {
            NodeOperations.rename(games, "Games");
            c.equal("Games", games.name, "a node keeps its own name");
            NodeOperations.rename(games, "Play\r\nTime");
        } catch (NodeRefused e) {
            c.that(false, "rename refused " + e.textId);
        }
        c.equal("Play  Time", games.name, "a line break becomes a blank");
        final SelectorNode sub;
        try {
            sub = NodeOperations.newFolder(games, null, "Sub");
        } catch (NodeRefused e) {
            c.that(false, "new folder refused");
            return;
        }
        refused(c, 37, "moving a folder into its own sub-folder", new Op() {
            void run() throws Exception {
                NodeOperations.move(g, sub);
            }
        });
        refused(c, 37, "moving a folder into itself", new Op() {
            void run() throws Exception {
                NodeOperations.move(g, g);
            }
        });
        try {
            NodeOperations.move(suite.firstChild, other);
            c.that(suite.parent == other, "a MIDlet moves its suite");
        } catch (NodeRefused e) {
            c.that(false, "move refused " + e.textId);
        }
        games.modifiable = false;
        refused(c, 39, "moving a folder that is not modifiable", new Op() {
            void run() throws Exception {
                NodeOperations.move(g, o);
            }
        });
        refused(c, 40, "renaming a folder that is not modifiable", new Op() {
            void run() throws Exception {
                NodeOperations.rename(g, "X");
            }
        });
        games.modifiable = true;
        SelectorStream.load();
        c.equal("f:Tools[s:Games/s0_[m:TilePuzzle m:WormGame]] f:Play  Time[f:Sub]", shape(SelectorStream.root),
                "every change was saved");

        // Deleting a folder with a removable and a kept suite keeps the folder and the second.
        clearBase();
        SelectorStream.load();
        SelectorNode f = new SelectorNode(SelectorNode.FOLDER, "F");
        SelectorStream.appendChild(f, SelectorStream.root);
        SelectorNode s1 = suiteIn(f, "One", true);
        SelectorNode s2 = suiteIn(f, "Two", false);
        SelectorStream.save(SelectorStream.root);
        put(s1.storageName + "suite.jar", new byte[] {1});
        put(s2.storageName + "suite.jar", new byte[] {2});
        try {
            NodeOperations.delete(f);
        } catch (NodeRefused e) {
            c.that(false, "delete refused " + e.textId);
        }
        c.equal("f:F[s:Two/s1_]", shape(SelectorStream.root), "the removable suite went, the folder stayed");
        c.that(get("s0_suite.jar") == null && get("s1_suite.jar") != null, "with its files only");
        final SelectorNode kept = s2;
        refused(c, 402, "deleting a suite that is not removable", new Op() {
            void run() throws Exception {
                NodeOperations.delete(kept);
            }
        });
        s2.removable = true;
        NodeOperations.deleteAll(null);
        c.equal("", shape(SelectorStream.root), "delete all at the root removes what may go");
        SelectorStream.load();
        c.equal("", shape(SelectorStream.root), "and was saved");
        c.that(get("s1_suite.jar") == null, "the files went after the save");
    }

    /**
     * The removal of what an earlier preinstallation installed: preinstalled suites go with
     * their files unless linked in elsewhere, a preinstalled folder goes once emptied, but one
     * that still holds a suite of the user stays (and with it that suite's entry and files).
     */
    private static void removePreinstalled(Check c) throws IOException {
        clearBase();
        SelectorStream.load();
        SelectorNode root = SelectorStream.root;
        SelectorNode pre = new SelectorNode(SelectorNode.FOLDER, "Pre");
        pre.preinstalled = true;
        SelectorStream.appendChild(pre, root);
        SelectorNode mixed = new SelectorNode(SelectorNode.FOLDER, "Mixed");
        mixed.preinstalled = true;
        SelectorStream.appendChild(mixed, root);
        SelectorNode a = suiteIn(pre, "A", false);
        SelectorNode b = suiteIn(mixed, "B", false);
        SelectorNode user = suiteIn(mixed, "U", true);
        SelectorNode linked = suiteIn(root, "L", false);
        SelectorNode p = suiteIn(root, "P", false);
        SelectorNode own = suiteIn(root, "N", true);
        SelectorNode[] preinstalled = {a, b, linked, p};
        for (int i = 0; i < preinstalled.length; i++) {
            preinstalled[i].preinstalled = true;
        }
        linked.linkedIn = true;
        SelectorNode[] all = {a, b, user, linked, p, own};
        for (int i = 0; i < all.length; i++) {
            put(all[i].storageName + "suite.jar", utf(all[i].name));
        }
        SelectorStream.save(root);
        Installer.getInstaller().removeAllPreinstalled();
        SelectorStream.load();
        c.equal("f:Mixed[s:U/" + user.storageName + "] s:L/" + linked.storageName + " s:N/" + own.storageName,
            shape(SelectorStream.root), "preinstalled suites and the emptied folder go, the rest stays (saved)");
        boolean[] kept = {false, false, true, true, false, true};
        for (int i = 0; i < all.length; i++) {
            c.that(kept[i] == (get(all[i].storageName + "suite.jar") != null),
                "the files of " + all[i].name + (kept[i] ? " stay" : " go"));
        }
    }

    /** A suite of one MIDlet with a new storage name in folder. */
    static SelectorNode suiteIn(SelectorNode folder, String name, boolean removable) {
        SelectorNode s = new SelectorNode(SelectorNode.SUITE, name);
        s.realName = name;
        s.vendor = "v";
        s.storageName = SelectorStream.newStorageName();
        s.removable = removable;
        SelectorStream.appendChild(s, folder);
        return s;
    }

    /** An operation that should be refused. */
    abstract static class Op {
        abstract void run() throws Exception;
    }

    /** Runs op and checks that it is refused with text id and leaves the file as it was. */
    static void refused(Check c, int id, String what, Op op) throws IOException {
        byte[] before = get("selector.utf");
        try {
            op.run();
            c.that(false, what + " is refused");
        } catch (NodeRefused e) {
            c.equal(id, e.textId, what + " is refused");
        } catch (Exception e) {
            c.that(false, what + ": " + e);
        }
        c.that(same(before, get("selector.utf")), what + " leaves the file");
    }

    /** A tree over 64 KB is refused with a message and the change undone. */
    private static void tooLarge(Check c) throws IOException {
        clearBase();
        SelectorStream.load();
        StringBuffer b = new StringBuffer();
        for (int i = 0; i < 300; i++) {
            b.append("0123456789");
        }
        String longName = b.toString();
        int made = 0;
        String message = null;
        for (int i = 0; i < 40 && message == null; i++) {
            try {
                NodeOperations.newFolder(null, null, i + longName);
                made++;
            } catch (NodeRefused e) {
                message = "refused " + e.textId;
            } catch (IOException e) {
                message = e.getMessage();
            }
        }
        c.equal(SelectorStream.TOO_LARGE, message, "a tree over 64 KB is refused with the message");
        c.equal(made, SelectorStream.root.childCount, "and the folder that did not fit is undone");
        byte[] file = get("selector.utf");
        SelectorStream.load();
        c.equal(made, SelectorStream.root.childCount, "the file holds every folder saved before");
        c.that(file != null && file.length > 60000, "close to the limit");
        try {
            NodeOperations.rename(SelectorStream.root.firstChild, "short");
            c.that(true, "a change that shrinks the tree is saved again");
        } catch (Exception e) {
            c.that(false, "a change that shrinks the tree: " + e);
        }
    }

    /** Names and paths of SuiteFiles; deleting "s1_" leaves "s10_". */
    private static void suiteFiles(Check c) throws IOException {
        clearBase();
        c.equal(BASE + "x", SuiteFiles.suiteStoragePath("x"), "suiteStoragePath");
        SelectorNode s = new SelectorNode(SelectorNode.SUITE, "S");
        c.equal(BASE, SuiteFiles.suitePath(s), "suitePath without storage name");
        s.storageName = "s3_";
        c.equal(BASE + "s3_", SuiteFiles.suitePath(s), "suitePath");
        c.equal("", SuiteFiles.dirName("a.jar"), "dirName without a slash");
        c.equal("/a/b", SuiteFiles.dirName("/a/b/c"), "dirName");
        c.equal("c.d", SuiteFiles.fileName("/a/c.d"), "fileName");
        c.equal(".x/y", SuiteFiles.extension("/a.x/y"), "extension takes slashes along");
        c.equal("/a", SuiteFiles.stripExtension("/a.x/y"), "stripExtension");
        put("a.jar", new byte[] {1});
        put("a(1).jar", new byte[] {1});
        c.equal(BASE + "a(2).jar", SuiteFiles.uniqueName(BASE + "a.jar"), "uniqueName skips taken names");
        put("noext", new byte[] {1});
        c.equal(BASE + "noext(1)", SuiteFiles.uniqueName(BASE + "noext"), "uniqueName without a dot");
        c.equal(BASE + "free.jar", SuiteFiles.uniqueName(BASE + "free.jar"), "a free name is itself");
        SuiteFiles.replace(BASE + "a.jar", BASE + "a.jar");
        c.that(SuiteFiles.exists(BASE + "a.jar"), "replace onto itself does nothing");
        SuiteFiles.replace(BASE + "a.jar", BASE + "b.jar");
        c.that(!SuiteFiles.exists(BASE + "a.jar") && SuiteFiles.exists(BASE + "b.jar"), "replace moves");
        put("s1_suite.jar", new byte[] {1});
        put("s1_d0.db", new byte[] {1, 2});
        put("s10_suite.jar", new byte[] {1});
        put("s10_d0.db", new byte[] {1});
        c.equal(2, SuiteFiles.list(BASE + "s1_").size(), "list by prefix");
        SelectorNode one = new SelectorNode(SelectorNode.SUITE, "one");
        one.storageName = "s1_";
        c.equal(3, one.storageSize(), "storageSize sums the suite's files");
        SuiteFiles.deleteAll(BASE + "s1_", true);
        c.that(get("s1_suite.jar") == null && get("s1_d0.db") == null, "removal of s1_ deletes its files");
        c.that(get("s10_suite.jar") != null && get("s10_d0.db") != null, "and leaves s10_");
        SuiteFiles.deleteAll(BASE, true);
        SuiteFiles.deleteAll("", true);
        c.that(get("s10_suite.jar") != null && get("b.jar") != null, "a prefix that names the directory deletes nothing");
        c.that(SuiteFiles.availableSpace() > 0, "availableSpace");
        c.that(!SuiteFiles.exists(BASE + "none"), "exists of a missing file");
        try {
            SuiteFiles.openInput(BASE + "none");
            c.that(false, "opening a missing file");
        } catch (IOException e) {
            c.that(true, "opening a missing file is an IOException");
        }
    }

    /** A code loader that records what it was asked. */
    static final class RecordingLoader extends CodeLoader {
        String calls = "";

        public boolean loadImageFile(String imagePath, ZipArchiveReader archive) throws IOException {
            boolean present = NativeFile.isFile(imagePath);
            calls += (present ? "image " : "no-image ") + imagePath.substring(BASE.length()) + ";";
            return present;
        }

        public void compileInMemory(ZipArchiveReader archive) {
            calls += "compile;";
        }
    }

    /** Attributes, archive, resources and code of an installed suite. */
    private static void installedSuites(Check c) throws IOException {
        clearBase();
        byte[] jar = ZipTest.fixture(ZipTest.JAR);
        byte[] image = ZipTest.fixture(ZipTest.IMAGE);
        c.that(jar != null && image != null, "the suite fixture is embedded");
        if (jar == null || image == null) {
            return;
        }
        SelectorStream.load();
        SelectorNode node = suiteIn(SelectorStream.root, "Games", true);
        SelectorNode midlet = new SelectorNode(SelectorNode.MIDLET, "Push");
        midlet.className = "example.pushpuzzle.PushPuzzle";
        SelectorStream.appendChild(midlet, node);
        put(node.storageName + "suite.jar", jar);
        AttributeList attrs = new AttributeList();
        attrs.add("MIDlet-Name", "Games");
        attrs.add("MIDlet-Name", "Again");
        attrs.add("MIDlet-Jad-URL", "http://x/g.jad");
        InstalledSuite.writeAttributes(BASE + node.storageName, attrs);
        c.that(get(node.storageName + "suite.utf.tmp") == null, "suite.utf is written through a temporary file");
        InstalledSuite suite = new InstalledSuite(node, midlet);
        c.equal(3, suite.attributes.size(), "a key stored twice yields two entries");
        c.equal("Again", suite.attributes.getValueAt(1), "in file order");
        c.equal("http://x/g.jad", suite.getInstalledFrom(), "getInstalledFrom");
        c.that(!suite.isSigned(), "no signature attribute: unsigned");
        c.equal("example.pushpuzzle.PushPuzzle", suite.midletClassName, "the MIDlet's class");
        c.that(suite.getResource(ZipTest.IMAGE_NAME) == null, "no archive open and no .jah: no resource");

        RecordingLoader loader = new RecordingLoader();
        CodeLoader.register(loader);
        suite.loadCode();
        c.equal("no-image s0_.obj;compile;", loader.calls, "without .obj the archive is compiled in memory");
        c.that(same(image, suite.getResource(ZipTest.IMAGE_NAME)), "a resource from the open archive");
        c.that(same(image, suite.getResource("/" + ZipTest.IMAGE_NAME)), "with a leading slash the same bytes");
        c.that(suite.getResource("none.png") == null, "a missing resource is null");
        suite.release();
        c.that(suite.archive == null, "release closes the archive");

        put(node.storageName + ".obj", new byte[] {(byte) 0xCA, (byte) 0xFE, (byte) 0xB0, 0x0B});
        put(node.storageName + ".jah", jar);
        loader.calls = "";
        InstalledSuite again = new InstalledSuite(node, null);
        c.that(same(image, again.getResource("/" + ZipTest.IMAGE_NAME)), "without an archive the .jah serves");
        again.loadCode();
        c.equal("image s0_.obj;", loader.calls, "with .obj the image is loaded");
        again.release();
        CodeLoader.register(null);
        try {
            again.loadCode();
            c.that(false, "no code loader");
        } catch (IOException e) {
            c.that(true, "without a code loader loading code is an IOException");
        }
        again.release();
        put(node.storageName + "suite.utf", new byte[] {0, 3, 'k', 'e', 'y', 0});
        InstalledSuite.DEBUG = false;
        InstalledSuite cut = new InstalledSuite(node, null);
        InstalledSuite.DEBUG = true;
        c.equal(0, cut.attributes.size(), "a cut attribute file leaves what was read");
        NodeOperations.removeSuite(node);
        c.equal(0, SuiteFiles.list(BASE + node.storageName).size(), "removal deletes every file of the suite");
    }

    /** Start screens and the singleton. */
    private static void platform(Check c) {
        c.that(AmsPlatform.getInstance() == AmsPlatform.getInstance(), "one platform object");
        c.equal("_end_ams_8.png", AmsPlatform.startScreenImageName(16), "kind 16: the end image");
        c.equal("_ack_8.png", AmsPlatform.startScreenImageName(3), "kind 3: the acknowledgement image");
        c.equal("_logo_8.png", AmsPlatform.startScreenImageName(8), "kind 8: the logo");
        c.equal(500, AmsPlatform.startScreenTime(8), "kind 8 stays 500 ms");
        c.that(!AmsPlatform.startScreenDismissible(8) && AmsPlatform.startScreenDismissible(1), "dismissible");
        String control = ConsoleCapture.printedBy(new Runnable() {
            public void run() {
                System.err.println("seen");
            }
        });
        c.that(control.indexOf("seen") >= 0, "the capture sees what is printed (" + control + ")");
        String printed = ConsoleCapture.printedBy(new Runnable() {
            public void run() {
                AmsPlatform.getInstance().onUncaughtException(new RuntimeException("ignored"));
            }
        });
        c.equal("", printed, "onUncaughtException prints nothing and does not throw");
    }

    /**
     * Mutations of valid files: each parse ends in a tree or an IOException (or the number
     * errors of the header), never in another exception; what it read has consistent counts
     * and storage names, and saving it and reading it back gives the same tree.
     */
    private static void fuzz(Check c) throws IOException {
        String[] seeds = {GOLDEN, READER_CASES[0][1], "nextroot=4\nfolder=A\nfolder=B\nsuite=S, root=s2_, num=1\n"
                + "midlet=M, class=a.b\nendfolder=\ncommand=C\nendfolder=\nsuite=T, root=s3_, num=0\n"};
        String alphabet = "\\,=\n\r\u001a tsmfe_0123Y";
        Random random = new Random(20261214L);
        SelectorStream.printWarnings = false;
        int bad = 0;
        int parsed = 0;
        int rounds = 600;
        for (int round = 0; round < rounds; round++) {
            StringBuffer t = new StringBuffer(seeds[round % seeds.length]);
            int edits = 1 + random.nextInt(4);
            for (int e = 0; e < edits && t.length() > 0; e++) {
                int at = random.nextInt(t.length());
                int what = random.nextInt(3);
                if (what == 0) {
                    t.setCharAt(at, alphabet.charAt(random.nextInt(alphabet.length())));
                } else if (what == 1) {
                    t.deleteCharAt(at);
                } else {
                    t.insert(at, alphabet.charAt(random.nextInt(alphabet.length())));
                }
            }
            SelectorNode r = newRoot();
            Throwable failure = parseInto(r, t.toString());
            if (failure != null && !(failure instanceof IOException) && !(failure instanceof NumberFormatException)) {
                bad++;
                System.out.println("fuzz: " + failure + " for " + t);
                continue;
            }
            String before = shape(r);
            if (before.indexOf("!COUNT") >= 0) {
                bad++;
                System.out.println("fuzz: broken counts for " + t);
                continue;
            }
            SelectorNode again = newRoot();
            Throwable reread = parseInto(again, SelectorStream.textOf(r, false));
            if (reread != null || !before.equals(shape(again))) {
                bad++;
                System.out.println("fuzz: no round trip (" + reread + ") for " + t);
                continue;
            }
            parsed++;
        }
        SelectorStream.printWarnings = true;
        c.equal(0, bad, rounds + " mutated files: no other exception, consistent trees, round trips");
        c.that(parsed > rounds / 12, "many of them still parse: " + parsed);
    }
}

/*
 * The selector database: the tree of folders, suites, MIDlets and commands that the
 * application manager shows, held in statics for the whole run and kept on disk as one
 * writeUTF text, "selector.utf" in the base directory of suite storage.
 *
 * Saving writes "selector.wrt" and puts it over "selector.utf" with the file layer's atomic
 * replace, so a kill or a power loss leaves the old or the new file whole; a save that cannot
 * be written (a tree over 65,535 encoded bytes, a write error) throws, so the change that
 * caused it can be refused. Loading keeps a copy of a damaged file ("selector.bad"), never
 * hands out a storage number that the header, the tree or a file on disk has used, and after
 * a clean load only deletes the files and push registrations of suites that the tree does not
 * list (left by a kill between writing a suite's files and saving the tree, or between saving
 * it and removing them) and the installer's "t.p" files.
 * Storage names read from the file must be unique "s<digits>_" names, as they become path
 * prefixes of deletions.
 */
package com.zelk.ams;

import com.zelk.vm.ModifiedUtf8;
import java.io.ByteArrayOutputStream;
import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.util.Hashtable;
import java.util.Vector;

public final class SelectorStream {
    /** The selector file, its temporary and the copy of a damaged one, in the base directory. */
    public static final String FILE = "selector.utf";
    public static final String TEMP = "selector.wrt";
    public static final String DAMAGED_COPY = "selector.bad";
    /** The most bytes writeUTF can store. */
    public static final int MAX_TEXT_BYTES = 65535;
    /** The message of a save refused because the tree is too large. */
    public static final String TOO_LARGE = "the selector is too large to be saved";
    /** Digits a storage number may have (it must fit an int). */
    private static final int MAX_DIGITS = 9;
    private static final int MAX_NUMBER = 999999999;

    /** The root folder; set by load. */
    public static SelectorNode root;
    /** Guards structural changes and saving. */
    public static final Object lock = new Object();
    /** Number of the next suite's storage name ("nextroot"). */
    public static int nextSuiteNumber;
    /** Whether the test runner is offered ("enabletckrunner"). */
    public static boolean tckRunnerEnabled;
    /** Whether unknown keys are reported on standard output (mutation runs turn it off). */
    public static boolean printWarnings = true;
    /** Whether the last load read the file without damage (tests and diagnostics). */
    public static boolean loadedClean;

    // State of one parse.
    private SelectorNode current;
    private SelectorNode container;
    private SelectorNode last;
    private int expectedMidlets = -1;
    /** The node the parse began in: "endfolder" never leaves it. */
    private final SelectorNode top;
    /** Storage names of the suites read so far. */
    private final Hashtable names = new Hashtable();

    /** A parse that appends below container. */
    public SelectorStream(SelectorNode container) {
        this.container = container;
        this.top = container;
    }

    // ---- loading ----

    /**
     * Creates the root and reads the file into it. A lone "selector.wrt" (a first save cut
     * short) takes the file's place only when it reads whole; beside a "selector.utf" it is
     * the remains of a save cut short and goes.
     */
    public static void load() {
        synchronized (lock) {
            root = new SelectorNode(SelectorNode.FOLDER, SelectorTexts.amsText(SelectorTexts.ROOT_NAME));
            nextSuiteNumber = 0;
            tckRunnerEnabled = false;
            String p = SuiteFiles.suiteStoragePath(FILE);
            String w = SuiteFiles.suiteStoragePath(TEMP);
            if (SuiteFiles.exists(w)) {
                if (SuiteFiles.exists(p) || !readsWhole(w)) {
                    SuiteFiles.delete(w);
                } else {
                    try {
                        SuiteFiles.replace(w, p);
                    } catch (IOException e) {
                        // the file stays missing: an empty tree
                    }
                }
            }
            boolean clean = true;
            if (SuiteFiles.exists(p)) {
                try {
                    new SelectorStream(root).readSelector(SuiteFiles.openInput(p), false);
                } catch (IOException e) {
                    clean = false;
                } catch (RuntimeException e) {
                    clean = false;  // NumberFormatException and the like: damage too
                }
                if (!clean) {
                    keepDamagedCopy(p);
                }
            }
            int header = nextSuiteNumber;
            nextSuiteNumber = firstFreeNumber(header);
            loadedClean = clean;
            if (clean) {
                if (nextSuiteNumber != header) {
                    try {
                        save(root);  // the header remembers the numbers the files used
                    } catch (IOException e) {
                        return;  // files stay until the number is safely recorded
                    }
                }
                sweepOrphans();
            }
        }
    }

    /** Whether the file at path parses completely into a scratch tree. */
    private static boolean readsWhole(String path) {
        int number = nextSuiteNumber;
        boolean tck = tckRunnerEnabled;
        try {
            new SelectorStream(new SelectorNode(SelectorNode.FOLDER)).readSelector(SuiteFiles.openInput(path), false);
            return true;
        } catch (IOException e) {
            return false;
        } catch (RuntimeException e) {
            return false;
        } finally {
            nextSuiteNumber = number;
            tckRunnerEnabled = tck;
        }
    }

    /** Copies a damaged file to DAMAGED_COPY before any save can overwrite it. */
    private static void keepDamagedCopy(final String path) {
        try {
            final byte[] bytes = readAll(path);
            SuiteFiles.writeAtomically(SuiteFiles.suiteStoragePath(DAMAGED_COPY), new SuiteFiles.Writer() {
                public void writeTo(DataOutputStream out) throws IOException {
                    out.write(bytes);
                }
            });
        } catch (IOException e) {
            // the original stays until the next save
        }
    }

    /** The bytes of a file. */
    private static byte[] readAll(String path) throws IOException {
        InputStream in = SuiteFiles.openInput(path);
        try {
            ByteArrayOutputStream out = new ByteArrayOutputStream();
            SuiteFiles.copy(in, out);
            return out.toByteArray();
        } finally {
            SuiteFiles.closeQuietly(in);
        }
    }

    /**
     * The next storage number: above the header's, above every number in the tree and above
     * every "s<n>_" file in the base directory.
     */
    private static int firstFreeNumber(int header) {
        int next = header < 0 ? 0 : header;
        Vector suites = allSuites();
        for (int i = 0; i < suites.size(); i++) {
            next = Math.max(next, storageNumber(((SelectorNode) suites.elementAt(i)).storageName) + 1);
        }
        Vector files = SuiteFiles.list(SuiteFiles.suiteStoragePath("s"));
        int baseLength = SuiteFiles.suiteStoragePath("").length();
        for (int i = 0; i < files.size(); i++) {
            int n = leadingNumber(((String) files.elementAt(i)).substring(baseLength));
            if (n >= 0 && n < MAX_NUMBER) {
                next = Math.max(next, n + 1);
            }
        }
        return next;
    }

    /** The number of a file name "s<digits>_...", or -1. */
    private static int leadingNumber(String name) {
        int end = name.indexOf('_');
        if (end < 2 || end > MAX_DIGITS + 1 || name.charAt(0) != 's') {
            return -1;
        }
        int n = 0;
        for (int i = 1; i < end; i++) {
            char c = name.charAt(i);
            if (c < '0' || c > '9') {
                return -1;
            }
            n = n * 10 + (c - '0');
        }
        return n;
    }

    /**
     * Deletes the files of suites the tree does not list, the installer's "t.p" files and the
     * temporaries of attribute files and damaged copies cut short; a
     * suite named in the copy of a damaged file keeps its files, so that they can be recovered.
     */
    private static void sweepOrphans() {
        Hashtable listed = new Hashtable();
        Vector suites = allSuites();
        for (int i = 0; i < suites.size(); i++) {
            listed.put(((SelectorNode) suites.elementAt(i)).storageName, Boolean.TRUE);
        }
        String damaged = damagedCopyText();
        String base = SuiteFiles.suiteStoragePath("");
        Vector files = SuiteFiles.list(base);
        for (int i = 0; i < files.size(); i++) {
            String path = (String) files.elementAt(i);
            String name = path.substring(base.length());
            if (name.startsWith("t.p") || name.endsWith("suite.utf.tmp") || name.equals(DAMAGED_COPY + ".tmp")) {
                SuiteFiles.delete(path);
                continue;
            }
            if (leadingNumber(name) < 0) {
                continue;
            }
            String prefix = name.substring(0, name.indexOf('_') + 1);
            if (listed.get(prefix) == null && damaged.indexOf("=" + prefix) < 0) {
                SuiteFiles.delete(path);
            }
        }
        // Registrations of a suite a kill left half removed (or half installed) would keep
        // their connections from every later install.
        String[] registered = PushRegistryImpl.listAllEntrySuites();
        for (int i = 0; i < registered.length; i++) {
            String suite = registered[i];
            if (suite != null && leadingNumber(suite) >= 0 && listed.get(suite) == null
                    && damaged.indexOf("=" + suite) < 0) {
                PushRegistryImpl.markSuiteEntries(suite, false);
            }
        }
    }

    /** The copy of a damaged file as Latin-1 text (storage names are ASCII), or "". */
    private static String damagedCopyText() {
        String path = SuiteFiles.suiteStoragePath(DAMAGED_COPY);
        if (!SuiteFiles.exists(path)) {
            return "";
        }
        try {
            byte[] b = readAll(path);
            char[] c = new char[b.length];
            for (int i = 0; i < b.length; i++) {
                c[i] = (char) (b[i] & 0xff);
            }
            return new String(c);
        } catch (IOException e) {
            return "";
        }
    }

    // ---- reading ----

    /**
     * Parses the text of the stream into the tree below the container; unless keepNumber,
     * nextSuiteNumber starts at -1 for the header to supply. The stream is closed.
     */
    public void readSelector(InputStream in, boolean keepNumber) throws IOException {
        if (!keepNumber) {
            nextSuiteNumber = -1;
        }
        String text;
        try {
            text = new DataInputStream(in).readUTF();
        } finally {
            SuiteFiles.closeQuietly(in);
        }
        parse(text);
    }

    /**
     * Parses a whole text. On damage the suite being read is unlinked again (its storage
     * name is not trusted) and the exception passes on; the nodes before it stay.
     */
    public void parse(String text) throws IOException {
        try {
            parseText(text);
        } catch (IOException e) {
            abandonOpenSuite();
            throw e;
        } catch (RuntimeException e) {
            abandonOpenSuite();
            throw e;
        }
    }

    /** Unlinks the suite that is the container, when it is one. */
    private void abandonOpenSuite() {
        if (container != null && container.kind == SelectorNode.SUITE) {
            SelectorNode s = container;
            container = s.parent;
            removeNode(s);
        }
    }

    /** The body of parse. */
    private void parseText(String text) throws IOException {
        StringBuffer field = new StringBuffer(64);
        int n = text.length();
        boolean escaped = false;
        for (int i = 0; i < n; i++) {
            char c = text.charAt(i);
            if (c == '\r' || c == 26) {
                continue;
            }
            if (escaped) {
                escaped = false;
                if (c != '\n') {
                    field.append(c);
                }
                continue;
            }
            if (c == '\\') {
                escaped = true;
            } else if (c == ',') {
                parseField(field);
            } else if (c == '\n') {
                parseField(field);
                current = null;
            } else {
                field.append(c);
            }
        }
        parseField(field);
        current = null;
        closeSuite();
    }

    /** Interprets one field ("key=value") and empties the buffer. */
    public void parseField(StringBuffer buffer) throws IOException {
        String f = buffer.toString();
        buffer.setLength(0);
        int eq = f.indexOf('=');
        if (eq < 0) {
            if (f.trim().length() == 0 && current == null) {
                return;
            }
            throw new IOException(f);
        }
        String key = f.substring(0, eq).trim();
        String value = f.substring(eq + 1).trim();
        if (current == null) {
            startLine(key, value);
        } else {
            setField(current, key, value);
        }
    }

    /** The first field of a line: a header value or a node. */
    private void startLine(String key, String value) throws IOException {
        if (key.equals("nextroot")) {
            int n = Integer.parseInt(value);
            if (n < 0 || n > MAX_NUMBER) {
                throw new IOException("nextroot=" + value);
            }
            nextSuiteNumber = n;
            return;
        }
        if (key.equals("enabletckrunner")) {
            tckRunnerEnabled = value.equals("Y");
            return;
        }
        if (key.equals("midlet")) {
            SelectorNode m = new SelectorNode(SelectorNode.MIDLET, value);
            current = m;
            if (container.kind != SelectorNode.SUITE) {
                illegalTag(key);
                return;
            }
            link(m, container);
            m.index = container.childCount;
            last = m;
            return;
        }
        closeSuite();
        if (key.equals("endfolder")) {
            if (container == top || container.kind != SelectorNode.FOLDER) {
                illegalTag(key);
                return;
            }
            last = container;
            container = container.parent;
            return;
        }
        int kind = kindOf(key);
        SelectorNode node = new SelectorNode(kind < 0 ? -1 : kind, value);
        current = node;
        if (kind < 0) {
            illegalTag(key);
            return;
        }
        link(node, container);
        if (kind == SelectorNode.SUITE || kind == SelectorNode.COMMAND) {
            node.realName = value;
        }
        if (kind == SelectorNode.SUITE) {
            expectedMidlets = -1;
        }
        if (kind == SelectorNode.FOLDER || kind == SelectorNode.SUITE) {
            container = node;
            last = null;
        } else {
            last = node;
        }
    }

    /** The kind that opens a node line, or -1. */
    private static int kindOf(String key) {
        if (key.equals("folder")) {
            return SelectorNode.FOLDER;
        }
        if (key.equals("suite")) {
            return SelectorNode.SUITE;
        }
        if (key.equals("command")) {
            return SelectorNode.COMMAND;
        }
        return -1;
    }

    /** A later field of a line: a field of the open node. */
    private void setField(SelectorNode n, String key, String value) throws IOException {
        if (key.equals("icon")) {
            n.icon = value;
            n.iconState = 1;
        } else if (key.equals("i18n-name")) {
            n.nameId = Integer.parseInt(value);
            n.name = SelectorTexts.selectorText(n.nameId);
        } else if (key.equals("hidden")) {
            n.hidden = value.equals("Y");
        } else if (key.equals("linked-in")) {
            n.linkedIn = value.equals("Y");
        } else if (key.equals("removable")) {
            n.removable = value.equals("Y");
        } else if (key.equals("preinstalled")) {
            n.preinstalled = value.equals("Y");
        } else if (key.equals("modifiable")) {
            n.modifiable = value.equals("Y");
        } else if (key.equals("modifiableContent")) {
            n.modifiableContent = value.equals("Y");
        } else if (n.kind == SelectorNode.SUITE) {
            setSuiteField(n, key, value);
        } else if (key.equals("class")) {
            n.className = value;
        } else {
            illegalTag(key);
        }
    }

    /** A field that only suites have. */
    private void setSuiteField(SelectorNode n, String key, String value) throws IOException {
        if (key.equals("root")) {
            n.storageName = value;
        } else if (key.equals("num")) {
            expectedMidlets = Integer.parseInt(value);
        } else if (key.equals("network")) {
            // accepted and ignored
        } else if (key.equals("permissions")) {
            n.permissions = value;
        } else if (key.equals("fg_permissions")) {
            n.fgPermissions = value;
        } else if (key.equals("domain")) {
            n.domain = value;
        } else if (key.equals("rootKeyHash")) {
            n.rootKeyHash = value;
        } else if (key.equals("rootCertHash")) {
            n.rootCertHash = value;
        } else if (key.equals("signingInfo")) {
            n.signingInfo = value;
        } else if (key.equals("real-name")) {
            n.realName = value;
        } else if (key.equals("vendor")) {
            n.vendor = value;
        } else if (key.equals("install_time")) {
            try {
                n.installTime = Long.parseLong(value);
            } catch (NumberFormatException e) {
                // ignored
            }
        } else if (key.equals("suiteId")) {
            n.suiteId = value;
        } else if (key.equals("version")) {
            n.version = value;
        } else {
            illegalTag(key);
        }
    }

    /**
     * Closes the suite that is the container: its MIDlet count must be "num", and its storage
     * name a valid one not used before; else IOException.
     */
    private void closeSuite() throws IOException {
        SelectorNode s = container;
        if (s == null || s.kind != SelectorNode.SUITE) {
            return;
        }
        if (s.childCount != expectedMidlets) {
            throw new IOException("suite " + s.name + ": " + s.childCount + " MIDlets, num=" + expectedMidlets);
        }
        if (!isValidStorageName(s.storageName)) {
            throw new IOException("suite " + s.name + ": root=" + s.storageName);
        }
        if (names.put(s.storageName, s) != null || selectorFindSuiteOutside(s)) {
            throw new IOException("suite " + s.name + ": root " + s.storageName + " used twice");
        }
        last = s;
        container = s.parent;
    }

    /** Whether another suite of the tree this parse runs in already has s's storage name. */
    private boolean selectorFindSuiteOutside(SelectorNode s) {
        SelectorNode other = findSuiteIn(SelectorNode.rootOf(top), s.storageName, false);
        return other != null && other != s;
    }

    /** Prints the warning of an unknown key; reading goes on. */
    private static void illegalTag(String key) {
        if (!printWarnings) {
            return;
        }
        System.out.println("WARNING ams.SelectorStream.parseField: Illegal Tag " + key
                + "\n    selector.utf might have been written with a " + "different combination of ifdefs");
    }

    /** Appends node as the last child of parent (no lock: the parse owns its tree). */
    private static void link(SelectorNode node, SelectorNode parent) {
        SelectorNode tail = parent.firstChild;
        if (tail == null) {
            parent.firstChild = node;
            node.prev = null;
        } else {
            while (tail.next != null) {
                tail = tail.next;
            }
            tail.next = node;
            node.prev = tail;
        }
        node.next = null;
        node.parent = parent;
        parent.childCount++;
    }

    // ---- storage names ----

    /** Whether name is "s", a decimal number without leading zeros (9 digits at most) and "_". */
    public static boolean isValidStorageName(String name) {
        if (name == null) {
            return false;
        }
        int n = name.length();
        if (n < 3 || n > MAX_DIGITS + 2 || name.charAt(0) != 's' || name.charAt(n - 1) != '_') {
            return false;
        }
        if (name.charAt(1) == '0' && n > 3) {
            return false;
        }
        for (int i = 1; i < n - 1; i++) {
            char c = name.charAt(i);
            if (c < '0' || c > '9') {
                return false;
            }
        }
        return true;
    }

    /** The storage name of the next suite; nextSuiteNumber moves on. */
    public static String newStorageName() {
        synchronized (lock) {
            if (nextSuiteNumber > MAX_NUMBER) {
                throw new IllegalStateException("no storage number left");
            }
            return storageName(nextSuiteNumber++);
        }
    }

    /** "s" + number + "_". */
    public static String storageName(int number) {
        return "s" + number + "_";
    }

    /** The number between the first and the last character of a storage name. */
    public static int storageNumber(String name) {
        return Integer.parseInt(name.substring(1, name.length() - 1));
    }

    // ---- saving ----

    /**
     * Writes the tree that holds node to disk. IOException when it cannot: the text would be
     * over 65,535 bytes (TOO_LARGE), the tree breaks a rule the reader checks, or a write
     * fails; the previous file then stays.
     */
    public static void save(SelectorNode node) throws IOException {
        synchronized (lock) {
            SelectorNode r = SelectorNode.rootOf(node);
            StringBuffer text = new StringBuffer(128);
            String dir;
            if (r != root) {
                if (root != null) {
                    save(root);
                }
                if (!isValidStorageName(r.storageName)) {
                    throw new IOException("a tree without storage place");
                }
                dir = SuiteFiles.suiteStoragePath(r.storageName);
            } else {
                text.append("nextroot=").append(nextSuiteNumber).append('\n');
                if (tckRunnerEnabled) {
                    text.append("enabletckrunner=Y\n");
                }
                dir = SuiteFiles.suiteStoragePath("");
            }
            checkTree(r);
            writeChildren(text, r);
            writeSelector(text, dir);
        }
    }

    /** The text of the tree (header and children) as save would write it. */
    public static String textOf(SelectorNode r, boolean header) {
        StringBuffer text = new StringBuffer(128);
        if (header) {
            text.append("nextroot=").append(nextSuiteNumber).append('\n');
            if (tckRunnerEnabled) {
                text.append("enabletckrunner=Y\n");
            }
        }
        writeChildren(text, r);
        return text.toString();
    }

    /**
     * Writes the text to dir + "selector.wrt", then puts that over dir + "selector.utf" in one
     * step. TOO_LARGE before any file is touched when the text does not fit writeUTF.
     */
    public static void writeSelector(StringBuffer text, String dir) throws IOException {
        final String s = text.toString();
        if (ModifiedUtf8.length(s) > MAX_TEXT_BYTES) {
            throw new IOException(TOO_LARGE);
        }
        String w = dir + TEMP;
        DataOutputStream out = SuiteFiles.openDataOutput(w);
        try {
            out.writeUTF(s);
            out.close();
        } catch (IOException e) {
            SuiteFiles.closeQuietly(out);
            SuiteFiles.delete(w);
            throw e;
        }
        SuiteFiles.replace(w, dir + FILE);
    }

    /**
     * Refuses a tree the reader would refuse: every suite in a folder with valid, unique
     * storage name and only MIDlets below it, child counts equal to the lists.
     */
    private static void checkTree(SelectorNode r) throws IOException {
        Hashtable seen = new Hashtable();
        SelectorNode n = r;
        while (n != null) {
            if (n != r && (n.kind < 0 || n.kind > SelectorNode.COMMAND || n.kind == SelectorNode.UNUSED_KIND)) {
                throw new IOException("unknown kind at " + n);
            }
            if (n.kind == SelectorNode.MIDLET && (n.parent == null || n.parent.kind != SelectorNode.SUITE)) {
                throw new IOException("a MIDlet outside a suite: " + n);
            }
            int count = 0;
            for (SelectorNode c = n.firstChild; c != null; c = c.next) {
                count++;
                if (c.parent != n) {
                    throw new IOException("broken tree at " + c);
                }
            }
            if (count != n.childCount) {
                throw new IOException("broken child count at " + n);
            }
            if (n.kind == SelectorNode.SUITE) {
                if (n.parent == null || n.parent.kind != SelectorNode.FOLDER) {
                    throw new IOException("a suite outside a folder: " + n);
                }
                if (!isValidStorageName(n.storageName) || seen.put(n.storageName, n) != null) {
                    throw new IOException("bad storage name " + n.storageName);
                }
                for (SelectorNode c = n.firstChild; c != null; c = c.next) {
                    if (c.kind != SelectorNode.MIDLET) {
                        throw new IOException("not a MIDlet in a suite: " + c);
                    }
                }
            } else if (n != r && n.kind != SelectorNode.FOLDER && n.firstChild != null) {
                throw new IOException("children below " + n);
            }
            n = nextInOrder(n, r, n.kind == SelectorNode.FOLDER || n == r);
        }
    }

    /** The next node of a depth-first walk below r (descending only when descend is set). */
    private static SelectorNode nextInOrder(SelectorNode n, SelectorNode r, boolean descend) {
        if (descend && n.firstChild != null) {
            return n.firstChild;
        }
        while (n != r) {
            if (n.next != null) {
                return n.next;
            }
            n = n.parent;
        }
        return null;
    }

    /** Every child of r, depth first, as node lines (folders closed by "endfolder="). */
    private static void writeChildren(StringBuffer b, SelectorNode r) {
        SelectorNode n = r.firstChild;
        while (n != null) {
            writeNode(b, n);
            if (n.kind == SelectorNode.SUITE) {
                for (SelectorNode m = n.firstChild; m != null; m = m.next) {
                    writeNode(b, m);
                }
            } else if (n.kind == SelectorNode.FOLDER) {
                if (n.firstChild != null) {
                    n = n.firstChild;
                    continue;
                }
                b.append("endfolder=\n");
            }
            while (n != null && n.next == null) {
                n = n.parent;
                if (n == r) {
                    n = null;
                } else {
                    b.append("endfolder=\n");
                }
            }
            if (n != null) {
                n = n.next;
            }
        }
    }

    /** One node's line. */
    private static void writeNode(StringBuffer b, SelectorNode n) {
        b.append(SelectorNode.KIND_NAMES[n.kind]).append('=');
        escape(b, n.name);
        if (n.icon != null) {
            field(b, "icon", n.icon);
        }
        if (n.nameId != 0) {
            field(b, "i18n-name", String.valueOf(n.nameId));
        }
        if (n.hidden) {
            field(b, "hidden", "Y");
        }
        if (n.linkedIn) {
            field(b, "linked-in", "Y");
        }
        if (n.kind == SelectorNode.FOLDER) {
            field(b, "modifiable", yn(n.modifiable));
            field(b, "removable", yn(n.removable));
            field(b, "modifiableContent", yn(n.modifiableContent));
        } else if (n.kind == SelectorNode.SUITE) {
            if (n.realName != null && !n.realName.equals(n.name)) {
                field(b, "real-name", n.realName);
            }
            field(b, "vendor", n.vendor == null ? "" : n.vendor);
            field(b, "root", n.storageName);
            field(b, "num", String.valueOf(n.childCount));
            field(b, "preinstalled", yn(n.preinstalled));
            optional(b, "domain", n.domain);
            field(b, "removable", yn(n.removable));
            optional(b, "rootKeyHash", n.rootKeyHash);
            optional(b, "rootCertHash", n.rootCertHash);
            optional(b, "signingInfo", n.signingInfo);
            optional(b, "permissions", n.permissions);
            optional(b, "fg_permissions", n.fgPermissions);
            field(b, "install_time", String.valueOf(n.installTime));
            optional(b, "suiteId", n.suiteId);
            optional(b, "version", n.version);
        } else if (n.kind == SelectorNode.MIDLET) {
            optional(b, "class", n.className);
        }
        b.append('\n');
    }

    /** "Y" or "N". */
    private static String yn(boolean b) {
        return b ? "Y" : "N";
    }

    /** A field when its value is set. */
    private static void optional(StringBuffer b, String key, String value) {
        if (value != null) {
            field(b, key, value);
        }
    }

    /** A field after the separator and the escaped line break. */
    private static void field(StringBuffer b, String key, String value) {
        b.append(", \\\n\t").append(key).append('=');
        escape(b, value);
    }

    /**
     * A value with a backslash before every backslash and comma. Line ends, tabs and
     * character 26, which the reader would take as structure or drop, become blanks.
     */
    static void escape(StringBuffer b, String value) {
        if (value == null) {
            return;
        }
        for (int i = 0; i < value.length(); i++) {
            char c = value.charAt(i);
            if (c == '\\' || c == ',') {
                b.append('\\').append(c);
            } else if (c == '\n' || c == '\r' || c == 26) {
                b.append(' ');
            } else {
                b.append(c);
            }
        }
    }

    // ---- structure ----

    /** Appends node as the last child of parent. */
    public static void appendChild(SelectorNode node, SelectorNode parent) {
        synchronized (lock) {
            link(node, parent);
        }
    }

    /** Unlinks node from its parent's children; the node keeps its own fields. */
    public static void removeNode(SelectorNode node) {
        synchronized (lock) {
            SelectorNode p = node.parent;
            if (p == null) {
                return;
            }
            if (node.prev != null) {
                node.prev.next = node.next;
            } else {
                p.firstChild = node.next;
            }
            if (node.next != null) {
                node.next.prev = node.prev;
            }
            node.next = null;
            node.prev = null;
            p.childCount--;
        }
    }

    // ---- lookups ----

    /** Appends every descendant of folder of the given kind (folders descended into). */
    public static void collect(Vector out, SelectorNode folder, int kind, boolean withHidden) {
        SelectorNode n = folder.firstChild;
        while (n != null) {
            boolean skip = n.hidden && !withHidden;
            if (!skip && n.kind == kind) {
                out.addElement(n);
            }
            boolean descend = !skip && n.kind == SelectorNode.FOLDER;
            n = nextInOrder(n, folder, descend);
        }
    }

    /** Visible suites below folder; below all roots for null. */
    public static Vector listSuites(SelectorNode folder) {
        Vector v = new Vector(10);
        if (folder != null) {
            collect(v, folder, SelectorNode.SUITE, false);
        } else {
            for (SelectorNode r = root; r != null; r = r.next) {
                collect(v, r, SelectorNode.SUITE, false);
            }
        }
        return v;
    }

    /** Every suite of all roots, hidden ones included. */
    public static Vector allSuites() {
        Vector v = new Vector(10);
        for (SelectorNode r = root; r != null; r = r.next) {
            collect(v, r, SelectorNode.SUITE, true);
        }
        return v;
    }

    /** The folder itself when it is a root, then its visible folders; null means the root. */
    public static Vector listFolders(SelectorNode folder) {
        if (folder == null) {
            folder = root;
        }
        Vector v = new Vector(10);
        if (folder.parent == null) {
            v.addElement(folder);
        }
        collect(v, folder, SelectorNode.FOLDER, false);
        return v;
    }

    /** Each root followed by all its folders, hidden included. */
    public static Vector allFolders() {
        Vector v = new Vector(10);
        for (SelectorNode r = root; r != null; r = r.next) {
            v.addElement(r);
            collect(v, r, SelectorNode.FOLDER, true);
        }
        return v;
    }

    /** The first folder whose nameId is id, or null. */
    public static SelectorNode findFolderByNameId(int id) {
        Vector v = allFolders();
        for (int i = 0; i < v.size(); i++) {
            SelectorNode f = (SelectorNode) v.elementAt(i);
            if (f.nameId == id) {
                return f;
            }
        }
        return null;
    }

    /** The first folder whose name equals name, or null. */
    public static SelectorNode findFolder(String name) {
        Vector v = allFolders();
        for (int i = 0; i < v.size(); i++) {
            SelectorNode f = (SelectorNode) v.elementAt(i);
            if (name.equals(f.name)) {
                return f;
            }
        }
        return null;
    }

    /** The child named name; the first child for null; null when none. */
    public static SelectorNode findChild(SelectorNode parent, String name) {
        if (name == null) {
            return parent.firstChild;
        }
        for (SelectorNode c = parent.firstChild; c != null; c = c.next) {
            if (name.equals(c.name)) {
                return c;
            }
        }
        return null;
    }

    /** The n-th child counted from 1 (the first for n up to 1), or null. */
    public static SelectorNode childAt(SelectorNode parent, int n) {
        SelectorNode c = parent.firstChild;
        for (int i = 1; i < n && c != null; i++) {
            c = c.next;
        }
        return c;
    }

    /** The MIDlet of the suite with that class name, or null. */
    public static SelectorNode selectorFindMidlet(SelectorNode suite, String className) {
        for (SelectorNode c = suite.firstChild; c != null; c = c.next) {
            if (className.equals(c.className)) {
                return c;
            }
        }
        return null;
    }

    /**
     * The first non-folder node below folder with that storage name; when none and create,
     * a new suite with it appended to folder (IllegalArgumentException for an invalid name).
     */
    public static SelectorNode findSuiteIn(SelectorNode folder, String storageName, boolean create) {
        SelectorNode n = folder.firstChild;
        while (n != null) {
            if (n.kind != SelectorNode.FOLDER && storageName.equals(n.storageName)) {
                return n;
            }
            n = nextInOrder(n, folder, n.kind == SelectorNode.FOLDER);
        }
        if (!create) {
            return null;
        }
        if (!isValidStorageName(storageName)) {
            throw new IllegalArgumentException(storageName);
        }
        SelectorNode s = new SelectorNode(SelectorNode.SUITE);
        s.storageName = storageName;
        appendChild(s, folder);
        return s;
    }

    /** findSuiteIn on the root. */
    public static SelectorNode findOrCreateSuite(String storageName, boolean create) {
        return findSuiteIn(root, storageName, create);
    }

    /** The suite with that storage name in any root, or null. */
    public static SelectorNode selectorFindSuite(String storageName) {
        for (SelectorNode r = root; r != null; r = r.next) {
            SelectorNode s = findSuiteIn(r, storageName, false);
            if (s != null) {
                return s;
            }
        }
        return null;
    }

    /** The first suite with that vendor and real name, or null. */
    public static SelectorNode findSuiteByVendorAndName(String vendor, String name) {
        Vector v = allSuites();
        for (int i = 0; i < v.size(); i++) {
            SelectorNode s = (SelectorNode) v.elementAt(i);
            if (vendor.equals(s.vendor) && name.equals(s.realName)) {
                return s;
            }
        }
        return null;
    }

}

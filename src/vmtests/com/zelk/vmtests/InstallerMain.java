/*
 * The start class of the installer's end-to-end runs, in the application manager's place.
 * Each argument is one command, run in order:
 *   install:<path>       installs the JAD or JAR at the device path, asking nothing back
 *   force:<path>         the same, silently (as "-force" does)
 *   again:<path>         installs, and when a warning stops it, accepts it and runs on
 *   map:<cer>:<domain>   adds "<hash of the root file> <domain>" to "dommap.utf"
 *   list                 prints every installed suite
 *   stores:<name>        prints the record stores of the suite called name
 *   put:<name>:<store>:<text>  adds a record to a store of the suite called name
 *   compiling            from here on installs compile their suites into code images
 *   image:<name>         prints "image <name>: yes" or "no": whether that suite has one
 *   cancel:<n>:<path>    installs silently and cancels, as the compile form's Cancel does, at
 *                        the n-th progress report of the compile; the outcome then says the
 *                        status reported and how many compile steps were reported after it
 * Each install prints "install <file>: ok <storage> <domain> <midlets>" or
 * "install <file>: reason <r> status <s>" or "... warning <w>", then any file in suite
 * storage that no listed suite accounts for ("LEFTOVER <path>"). The run ends with
 * "installer run done".
 */
package com.zelk.vmtests;

import com.zelk.ams.DescriptorAttributes;
import com.zelk.ams.InstallCallbacks;
import com.zelk.ams.InstallRequest;
import com.zelk.ams.Installer;
import com.zelk.ams.InvalidJadException;
import com.zelk.ams.RunningSuite;
import com.zelk.ams.SecurityService;
import com.zelk.ams.SelectorNode;
import com.zelk.ams.SelectorStream;
import com.zelk.ams.SuiteFiles;
import com.zelk.io.NativeFile;
import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.util.Vector;
import javax.microedition.rms.RecordStore;

public final class InstallerMain {
    /** No instances. */
    private InstallerMain() {
    }

    /** Runs the commands. */
    public static void main(String[] args) {
        try {
            start();
            for (int i = 0; i < args.length; i++) {
                run(args[i]);
            }
        } catch (Throwable t) {
            System.out.println("installer run failed: " + t);
            t.printStackTrace();
        }
        System.out.println("installer run done");
    }

    /** What the manager does as it starts: the base folders, the selector loaded, and what a
     *  cut install left behind removed. */
    static void start() throws Exception {
        SelectorTest.makeBase();
        SelectorStream.load();
        Installer.removeLeftovers();
    }

    /** One command. */
    static void run(String cmd) throws Exception {
        int colon = cmd.indexOf(':');
        String verb = colon < 0 ? cmd : cmd.substring(0, colon);
        String arg = colon < 0 ? "" : cmd.substring(colon + 1);
        if (verb.equals("install") || verb.equals("force") || verb.equals("again")) {
            install(arg, verb.equals("force"), verb.equals("again"));
        } else if (verb.equals("cancel")) {
            int c = arg.indexOf(':');
            cancelCompile(Integer.parseInt(arg.substring(0, c)), arg.substring(c + 1));
        } else if (verb.equals("map")) {
            int c = arg.lastIndexOf(':');
            map(arg.substring(0, c), arg.substring(c + 1));
        } else if (verb.equals("parse")) {
            int c = arg.lastIndexOf(':');
            parse(arg.substring(0, c), arg.substring(c + 1));
        } else if (verb.equals("roots")) {
            roots();
        } else if (verb.equals("compiling")) {
            com.zelk.ams.CompilingCodeLoader.install();
        } else if (verb.equals("image")) {
            image(arg);
        } else if (verb.equals("list")) {
            list();
        } else if (verb.equals("stores")) {
            stores(arg);
        } else if (verb.equals("push")) {
            push();
        } else if (verb.equals("remove")) {
            remove(arg);
        } else if (verb.equals("put")) {
            String[] f = split3(arg);
            put(f[0], f[1], f[2]);
        } else {
            System.out.println("unknown command " + cmd);
        }
    }

    /** Prints every push registration as "push <suite name> <connection>", then "push end". */
    private static void push() {
        Vector v = pushRegistrations();
        for (int i = 0; i < v.size(); i++) {
            String[] p = (String[]) v.elementAt(i);
            System.out.println("push " + p[0] + " " + p[1]);
        }
        System.out.println("push end");
    }

    /** Every push registration as {suite name, connection}, suite by suite; a suite no listed
     *  suite accounts for goes by its storage name. */
    static Vector pushRegistrations() {
        Vector out = new Vector();
        String[] suites = com.zelk.ams.PushRegistryImpl.listAllEntrySuites();
        Vector seen = new Vector();
        for (int i = 0; i < suites.length; i++) {
            if (suites[i] == null || seen.contains(suites[i])) {
                continue;
            }
            seen.addElement(suites[i]);
            SelectorNode s = SelectorStream.selectorFindSuite(suites[i]);
            String[] c = com.zelk.ams.PushRegistryImpl.listConnections(false, suites[i]);
            for (int j = 0; j < c.length; j++) {
                out.addElement(new String[] {s == null ? suites[i] : s.realName, c[j]});
            }
        }
        return out;
    }

    /** Removes the suite called name through the installer. */
    private static void remove(String name) throws IOException {
        SelectorNode s = suite(name);
        if (s == null) {
            System.out.println("remove " + name + ": no suite");
            return;
        }
        Installer.removeSuite(s.storageName);
        System.out.println("removed " + name);
    }

    /** Prints whether the suite called name has a code image file. */
    private static void image(String name) {
        SelectorNode s = suite(name);
        if (s == null) {
            System.out.println("image " + name + ": no suite");
            return;
        }
        boolean has = SuiteFiles.exists(SuiteFiles.suiteStoragePath(s.storageName) + ".obj");
        System.out.println("image " + name + ": " + (has ? "yes" : "no"));
    }

    /**
     * The callbacks of a user who presses Cancel when the compile gives its n-th progress
     * report: the request is cancelled and the report answered false, as the install screens
     * do; later reports of the compile (its closing 100 aside) are counted.
     */
    static final class CompileCanceller extends InstallCallbacks {
        final int at;
        boolean compiling;
        int reports;
        int after;

        CompileCanceller(int at) {
            this.at = at;
        }

        public SelectorNode chooseFolder() {
            return SelectorStream.root;
        }

        public boolean setProgressText(int textId, boolean show) {
            compiling = textId == 266;
            return true;
        }

        public boolean setProgress(int percent) {
            if (!compiling) {
                return true;
            }
            if (Installer.getInstaller().isCancelled()) {
                after += percent < 100 ? 1 : 0;
                return false;
            }
            if (++reports == at) {
                Installer.getInstaller().cancel();
                return false;
            }
            return true;
        }
    }

    /** Installs path silently, cancelled at the n-th report of its compile (CompileCanceller). */
    private static void cancelCompile(int n, String path) {
        CompileCanceller user = new CompileCanceller(n);
        Installer.lastStatus = -1;
        String outcome = install(path, true, false, user);
        System.out.println("cancel " + n + " " + path.substring(path.lastIndexOf('/') + 1) + ": " + outcome
                + ", status " + statusLine(Installer.lastStatus) + ", " + user.after + " steps after the cancel");
    }

    /** Installs path; prints the outcome and any leftover file. */
    private static void install(String path, boolean silent, boolean accept) {
        install(path, silent, accept, new InstallCallbacks() {
            public SelectorNode chooseFolder() {
                return SelectorStream.root;
            }
        });
    }

    /** Installs path with callbacks; prints the outcome and any leftover file, and returns the outcome. */
    private static String install(String path, boolean silent, boolean accept, InstallCallbacks callbacks) {
        String name = path.substring(path.lastIndexOf('/') + 1);
        InstallRequest r = new InstallRequest("file://" + path, silent, InstallRequest.ORIGIN_COMMAND);
        r.callbacks = callbacks;
        Installer inst = Installer.getInstaller();
        Installer.lastStatus = -1;
        String outcome;
        try {
            boolean done = inst.runInstall(r);
            while (!done && accept && r.pendingWarning != null) {
                System.out.println("install " + name + ": accepting warning " + r.pendingWarning.reason);
                done = inst.runInstall(r);
            }
            if (done) {
                outcome = "ok " + r.storageName + " " + r.domain.trim() + " " + midlets(r.suiteNode);
            } else if (r.pendingWarning != null) {
                outcome = "warning " + r.pendingWarning.reason;
                inst.cleanUp(r);
            } else {
                outcome = "stopped";
                inst.cleanUp(r);
            }
        } catch (InvalidJadException e) {
            outcome = "reason " + e.reason + " status " + statusLine(Installer.lastStatus) + " (" + e.extraData + ")";
            inst.cleanUp(r);
        } catch (Throwable t) {
            outcome = "failed " + t;
            t.printStackTrace();
            inst.cleanUp(r);
        }
        System.out.println("install " + name + ": " + outcome);
        try {
            leftovers();
        } catch (IOException e) {
            System.out.println("LEFTOVER listing failed: " + e);
        }
        return outcome;
    }

    /** Parses a JAD in charset as the installer does; prints its MIDlet-Name escaped, or the reason. */
    private static void parse(String path, String charset) throws IOException {
        String name = path.substring(path.lastIndexOf('/') + 1);
        DescriptorAttributes a = new DescriptorAttributes(true);
        String out;
        try {
            a.parseJad(SuiteFiles.openInput(path), charset);
            StringBuffer b = new StringBuffer();
            String v = a.get("MIDlet-Name");
            for (int i = 0; i < v.length(); i++) {
                char ch = v.charAt(i);
                if (ch >= 0x20 && ch < 0x7F) {
                    b.append(ch);
                } else {
                    String h = Integer.toHexString(ch);
                    b.append("\\u").append("0000".substring(h.length())).append(h);
                }
            }
            out = "MIDlet-Name=" + b;
        } catch (InvalidJadException e) {
            out = "reason " + e.reason;
        } catch (IOException e) {
            out = "unreadable " + e.getMessage();
        }
        System.out.println("parse " + name + ": " + out);
    }

    /** The status line's number for a code, or "none". */
    private static String statusLine(int code) {
        if (code < 0) {
            return "none";
        }
        return com.zelk.ams.InstallNotifier.statusText(code).substring(0, 3);
    }

    /** The MIDlets of a suite as "name=class,...". */
    private static String midlets(SelectorNode s) {
        StringBuffer b = new StringBuffer();
        for (SelectorNode m = s.firstChild; m != null; m = m.next) {
            if (b.length() > 0) {
                b.append(',');
            }
            b.append(m.name).append('=').append(m.className);
        }
        return b.toString();
    }

    /** Prints every file of suite storage that no listed suite or selector file accounts for. */
    static void leftovers() throws java.io.IOException {
        Vector files = NativeFile.list(SelectorTest.BASE);
        for (int i = 0; i < files.size(); i++) {
            String p = (String) files.elementAt(i);
            String leaf = p.substring(SelectorTest.BASE.length());
            if (leaf.startsWith("selector.") || leaf.startsWith("notify.data") || leaf.equals("dommap.utf")
                    || leaf.equals("certs.dat") || leaf.equals("pushlist.txt")) {
                continue;
            }
            int us = leaf.indexOf('_');
            if (leaf.startsWith("s") && us > 0 && SelectorStream.selectorFindSuite(leaf.substring(0, us + 1)) != null) {
                continue;
            }
            System.out.println("LEFTOVER " + leaf);
        }
    }

    /** Prints each suite: storage, name, version, domain and whether it is verified as signed. */
    private static void list() throws IOException {
        Vector v = SelectorStream.allSuites();
        for (int i = 0; i < v.size(); i++) {
            SelectorNode s = (SelectorNode) v.elementAt(i);
            DescriptorAttributes a = new DescriptorAttributes(false);
            a.readBinary(SuiteFiles.suiteStoragePath(s.storageName) + "suite.utf");
            System.out.println("suite " + s.storageName + " " + s.realName + " " + a.get("MIDlet-Version") + " "
                + (s.domain == null ? "null" : s.domain.trim()) + " signer=" + a.get("::Signer")
                + " jar=" + SuiteFiles.exists(SuiteFiles.suiteStoragePath(s.storageName) + "suite.jar"));
        }
    }

    /** Prints the roots of the signing and TLS stores with their domains. */
    private static void roots() throws IOException {
        for (int i = 0;; i++) {
            com.zelk.ams.CertificateEntry e = SecurityService.getInstance().trustedCertificate(i);
            if (e == null) {
                break;
            }
            try {
                System.out.println("root file " + i + ": " + new com.zelk.ams.X509Certificate(e.encoded).getSubject());
            } catch (IOException x) {
                System.out.println("root file " + i + ": " + x);
            }
        }
        com.zelk.ams.CertificateStore[] stores = {com.zelk.ams.CertificateStore.getSigningStore(),
            com.zelk.ams.CertificateStore.getTlsStore()};
        for (int k = 0; k < stores.length; k++) {
            com.zelk.ams.CertificateEntry[] e = stores[k].entriesOfDomain(null);
            for (int i = 0; i < e.length; i++) {
                System.out.println((k == 0 ? "signing" : "tls") + " root " + e[i].certificate.getSubject() + " "
                    + e[i].domain + " " + e[i].certHash);
            }
        }
    }

    /** Appends "<hash of the root file> <domain>" records to the domain map. */
    private static void map(String cer, String domain) throws IOException {
        byte[] der = readAll(cer);
        String hash = com.zelk.ams.CertificateStore.hash(der);
        String path = SecurityService.securityRoot() + SecurityService.DOMAIN_MAP_FILE;
        byte[] old = NativeFile.isFile(path) ? readAll(path) : new byte[0];
        OutputStream out = SuiteFiles.openOutput(path);
        DataOutputStream d = new DataOutputStream(out);
        d.write(old);
        d.writeUTF(hash);
        d.writeUTF(domain);
        d.close();
        System.out.println("mapped " + cer + " " + domain);
    }

    /** The whole file. */
    static byte[] readAll(String path) throws IOException {
        int n = NativeFile.fileSize(path);
        byte[] b = new byte[n];
        DataInputStream in = new DataInputStream(SuiteFiles.openInput(path));
        try {
            in.readFully(b);
        } finally {
            in.close();
        }
        return b;
    }

    /** The listed suite called name, or null. */
    static SelectorNode suite(String name) {
        Vector v = SelectorStream.allSuites();
        for (int i = 0; i < v.size(); i++) {
            SelectorNode s = (SelectorNode) v.elementAt(i);
            if (name.equals(s.realName)) {
                return s;
            }
        }
        return null;
    }

    /** Prints the records of every store of the suite called name. */
    private static void stores(String name) throws Exception {
        SelectorNode s = suite(name);
        RunningSuite.setCurrentSuitePath(SuiteFiles.suiteStoragePath(s.storageName));
        String[] names = RecordStore.listRecordStores();
        for (int i = 0; names != null && i < names.length; i++) {
            RecordStore rs = RecordStore.openRecordStore(names[i], false);
            StringBuffer b = new StringBuffer();
            for (int id = 1; id < rs.getNextRecordID(); id++) {
                try {
                    b.append(' ').append(new String(rs.getRecord(id)));
                } catch (Exception e) {
                    // deleted
                }
            }
            rs.closeRecordStore();
            System.out.println("store " + name + "/" + names[i] + ":" + b);
        }
    }

    /** Adds a record to a store of the suite called name. */
    private static void put(String name, String store, String text) throws Exception {
        SelectorNode s = suite(name);
        RunningSuite.setCurrentSuitePath(SuiteFiles.suiteStoragePath(s.storageName));
        RecordStore rs = RecordStore.openRecordStore(store, true);
        byte[] b = text.getBytes();
        rs.addRecord(b, 0, b.length);
        rs.closeRecordStore();
    }

    /** The three ':'-separated fields of s (the last takes the rest). */
    private static String[] split3(String s) {
        int a = s.indexOf(':');
        int b = s.indexOf(':', a + 1);
        return new String[] {s.substring(0, a), s.substring(a + 1, b), s.substring(b + 1)};
    }
}

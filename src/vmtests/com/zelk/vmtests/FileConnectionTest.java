/*
 * File connections in the VM over a data root laid down by the test (src/tests/fileconn_root.cmake):
 * a card "SD" present at start, the local root "/", the base directory with its runtime
 * files, a security root, and a link in the card that points out of the data root. It
 * checks opening, every method against mode and closed state, listing filters, changes,
 * range streams and offsets, the storage quota, the confinement of the runtime's folders
 * and of links, and the roots with their listeners as cards come and go.
 */
package com.zelk.vmtests;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.util.Enumeration;
import java.util.Vector;

import javax.microedition.io.Connector;
import javax.microedition.io.file.FileConnection;
import javax.microedition.io.file.FileSystemListener;
import javax.microedition.io.file.FileSystemRegistry;

import com.zelk.io.FileSystemRegistryImpl;
import com.zelk.io.InputStreamBase;
import com.zelk.io.NativeFile;
import com.zelk.system.TaskRequestBroker;

public final class FileConnectionTest implements VmTest {
    /** Inserts or removes a storage card as the input script's card-add and card-remove do. */
    static native void injectCard(boolean added, String path);

    public void run(Check c) throws Throwable {
        TaskRequestBroker.getInstance().startWorker();
        try {
            FileSystemRegistryImpl.startRootMonitoring();
            opening(c);
            methodTable(c);
            listing(c);
            changes(c);
            streams(c);
            quota(c);
            moving(c);
            confinement(c);
            roots(c);
            rootLock(c);
            FileSystemRegistryImpl.stopMonitoring();
        } finally {
            // The worker thread would keep the Java side from ending.
            TaskRequestBroker.getInstance().stopWorker();
        }
    }

    /** The class name of what opening (or the action) threw, else "ok". */
    static String kind(Throwable t) {
        String n = t.getClass().getName();
        return n.substring(n.lastIndexOf('.') + 1);
    }

    /** Opens url in mode; the connection or null when it threw (the kind goes to out[0]). */
    static FileConnection open(String url, int mode, String[] out) {
        try {
            FileConnection f = (FileConnection) Connector.open(url, mode);
            out[0] = "ok";
            return f;
        } catch (Throwable t) {
            out[0] = kind(t);
            return null;
        }
    }

    /** The bytes of a text. */
    static byte[] bytes(String s) {
        return s.getBytes();
    }

    /** The whole content of a device file through the runtime's own door, or "<missing>". */
    static String content(String nativePath) {
        try {
            InputStream in = NativeFile.openInputStream(nativePath, NativeFile.READ, 0);
            if (in == null) {
                return "<missing>";
            }
            StringBuffer sb = new StringBuffer();
            byte[] b = new byte[64];
            for (int n; (n = in.read(b, 0, b.length)) > 0;) {
                sb.append(new String(b, 0, n));
            }
            in.close();
            return sb.toString();
        } catch (IOException e) {
            return "<" + e.getMessage() + ">";
        }
    }

    /** The elements of an enumeration joined by ','. */
    static String join(Enumeration e) {
        StringBuffer sb = new StringBuffer();
        while (e.hasMoreElements()) {
            if (sb.length() > 0) {
                sb.append(',');
            }
            sb.append(e.nextElement());
        }
        return sb.toString();
    }

    /** Opening: hosts, dot segments, directories without their '/', escapes, roots. */
    private static void opening(Check c) throws IOException {
        String[][] cases = {
            // url, expected kind, getURL, getName, getPath
            {"file:///SD/a.txt", "ok", "file:///SD/a.txt", "a.txt", "/SD/"},
            {"file://localhost/SD/a.txt", "ok", "file://localhost/SD/a.txt", "a.txt", "/SD/"},
            {"file://LOCALHOST/SD/a.txt", "ok", "file://localhost/SD/a.txt", "a.txt", "/SD/"},
            {"file://127.0.0.1/SD/a.txt", "ok", "file://127.0.0.1/SD/a.txt", "a.txt", "/SD/"},
            {"file://other/SD/a.txt", "IOException"},
            {"file://localhost/", "IOException"},
            {"file:/SD/a.txt", "IllegalArgumentException"},
            {"file:///SD/../Windows/appdb/x", "IllegalArgumentException"},
            {"file:///SD/./a.txt", "IllegalArgumentException"},
            {"file:///SD/dir/..", "IllegalArgumentException"},
            {"file:///SD/dir", "ok", "file:///SD/dir/", "dir/", "/SD/"},
            {"file:///SD/with%20space", "ok", "file:///SD/with%20space/", "with space/", "/SD/"},
            {"file:///SD/a.txt/", "ok", "file:///SD/a.txt", "a.txt", "/SD/"},
            {"file:///SD/", "ok", "file:///SD/", "", "/SD/"},
            {"file:////Other/x.txt", "ok", "file:////Other/x.txt", "x.txt", "//Other/"},
            {"file:///NoRoot/x", "SecurityException"},
            {"file:///sd/a.txt", "SecurityException"},
            {"file:///SD/x%zz", "IllegalArgumentException"},
        };
        String[] got = new String[1];
        for (int i = 0; i < cases.length; i++) {
            String[] k = cases[i];
            FileConnection f = open(k[0], Connector.READ, got);
            c.equal(k[1], got[0], "open " + k[0]);
            if (f != null && k.length > 2) {
                c.equal(k[2], f.getURL(), "getURL " + k[0]);
                c.equal(k[3], f.getName(), "getName " + k[0]);
                c.equal(k[4], f.getPath(), "getPath " + k[0]);
                f.close();
            }
        }
    }

    /** Methods against the mode (READ, WRITE) and a closed connection, with the kind each gives. */
    private static void methodTable(Check c) throws IOException {
        String[][] rows = {
            // method, on READ, on WRITE, on a closed connection ("-": not run, it would change the file)
            {"availableSize", "ok", "IllegalModeException", "ConnectionClosedException"},
            {"totalSize", "ok", "IllegalModeException", "ConnectionClosedException"},
            {"usedSize", "ok", "IllegalModeException", "ConnectionClosedException"},
            {"canRead", "ok", "IllegalModeException", "ConnectionClosedException"},
            {"canWrite", "ok", "IllegalModeException", "ConnectionClosedException"},
            {"isHidden", "ok", "IllegalModeException", "ConnectionClosedException"},
            {"lastModified", "ok", "IllegalModeException", "ConnectionClosedException"},
            {"exists", "ok", "IllegalModeException", "ConnectionClosedException"},
            {"isDirectory", "ok", "IllegalModeException", "ConnectionClosedException"},
            {"fileSize", "ok", "IllegalModeException", "ConnectionClosedException"},
            {"directorySize", "IOException", "IOException", "ConnectionClosedException"},
            {"list", "IOException", "IOException", "ConnectionClosedException"},
            {"create", "IllegalModeException", "IOException", "ConnectionClosedException"},
            {"mkdir", "IOException", "IOException", "ConnectionClosedException"},
            {"delete", "IllegalModeException", "-", "ConnectionClosedException"},
            {"rename", "IllegalModeException", "-", "ConnectionClosedException"},
            {"truncate", "IllegalModeException", "-", "ConnectionClosedException"},
            {"setHidden", "IllegalModeException", "-", "ConnectionClosedException"},
            {"openInputStream", "ok", "IllegalModeException", "IOException"},
            {"openOutputStream", "IllegalModeException", "ok", "IOException"},
            {"getName", "ok", "ok", "ok"},
            {"getURL", "ok", "ok", "ok"},
            {"setFileConnection", "IOException", "IOException", "ConnectionClosedException"},
        };
        int[] modes = {Connector.READ, Connector.WRITE, -1};
        for (int r = 0; r < rows.length; r++) {
            for (int m = 0; m < modes.length; m++) {
                String expected = rows[r][m + 1];
                if (expected.equals("-")) {
                    continue;
                }
                FileConnection f = (FileConnection) Connector.open("file:///SD/m.txt",
                    modes[m] == -1 ? Connector.READ_WRITE : modes[m]);
                if (modes[m] == -1) {
                    f.close();
                }
                String got;
                try {
                    call(f, rows[r][0]);
                    got = "ok";
                } catch (Throwable t) {
                    got = kind(t);
                }
                c.equal(expected, got, rows[r][0] + " in mode " + modes[m]);
                f.close();
            }
        }
        c.equal("mmmm", content("SD/m.txt"), "the table left the file alone");
    }

    /** Calls one method of the table. */
    private static void call(FileConnection f, String method) throws IOException {
        if (method.equals("availableSize")) {
            f.availableSize();
        } else if (method.equals("totalSize")) {
            f.totalSize();
        } else if (method.equals("usedSize")) {
            f.usedSize();
        } else if (method.equals("canRead")) {
            f.canRead();
        } else if (method.equals("canWrite")) {
            f.canWrite();
        } else if (method.equals("isHidden")) {
            f.isHidden();
        } else if (method.equals("lastModified")) {
            f.lastModified();
        } else if (method.equals("exists")) {
            f.exists();
        } else if (method.equals("isDirectory")) {
            f.isDirectory();
        } else if (method.equals("fileSize")) {
            f.fileSize();
        } else if (method.equals("directorySize")) {
            f.directorySize(false);
        } else if (method.equals("list")) {
            f.list();
        } else if (method.equals("create")) {
            f.create();
        } else if (method.equals("mkdir")) {
            f.mkdir();
        } else if (method.equals("delete")) {
            f.delete();
        } else if (method.equals("rename")) {
            f.rename("renamed.txt");
        } else if (method.equals("truncate")) {
            f.truncate(0);
        } else if (method.equals("setHidden")) {
            f.setHidden(true);
        } else if (method.equals("openInputStream")) {
            f.openInputStream().close();
        } else if (method.equals("openOutputStream")) {
            f.openOutputStream().close();
        } else if (method.equals("getName")) {
            f.getName();
        } else if (method.equals("getURL")) {
            f.getURL();
        } else if (method.equals("setFileConnection")) {
            f.setFileConnection("x");
        } else {
            throw new RuntimeException(method);
        }
    }

    /** list filters; hidden entries only on request; a '/' in a filter is refused. */
    private static void listing(Check c) throws IOException {
        FileConnection d = (FileConnection) Connector.open("file:///SD/flt/", Connector.READ_WRITE);
        String[][] cases = {
            {"*.txt", "a.txt,b.txt.txt"},
            {"a*", "a.txt,a.txt.bak,ab"},
            {"*", "a.txt,a.txt.bak,ab,b.txt.txt,sub/"},
            {"a.txt", "a.txt"},
            {"*b", "ab"},
            {"a**t", "a.txt"},
            {"*.TXT", ""},
            {"x/y", "IllegalArgumentException"},
            {"../*", "IllegalArgumentException"},
            {"%2F", "IllegalArgumentException"},
        };
        for (int i = 0; i < cases.length; i++) {
            String got;
            try {
                got = join(d.list(cases[i][0], false));
            } catch (Throwable t) {
                got = kind(t);
            }
            c.equal(cases[i][1], got, "list " + cases[i][0]);
        }
        FileConnection h = (FileConnection) Connector.open("file:///SD/flt/ab", Connector.READ_WRITE);
        h.setHidden(true);
        c.that(h.isHidden(), "ab is hidden");
        c.equal("a.txt,a.txt.bak,b.txt.txt,sub/", join(d.list()), "list leaves hidden entries out");
        c.equal("a.txt,a.txt.bak,ab,b.txt.txt,sub/", join(d.list("*", true)), "unless asked");
        h.setHidden(false);
        h.close();
        d.close();
    }

    /** create, mkdir, delete, rename and truncate, with the kinds of their refusals. */
    private static void changes(Check c) throws IOException {
        FileConnection f = (FileConnection) Connector.open("file:///SD/work/new.txt", Connector.READ_WRITE);
        String[] got = new String[1];
        c.that(!f.exists(), "new.txt does not exist yet");
        f.create();
        c.that(f.exists() && f.fileSize() == 0, "create makes an empty file");
        try {
            f.create();
            got[0] = "ok";
        } catch (IOException e) {
            got[0] = "IOException";
        }
        c.equal("IOException", got[0], "create on an existing file");
        OutputStream out = f.openOutputStream();
        out.write(bytes("hello world"));
        out.close();
        f.truncate(5);
        c.equal(5, (int) f.fileSize(), "truncate cuts");
        c.equal("hello", content("SD/work/new.txt"), "the cut content");
        try {
            f.truncate(-1);
            got[0] = "ok";
        } catch (Throwable t) {
            got[0] = kind(t);
        }
        c.equal("IllegalArgumentException", got[0], "a negative truncate");
        String[][] renames = {
            {"a/b", "IllegalArgumentException"},
            {"..", "IllegalArgumentException"},
            {"x%00y", "IllegalArgumentException"},
            {"bad*", "IOException"},
            {"dir/", "IOException"},
            {"renamed.txt", "ok"},
        };
        for (int i = 0; i < renames.length; i++) {
            try {
                f.rename(renames[i][0]);
                got[0] = "ok";
            } catch (Throwable t) {
                got[0] = kind(t);
            }
            c.equal(renames[i][1], got[0], "rename to " + renames[i][0]);
        }
        c.equal("renamed.txt", f.getName(), "the connection follows the rename");
        c.equal("file:///SD/work/renamed.txt", f.getURL(), "and its URL");
        c.equal("hello", content("SD/work/renamed.txt"), "the renamed file");
        c.equal("<missing>", content("SD/work/new.txt"), "the old name is gone");
        f.delete();
        c.that(!f.exists(), "delete removes it");
        try {
            f.delete();
            got[0] = "ok";
        } catch (Throwable t) {
            got[0] = kind(t);
        }
        c.equal("IOException", got[0], "deleting a missing file");
        f.close();
        FileConnection d = (FileConnection) Connector.open("file:///SD/work/newdir", Connector.READ_WRITE);
        d.mkdir();
        c.that(d.isDirectory(), "mkdir makes a directory");
        c.equal("newdir/", d.getName(), "and the name gains its '/'");
        try {
            d.mkdir();
            got[0] = "ok";
        } catch (Throwable t) {
            got[0] = kind(t);
        }
        c.equal("IOException", got[0], "mkdir of an existing directory");
        d.rename("otherdir");
        c.equal("otherdir/", d.getName(), "a directory renamed keeps its '/'");
        d.delete();
        c.that(NativeFile.getType("SD/work/otherdir") == -1, "the directory is gone");
        d.close();
        FileConnection orphan = (FileConnection) Connector.open("file:///SD/work/none/x.txt", Connector.READ_WRITE);
        try {
            orphan.create();
            got[0] = "ok";
        } catch (Throwable t) {
            got[0] = kind(t);
        }
        c.equal("IOException", got[0], "create without its parent directory");
        orphan.close();
    }

    /** Range streams, offsets and closed streams. */
    private static void streams(Check c) throws IOException {
        FileConnection f = (FileConnection) Connector.open("file:///SD/ten.txt", Connector.READ);
        InputStreamBase in = (InputStreamBase) f.openInputStream();
        byte[] b = new byte[16];
        c.equal(3, in.read(b, 0, 3), "read 3");
        c.equal("012", new String(b, 0, 3), "the first bytes");
        c.equal(2, (int) in.skip(2), "skip 2");
        c.equal(5, in.available(), "5 left");
        c.equal(10, in.length(), "the length");
        InputStreamBase region = in.openRegion(2, 4);
        c.equal(4, region.read(b, 0, 16), "a range stops at its end");
        c.equal("2345", new String(b, 0, 4), "the range's bytes");
        c.equal(-1, region.read(b, 0, 16), "and then ends");
        region.seek(1);
        c.equal(51, region.read(), "a range seeks from its start");
        c.equal('5', in.read(), "the first stream kept its own position");
        in.seek(8);
        c.equal(2, in.read(b, 0, 16), "the last two");
        c.equal(-1, in.read(b, 0, 16), "the end");
        String got;
        try {
            in.seek(11);
            got = "ok";
        } catch (IOException e) {
            got = "IOException";
        }
        c.equal("IOException", got, "seeking past the end");
        try {
            in.openRegion(8, 5);
            got = "ok";
        } catch (IOException e) {
            got = "IOException";
        }
        c.equal("IOException", got, "a range past the end");
        in.close();
        region.close();
        try {
            in.read(b, 0, 1);
            got = "ok";
        } catch (IOException e) {
            got = "IOException " + e.getMessage();
        }
        c.equal("IOException SD/ten.txt", got, "a closed stream fails with its path");
        f.close();

        FileConnection w = (FileConnection) Connector.open("file:///SD/ten2.txt", Connector.READ_WRITE);
        OutputStream out = w.openOutputStream(100);
        out.write(bytes("AB"));
        out.close();
        c.equal("0123456789AB", content("SD/ten2.txt"), "an offset beyond the end writes from the end");
        out = w.openOutputStream(4);
        out.write(bytes("xy"));
        out.close();
        c.equal("0123xy6789AB", content("SD/ten2.txt"), "an offset inside writes there");
        try {
            w.openOutputStream(-1);
            got = "ok";
        } catch (Throwable t) {
            got = kind(t);
        }
        c.equal("IllegalArgumentException", got, "a negative offset");
        w.close();
        try {
            w.openOutputStream();
            got = "ok";
        } catch (Throwable t) {
            got = kind(t);
        }
        c.equal("IOException", got, "a stream of a closed connection");
    }

    /** A write beyond the storage quota fails and leaves no more than the quota. */
    private static void quota(Check c) throws IOException {
        FileConnection f = (FileConnection) Connector.open("file:///SD/big.bin", Connector.READ_WRITE);
        f.create();
        long before = f.availableSize();
        c.that(before > 0 && before < 200 * 1024, "the available size is within the quota: " + before);
        OutputStream out = f.openOutputStream();
        byte[] block = new byte[4096];
        String got = "ok";
        int written = 0;
        try {
            for (int i = 0; i < 100; i++) {
                out.write(block);
                written += block.length;
            }
        } catch (IOException e) {
            got = "IOException";
        }
        c.equal("IOException", got, "writes stop at the quota");
        c.that(written <= before, "no more than the quota was written: " + written);
        out.close();
        f.delete();
        f.close();
    }

    /** setFileConnection: into a listed directory, back with "..", and ".." at a root. */
    private static void moving(Check c) throws IOException {
        FileConnection d = (FileConnection) Connector.open("file:///SD/", Connector.READ);
        String got;
        try {
            d.setFileConnection("..");
            got = "ok";
        } catch (Throwable t) {
            got = kind(t);
        }
        c.equal("IOException", got, ".. at a root");
        d.setFileConnection("dir");
        c.equal("/SD/dir/", d.getPath() + d.getName(), "into dir");
        d.setFileConnection("inner.txt");
        c.equal("file:///SD/dir/inner.txt", d.getURL(), "onto a file of it");
        try {
            d.setFileConnection("x");
            got = "ok";
        } catch (Throwable t) {
            got = kind(t);
        }
        c.equal("IOException", got, "a file is not a directory");
        d.close();
        d = (FileConnection) Connector.open("file:///SD/dir/", Connector.READ);
        d.setFileConnection("..");
        c.equal("file:///SD/", d.getURL(), ".. goes up");
        try {
            d.setFileConnection("nothing");
            got = "ok";
        } catch (Throwable t) {
            got = kind(t);
        }
        c.equal("IllegalArgumentException", got, "a name not listed");
        d.close();
    }

    /** The runtime's folders, NUL, links out of the data root and the platform's folder. */
    private static void confinement(Check c) throws IOException {
        String pushlist = content("/Windows/appdb/pushlist.txt");
        String policy = content("/Windows/appdb/policy.utf");
        String[][] opens = {
            {"file:////Windows/appdb/", "SecurityException"},
            {"file:////Windows/appdb", "SecurityException"},
            {"file:////Windows/appdb/s1_d1.db", "SecurityException"},
            {"file:////Windows/appdb/pushlist.txt", "SecurityException"},
            {"file:////WINDOWS/APPDB/pushlist.txt", "SecurityException"},
            {"file:////Windows/appdb/policy.utf", "SecurityException"},
            {"file:////Windows/appdb/new.txt", "SecurityException"},
            {"file:////Security/policy.utf", "SecurityException"},
            {"file:////security/", "SecurityException"},
            {"file:////Windows/", "SecurityException"},
            {"file:////windows", "SecurityException"},
            {"file:////Windows/certs/Root/planted.cer", "SecurityException"},
            {"file:////Windows/certs/", "SecurityException"},
            {"file:////Windows/zelk.exe.0409.mui", "SecurityException"},
            {"file:////Windows/LocalInstall/a.jad", "SecurityException"},
            {"file:///SD/a%00.txt", "IllegalArgumentException"},
            {"file:///SD/a%0A.txt", "IllegalArgumentException"},
            {"file:///SD/escape/secret.txt", "SecurityException"},
            {"file:///SD/escape/new.txt", "SecurityException"},
            {"file:///SD/escape/", "SecurityException"},
            {"file:////.platform/registry.txt", "SecurityException"},
            {"file:///SD/../.platform/registry.txt", "IllegalArgumentException"},
        };
        String[] got = new String[1];
        for (int i = 0; i < opens.length; i++) {
            FileConnection f = open(opens[i][0], Connector.READ_WRITE, got);
            c.equal(opens[i][1], got[0], "open " + opens[i][0]);
            if (f != null) {
                f.close();
            }
        }
        FileConnection root = (FileConnection) Connector.open("file:////", Connector.READ_WRITE);
        String[] actions = {"rename", "delete", "setFileConnection Windows", "setFileConnection Security"};
        for (int i = 0; i < actions.length; i++) {
            try {
                if (i == 0) {
                    root.rename("Moved");
                } else if (i == 1) {
                    root.delete();
                } else {
                    root.setFileConnection(i == 2 ? "Windows" : "Security");
                }
                got[0] = "ok";
            } catch (Throwable t) {
                got[0] = kind(t);
            }
            c.equal("SecurityException", got[0], actions[i] + " reaching the runtime's folders");
        }
        c.equal("file:////", root.getURL(), "the connection stays where it was");
        c.that(join(root.list()).indexOf(".platform") < 0, "the platform's folder is not listed");
        root.close();
        c.equal(pushlist, content("/Windows/appdb/pushlist.txt"), "the push list is unchanged");
        c.equal(policy, content("/Windows/appdb/policy.utf"), "the policy is unchanged");
        c.that(NativeFile.getType("/Windows/appdb/") == 2 && NativeFile.getType("/Moved") == -1,
            "the base directory stayed where it was");
        c.equal("<missing>", content("/Windows/appdb/new.txt"), "nothing was created there");
    }

    /** A listener that records the changes it hears of. */
    static final class Recorder implements FileSystemListener {
        final Vector heard = new Vector();

        public void rootChanged(int state, String rootName) {
            synchronized (heard) {
                heard.addElement(state + ":" + rootName);
                heard.notifyAll();
            }
        }

        /** Waits until n changes were heard (at most 10 s); what was heard, joined. */
        String await(int n) throws InterruptedException {
            long end = System.currentTimeMillis() + 10000;
            synchronized (heard) {
                while (heard.size() < n && System.currentTimeMillis() < end) {
                    heard.wait(100);
                }
                return join(heard.elements());
            }
        }
    }

    /** A listener that throws: the next one still hears of the change. */
    static final class Thrower implements FileSystemListener {
        public void rootChanged(int state, String rootName) {
            throw new RuntimeException("listener fails");
        }
    }

    /** Roots at start, card changes reaching listeners and the roots, the eleventh root. */
    private static void roots(Check c) throws Throwable {
        c.equal("SD/,/", join(FileSystemRegistry.listRoots()), "the roots at start");
        Recorder r = new Recorder();
        Thrower t = new Thrower();
        c.that(FileSystemRegistry.addFileSystemListener(t), "a listener is added");
        c.that(FileSystemRegistry.addFileSystemListener(r), "another is added");
        c.that(!FileSystemRegistry.addFileSystemListener(r), "the same one twice gives false");
        String got;
        try {
            FileSystemRegistry.addFileSystemListener(null);
            got = "ok";
        } catch (Throwable e) {
            got = kind(e);
        }
        c.equal("NullPointerException", got, "a null listener");
        injectCard(true, "\\CF");
        c.equal("0:CF/", r.await(1), "card-add reaches the listener");
        c.equal("SD/,/,CF/", join(FileSystemRegistry.listRoots()), "and the roots");
        FileConnection f = (FileConnection) Connector.open("file:///CF/card.txt", Connector.READ);
        c.equal("card", content("CF/card.txt"), "the card's file");
        c.that(f.exists(), "a file of the new card opens");
        f.close();
        injectCard(false, "\\CF");
        c.equal("0:CF/,1:CF/", r.await(2), "card-remove reaches the listener");
        c.equal("SD/,/", join(FileSystemRegistry.listRoots()), "and leaves the roots");
        String[] kind = new String[1];
        open("file:///CF/card.txt", Connector.READ, kind);
        c.equal("SecurityException", kind[0], "a connection into a removed card");
        for (int i = 0; i < 9; i++) {
            injectCard(true, "\\C" + i);
        }
        injectCard(false, "\\C0");
        String heard = r.await(11);
        c.that(heard.endsWith("0:C7/,1:C0/"), "the eleventh root is ignored: " + heard);
        c.that(heard.indexOf("C8") < 0, "nobody hears of it");
        c.that(join(FileSystemRegistry.listRoots()).indexOf("C8") < 0, "nor does it join the roots");
        for (int i = 1; i < 8; i++) {
            injectCard(false, "\\C" + i);
        }
        r.await(18);
        c.equal("SD/,/", join(FileSystemRegistry.listRoots()), "the cards are gone again");
        c.that(FileSystemRegistry.removeFileSystemListener(r), "removing a listener");
        c.that(!FileSystemRegistry.removeFileSystemListener(r), "removing it twice gives false");
        FileSystemRegistry.removeFileSystemListener(t);
    }

    /** A root change waits for a path mapping that holds the roots' lock. */
    private static void rootLock(final Check c) throws Throwable {
        final FileSystemRegistryImpl reg = FileSystemRegistryImpl.getInstance();
        final Thread[] changer = new Thread[1];
        reg.withRootsLocked(new Runnable() {
            public void run() {
                changer[0] = new Thread() {
                    public void run() {
                        reg.handleEvent(201, 0, new Object[] {"LK/", "LK/"}, 0);
                    }
                };
                changer[0].start();
                try {
                    Thread.sleep(300);
                } catch (InterruptedException e) {
                    // checked below either way
                }
                String mapped;
                try {
                    mapped = reg.toNativePath("LK/x");
                } catch (SecurityException e) {
                    mapped = "SecurityException";
                }
                c.equal("SecurityException", mapped, "the change waits for the lock");
            }
        });
        changer[0].join();
        c.equal("LK/x", reg.toNativePath("LK/x"), "and happens once it is free");
        reg.handleEvent(201, 1, new Object[] {"LK/", "LK/"}, 0);
    }
}

/*
 * The start class of the selector crash test. "script" runs a fixed sequence of installs,
 * renames, an update of a suite's attributes, new folders, moves, deletes and removals on the selector and the suite files,
 * printing "op N" before step N, "take sK_" for every storage number handed out and
 * "state N <tree>" after it; the test kills it before each file change in turn.
 * "check" is the next start: it loads the selector and prints the tree, the next storage
 * number, and any file the tree does not account for (ORPHAN), a temporary left behind
 * (LEFTOVER) or a listed suite without its files (MISSING).
 */
package com.zelk.vmtests;

import com.zelk.ams.InstalledSuite;
import com.zelk.ams.NodeOperations;
import com.zelk.ams.SelectorNode;
import com.zelk.ams.SelectorStream;
import com.zelk.ams.SuiteFiles;
import com.zelk.io.NativeFile;
import com.zelk.system.AttributeList;
import java.io.IOException;
import java.io.OutputStream;
import java.util.Hashtable;
import java.util.Vector;

public final class SelectorCrash {
    private static final String BASE = SelectorTest.BASE;
    private static int step;

    /** No instances. */
    private SelectorCrash() {
    }

    /** "script" or "check". */
    public static void main(String[] args) {
        try {
            SelectorTest.makeBase();
            if (args.length > 0 && args[0].equals("check")) {
                check();
            } else {
                script();
            }
        } catch (Throwable t) {
            System.out.println("crash test failed: " + t);
        }
    }

    /** The scripted sequence. */
    private static void script() throws Exception {
        SelectorStream.load();
        begin();
        SelectorNode a = install("A", SelectorStream.root);
        end();
        begin();
        SelectorNode b = install("B", SelectorStream.root);
        end();
        begin();
        SelectorNode folder = NodeOperations.newFolder(null, null, "Folder");
        end();
        begin();
        NodeOperations.rename(a, "Alpha");
        end();
        begin();
        AttributeList update = new AttributeList();
        update.add("MIDlet-Name", "A");
        update.add("MIDlet-Version", "2.0");
        InstalledSuite.writeAttributes(BASE + a.storageName, update);
        end();
        begin();
        NodeOperations.move(a, folder);
        end();
        begin();
        SelectorNode empty = NodeOperations.newFolder(folder, null, "Empty");
        end();
        begin();
        NodeOperations.delete(empty);
        end();
        begin();
        NodeOperations.removeSuite(b);
        end();
        begin();
        install("C", folder);
        end();
        begin();
        NodeOperations.deleteAll(null);
        end();
        System.out.println("script done");
    }

    /** Prints the start of the next step. */
    private static void begin() {
        System.out.println("op " + (++step));
    }

    /** Prints the tree after the step. */
    private static void end() {
        System.out.println("state " + step + " " + SelectorTest.shape(SelectorStream.root));
    }

    /**
     * Installs a suite as the installer's commit does: a storage name, the downloaded archive
     * moved over its final name, the attributes written, then the selector entry saved; a
     * failed save takes the entry and the files away again.
     */
    private static SelectorNode install(String name, SelectorNode folder) throws IOException {
        String storage = SelectorStream.newStorageName();
        System.out.println("take " + storage);
        String prefix = BASE + storage;
        OutputStream o = SuiteFiles.openOutput(BASE + "t.p");
        o.write(new byte[] {'P', 'K', 5, 6, (byte) name.charAt(0)});
        o.close();
        SuiteFiles.replace(BASE + "t.p", prefix + "suite.jar");
        AttributeList attrs = new AttributeList();
        attrs.add("MIDlet-Name", name);
        attrs.add("MIDlet-Vendor", "Crash");
        InstalledSuite.writeAttributes(prefix, attrs);
        SelectorNode s = new SelectorNode(SelectorNode.SUITE, name);
        s.realName = name;
        s.vendor = "Crash";
        s.storageName = storage;
        s.installTime = 1;
        SelectorNode m = new SelectorNode(SelectorNode.MIDLET, name + "1");
        m.className = "x." + name;
        SelectorStream.appendChild(m, s);
        SelectorStream.appendChild(s, folder);
        try {
            SelectorStream.save(folder);
        } catch (IOException e) {
            SelectorStream.removeNode(s);
            SuiteFiles.deleteAll(prefix, true);
            throw e;
        }
        return s;
    }

    /** The next start: load and report. */
    private static void check() throws IOException {
        SelectorStream.load();
        System.out.println("tree " + SelectorTest.shape(SelectorStream.root));
        System.out.println("next " + SelectorStream.nextSuiteNumber);
        Hashtable listed = new Hashtable();
        Vector suites = SelectorStream.allSuites();
        for (int i = 0; i < suites.size(); i++) {
            String s = ((SelectorNode) suites.elementAt(i)).storageName;
            listed.put(s, s);
            if (!NativeFile.isFile(BASE + s + "suite.jar") || !NativeFile.isFile(BASE + s + "suite.utf")) {
                System.out.println("MISSING " + s);
            }
        }
        Vector files = NativeFile.list(BASE);
        for (int i = 0; i < files.size(); i++) {
            String name = ((String) files.elementAt(i)).substring(BASE.length());
            int cut = name.indexOf('_');
            if (name.startsWith("s") && cut > 0 && listed.get(name.substring(0, cut + 1)) == null) {
                System.out.println("ORPHAN " + name);
            } else if (name.startsWith("t.p") || name.endsWith(".tmp") || name.equals("selector.wrt")
                    || name.equals("selector.bad")) {
                System.out.println("LEFTOVER " + name);
            }
        }
        System.out.println("check done");
    }
}

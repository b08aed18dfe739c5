/*
 * Start class that lays installed suites down as an install's commit would, for the
 * application manager's end-to-end runs: each argument names a JAR in the device's file
 * system (optionally followed by "|" and extra "key=value" attributes separated by "|", which
 * stand in for a missing manifest); its manifest's attributes become the suite's attribute file, the JAR its "suite.jar", and the
 * MIDlet-<n> entries its selector MIDlets. Prints "installed <storage name> <name>" per suite.
 */
package com.zelk.vmtests;

import com.zelk.ams.InstalledSuite;
import com.zelk.ams.SelectorNode;
import com.zelk.ams.SelectorStream;
import com.zelk.ams.SuiteFiles;
import com.zelk.io.JarLookup;
import com.zelk.io.NativeFile;
import com.zelk.system.AttributeList;
import java.io.InputStream;
import java.io.OutputStream;

public final class AmsInstallFixture {
    public static void main(String[] args) throws Exception {
        String base = SuiteFiles.baseDir();
        String dir = base.endsWith("/") ? base.substring(0, base.length() - 1) : base;
        for (int at = dir.indexOf('/', 1); ; at = dir.indexOf('/', at + 1)) {
            String part = at < 0 ? dir : dir.substring(0, at);
            if (NativeFile.getType(part) != 2) {
                NativeFile.mkdir(part);
            }
            if (at < 0) {
                break;
            }
        }
        SelectorStream.load();
        for (int i = 0; i < args.length; i++) {
            String[] parts = split(args[i], '|');
            install(parts);
        }
    }

    /** Installs the JAR parts[0] with the extra attributes parts[1..]. */
    static void install(String[] parts) throws Exception {
        String jar = parts[0];
        byte[] manifest = null;
        try {
            manifest = JarLookup.readEntryFromFile(jar, "META-INF/MANIFEST.MF", true);
        } catch (java.io.IOException e) {
            // no manifest: the extra attributes stand in for it
        }
        AttributeList attrs = parseManifest(manifest == null ? "" : new String(manifest, "UTF-8"));
        for (int k = 1; k < parts.length; k++) {
            int eq = parts[k].indexOf('=');
            attrs.put(parts[k].substring(0, eq), parts[k].substring(eq + 1));
        }
        SelectorNode suite;
        synchronized (SelectorStream.lock) {
            suite = new SelectorNode(SelectorNode.SUITE, attrs.get("MIDlet-Name"));
            suite.realName = suite.name;
            suite.vendor = attrs.get("MIDlet-Vendor");
            suite.version = attrs.get("MIDlet-Version");
            suite.storageName = SelectorStream.newStorageName();
            for (int n = 1; attrs.get("MIDlet-" + n) != null; n++) {
                String[] m = split(attrs.get("MIDlet-" + n), ',');
                SelectorNode midlet = new SelectorNode(SelectorNode.MIDLET, m[0].trim());
                midlet.className = m[2].trim();
                SelectorStream.appendChild(midlet, suite);
            }
            String prefix = SuiteFiles.suiteStoragePath(suite.storageName);
            InputStream in = SuiteFiles.openInput(jar);
            OutputStream out = SuiteFiles.openOutput(prefix + "suite.jar");
            SuiteFiles.copy(in, out);
            SuiteFiles.closeQuietly(in);
            out.close();
            InstalledSuite.writeAttributes(prefix, attrs);
            SelectorStream.appendChild(suite, SelectorStream.root);
            SelectorStream.save(SelectorStream.root);
        }
        System.out.println("installed " + suite.storageName + " " + suite.name);
    }

    /** The main attributes of a manifest (continuation lines joined). */
    static AttributeList parseManifest(String text) {
        AttributeList list = new AttributeList();
        String key = null;
        StringBuffer value = null;
        String[] lines = split(text, '\n');
        for (int i = 0; i <= lines.length; i++) {
            String line = i < lines.length ? lines[i] : "";
            if (line.endsWith("\r")) {
                line = line.substring(0, line.length() - 1);
            }
            if (line.startsWith(" ") && key != null) {
                value.append(line.substring(1));
                continue;
            }
            if (key != null) {
                list.put(key, value.toString().trim());
                key = null;
            }
            int colon = line.indexOf(':');
            if (colon > 0) {
                key = line.substring(0, colon).trim();
                value = new StringBuffer(line.substring(colon + 1));
            }
        }
        return list;
    }

    static String[] split(String s, char sep) {
        java.util.Vector v = new java.util.Vector();
        int at = 0;
        for (;;) {
            int p = s.indexOf(sep, at);
            if (p < 0) {
                v.addElement(s.substring(at));
                break;
            }
            v.addElement(s.substring(at, p));
            at = p + 1;
        }
        String[] out = new String[v.size()];
        v.copyInto(out);
        return out;
    }
}

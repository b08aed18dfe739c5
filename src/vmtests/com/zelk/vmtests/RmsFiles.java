/*
 * Helpers of the record store checks: the suites' storage paths, reading and writing store
 * files byte by byte, and comparing them with hand-written hex patterns ("tt" matches any byte).
 */
package com.zelk.vmtests;

import java.io.IOException;
import java.util.Vector;

import com.zelk.ams.RunningSuite;
import com.zelk.io.NativeFile;

final class RmsFiles {
    /** The folder of the test suites' files. */
    static final String DIR = "/rmstest/";
    /** Storage paths of the test suites. */
    static final String SUITE1 = DIR + "s1_";
    static final String SUITE2 = DIR + "s2_";
    static final String SUITE3 = DIR + "s3_";

    /** No instances. */
    private RmsFiles() {
    }

    /** Creates the folder, removes every file in it, and installs the suite lookup. */
    static void reset() throws IOException {
        if (NativeFile.getType("/rmstest") == -1) {
            NativeFile.mkdir("/rmstest");
        }
        Vector files = NativeFile.list(DIR);
        for (int i = 0; i < files.size(); i++) {
            NativeFile.delete((String) files.elementAt(i));
        }
        RunningSuite.setLookup(new RunningSuite.Lookup() {
            public String suitePathOf(String vendor, String name) {
                if (vendor.equals("Vendor1") && name.equals("Suite1")) {
                    return SUITE1;
                }
                if (vendor.equals("Vendor2") && name.equals("Suite2")) {
                    return SUITE2;
                }
                return null;
            }
        });
        RunningSuite.setCurrentSuitePath(SUITE1);
    }

    /** The files in the folder whose names contain part. */
    static int countFiles(String part) throws IOException {
        Vector files = NativeFile.list(DIR);
        int n = 0;
        for (int i = 0; i < files.size(); i++) {
            if (((String) files.elementAt(i)).indexOf(part) >= 0) {
                n++;
            }
        }
        return n;
    }

    /** The whole file. */
    static byte[] read(String path) throws IOException {
        NativeFile f = NativeFile.openFile(path, NativeFile.READ, 0);
        try {
            byte[] b = new byte[f.length()];
            int done = 0;
            while (done < b.length) {
                int n = f.read(b, done, b.length - done);
                if (n <= 0) {
                    break;
                }
                done += n;
            }
            return b;
        } finally {
            f.closeHandle();
        }
    }

    /** Writes b as the whole file. */
    static void write(String path, byte[] b) throws IOException {
        NativeFile f = NativeFile.openFile(path, NativeFile.READ_WRITE, 0);
        try {
            f.truncate(0);
            f.setPosition(0);
            f.write(b, 0, b.length);
        } finally {
            f.closeHandle();
        }
    }

    /** Overwrites the big-endian int at data offset off of the store file. */
    static void poke(String path, int dataOffset, int value) throws IOException {
        byte[] b = read(path);
        int at = 72 + dataOffset;
        b[at] = (byte) (value >>> 24);
        b[at + 1] = (byte) (value >>> 16);
        b[at + 2] = (byte) (value >>> 8);
        b[at + 3] = (byte) value;
        write(path, b);
    }

    /** Whether actual[from..] matches the hex pattern (pairs, blanks ignored, "tt" any byte). */
    static String mismatch(String pattern, byte[] actual, int from) {
        int at = from;
        for (int i = 0; i < pattern.length(); ) {
            char ch = pattern.charAt(i);
            if (ch == ' ' || ch == '\n') {
                i++;
                continue;
            }
            String pair = pattern.substring(i, i + 2);
            i += 2;
            if (at >= actual.length) {
                return "file ends at " + at;
            }
            if (!pair.equals("tt") && Integer.parseInt(pair, 16) != (actual[at] & 0xFF)) {
                return "byte " + at + " is " + Integer.toHexString(actual[at] & 0xFF) + ", expected " + pair;
            }
            at++;
        }
        return null;
    }

    /** n bytes of value as hex pairs. */
    static String fill(int n, String pair) {
        StringBuffer b = new StringBuffer(n * 3);
        for (int i = 0; i < n; i++) {
            b.append(pair).append(' ');
        }
        return b.toString();
    }

    /** n bytes filled with value. */
    static byte[] bytes(int n, int value) {
        byte[] b = new byte[n];
        for (int i = 0; i < n; i++) {
            b[i] = (byte) value;
        }
        return b;
    }
}

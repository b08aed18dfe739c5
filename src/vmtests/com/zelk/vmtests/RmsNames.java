/*
 * Record store names across a restart, a start class of the test image run twice in turn by
 * src/tests/run_zelk_steps.cmake: "write" creates a store for each name of the table (names
 * holding U+0000 in every place, names that differ only after one, names of 32 characters, a
 * plain name) with one record that spells the name; "check", in a fresh process, lists the
 * stores (each name once, none cut), opens each without creating it and compares its record,
 * and checks that a plain name's file head is still the classic one ("RMS0", the name ended
 * by U+0000). It prints "names: <n> stores, <k> wrong" and the names it found, escaped.
 */
package com.zelk.vmtests;

import javax.microedition.rms.RecordStore;

import com.zelk.ams.RunningSuite;
import com.zelk.io.NativeFile;

public final class RmsNames {
    private static final String DIR = "/rmsnames/";
    private static final String SUITE = DIR + "s1_";

    /** The names: every one must come back whole and distinct. */
    private static final String[] NAMES = {
        "a\u0000b", "a\u0000c", "a", "a\u0000", "\u0000", "\u0000\u0000", "\u0000a",
        "0123456789abcdef0123456789abcde\u0000", "\u0000123456789abcdef0123456789abcdef",
        "x\u0000x\u0000x\u0000x\u0000x\u0000x\u0000x\u0000x\u0000x\u0000x\u0000x\u0000x\u0000x\u0000x\u0000x\u0000x\u0000",
        "0123456789abcdef0123456789abcdef", "plain",
    };

    /** No instances. */
    private RmsNames() {
    }

    public static void main(String[] args) throws Exception {
        if (NativeFile.getType("/rmsnames") == -1) {
            NativeFile.mkdir("/rmsnames");
        }
        RunningSuite.setCurrentSuitePath(SUITE);
        if (args.length > 0 && args[0].equals("check")) {
            check();
        } else {
            write();
        }
    }

    /** One store per name, its record the name's UTF-8 bytes. */
    private static void write() throws Exception {
        for (int i = 0; i < NAMES.length; i++) {
            RecordStore s = RecordStore.openRecordStore(NAMES[i], true);
            byte[] b = NAMES[i].getBytes("UTF-8");
            s.addRecord(b, 0, b.length);
            s.closeRecordStore();
        }
        System.out.println("names written: " + NAMES.length);
    }

    /** Lists, opens and compares every store after the restart. */
    private static void check() throws Exception {
        String[] listed = RecordStore.listRecordStores();
        int wrong = 0;
        StringBuffer found = new StringBuffer();
        for (int i = 0; listed != null && i < listed.length; i++) {
            found.append(' ').append(escaped(listed[i]));
        }
        System.out.println("names listed:" + found);
        if (listed == null || listed.length != NAMES.length) {
            System.out.println("names: " + (listed == null ? 0 : listed.length) + " listed, " + NAMES.length + " made");
            wrong++;
        }
        for (int i = 0; i < NAMES.length; i++) {
            int times = 0;
            for (int k = 0; listed != null && k < listed.length; k++) {
                if (listed[k].equals(NAMES[i])) {
                    times++;
                }
            }
            String why = times == 1 ? record(NAMES[i]) : "listed " + times + " times";
            if (why != null) {
                System.out.println("names: " + escaped(NAMES[i]) + ": " + why);
                wrong++;
            }
        }
        String head = plainHead();
        if (head != null) {
            System.out.println("names: " + head);
            wrong++;
        }
        System.out.println("names: " + NAMES.length + " stores, " + wrong + " wrong");
    }

    /** Why the store of name does not hold its one record, or null when it does. */
    private static String record(String name) throws Exception {
        RecordStore s;
        try {
            s = RecordStore.openRecordStore(name, false);
        } catch (Exception e) {
            return "does not open: " + e;
        }
        try {
            byte[] want = name.getBytes("UTF-8");
            if (s.getNumRecords() != 1) {
                return s.getNumRecords() + " records";
            }
            byte[] got = s.getRecord(1);
            if (!new String(got == null ? new byte[0] : got, "UTF-8").equals(name)) {
                return "record of another store";
            }
            return null;
        } finally {
            s.closeRecordStore();
        }
    }

    /** Why the file of the store "plain" does not have the classic head, or null. */
    private static String plainHead() throws Exception {
        java.util.Vector files = NativeFile.list(SUITE + "_d");
        for (int i = 0; i < files.size(); i++) {
            byte[] b = RmsFiles.read((String) files.elementAt(i));
            if (b.length >= 20 && b[9] == 'p' && b[11] == 'l' && b[17] == 'n') {
                String want = "52 4D 53 30 00 00 00 00 00 70 00 6C 00 61 00 69 00 6E 00 00";
                return RmsFiles.mismatch(want, b, 0);
            }
        }
        return "no file holds the store \"plain\"";
    }

    /** name with U+0000 written as \0. */
    private static String escaped(String name) {
        StringBuffer b = new StringBuffer("\"");
        for (int i = 0; i < name.length(); i++) {
            char c = name.charAt(i);
            if (c == 0) {
                b.append("\\0");
            } else {
                b.append(c);
            }
        }
        return b.append('"').toString();
    }
}

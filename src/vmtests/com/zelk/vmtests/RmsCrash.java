/*
 * The crash check of record stores, a start class of the test image run in pairs by
 * src/tests/kill_loop.cmake. "script" runs a fixed list of store operations (creation, adds,
 * sets that grow, shrink and keep the size, deletes, closes with compaction, a mode change,
 * deleting the store), printing "begin k" before operation k; the runtime is killed at one
 * file change. "verify" then opens the store, replays the list in memory and prints
 * "states:" with every k whose state after k operations equals what the store holds, checks
 * that ids are distinct and that a later add works, and prints "verified".
 */
package com.zelk.vmtests;

import java.util.Hashtable;
import java.util.Vector;

import javax.microedition.rms.RecordEnumeration;
import javax.microedition.rms.RecordStore;
import javax.microedition.rms.RecordStoreNotFoundException;

import com.zelk.ams.RunningSuite;
import com.zelk.io.NativeFile;

public final class RmsCrash {
    private static final String DIR = "/crash/";
    private static final String SUITE = DIR + "s1_";
    private static final String NAME = "crash";

    /** The operations: code, size, fill byte, record number (index of the add it refers to). */
    private static final int OPEN = 0, ADD = 1, SET = 2, DELETE = 3, CLOSE = 4, MODE = 5, DROP = 6;
    private static final int[][] SCRIPT = {
        {OPEN}, {ADD, 60, 1}, {ADD, 30, 2}, {ADD, 5, 3}, {SET, 70, 4, 1}, {SET, 1, 5, 0}, {SET, 5, 6, 2},
        {DELETE, 0, 0, 0}, {ADD, 20, 7}, {DELETE, 0, 0, 1}, {CLOSE}, {OPEN}, {MODE, 1}, {ADD, 3, 8},
        {SET, 200, 9, 2}, {CLOSE}, {DROP}, {OPEN}, {ADD, 4, 10}, {CLOSE},
    };

    /** The logical state of the store: existence, records by id, next id, mode. */
    static final class State {
        boolean exists;
        Hashtable records = new Hashtable();
        int nextId = 1;
        int mode;

        State copy() {
            State s = new State();
            s.exists = exists;
            java.util.Enumeration k = records.keys();
            while (k.hasMoreElements()) {
                Object id = k.nextElement();
                s.records.put(id, records.get(id));
            }
            s.nextId = nextId;
            s.mode = mode;
            return s;
        }
    }

    /** No instances. */
    private RmsCrash() {
    }

    public static void main(String[] args) throws Exception {
        if (NativeFile.getType("/crash") == -1) {
            NativeFile.mkdir("/crash");
        }
        RunningSuite.setCurrentSuitePath(SUITE);
        if (args.length > 0 && args[0].equals("verify")) {
            verify();
        } else {
            script();
        }
    }

    /** n bytes of fill. */
    private static byte[] data(int n, int fill) {
        byte[] b = new byte[n];
        for (int i = 0; i < n; i++) {
            b[i] = (byte) (fill + i);
        }
        return b;
    }

    private static void script() throws Exception {
        RecordStore s = null;
        Vector ids = new Vector();
        for (int k = 0; k < SCRIPT.length; k++) {
            int[] op = SCRIPT[k];
            System.out.println("begin " + (k + 1));
            switch (op[0]) {
            case OPEN:
                s = RecordStore.openRecordStore(NAME, true);
                break;
            case ADD:
                ids.addElement(new Integer(s.addRecord(data(op[1], op[2]), 0, op[1])));
                break;
            case SET:
                s.setRecord(((Integer) ids.elementAt(op[3])).intValue(), data(op[1], op[2]), 0, op[1]);
                break;
            case DELETE:
                s.deleteRecord(((Integer) ids.elementAt(op[3])).intValue());
                break;
            case CLOSE:
                s.closeRecordStore();
                break;
            case MODE:
                s.setMode(RecordStore.AUTHMODE_ANY, true);
                break;
            default:
                RecordStore.deleteRecordStore(NAME);
                ids.removeAllElements();
                break;
            }
        }
        System.out.println("script done");
    }

    /** The states after 0..n operations. */
    private static State[] model() {
        State[] states = new State[SCRIPT.length + 1];
        State st = new State();
        Vector ids = new Vector();
        states[0] = st.copy();
        for (int k = 0; k < SCRIPT.length; k++) {
            int[] op = SCRIPT[k];
            switch (op[0]) {
            case OPEN:
                st.exists = true;
                break;
            case ADD:
                st.records.put(new Integer(st.nextId), data(op[1], op[2]));
                ids.addElement(new Integer(st.nextId));
                st.nextId++;
                break;
            case SET:
                st.records.put(ids.elementAt(op[3]), data(op[1], op[2]));
                break;
            case DELETE:
                st.records.remove(ids.elementAt(op[3]));
                break;
            case MODE:
                st.mode = 1;
                break;
            case DROP:
                st = new State();
                ids.removeAllElements();
                break;
            default:
                break;
            }
            states[k + 1] = st.copy();
        }
        return states;
    }

    private static void verify() throws Exception {
        State found = new State();
        RecordStore s = null;
        try {
            s = RecordStore.openRecordStore(NAME, false);
            found.exists = true;
        } catch (RecordStoreNotFoundException e) {
            found.exists = false;
        }
        boolean ok = true;
        if (s != null) {
            RecordEnumeration e = s.enumerateRecords(null, null, false);
            Hashtable seen = new Hashtable();
            while (e.hasNextElement()) {
                int id = e.nextRecordId();
                if (seen.put(new Integer(id), "") != null) {
                    System.out.println("FAIL id " + id + " twice");
                    ok = false;
                }
                byte[] r = s.getRecord(id);
                found.records.put(new Integer(id), r == null ? new byte[0] : r);
            }
            e.destroy();
            found.nextId = s.getNextRecordID();
            found.mode = readMode();
            int added = s.addRecord(new byte[] {42}, 0, 1);
            if (seen.get(new Integer(added)) != null || s.getRecord(added)[0] != 42) {
                System.out.println("FAIL a later add");
                ok = false;
            }
            s.deleteRecord(added);
            s.closeRecordStore();
        }
        State[] states = model();
        StringBuffer matches = new StringBuffer("states:");
        for (int k = 0; k < states.length; k++) {
            if (same(states[k], found)) {
                matches.append(' ').append(k);
            }
        }
        System.out.println(matches.toString());
        if (countFiles("_j") + countFiles("_c") != 0) {
            System.out.println("FAIL a journal or temporary file is left");
            ok = false;
        }
        if (ok) {
            System.out.println("verified");
        }
    }

    /** Whether two states hold the same records, next id and mode (when the store exists). */
    private static boolean same(State a, State b) {
        if (a.exists != b.exists) {
            return false;
        }
        if (!a.exists) {
            return true;
        }
        if (a.nextId != b.nextId || a.mode != b.mode || a.records.size() != b.records.size()) {
            return false;
        }
        java.util.Enumeration k = a.records.keys();
        while (k.hasMoreElements()) {
            Object id = k.nextElement();
            byte[] x = (byte[]) a.records.get(id);
            byte[] y = (byte[]) b.records.get(id);
            if (y == null || x.length != y.length) {
                return false;
            }
            for (int i = 0; i < x.length; i++) {
                if (x[i] != y[i]) {
                    return false;
                }
            }
        }
        return true;
    }

    /** The authorisation mode in the header of the store's file. */
    private static int readMode() throws Exception {
        Vector files = NativeFile.list(SUITE + "_d");
        for (int i = 0; i < files.size(); i++) {
            byte[] b = RmsFiles.read((String) files.elementAt(i));
            if (b.length >= 112 && b[9] == 'c' && b[11] == 'r') {
                return b[72 + 7];
            }
        }
        return -1;
    }

    /** Files of the folder whose names contain part. */
    private static int countFiles(String part) throws Exception {
        Vector files = NativeFile.list(DIR);
        int n = 0;
        for (int i = 0; i < files.size(); i++) {
            if (((String) files.elementAt(i)).indexOf(part) >= 0) {
                n++;
            }
        }
        return n;
    }
}

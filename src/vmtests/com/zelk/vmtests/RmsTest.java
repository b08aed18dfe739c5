/*
 * Record stores: the file bytes of new stores, block sizes, free-list reuse, splits, moves,
 * compaction and reservations against hand-written layouts; the argument, authorisation and
 * open-state checks of the API as one table; stores shared by opens and by suites; listeners.
 */
package com.zelk.vmtests;

import javax.microedition.rms.RecordListener;
import javax.microedition.rms.RecordStore;

import com.zelk.ams.RecordStoreFiles;
import com.zelk.ams.RunningSuite;
import com.zelk.io.NativeFile;

public final class RmsTest implements VmTest {
    private Check c;

    /** One action of the API table. */
    interface Op {
        void run() throws Exception;
    }

    public void run(Check check) throws Throwable {
        c = check;
        RmsFiles.reset();
        newStore();
        blocks();
        splitMoveCompact();
        reservation();
        RmsFiles.reset();
        apiTable();
        RmsFiles.reset();
        sharing();
        listeners();
        RmsFiles.reset();
        storageFull();
        c.equal(0, RmsFiles.countFiles("_j"), "no journal is left behind");
        c.equal(0, RmsFiles.countFiles("_c"), "no temporary file is left behind");
        RmsFiles.reset();
    }

    /** Checks the file against a pattern from byte from. */
    private void layout(String what, String path, int from, String pattern) throws Exception {
        String m = RmsFiles.mismatch(pattern, RmsFiles.read(path), from);
        c.that(m == null, what + ": " + m);
    }

    /** The head of a store file named "ab" (a, b in UTF-16BE). */
    private static final String HEAD_AB = "52 4D 53 30 00 00 00 00 00 61 00 62 " + RmsFiles.fill(60, "00");

    private void newStore() throws Exception {
        RecordStore s = RecordStore.openRecordStore("ab", true);
        String path = RmsFiles.SUITE1 + "_d0.db";
        c.equal(112, NativeFile.fileSize(path), "a new store's file is 112 bytes");
        c.equal(40, s.getSize(), "and reports 40 bytes");
        layout("new store head", path, 0, HEAD_AB);
        layout("new store header", path, 72,
            "00000000 00000000 00000000 00000001 00000000 00000000 tttttttt tttttttt 00000028 00000028");
        s.closeRecordStore();
    }

    private void blocks() throws Exception {
        RecordStore s = RecordStore.openRecordStore("ab", true);
        String path = RmsFiles.SUITE1 + "_d0.db";
        s.addRecord(null, 0, 0);
        s.addRecord(new byte[] {0x11}, 0, 1);
        byte[] r3 = new byte[17];
        for (int i = 0; i < 17; i++) {
            r3[i] = (byte) (0x21 + i);
        }
        s.addRecord(r3, 0, 17);
        c.equal(193, NativeFile.fileSize(path), "three blocks of 16, 32 and 48 bytes; the last one's tail unwritten");
        layout("blocks of 16, 32, 48", path, 72,
            "00000003 00000000 00000003 00000004 00000058 00000000 tttttttt tttttttt 00000028 00000088"
            + "00000001 00000000 00000010 00000000"
            + "00000002 00000028 00000020 00000001 11" + RmsFiles.fill(15, "00")
            + "00000003 00000038 00000030 00000011 2122232425262728292A2B2C2D2E2F3031");
        s.deleteRecord(2);
        layout("a deleted middle block heads the free list", path, 72,
            "00000002 00000000 00000004 00000004 00000058 00000038 tttttttt tttttttt 00000028 00000088"
            + "00000001 00000000 00000010 00000000"
            + "FFFFFFFF 00000028 00000020 00000000");
        c.equal(4, s.addRecord(new byte[] {0x41, 0x42}, 0, 2), "the next id is 4");
        layout("an add that fits reuses the free block", path, 72,
            "00000003 00000000 00000005 00000005 00000058 00000000 tttttttt tttttttt 00000028 00000088"
            + "00000001 00000000 00000010 00000000"
            + "00000004 00000028 00000020 00000002 4142" + RmsFiles.fill(14, "00"));
        c.that(s.getRecord(1) == null, "an empty record reads as null");
        c.equal(0, s.getRecordSize(1), "of size 0");
        s.deleteRecord(3);
        c.equal(88, s.getSize(), "deleting the last block shrinks the data end at once");
        s.closeRecordStore();
        c.equal(193, NativeFile.fileSize(path), "a store without free blocks is not compacted");
        RecordStore.deleteRecordStore("ab");
        c.equal(-1, NativeFile.getType(path), "deleting the store deletes its file");
    }

    private void splitMoveCompact() throws Exception {
        RecordStore s = RecordStore.openRecordStore("cd", true);
        String path = RmsFiles.SUITE1 + "_d0.db";
        s.addRecord(RmsFiles.bytes(100, 0x55), 0, 100);
        s.addRecord(new byte[] {0x66}, 0, 1);
        s.deleteRecord(1);
        s.addRecord(new byte[] {0x77}, 0, 1);
        layout("a reused block is split", path, 72,
            "00000002 00000000 00000004 00000004 000000A8 00000048 tttttttt tttttttt 00000028 000000C8"
            + "00000003 00000000 00000020 00000001 77" + RmsFiles.fill(15, "55")
            + "FFFFFFFF 00000028 00000060 00000000" + RmsFiles.fill(68, "55") + RmsFiles.fill(12, "00")
            + "00000002 00000048 00000020 00000001 66");
        s.setRecord(3, RmsFiles.bytes(40, 0x88), 0, 40);
        layout("a grown record moves", path, 72,
            "00000002 00000000 00000005 00000004 000000A8 00000028 tttttttt tttttttt 00000028 000000C8"
            + "FFFFFFFF 00000000 00000020 00000088 77" + RmsFiles.fill(15, "55")
            + "00000003 00000028 00000040 00000028" + RmsFiles.fill(40, "88") + RmsFiles.fill(8, "55")
            + "FFFFFFFF 00000048 00000020 00000000" + RmsFiles.fill(4, "55") + RmsFiles.fill(12, "00")
            + "00000002 00000088 00000020 00000001 66");
        int[] order = {2, 3};
        javax.microedition.rms.RecordEnumeration e = s.enumerateRecords(null, null, false);
        for (int i = 0; i < order.length; i++) {
            c.equal(order[i], e.nextRecordId(), "ids from the end of the file, " + i);
        }
        s.setRecord(2, new byte[] {0x67}, 0, 1);
        c.equal(0x67, s.getRecord(2)[0], "a set that keeps the size");
        s.closeRecordStore();
        c.equal(72 + 136, NativeFile.fileSize(path), "compaction cuts the file to the data end");
        layout("the compacted store", path, 72,
            "00000002 00000000 00000006 00000004 00000068 00000000 tttttttt tttttttt 00000028 00000088"
            + "00000003 00000000 00000040 00000028" + RmsFiles.fill(40, "88") + RmsFiles.fill(8, "55")
            + "00000002 00000028 00000020 00000001 67" + RmsFiles.fill(15, "00"));
        s = RecordStore.openRecordStore("cd", false);
        c.equal(40, s.getRecord(3).length, "the moved record survives compaction");
        s.setRecord(3, new byte[] {1}, 0, 1);
        layout("shrinking by 32 or more splits in place", path, 72 + 40,
            "00000003 00000000 00000020 00000001 01" + RmsFiles.fill(15, "88")
            + "FFFFFFFF 00000028 00000020 00000000");
        s.closeRecordStore();
        RecordStore.deleteRecordStore("cd");
    }

    private void reservation() throws Exception {
        RunningSuite.setCurrentSuitePath(RmsFiles.SUITE3);
        RecordStoreFiles.get().reserveSpace(RmsFiles.SUITE3, 10000);
        String path = RmsFiles.SUITE3 + "_d0.db";
        c.equal(10072, NativeFile.fileSize(path), "a reservation of 10000 bytes");
        layout("the reserved free file", path, 0, "52 4D 53 30 00 00 27 58" + RmsFiles.fill(64, "00"));
        c.that(RecordStore.listRecordStores() == null, "a free file lists no store");
        RecordStore s = RecordStore.openRecordStore("ab", true);
        c.equal(10072, NativeFile.fileSize(path), "the first store takes the reserved file");
        layout("its head", path, 0, HEAD_AB);
        s.addRecord(new byte[] {1}, 0, 1);
        s.addRecord(new byte[] {2}, 0, 1);
        s.deleteRecord(1);
        s.closeRecordStore();
        c.equal(72 + 72, NativeFile.fileSize(path), "with the reservation used up compaction cuts the file");
        RecordStoreFiles.get().deleteAll(RmsFiles.SUITE3);
        c.equal(-1, NativeFile.getType(path), "deleteAll removes the suite's stores");
        RunningSuite.setCurrentSuitePath(RmsFiles.SUITE1);
    }

    /** The simple name of what op throws, or "none". */
    private static String outcome(Op op) {
        try {
            op.run();
            return "none";
        } catch (Throwable t) {
            String n = t.getClass().getName();
            return n.substring(n.lastIndexOf('.') + 1);
        }
    }

    private void apiTable() throws Exception {
        final RecordStore s = RecordStore.openRecordStore("api", true);
        final int id = s.addRecord(new byte[] {1, 2, 3}, 0, 3);
        final int gone = s.addRecord(new byte[] {9}, 0, 1);
        s.deleteRecord(gone);
        final RecordStore shared = RecordStore.openRecordStore("shared", true, RecordStore.AUTHMODE_ANY, false);
        shared.addRecord(new byte[] {5}, 0, 1);
        final RecordStore closed = RecordStore.openRecordStore("closed", true);
        closed.closeRecordStore();
        final String name32 = "abcdefghijklmnopqrstuvwxyz012345";
        Object[] table = {
            "an empty name", "IllegalArgumentException", new Op() {
                public void run() throws Exception { RecordStore.openRecordStore("", true); } },
            "a name of 33 characters", "IllegalArgumentException", new Op() {
                public void run() throws Exception { RecordStore.openRecordStore(name32 + "6", true); } },
            "a name of 32 characters", "none", new Op() {
                public void run() throws Exception { RecordStore.openRecordStore(name32, true).closeRecordStore(); } },
            "authmode 2", "IllegalArgumentException", new Op() {
                public void run() throws Exception { RecordStore.openRecordStore("x", true, 2, true); } },
            "a null vendor", "IllegalArgumentException", new Op() {
                public void run() throws Exception { RecordStore.openRecordStore("x", null, "Suite1"); } },
            "an unknown vendor and suite", "RecordStoreNotFoundException", new Op() {
                public void run() throws Exception { RecordStore.openRecordStore("x", "No", "Such"); } },
            "a missing store without create", "RecordStoreNotFoundException", new Op() {
                public void run() throws Exception { RecordStore.openRecordStore("missing", false); } },
            "add with a null array", "NullPointerException", new Op() {
                public void run() throws Exception { s.addRecord(null, 0, 1); } },
            "add with offset 2 and count 3 of four bytes", "ArrayIndexOutOfBoundsException", new Op() {
                public void run() throws Exception { s.addRecord(new byte[4], 2, 3); } },
            "add with a negative count", "ArrayIndexOutOfBoundsException", new Op() {
                public void run() throws Exception { s.addRecord(new byte[4], 0, -1); } },
            "add with an offset at the end", "ArrayIndexOutOfBoundsException", new Op() {
                public void run() throws Exception { s.addRecord(new byte[4], 4, 1); } },
            "set with a null array", "NullPointerException", new Op() {
                public void run() throws Exception { s.setRecord(id, null, 0, 1); } },
            "set beyond the array", "ArrayIndexOutOfBoundsException", new Op() {
                public void run() throws Exception { s.setRecord(id, new byte[4], 2, 3); } },
            "get id 0", "InvalidRecordIDException", new Op() {
                public void run() throws Exception { s.getRecord(0); } },
            "get an id never handed out", "InvalidRecordIDException", new Op() {
                public void run() throws Exception { s.getRecord(99); } },
            "get a deleted id", "InvalidRecordIDException", new Op() {
                public void run() throws Exception { s.getRecord(gone); } },
            "delete a deleted id", "InvalidRecordIDException", new Op() {
                public void run() throws Exception { s.deleteRecord(gone); } },
            "get into a short array", "ArrayIndexOutOfBoundsException", new Op() {
                public void run() throws Exception { s.getRecord(id, new byte[2], 0); } },
            "delete an open store", "RecordStoreException", new Op() {
                public void run() throws Exception { RecordStore.deleteRecordStore("api"); } },
            "delete a missing store", "RecordStoreNotFoundException", new Op() {
                public void run() throws Exception { RecordStore.deleteRecordStore("missing"); } },
            "a closed store's name", "RecordStoreNotOpenException", new Op() {
                public void run() throws Exception { closed.getName(); } },
            "add to a closed store", "RecordStoreNotOpenException", new Op() {
                public void run() throws Exception { closed.addRecord(new byte[1], 0, 1); } },
            "another suite opens a private store", "SecurityException", new Op() {
                public void run() throws Exception {
                    RunningSuite.setCurrentSuitePath(RmsFiles.SUITE2);
                    try {
                        RecordStore.openRecordStore("api", "Vendor1", "Suite1");
                    } finally {
                        RunningSuite.setCurrentSuitePath(RmsFiles.SUITE1);
                    }
                } },
            "another suite adds to a read-only shared store", "SecurityException", new Op() {
                public void run() throws Exception { otherSuite().addRecord(new byte[1], 0, 1); } },
            "another suite changes the mode", "SecurityException", new Op() {
                public void run() throws Exception { otherSuite().setMode(RecordStore.AUTHMODE_ANY, true); } },
            "another suite reads a read-only shared store", "none", new Op() {
                public void run() throws Exception {
                    RecordStore o = otherSuite();
                    if (o.getRecord(1)[0] != 5) {
                        throw new IllegalStateException();
                    }
                } },
            "the owner sets a bad mode", "IllegalArgumentException", new Op() {
                public void run() throws Exception { shared.setMode(3, true); } },
        };
        for (int i = 0; i < table.length; i += 3) {
            c.equal(table[i + 1], outcome((Op) table[i + 2]), (String) table[i]);
        }
        c.equal(1, s.getNumRecords(), "failed adds added nothing");
        c.equal(3, s.getRecord(id).length, "failed sets changed nothing");
        c.equal(1, s.addRecord(new byte[4], 4, 0) > 0 ? 1 : 0, "a count of 0 skips the bounds test");
        c.that(s.getRecord(s.getNextRecordID() - 1) == null, "and adds an empty record");
        RecordStore again = RecordStore.openRecordStore("api", false);
        c.that(again == s, "a second open gives the same object");
        s.closeRecordStore();
        c.equal("api", s.getName(), "still open after one close");
        s.closeRecordStore();
        c.equal("RecordStoreNotOpenException", outcome(new Op() {
            public void run() throws Exception { s.getName(); } }), "closed after the second");
        RecordStore theirs = otherSuite();
        while (isOpen(theirs)) {
            theirs.closeRecordStore();
        }
        shared.setMode(RecordStore.AUTHMODE_ANY, true);
        c.equal("none", outcome(new Op() {
            public void run() throws Exception { otherSuite().addRecord(new byte[1], 0, 1); } }),
            "a store made writable can be changed by another suite that opens it afterwards");
        theirs = otherSuite();
        while (isOpen(theirs)) {
            theirs.closeRecordStore();
        }
        shared.closeRecordStore();
        String[] names = RecordStore.listRecordStores();
        c.equal(4, names == null ? 0 : names.length, "the suite lists its four stores");
    }

    /** Whether a store still answers. */
    private static boolean isOpen(RecordStore s) {
        try {
            s.getName();
            return true;
        } catch (Exception e) {
            return false;
        }
    }

    /** Suite 2's open of suite 1's "shared" store. */
    private static RecordStore otherSuite() throws Exception {
        RunningSuite.setCurrentSuitePath(RmsFiles.SUITE2);
        try {
            return RecordStore.openRecordStore("shared", "Vendor1", "Suite1");
        } finally {
            RunningSuite.setCurrentSuitePath(RmsFiles.SUITE1);
        }
    }

    private void sharing() throws Exception {
        RecordStore mine = RecordStore.openRecordStore("both", true, RecordStore.AUTHMODE_ANY, true);
        RunningSuite.setCurrentSuitePath(RmsFiles.SUITE2);
        RecordStore theirs = RecordStore.openRecordStore("both", "Vendor1", "Suite1");
        int a = theirs.addRecord(new byte[] {1}, 0, 1);
        RunningSuite.setCurrentSuitePath(RmsFiles.SUITE1);
        int b = mine.addRecord(new byte[] {2}, 0, 1);
        c.that(a != b, "two suites' adds to one store get distinct ids");
        c.equal(2, mine.getNumRecords(), "both see both records");
        c.equal(2, theirs.getNumRecords(), "from either side");
        theirs.closeRecordStore();
        mine.closeRecordStore();
        mine = RecordStore.openRecordStore("both", false);
        c.equal(2, mine.getNumRecords(), "and both are stored");
        mine.closeRecordStore();
    }

    /** An add and a set that outgrow the storage quota fail whole; the store works on. */
    private void storageFull() throws Exception {
        RecordStore s = RecordStore.openRecordStore("full", true);
        int a = s.addRecord(RmsFiles.bytes(100, 1), 0, 100);
        int b = s.addRecord(RmsFiles.bytes(50, 2), 0, 50);
        int size = s.getSize();
        int version = s.getVersion();
        int tooMuch = s.getSizeAvailable() + 4096;
        c.equal("RecordStoreFullException", outcome(addOf(s, tooMuch)), "an add beyond the quota");
        c.equal(size, s.getSize(), "leaves the size");
        c.equal(version, s.getVersion(), "and the version");
        c.equal(2, s.getNumRecords(), "and the records");
        c.equal("RecordStoreFullException", outcome(setOf(s, a, tooMuch)), "a set that grows beyond the quota");
        c.equal(100, s.getRecord(a).length, "leaves the record");
        c.equal(1, s.getRecord(a)[99], "and its bytes");
        int d = s.addRecord(new byte[] {3}, 0, 1);
        c.that(d > b, "a later add gets a new id");
        s.closeRecordStore();
        s = RecordStore.openRecordStore("full", false);
        c.equal(3, s.getNumRecords(), "the reopened store has its three records");
        c.equal(50, s.getRecordSize(b), "whole");
        s.closeRecordStore();
    }

    /** An add of n bytes. */
    private static Op addOf(final RecordStore s, final int n) {
        return new Op() {
            public void run() throws Exception { s.addRecord(new byte[n], 0, n); } };
    }

    /** A set of record id to n bytes. */
    private static Op setOf(final RecordStore s, final int id, final int n) {
        return new Op() {
            public void run() throws Exception { s.setRecord(id, new byte[n], 0, n); } };
    }

    private void listeners() throws Exception {
        RecordStore s = RecordStore.openRecordStore("listened", true);
        final int[] seen = new int[3];
        RecordListener thrower = new RecordListener() {
            public void recordAdded(RecordStore st, int id) { throw new RuntimeException("listener"); }
            public void recordChanged(RecordStore st, int id) { throw new RuntimeException("listener"); }
            public void recordDeleted(RecordStore st, int id) { throw new RuntimeException("listener"); }
        };
        RecordListener counter = new RecordListener() {
            public void recordAdded(RecordStore st, int id) { seen[0] = id; }
            public void recordChanged(RecordStore st, int id) { seen[1] = id; }
            public void recordDeleted(RecordStore st, int id) { seen[2] = id; }
        };
        s.addRecordListener(thrower);
        s.addRecordListener(counter);
        s.addRecordListener(counter);
        int id = s.addRecord(new byte[] {1}, 0, 1);
        s.setRecord(id, new byte[] {2, 3}, 0, 2);
        s.deleteRecord(id);
        c.equal(id, seen[0], "added reaches the second listener past a throwing one");
        c.equal(id, seen[1], "changed");
        c.equal(id, seen[2], "deleted");
        c.equal(0, s.getNumRecords(), "a throwing listener undoes nothing");
        s.closeRecordStore();
    }
}

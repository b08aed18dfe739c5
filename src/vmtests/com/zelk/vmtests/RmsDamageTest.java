/*
 * Damaged and foreign store files: a cut file, back links that loop or point forward, a
 * free list with a cycle or into a used block, huge sizes and lengths, ids twice, a bad
 * magic among a suite's files (skipped: it neither blocks other stores nor is listed), and a
 * seeded run of random byte changes over a store file. Every open ends in a store that works
 * or a RecordStoreException, in bounded time.
 */
package com.zelk.vmtests;

import java.util.Random;

import javax.microedition.rms.RecordEnumeration;
import javax.microedition.rms.RecordStore;
import javax.microedition.rms.RecordStoreException;

import com.zelk.io.NativeFile;

public final class RmsDamageTest implements VmTest {
    private Check c;
    private static final String PATH = RmsFiles.SUITE1 + "_d0.db";

    public void run(Check check) throws Throwable {
        c = check;
        RmsFiles.reset();
        byte[] good = makeStore();
        damaged(good);
        foreign();
        fuzz(good);
        RmsFiles.reset();
    }

    /** A store "dmg" with four records and a free block; its file. */
    private byte[] makeStore() throws Exception {
        RecordStore s = RecordStore.openRecordStore("dmg", true);
        s.addRecord(new byte[] {1}, 0, 1);
        s.addRecord(RmsFiles.bytes(20, 2), 0, 20);
        s.addRecord(RmsFiles.bytes(3, 3), 0, 3);
        s.addRecord(RmsFiles.bytes(40, 4), 0, 40);
        s.deleteRecord(2);
        // The open store's file still has its free block; closing would compact it away.
        byte[] b = RmsFiles.read(PATH);
        s.closeRecordStore();
        return b;
    }

    /** What opening "dmg" gives: "ok" (after reading every record), or the exception's simple name. */
    private static String open() {
        RecordStore s = null;
        try {
            s = RecordStore.openRecordStore("dmg", false);
            RecordEnumeration e = s.enumerateRecords(null, null, false);
            while (e.hasNextElement()) {
                e.nextRecord();
            }
            e.destroy();
            int id = s.addRecord(new byte[] {9}, 0, 1);
            s.getRecord(id);
            return "ok";
        } catch (Throwable t) {
            String n = t.getClass().getName();
            return n.substring(n.lastIndexOf('.') + 1);
        } finally {
            if (s != null) {
                try {
                    s.closeRecordStore();
                } catch (Throwable t) {
                    // Only the open's outcome counts.
                }
            }
        }
    }

    private void damaged(byte[] good) throws Exception {
        // Data offsets: header 0; blocks 40 (id 1, 32), 72 (free, 48), 120 (id 3, 32), 152 (id 4, 64).
        RmsFiles.write(PATH, good);
        c.equal("ok", open(), "the undamaged store opens");
        Object[] cases = {
            "the file cut inside the header", new int[] {-1, 100},
            "the file cut inside a block", new int[] {-1, 72 + 130},
            "a back link to itself", new int[] {120 + 4, 120},
            "a back link forwards", new int[] {72 + 4, 152},
            "a free list with a cycle", new int[] {72 + 12, 72},
            "a free list into a used block", new int[] {20, 40},
            "a huge record length", new int[] {152 + 12, 0x7FFFFFF0},
            "a huge block size", new int[] {152 + 8, 0x7FFFFFF0},
            "a block size of 0", new int[] {40 + 8, 0},
            "a huge data end", new int[] {36, 0x7FFFFFF0},
            "a record count above the blocks", new int[] {0, 1000000},
            "the same id twice", new int[] {120, 1},
            "an id at the next id", new int[] {152, 5},
            "a last block that is not last", new int[] {16, 120},
            "a bad authorisation mode", new int[] {4, 7},
            "a first block elsewhere", new int[] {32, 72},
        };
        for (int i = 0; i < cases.length; i += 2) {
            int[] k = (int[]) cases[i + 1];
            if (k[0] == -1) {
                byte[] cut = new byte[k[1]];
                System.arraycopy(good, 0, cut, 0, cut.length);
                RmsFiles.write(PATH, cut);
            } else {
                RmsFiles.write(PATH, good);
                RmsFiles.poke(PATH, k[0], k[1]);
            }
            long start = System.currentTimeMillis();
            c.equal("RecordStoreException", open(), (String) cases[i]);
            c.that(System.currentTimeMillis() - start < 10000, (String) cases[i] + " is refused in bounded time");
        }
        RmsFiles.write(PATH, good);
        c.equal("ok", open(), "the restored store opens again");
    }

    private void foreign() throws Exception {
        RmsFiles.reset();
        RecordStore s = RecordStore.openRecordStore("mine", true);
        s.addRecord(new byte[] {1}, 0, 1);
        s.closeRecordStore();
        byte[] junk = RmsFiles.bytes(200, 0x58);
        RmsFiles.write(RmsFiles.SUITE1 + "_d1.db", junk);
        RmsFiles.write(RmsFiles.SUITE1 + "_d2.db", new byte[] {0x52, 0x4D, 0x53, 0x30});
        RmsFiles.write(RmsFiles.SUITE1 + "_data.txt", junk);
        // A fresh runtime knows no store: run the search through the files again.
        RmsFiles.write(RmsFiles.SUITE1 + "_d3.db", RmsFiles.read(RmsFiles.SUITE1 + "_d0.db"));
        NativeFile.delete(RmsFiles.SUITE1 + "_d0.db");
        String[] names = RecordStore.listRecordStores();
        c.equal(1, names == null ? 0 : names.length, "foreign files are not listed");
        s = RecordStore.openRecordStore("mine", false);
        c.equal(1, s.getNumRecords(), "foreign files do not block the search");
        s.closeRecordStore();
        s = RecordStore.openRecordStore("new one", true);
        c.equal(0, s.getNumRecords(), "nor the creation of a store");
        s.closeRecordStore();
        c.equal(200, NativeFile.fileSize(RmsFiles.SUITE1 + "_d1.db"), "and are never taken over");
    }

    private void fuzz(byte[] good) throws Exception {
        RmsFiles.reset();
        makeStore();
        Random r = new Random(145);
        int opened = 0;
        int refused = 0;
        for (int round = 0; round < 120; round++) {
            byte[] b = new byte[good.length];
            System.arraycopy(good, 0, b, 0, b.length);
            int changes = 1 + r.nextInt(4);
            for (int k = 0; k < changes; k++) {
                int at = 72 + r.nextInt(b.length - 72);
                b[at] = (byte) (r.nextInt(3) == 0 ? 0xFF : r.nextInt(256));
            }
            RmsFiles.write(PATH, b);
            String o = open();
            if (o.equals("ok")) {
                opened++;
            } else if (o.equals("RecordStoreException") || o.equals("InvalidRecordIDException")) {
                refused++;
            } else {
                c.that(false, "round " + round + " of random changes ends in " + o);
            }
        }
        c.equal(120, opened + refused, "every damaged file opens or is refused");
        c.that(refused > 0, "some random changes are refused");
        RmsFiles.write(PATH, good);
    }
}

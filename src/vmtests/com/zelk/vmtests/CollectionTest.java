/*
 * The object space under load: megabytes of garbage allocated around a linked live set that
 * must survive every collection intact, large arrays, weak references cleared once their
 * referent is unreachable while those to live objects are kept, and compaction of a heap
 * left in holes.
 */
package com.zelk.vmtests;

import com.zelk.system.VMRuntime;
import java.lang.ref.WeakReference;

public final class CollectionTest implements VmTest {
    /** A node of the live set. */
    static final class Node {
        final int id;
        final int[] payload;
        Node next;

        Node(int id) {
            this.id = id;
            payload = new int[8];
            for (int i = 0; i < payload.length; i++) {
                payload[i] = id * 31 + i;
            }
        }
    }

    /** Runs the collection checks. */
    public void run(Check c) {
        Node head = null;
        Runtime rt = Runtime.getRuntime();
        long garbage = 0;
        for (int round = 0; round < 2000; round++) {
            if (round % 10 == 0) {
                Node n = new Node(round / 10);
                n.next = head;
                head = n;
            }
            Object[] junk = new Object[16];
            for (int k = 0; k < junk.length; k++) {
                junk[k] = new byte[64 + k];
                garbage += 64 + k;
            }
            String s = "round " + round;
            garbage += s.length() * 2;
        }
        c.that(garbage > 2000000, "a few MB of garbage allocated");
        System.gc();
        c.equal(200, countIntact(head), "the live set survives intact");
        byte[] big = new byte[512 * 1024];
        big[big.length - 1] = 9;
        c.equal(9, big[big.length - 1], "a large array");
        big = null;
        c.that(rt.totalMemory() > 0 && rt.freeMemory() > 0 && rt.freeMemory() <= rt.totalMemory(),
            "free and total memory");
        Object live = new StringBuffer("kept");
        WeakReference toLive = new WeakReference(live);
        WeakReference toDead = makeWeak();
        for (int round = 0; round < 200; round++) {
            Object[] junk = new Object[64];
            for (int k = 0; k < junk.length; k++) {
                junk[k] = new int[32];
            }
        }
        System.gc();
        c.that(toDead.get() == null, "a weak reference to garbage is cleared");
        c.that(toLive.get() == live, "a weak reference to a live object is kept");
        c.equal("kept", live.toString(), "the live referent is intact");
        toLive.clear();
        c.that(toLive.get() == null, "clear empties a weak reference");
        c.equal(200, countIntact(head), "the live set survives the later collections");
        Object[] hashes = new Object[50];
        int[] before = new int[hashes.length];
        for (int k = 0; k < hashes.length; k++) {
            hashes[k] = new Object();
            before[k] = hashes[k].hashCode();
        }
        for (int round = 0; round < 300; round++) {
            Object junk = new int[256];
            junk.hashCode();
        }
        System.gc();
        boolean same = true;
        for (int k = 0; k < hashes.length; k++) {
            same &= hashes[k].hashCode() == before[k];
        }
        c.that(same, "identity hash codes survive moving collections");
        compaction(c, rt);
        // The stress mode collects before every allocation: fewer rounds, and no heap filled.
        boolean stress = System.getProperty("com.zelk.vm.gcStress") != null;
        smallObjects(c, rt, stress ? 300 : 3000);
        if (!stress) {
            smallObjectsRunOut(c);
        }
    }

    /** One granule: the header and one field. */
    static final class One {
        int a;
        One link;
    }

    /** Three granules: the header and twenty words. */
    static final class Many {
        int f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16;
        long wide;
        Many link;

        /** Whether every field still holds what fill(v) put there (or 0 for v == 0). */
        boolean holds(int v) {
            return f0 == v && f1 == v + 1 && f2 == v + 2 && f3 == v + 3 && f4 == v + 4
                && f5 == v + 5 && f6 == v + 6 && f7 == v + 7 && f8 == v + 8 && f9 == v + 9
                && f10 == v + 10 && f11 == v + 11 && f12 == v + 12 && f13 == v + 13
                && f14 == v + 14 && f15 == v + 15 && f16 == v + 16 && wide == (long) v << 33
                || v == 0 && f0 == 0 && f1 == 0 && f2 == 0 && f3 == 0 && f4 == 0 && f5 == 0
                && f6 == 0 && f7 == 0 && f8 == 0 && f9 == 0 && f10 == 0 && f11 == 0
                && f12 == 0 && f13 == 0 && f14 == 0 && f15 == 0 && f16 == 0 && wide == 0
                && link == null;
        }

        /** Sets every field from v. */
        void fill(int v) {
            f0 = v; f1 = v + 1; f2 = v + 2; f3 = v + 3; f4 = v + 4; f5 = v + 5; f6 = v + 6;
            f7 = v + 7; f8 = v + 8; f9 = v + 9; f10 = v + 10; f11 = v + 11; f12 = v + 12;
            f13 = v + 13; f14 = v + 14; f15 = v + 15; f16 = v + 16; wide = (long) v << 33;
        }
    }

    /**
     * Small objects made by compiled code between arrays made by the runtime, in memory that
     * held garbage full of non-zero words: each starts cleared, the kept ones survive moving
     * collections intact, and the heap counts every block taken.
     */
    private static void smallObjects(Check c, Runtime rt, int rounds) {
        One ones = null;
        Many manys = null;
        boolean cleared = true;
        for (int round = 0; round < rounds; round++) {
            int[] junk = new int[5 + round % 40];
            for (int k = 0; k < junk.length; k++) {
                junk[k] = -1;
            }
            One o = new One();
            Many m = new Many();
            cleared &= o.a == 0 && o.link == null && m.holds(0);
            if (round % 7 == 0) {
                o.a = round;
                o.link = ones;
                ones = o;
                m.fill(round);
                m.link = manys;
                manys = m;
            }
            if (round % 1000 == 999 || round == rounds / 2) {
                System.gc();
            }
        }
        c.that(cleared, "small objects start cleared in reused memory");
        int count = 0;
        boolean intact = true;
        int last = (rounds - 1) / 7 * 7;
        int round = last;
        for (One o = ones; o != null; o = o.link, round -= 7) {
            intact &= o.a == round;
            count++;
        }
        round = last;
        for (Many m = manys; m != null; m = m.link, round -= 7) {
            intact &= m.holds(round);
            count++;
        }
        c.equal(2 * (last / 7 + 1), count, "every kept small object is still linked");
        c.that(intact, "kept small objects survive collections intact");
        System.gc();
        // No loop, so no yield point lets another thread allocate in between.
        Object[] held = new Object[6];
        long before = rt.freeMemory();
        held[0] = new One();
        held[1] = new Many();
        held[2] = new One();
        held[3] = new Many();
        held[4] = new One();
        held[5] = new Many();
        c.equal(before - 3 * 32 - 3 * 96, rt.freeMemory(), "the heap counts each block taken");
    }

    /**
     * With the heap held at its size, small objects fill it until the allocation throws
     * OutOfMemoryError; once they are dropped allocation works again.
     */
    private static void smallObjectsRunOut(Check c) {
        System.gc();
        int ceiling = VMRuntime.setHeapCeiling(1);
        Object[] arrays = null;
        One ones = null;
        boolean thrown = false;
        int count = 0;
        try {
            try {
                while (true) {
                    Object[] a = new Object[2];
                    a[0] = new byte[16384];
                    a[1] = arrays;
                    arrays = a;
                }
            } catch (OutOfMemoryError e) {
                // the rest is filled by small objects
            }
            while (true) {
                One o = new One();
                o.link = ones;
                ones = o;
                count++;
            }
        } catch (OutOfMemoryError e) {
            thrown = true;
        } finally {
            arrays = null;
            ones = null;
            VMRuntime.setHeapCeiling(ceiling);
        }
        c.that(thrown, "small objects run out with OutOfMemoryError (" + count + " made)");
        System.gc();
        One after = new One();
        after.a = 5;
        c.equal(5, after.a, "allocation works again once the heap is freed");
    }

    /**
     * Fills the heap with blocks, keeps every other one, then asks for one array larger than
     * any hole left: only a compaction can place it, and the kept blocks must move intact.
     */
    private static void compaction(Check c, Runtime rt) {
        System.gc();
        int blocks = (int) (rt.freeMemory() / 4200);
        byte[][] kept = new byte[(blocks + 1) / 2][];
        for (int i = 0; i < blocks; i++) {
            byte[] b = new byte[4096];
            if (i % 2 == 0) {
                b[0] = (byte) i;
                b[4095] = (byte) (i >> 8);
                kept[i / 2] = b;
            }
        }
        System.gc();
        int size = (int) (rt.freeMemory() * 3 / 4);
        byte[] big = null;
        try {
            big = new byte[size];
        } catch (OutOfMemoryError e) {
            big = null;
        }
        c.that(size > 3 * 4096 * 100 && big != null && big.length == size,
            "an array larger than every hole fits after compaction (" + size + " bytes)");
        boolean intact = true;
        for (int k = 0; k < kept.length; k++) {
            int i = 2 * k;
            intact &= kept[k][0] == (byte) i && kept[k][4095] == (byte) (i >> 8);
        }
        c.that(intact, "kept blocks move intact");
    }

    /** A weak reference whose referent nothing else holds. */
    private static WeakReference makeWeak() {
        return new WeakReference(new StringBuffer("gone"));
    }

    /** Counts the nodes of the list whose payload is unchanged. */
    private static int countIntact(Node head) {
        int count = 0;
        for (Node n = head; n != null; n = n.next) {
            boolean ok = true;
            for (int i = 0; i < n.payload.length; i++) {
                ok &= n.payload[i] == n.id * 31 + i;
            }
            if (ok) {
                count++;
            }
        }
        return count;
    }
}

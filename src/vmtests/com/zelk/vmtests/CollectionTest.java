/*
 * The object space under load: megabytes of garbage allocated around a linked live set that
 * must survive every collection intact, large arrays, weak references cleared once their
 * referent is unreachable while those to live objects are kept, and compaction of a heap
 * left in holes.
 */
package com.zelk.vmtests;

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

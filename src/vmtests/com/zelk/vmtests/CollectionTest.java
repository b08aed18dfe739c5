/*
 * The object space under load: megabytes of garbage allocated around a linked live set that
 * must survive every collection intact, large arrays, and weak references cleared once their
 * referent is unreachable while those to live objects are kept.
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

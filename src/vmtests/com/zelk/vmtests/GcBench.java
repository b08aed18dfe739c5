/*
 * Collector benchmark in a running VM (a start class of the test image, run by
 * bench/gc_bench.py): builds the live set of the collector's native benchmark (a list of
 * nodes, each holding an int array, with an unreachable node and array allocated after each
 * live pair, so the live objects lie between garbage) inside the running Java side, then runs
 * as many full collections (collection and compaction) as the first argument says: the first
 * moves the live set down over the garbage, later ones find nothing to move. The second
 * argument is the live set in KB (2048 when not given). Prints the live bytes built and the
 * heap's bytes in use, then "bench done".
 */
package com.zelk.vmtests;

import com.zelk.system.VMRuntime;

public final class GcBench {
    /** Block bytes of a Node and of an int[12] (each one 64-byte block, as in the native bench). */
    private static final int NODE_BLOCK = 64;
    private static final int ARRAY_BLOCK = 64;

    /** The list's head: the live set's one root. */
    static Node root;

    /** A list node: 36 bytes of instance (a 64-byte block) with three references. */
    static final class Node {
        int id;
        int payload;
        Node next;
        int[] data;
        Object spare;
        int pad;

        Node(int id, int payload) {
            this.id = id;
            this.payload = payload;
        }
    }

    /** No instances. */
    private GcBench() {
    }

    /** Builds about liveBytes of live pairs between as much garbage; returns the bytes built. */
    private static int build(int liveBytes) {
        int built = 0;
        int id = 0;
        Object sink = null;
        while (built < liveBytes) {
            Node n = new Node(id++, 1);
            n.next = root;
            root = n;
            built += NODE_BLOCK;
            n.data = new int[12];
            built += ARRAY_BLOCK;
            // Garbage right behind the pair; the sink keeps the allocations from being dropped.
            sink = new Node(-id, 0);
            sink = new int[12];
        }
        return sink == null ? 0 : built;
    }

    /** The live pairs still reachable (the list walked), to check that the collections kept them. */
    private static int count() {
        int n = 0;
        for (Node p = root; p != null; p = p.next) {
            if (p.data == null || p.data.length != 12 || p.payload != 1) {
                throw new RuntimeException("node " + p.id + " damaged");
            }
            n++;
        }
        return n;
    }

    /** Builds the live set, runs the collections the first argument asks for and reports. */
    public static void main(String[] args) {
        int collections = args.length > 0 ? Integer.parseInt(args[0]) : 2;
        int kb = args.length > 1 ? Integer.parseInt(args[1]) : 2048;
        int live = build(kb * 1024);
        for (int i = 0; i < collections; i++) {
            VMRuntime.collectGarbageIfLow(100);
        }
        long inUse = VMRuntime.totalMemory() - VMRuntime.freeMemory();
        System.out.println("in a running VM: live " + live + " bytes in " + count() + " pairs, heap in use after "
            + inUse + " bytes");
        System.out.println("bench done");
    }
}

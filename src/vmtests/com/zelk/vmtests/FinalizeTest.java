/*
 * Finalization: unreachable finalizable objects get finalize exactly once and reachable ones
 * never; an object that finalize stores away lives on and is not finalized again; finalizers
 * that throw, allocate and collect, or wait for a lock the test holds leave the VM sound; a
 * subclass of a finalizable class and a class finalizable only through an interface keep
 * every field intact (the finalization link word lies under none of them), also across
 * megabytes of garbage with a live set and a compaction that moves them.
 *
 * Objects are made and dropped in helper methods, so that no frame of the checking code
 * still holds them; finalize runs on the VM thread between slices, and System.gc hands over
 * to it before it returns, so settle() only has to collect until the counts arrive.
 */
package com.zelk.vmtests;

import com.zelk.system.Finalizable;

public final class FinalizeTest implements VmTest {
    /** How often finalize ran, by object id. */
    static final int[] RUNS = new int[8000];
    /** Objects whose fields finalize found changed. */
    static int damaged;
    /** The lock a waiting finalizer needs. */
    static final Object LOCK = new Object();

    /** A finalizable class with fields of every width around its link word. */
    static class Tracked implements Finalizable {
        final byte tag;
        final int id;
        final long stamp;
        final int[] payload;

        Tracked(int id) {
            this.id = id;
            tag = (byte) (id * 7);
            stamp = id * 1000003L + 7;
            payload = new int[4 + id % 5];
            payload[0] = id;
            payload[payload.length - 1] = ~id;
        }

        /** Whether every field still holds what the constructor stored. */
        boolean intact() {
            return tag == (byte) (id * 7) && stamp == id * 1000003L + 7 && payload != null
                && payload.length == 4 + id % 5 && payload[0] == id && payload[payload.length - 1] == ~id;
        }

        public void finalize() {
            RUNS[id]++;
            if (!intact()) {
                damaged++;
            }
        }
    }

    /** A subclass of a finalizable class: its fields follow the inherited link word. */
    static final class TrackedChild extends Tracked {
        final short small;
        final Object more;
        final long wide;

        TrackedChild(int id) {
            super(id);
            small = (short) (id * 3);
            more = "child " + id;
            wide = ~(long) id << 20;
        }

        boolean intact() {
            return super.intact() && small == (short) (id * 3) && ("child " + id).equals(more)
                && wide == ~(long) id << 20;
        }
    }

    /** A plain class with fields of its own. */
    static class Plain {
        int a;
        Object b;
        byte c;
    }

    /** A resource interface that makes its implementors finalizable. */
    interface Resource extends Finalizable {
        /** The resource's number. */
        int handle();
    }

    /** Finalizable only through an interface, below a plain superclass. */
    static final class ViaInterface extends Plain implements Resource {
        final long h;
        final boolean open;
        final Object name;

        ViaInterface(int id) {
            a = id;
            b = new int[] {id, id + 1};
            c = (byte) id;
            h = id * 65537L;
            open = true;
            name = "resource " + id;
        }

        public int handle() {
            return a;
        }

        boolean intact() {
            int[] pair = (int[]) b;
            return pair[0] == a && pair[1] == a + 1 && c == (byte) a && h == a * 65537L && open
                && ("resource " + a).equals(name);
        }

        public void finalize() {
            RUNS[a]++;
            if (!intact()) {
                damaged++;
            }
        }
    }

    /** Stores itself where the test finds it again. */
    static final class Resurrector extends Tracked {
        static Resurrector saved;
        Resurrector next;

        Resurrector(int id) {
            super(id);
        }

        public void finalize() {
            super.finalize();
            next = saved;
            saved = this;
        }
    }

    /** Throws from finalize, a different kind by id. */
    static final class Thrower extends Tracked {
        Thrower(int id) {
            super(id);
        }

        public void finalize() {
            super.finalize();
            switch (id % 4) {
                case 0:
                    throw new IllegalStateException("finalize " + id);
                case 1: {
                    Object none = null;
                    none.hashCode();
                    break;
                }
                case 2: {
                    int[] small = new int[1];
                    small[id] = 1;
                    break;
                }
                default:
                    throw new OutOfMemoryError("not really");
            }
        }
    }

    /** Allocates, interns and collects from finalize. */
    static final class Allocator extends Tracked {
        Allocator(int id) {
            super(id);
        }

        public void finalize() {
            int[][] junk = new int[64][];
            for (int i = 0; i < junk.length; i++) {
                junk[i] = new int[100];
            }
            String s = ("allocated by " + id).intern();
            if (id % 2 == 0) {
                System.gc();
            }
            if (s.length() > 0 && junk[63].length == 100) {
                super.finalize();
            }
        }
    }

    /** Needs LOCK in finalize. */
    static final class Waiter extends Tracked {
        static int entered;

        Waiter(int id) {
            super(id);
        }

        public void finalize() {
            entered++;
            synchronized (LOCK) {
                super.finalize();
            }
        }
    }

    /** A node of the live set of the compaction check. */
    static final class Node {
        final Tracked item;
        final byte[] filler;
        Node next;

        Node(Tracked item) {
            this.item = item;
            filler = new byte[200];
            filler[199] = (byte) item.id;
        }
    }

    /** Runs the finalization checks. */
    public void run(Check c) throws Throwable {
        onceAndNever(c);
        subclassAndInterface(c);
        resurrection(c);
        throwing(c);
        allocating(c);
        waiting(c);
        acrossCompaction(c);
        c.equal(0, damaged, "no finalizer found a field changed");
    }

    // ---- the checks ----

    /** Dropped objects are finalized once, kept ones never, until they are dropped too. */
    private static void onceAndNever(Check c) throws InterruptedException {
        Tracked[] kept = makeTracked(0, 200);
        settle(0, 200, 100);
        c.equal(100, countRuns(0, 200, 1), "each dropped object is finalized once");
        c.equal(0, countKeptRuns(kept), "reachable objects are never finalized");
        c.equal(100, countIntact(kept), "reachable finalizable objects stay intact");
        churn(2);
        settle(0, 200, 100);
        c.equal(100, countRuns(0, 200, 1), "later collections finalize nobody twice");
        kept = null;
        settle(0, 200, 200);
        c.equal(200, countRuns(0, 200, 1), "the kept half is finalized once dropped");
    }

    /** Subclass and interface-only finalizable classes keep their fields. */
    private static void subclassAndInterface(Check c) throws InterruptedException {
        Object[] kept = makeMixed(1000, 1400);
        churn(3);
        settle(1000, 1400, 200);
        c.equal(200, countRuns(1000, 1400, 1), "dropped subclass and interface objects are finalized once");
        c.equal(200, countMixedIntact(kept), "kept subclass and interface objects stay intact");
        c.equal(0, countMixedRuns(kept), "kept subclass and interface objects are not finalized");
        kept = null;
        settle(1000, 1400, 400);
        c.equal(400, countRuns(1000, 1400, 1), "all of them finalized once when dropped");
    }

    /** An object stored away by finalize lives on and is not finalized again. */
    private static void resurrection(Check c) throws InterruptedException {
        makeResurrectors(2000, 2010);
        settle(2000, 2010, 10);
        c.equal(10, countSaved(), "finalize stored every object away");
        churn(2);
        settle(2000, 2010, 10);
        c.equal(10, countRuns(2000, 2010, 1), "a resurrected object is not finalized again");
        c.equal(10, countSaved(), "resurrected objects survive later collections intact");
        Resurrector.saved = null;
        churn(2);
        settle(2000, 2010, 10);
        c.equal(10, countRuns(2000, 2010, 1), "nor once it is dropped a second time");
    }

    /** Finalizers that throw do not stop the others or disturb the VM. */
    private static void throwing(Check c) throws InterruptedException {
        makeThrowers(2100, 2140);
        settle(2100, 2140, 40);
        c.equal(40, countRuns(2100, 2140, 1), "throwing finalizers and their neighbours all ran once");
        String caught = null;
        try {
            throw new IllegalArgumentException("still works");
        } catch (IllegalArgumentException e) {
            caught = e.getMessage();
        }
        c.equal("still works", caught, "exceptions work after ignored finalizer exceptions");
    }

    /** Finalizers that allocate and collect. */
    private static void allocating(Check c) throws InterruptedException {
        makeAllocators(2200, 2230);
        settle(2200, 2230, 30);
        c.equal(30, countRuns(2200, 2230, 1), "finalizers that allocate and collect ran once");
    }

    /** A finalizer that needs a lock the test holds waits for it, then runs. */
    private static void waiting(Check c) throws InterruptedException {
        makeWaiter(2300);
        synchronized (LOCK) {
            System.gc();
            Thread.sleep(30);
            c.equal(1, Waiter.entered, "System.gc handed over to the finalizer");
            c.equal(0, RUNS[2300], "the finalizer waits while the test holds its lock");
        }
        settle(2300, 2301, 1);
        c.equal(1, RUNS[2300], "the waiting finalizer ran once the lock was free");
    }

    /**
     * A few MB of garbage with a live set of finalizable objects, then a compaction that moves
     * them: the finalization list survives the moves, the live ones stay intact and unfinalized,
     * and once dropped each is finalized once with its fields intact.
     */
    private static void acrossCompaction(Check c) throws InterruptedException {
        Node live = makeLiveSet(3000, 3300);
        long garbage = churn(12);
        c.that(garbage > 2000000, "a few MB of garbage (" + garbage + " bytes)");
        c.that(compact(), "an array larger than every hole was placed");
        settle(3000, 3300, 150);
        c.equal(150, countRuns(3000, 3300, 1), "the dropped half was finalized once");
        c.equal(150, countLiveIntact(live), "the live half moved intact and unfinalized");
        live = null;
        settle(3000, 3300, 300);
        c.equal(300, countRuns(3000, 3300, 1), "the live half is finalized once after the moves");
    }

    // ---- makers (their frames are gone before anything is checked) ----

    /** Objects from..to-1; the even ones are returned, the odd ones dropped. */
    private static Tracked[] makeTracked(int from, int to) {
        Tracked[] kept = new Tracked[(to - from) / 2];
        for (int id = from; id < to; id++) {
            Tracked t = new Tracked(id);
            if ((id - from) % 2 == 0) {
                kept[(id - from) / 2] = t;
            }
        }
        return kept;
    }

    /** Subclass and interface objects by turns; every other one of each is returned. */
    private static Object[] makeMixed(int from, int to) {
        Object[] kept = new Object[(to - from) / 2];
        for (int id = from; id < to; id++) {
            Object o = (id / 2) % 2 == 0 ? (Object) new TrackedChild(id) : new ViaInterface(id);
            if (id % 2 == 0) {
                kept[(id - from) / 2] = o;
            }
        }
        return kept;
    }

    private static void makeResurrectors(int from, int to) {
        for (int id = from; id < to; id++) {
            new Resurrector(id);
        }
    }

    /** Throwers with plain finalizable objects between them. */
    private static void makeThrowers(int from, int to) {
        for (int id = from; id < to; id++) {
            if (id % 2 == 0) {
                new Thrower(id);
            } else {
                new Tracked(id);
            }
        }
    }

    private static void makeAllocators(int from, int to) {
        for (int id = from; id < to; id++) {
            new Allocator(id);
        }
    }

    private static void makeWaiter(int id) {
        new Waiter(id);
    }

    /** A list of objects from..to-1 by turns of both finalizable kinds; odd ids are dropped. */
    private static Node makeLiveSet(int from, int to) {
        Node head = null;
        for (int id = from; id < to; id++) {
            Tracked t = id % 3 == 0 ? new TrackedChild(id) : new Tracked(id);
            if (id % 2 == 0) {
                Node n = new Node(t);
                n.next = head;
                head = n;
            }
            byte[] gap = new byte[300 + id % 64];
            gap[0] = 1;
        }
        return head;
    }

    // ---- helpers ----

    /**
     * Collects until the objects from..to-1 have run finalize at least expected times in all
     * (or about two seconds passed), then a few more times so that a second run would show.
     */
    private static void settle(int from, int to, int expected) throws InterruptedException {
        for (int i = 0; i < 100 && sumRuns(from, to) < expected; i++) {
            System.gc();
            if (sumRuns(from, to) < expected) {
                Thread.sleep(20);
            }
        }
        for (int i = 0; i < 3; i++) {
            System.gc();
            Thread.sleep(5);
        }
    }

    /** Allocates rounds of about 200 KB of short-lived garbage; returns the bytes. */
    private static long churn(int rounds) {
        long bytes = 0;
        for (int r = 0; r < rounds; r++) {
            for (int k = 0; k < 400; k++) {
                Object[] junk = new Object[8];
                for (int j = 0; j < junk.length; j++) {
                    junk[j] = new byte[40 + j * 8];
                    bytes += 40 + j * 8;
                }
                bytes += 48;
            }
        }
        return bytes;
    }

    /**
     * Leaves the heap in holes (every other block kept), then asks for one array larger than
     * any hole: only a compaction places it. True when it was placed.
     */
    private static boolean compact() {
        Runtime rt = Runtime.getRuntime();
        System.gc();
        int blocks = (int) (rt.freeMemory() / 4200);
        byte[][] kept = new byte[(blocks + 1) / 2][];
        for (int i = 0; i < blocks; i++) {
            byte[] b = new byte[4096];
            if (i % 2 == 0) {
                kept[i / 2] = b;
            }
        }
        System.gc();
        int size = (int) (rt.freeMemory() * 3 / 4);
        try {
            byte[] big = new byte[size];
            return big.length == size && kept.length > 0;
        } catch (OutOfMemoryError e) {
            return false;
        }
    }

    private static int sumRuns(int from, int to) {
        int n = 0;
        for (int id = from; id < to; id++) {
            n += RUNS[id];
        }
        return n;
    }

    /** How many of from..to-1 ran finalize exactly `times` times. */
    private static int countRuns(int from, int to, int times) {
        int n = 0;
        for (int id = from; id < to; id++) {
            n += RUNS[id] == times ? 1 : 0;
        }
        return n;
    }

    private static int countKeptRuns(Tracked[] kept) {
        int n = 0;
        for (int i = 0; i < kept.length; i++) {
            n += RUNS[kept[i].id];
        }
        return n;
    }

    private static int countIntact(Tracked[] kept) {
        int n = 0;
        for (int i = 0; i < kept.length; i++) {
            n += kept[i].intact() ? 1 : 0;
        }
        return n;
    }

    private static int countMixedIntact(Object[] kept) {
        int n = 0;
        for (int i = 0; i < kept.length; i++) {
            Object o = kept[i];
            boolean ok = o instanceof TrackedChild ? ((TrackedChild) o).intact() : ((ViaInterface) o).intact();
            n += ok ? 1 : 0;
        }
        return n;
    }

    private static int countMixedRuns(Object[] kept) {
        int n = 0;
        for (int i = 0; i < kept.length; i++) {
            Object o = kept[i];
            n += RUNS[o instanceof TrackedChild ? ((TrackedChild) o).id : ((ViaInterface) o).handle()];
        }
        return n;
    }

    /** The saved resurrectors that are intact and ran finalize exactly once. */
    private static int countSaved() {
        int n = 0;
        for (Resurrector r = Resurrector.saved; r != null && n < 1000; r = r.next) {
            n += r.intact() && RUNS[r.id] == 1 ? 1 : 0;
        }
        return n;
    }

    private static int countLiveIntact(Node head) {
        int n = 0;
        for (Node x = head; x != null; x = x.next) {
            boolean ok = x.item.intact() && RUNS[x.item.id] == 0 && x.filler[199] == (byte) x.item.id;
            n += ok ? 1 : 0;
        }
        return n;
    }
}

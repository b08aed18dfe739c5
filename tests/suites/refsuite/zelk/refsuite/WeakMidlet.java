/*
 * A MIDlet that uses weak references as CLDC 1.1 suites do: referents it holds survive every
 * collection and compaction as the same objects with their contents, referents only weakly
 * held are cleared, clear() clears, a subclass keeps its own reference fields strongly, many
 * references behave together, and a Thread never started that only a weak reference names
 * goes with its slot. One line per case, then the MIDlet ends itself.
 */
package zelk.refsuite;

import java.lang.ref.Reference;
import java.lang.ref.WeakReference;
import javax.microedition.midlet.MIDlet;

public class WeakMidlet extends MIDlet {
    /** How many references the case of many makes, and every how many its referent is held. */
    static final int MANY = 10000;
    static final int HELD_EVERY = 100;
    /** How many cache entries the subclass case makes (every other one with a held referent). */
    static final int ENTRIES = 100;
    /** How many threads the thread case leaves unstarted: more than the thread table holds. */
    static final int THREADS = 100;
    /** Garbage made between live objects, so that a compaction moves them. */
    static Object[] litter;
    /** Set by the thread that the thread case starts at its end. */
    static int ran;

    protected void startApp() {
        try {
            System.out.println("weak: held: " + held());
            System.out.println("weak: dropped: " + dropped());
            System.out.println("weak: clear: " + cleared());
            System.out.println("weak: subclass: " + subclass());
            System.out.println("weak: many: " + many());
            System.out.println("weak: thread: " + thread());
            System.out.println("weak: api: " + api());
        } catch (Throwable t) {
            System.out.println("weak: failed: " + t);
        }
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    /** Collections with garbage made between them, so that live objects move. */
    static void collect() {
        for (int round = 0; round < 2; round++) {
            litter = new Object[64];
            for (int i = 0; i < litter.length; i++) {
                litter[i] = new int[16 + i];
            }
            litter = null;
            System.gc();
        }
    }

    /** An int array of n values start, start + 1, ... */
    static int[] values(int start, int n) {
        int[] a = new int[n];
        for (int i = 0; i < n; i++) {
            a[i] = start + i;
        }
        return a;
    }

    /** Whether a holds the values that values(start, n) gave. */
    static boolean intact(Object o, int start, int n) {
        if (!(o instanceof int[]) || ((int[]) o).length != n) {
            return false;
        }
        int[] a = (int[]) o;
        for (int i = 0; i < n; i++) {
            if (a[i] != start + i) {
                return false;
            }
        }
        return true;
    }

    /** A referent held by the caller: the same object after collections, its values intact. */
    static String held() {
        litter = new Object[] {new int[200], new int[300]};
        int[] kept = values(7, 100);
        WeakReference r = new WeakReference(kept);
        litter = null;
        collect();
        collect();
        // Read once: kept is not used after the comparison, so only got holds the array then.
        Object got = r.get();
        return (got == kept ? "same object" : "another object " + got)
            + (intact(got, 7, 100) ? ", 100 values kept" : ", values lost");
    }

    /** A weak reference whose referent nothing else holds. */
    static WeakReference toGarbage(int n) {
        return new WeakReference(values(n, n));
    }

    /** A referent only weakly held is cleared by the next collection. */
    static String dropped() {
        WeakReference r = toGarbage(500);
        collect();
        return r.get() == null ? "cleared" : "kept " + r.get();
    }

    /** clear() clears at once and for good; the referent itself lives on. */
    static String cleared() {
        int[] kept = values(3, 10);
        WeakReference r = new WeakReference(kept);
        r.clear();
        String now = r.get() == null ? "null" : "not null";
        collect();
        return now + (r.get() == null ? ", still null" : ", back") + (intact(kept, 3, 10) ? ", referent kept" : ", referent lost");
    }

    /** Cache entries: every other referent held; keys, values and links are the entries' own. */
    static String subclass() {
        Object[] referents = new Object[ENTRIES];
        Entry first = null;
        for (int i = ENTRIES - 1; i >= 0; i--) {
            int[] referent = values(1000 * i, 8);
            if (i % 2 == 0) {
                referents[i] = referent;
            }
            Entry e = new Entry(referent, "key" + i, values(i, 20), i);
            e.next = first;
            first = e;
            litter = new Object[] {new int[i + 1]};
        }
        litter = null;
        collect();
        int count = 0;
        int cleared = 0;
        int keptReferents = 0;
        int keptValues = 0;
        int wrong = 0;
        for (Entry e = first; e != null; e = e.next, count++) {
            int i = e.number;
            if (i % 2 != 0) {
                cleared += e.get() == null ? 1 : 0;
                wrong += e.get() == null ? 0 : 1;
            } else if (e.get() == referents[i] && intact(e.get(), 1000 * i, 8)) {
                keptReferents++;
            } else {
                wrong++;
            }
            if (e.key.equals("key" + i) && intact(e.value, i, 20) && i == count) {
                keptValues++;
            }
        }
        return count + " entries, " + cleared + " cleared, " + keptReferents + " held referents kept, "
            + keptValues + " keys and values kept, " + wrong + " wrong";
    }

    /** Many references to garbage and to held referents: the first cleared, the others kept. */
    static String many() {
        WeakReference[] refs = new WeakReference[MANY];
        Object[] kept = new Object[MANY / HELD_EVERY];
        for (int i = 0; i < MANY; i++) {
            int[] referent = values(i, 2);
            refs[i] = new WeakReference(referent);
            if (i % HELD_EVERY == 0) {
                kept[i / HELD_EVERY] = referent;
            }
        }
        collect();
        int cleared = 0;
        int keptSame = 0;
        int wrong = 0;
        for (int i = 0; i < MANY; i++) {
            Object o = refs[i].get();
            if (i % HELD_EVERY != 0) {
                cleared += o == null ? 1 : 0;
                wrong += o == null ? 0 : 1;
            } else if (o == kept[i / HELD_EVERY] && intact(o, i, 2)) {
                keptSame++;
            } else {
                wrong++;
            }
        }
        return cleared + " cleared, " + keptSame + " held kept with their values, " + wrong + " wrong";
    }

    /** A weak reference to a Thread never started, which nothing else holds. */
    static WeakReference toUnstartedThread(int i) {
        Thread t = new Thread(new Runnable() {
            public void run() {
                ran++;
            }
        });
        return new WeakReference(t);
    }

    /** Threads never started and only weakly held go, with their slots: more than the table holds. */
    static String thread() throws InterruptedException {
        WeakReference[] refs = new WeakReference[THREADS];
        for (int i = 0; i < THREADS; i++) {
            refs[i] = toUnstartedThread(i);
        }
        collect();
        int cleared = 0;
        for (int i = 0; i < THREADS; i++) {
            cleared += refs[i].get() == null ? 1 : 0;
        }
        Thread last = new Thread(new Runnable() {
            public void run() {
                ran++;
            }
        });
        WeakReference lastRef = new WeakReference(last);
        last.start();
        last.join();
        return cleared + " of " + THREADS + " cleared, a new one ran " + ran + " time(s)"
            + (lastRef.get() == last ? ", its reference kept" : ", its reference lost");
    }

    /** The classes as the API has them. */
    static String api() throws ClassNotFoundException {
        Object r = new WeakReference(null);
        Class c = Class.forName("java.lang.ref.WeakReference");
        return (r instanceof Reference ? "a WeakReference is a Reference" : "not a Reference")
            + ", " + c.getName() + (c.isInstance(r) ? " found by name" : " another class")
            + (((Reference) r).get() == null ? ", of null gets null" : "");
    }
}

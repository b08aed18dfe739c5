/*
 * Record enumerations: the cursor over a table of steps, the store's order, kept-updated
 * insertions with and without a comparator, deletions under the cursor, filters and
 * comparators that throw, destroy, and a reader and a writer thread on one store with a
 * kept-updated enumeration, which must both finish.
 */
package com.zelk.vmtests;

import javax.microedition.rms.RecordComparator;
import javax.microedition.rms.RecordEnumeration;
import javax.microedition.rms.RecordFilter;
import javax.microedition.rms.RecordStore;

public final class RmsEnumTest implements VmTest {
    private Check c;

    /** Orders records by their first byte. */
    static final class ByFirstByte implements RecordComparator {
        public int compare(byte[] a, byte[] b) {
            int x = a == null ? -1 : a[0];
            int y = b == null ? -1 : b[0];
            return x < y ? PRECEDES : x > y ? FOLLOWS : EQUIVALENT;
        }
    }

    public void run(Check check) throws Throwable {
        c = check;
        RmsFiles.reset();
        RecordStore s = RecordStore.openRecordStore("enum", true);
        for (int i = 1; i <= 3; i++) {
            s.addRecord(new byte[] {(byte) (10 * i)}, 0, 1);
        }
        cursor(s);
        keptUpdated(s);
        throwing(s);
        s.closeRecordStore();
        RecordStore.deleteRecordStore("enum");
        readerAndWriter();
        RmsFiles.reset();
    }

    /** The step's result: the id, or "X" when it throws InvalidRecordIDException. */
    private static String step(RecordEnumeration e, char op) {
        try {
            switch (op) {
            case 'n':
                return String.valueOf(e.nextRecordId());
            case 'p':
                return String.valueOf(e.previousRecordId());
            case 'r':
                e.reset();
                return "r";
            case 'h':
                return e.hasNextElement() ? "t" : "f";
            default:
                return e.hasPreviousElement() ? "t" : "f";
            }
        } catch (Exception x) {
            return "X";
        }
    }

    private void cursor(RecordStore s) throws Exception {
        RecordEnumeration e = s.enumerateRecords(null, null, false);
        c.equal(3, e.numRecords(), "three records");
        // n next, p previous, h hasNext, H hasPrevious, r reset; the store's order is 3 2 1.
        String[] table = {
            "n", "3",
            "r p", "r 1",
            "r n H", "r 3 f",
            "r n n H", "r 3 2 t",
            "r n n n n", "r 3 2 1 X",
            "r n n n h", "r 3 2 1 f",
            "r p p p p", "r 1 2 3 X",
            "r n n p p", "r 3 2 3 X",
            "r n p n", "r 3 X 2",
            "r h H", "r t t",
        };
        for (int i = 0; i < table.length; i += 2) {
            StringBuffer got = new StringBuffer();
            String ops = table[i];
            for (int k = 0; k < ops.length(); k += 2) {
                if (k > 0) {
                    got.append(' ');
                }
                got.append(step(e, ops.charAt(k)));
            }
            c.equal(table[i + 1], got.toString(), "cursor steps " + ops);
        }
        e.destroy();
        try {
            e.numRecords();
            c.that(false, "numRecords after destroy throws");
        } catch (IllegalStateException x) {
            c.that(true, "numRecords after destroy throws");
        }
    }

    private void keptUpdated(RecordStore s) throws Exception {
        RecordEnumeration plain = s.enumerateRecords(null, null, true);
        RecordEnumeration sorted = s.enumerateRecords(null, new ByFirstByte(), true);
        c.equal(10, sorted.nextRecord()[0], "sorted by the first byte");
        sorted.reset();
        int id4 = s.addRecord(new byte[] {25}, 0, 1);
        c.equal(id4, plain.nextRecordId(), "a new id comes first without a comparator");
        StringBuffer order = new StringBuffer();
        while (sorted.hasNextElement()) {
            order.append(sorted.nextRecord()[0]).append(' ');
        }
        c.equal("10 20 25 30 ", order.toString(), "a comparator keeps the order on add");
        s.setRecord(1, new byte[] {40}, 0, 1);
        sorted.reset();
        order = new StringBuffer();
        while (sorted.hasNextElement()) {
            order.append(sorted.nextRecord()[0]).append(' ');
        }
        c.equal("20 25 30 40 ", order.toString(), "and on change");
        plain.reset();
        int first = plain.nextRecordId();
        s.deleteRecord(first);
        int second = plain.nextRecordId();
        c.that(second != first, "deleting the record just returned: the next call returns the following one");
        c.equal(3, plain.numRecords(), "three left");
        plain.keepUpdated(false);
        s.addRecord(new byte[] {50}, 0, 1);
        c.equal(3, plain.numRecords(), "not kept updated: unchanged");
        plain.rebuild();
        c.equal(4, plain.numRecords(), "until rebuilt");
        plain.destroy();
        sorted.destroy();
    }

    private void throwing(RecordStore s) throws Exception {
        RecordFilter filter = new RecordFilter() {
            public boolean matches(byte[] r) {
                if (r[0] == 30) {
                    throw new RuntimeException("filter");
                }
                return true;
            }
        };
        RecordEnumeration e = s.enumerateRecords(filter, null, false);
        c.equal(s.getNumRecords() - 1, e.numRecords(), "a throwing filter leaves its record out of a rebuild");
        RecordComparator bad = new RecordComparator() {
            public int compare(byte[] a, byte[] b) {
                throw new RuntimeException("comparator");
            }
        };
        RecordEnumeration f = s.enumerateRecords(null, bad, true);
        c.equal(s.getNumRecords(), f.numRecords(), "a throwing comparator stops nothing");
        s.addRecord(new byte[] {60}, 0, 1);
        c.equal(s.getNumRecords(), f.numRecords(), "nor an insertion");
        f.destroy();
        e.destroy();
    }

    /** Counts finished loops of the two threads. */
    static final class Progress {
        int writer;
        int reader;
        Throwable failure;
    }

    private void readerAndWriter() throws Exception {
        final RecordStore s = RecordStore.openRecordStore("threads", true);
        for (int i = 0; i < 8; i++) {
            s.addRecord(new byte[] {(byte) i}, 0, 1);
        }
        final RecordEnumeration e = s.enumerateRecords(null, new ByFirstByte(), true);
        final Progress p = new Progress();
        final int rounds = 60;
        Thread writer = new Thread() {
            public void run() {
                try {
                    for (int i = 0; i < rounds; i++) {
                        int id = s.addRecord(new byte[] {(byte) (i % 50)}, 0, 1);
                        s.setRecord(id, new byte[] {(byte) (i % 7), 1, 2}, 0, 3);
                        s.deleteRecord(id);
                        Thread.yield();
                        synchronized (p) {
                            p.writer++;
                        }
                    }
                } catch (Throwable t) {
                    p.failure = t;
                }
            }
        };
        Thread reader = new Thread() {
            public void run() {
                try {
                    for (int i = 0; i < rounds; i++) {
                        e.reset();
                        while (e.hasNextElement()) {
                            try {
                                e.nextRecord();
                            } catch (javax.microedition.rms.InvalidRecordIDException x) {
                                // The writer deleted it between the steps.
                            }
                        }
                        if (i % 10 == 0) {
                            e.rebuild();
                        }
                        synchronized (p) {
                            p.reader++;
                        }
                    }
                } catch (Throwable t) {
                    p.failure = t;
                }
            }
        };
        writer.start();
        reader.start();
        for (int waited = 0; waited < 600; waited++) {
            synchronized (p) {
                if (p.writer == rounds && p.reader == rounds || p.failure != null) {
                    break;
                }
            }
            Thread.sleep(100);
        }
        c.that(p.failure == null, "neither thread failed: " + p.failure);
        c.equal(rounds, p.writer, "the writer finished");
        c.equal(rounds, p.reader, "the reader finished");
        c.equal(8, e.numRecords(), "the enumeration followed every change");
        e.destroy();
        s.closeRecordStore();
    }
}

/*
 * The enumeration that RecordStore.enumerateRecords returns: an array of record ids chosen
 * by an optional filter and ordered by an optional comparator, with a two-way cursor; kept
 * updated, it listens to its store and patches the array on every add, change and delete.
 *
 * Lock order: the store's lock, then the enumeration. Listener calls arrive with the store's
 * lock held; every operation here that reads records takes the store's lock before its own
 * monitor, so a reading thread and a writing thread never wait on each other.
 * Exceptions of filters and comparators are application failures: they never reach the caller.
 */
package javax.microedition.rms;

final class RecordEnumerationImpl implements RecordEnumeration, RecordListener {
    private RecordStore store;
    private RecordFilter filter;
    private RecordComparator comparator;
    private boolean keepUpdated;
    private int nextIndex;
    private int prevIndex;
    private int[] ids;
    /** The store's lock, kept after destroy so late listener calls still order correctly. */
    private final Object storeLock;

    /** An enumeration of store's records. */
    RecordEnumerationImpl(RecordStore store, RecordFilter filter, RecordComparator comparator, boolean keepUpdated) {
        this.store = store;
        this.filter = filter;
        this.comparator = comparator;
        this.storeLock = store.lock;
        ids = new int[0];
        nextIndex = -1;
        prevIndex = -1;
        keepUpdated(keepUpdated);
        if (!keepUpdated) {
            rebuild();
        }
    }

    /** IllegalStateException after destroy. */
    private void checkAlive() {
        if (store == null) {
            throw new IllegalStateException();
        }
    }

    public int numRecords() {
        synchronized (this) {
            checkAlive();
            return ids.length;
        }
    }

    public int nextRecordId() throws InvalidRecordIDException {
        synchronized (this) {
            checkAlive();
            int i = nextIndex < 0 ? 0 : nextIndex;
            if (i >= ids.length) {
                throw new InvalidRecordIDException();
            }
            nextIndex = i + 1;
            prevIndex = i - 1;
            return ids[i];
        }
    }

    public int previousRecordId() throws InvalidRecordIDException {
        synchronized (this) {
            checkAlive();
            int i = nextIndex < 0 ? ids.length - 1 : prevIndex;
            if (i < 0) {
                throw new InvalidRecordIDException();
            }
            prevIndex = i - 1;
            nextIndex = i + 1;
            return ids[i];
        }
    }

    public byte[] nextRecord() throws InvalidRecordIDException, RecordStoreNotOpenException, RecordStoreException {
        synchronized (storeLock) {
            synchronized (this) {
                checkAlive();
                return store.getRecord(nextRecordId());
            }
        }
    }

    public byte[] previousRecord()
            throws InvalidRecordIDException, RecordStoreNotOpenException, RecordStoreException {
        synchronized (storeLock) {
            synchronized (this) {
                checkAlive();
                return store.getRecord(previousRecordId());
            }
        }
    }

    public boolean hasNextElement() {
        RecordStore s = store;
        checkAlive();
        if (!s.isOpen()) {
            return false;
        }
        synchronized (this) {
            return ids.length > 0 && nextIndex < ids.length;
        }
    }

    public boolean hasPreviousElement() {
        RecordStore s = store;
        checkAlive();
        if (!s.isOpen()) {
            return false;
        }
        synchronized (this) {
            return ids.length > 0 && (nextIndex < 0 || prevIndex >= 0);
        }
    }

    public void reset() {
        synchronized (this) {
            checkAlive();
            nextIndex = -1;
            prevIndex = -1;
        }
    }

    public void rebuild() {
        synchronized (storeLock) {
            synchronized (this) {
                checkAlive();
                int[] all = store.getRecordIDs();
                if (all == null) {
                    all = new int[0];
                }
                int[] kept = all;
                if (filter != null) {
                    int[] chosen = new int[all.length];
                    int n = 0;
                    for (int i = 0; i < all.length; i++) {
                        if (matches(all[i], false)) {
                            chosen[n++] = all[i];
                        }
                    }
                    kept = new int[n];
                    System.arraycopy(chosen, 0, kept, 0, n);
                }
                ids = kept;
                if (comparator != null) {
                    try {
                        sort(0, ids.length - 1);
                    } catch (RecordStoreException e) {
                        // The array stays as far as the sort got.
                    }
                }
                nextIndex = -1;
                prevIndex = -1;
            }
        }
    }

    public void keepUpdated(boolean flag) {
        RecordStore s;
        synchronized (this) {
            checkAlive();
            if (flag == keepUpdated) {
                return;
            }
            keepUpdated = flag;
            s = store;
        }
        if (flag) {
            s.addRecordListener(this);
            rebuild();
        } else {
            s.removeRecordListener(this);
        }
    }

    public boolean isKeptUpdated() {
        checkAlive();
        return keepUpdated;
    }

    public void destroy() {
        RecordStore s;
        boolean listening;
        synchronized (this) {
            checkAlive();
            s = store;
            listening = keepUpdated;
            store = null;
            filter = null;
            comparator = null;
            ids = null;
        }
        if (listening) {
            s.removeRecordListener(this);
        }
    }

    // ---- listener (called with the store's lock held) ----

    public void recordAdded(RecordStore recordStore, int recordId) {
        synchronized (storeLock) {
            synchronized (this) {
                if (store == null) {
                    return;
                }
                insert(recordId);
            }
        }
    }

    public void recordChanged(RecordStore recordStore, int recordId) {
        synchronized (storeLock) {
            synchronized (this) {
                if (store == null) {
                    return;
                }
                int p = positionOf(recordId);
                if (p < 0) {
                    return;
                }
                removeAt(p);
                insert(recordId);
            }
        }
    }

    public void recordDeleted(RecordStore recordStore, int recordId) {
        synchronized (this) {
            if (store == null) {
                return;
            }
            int p = positionOf(recordId);
            if (p >= 0) {
                removeAt(p);
            }
        }
    }

    // ---- helpers (the caller holds the store's lock and this) ----

    /** Whether record id passes the filter; a record that cannot be read gives unreadable. */
    private boolean matches(int id, boolean whenFilterThrows) {
        byte[] data;
        try {
            data = store.getRecord(id);
        } catch (RecordStoreException e) {
            return false;
        }
        try {
            return filter.matches(data);
        } catch (Throwable t) {
            return whenFilterThrows;
        }
    }

    /** Inserts id at the front and bubbles it towards the end by the comparator. */
    private void insert(int id) {
        if (filter != null && !matches(id, true)) {
            return;
        }
        int[] grown = new int[ids.length + 1];
        grown[0] = id;
        System.arraycopy(ids, 0, grown, 1, ids.length);
        ids = grown;
        int k = 0;
        if (comparator != null) {
            try {
                while (k < ids.length - 1) {
                    int r;
                    try {
                        r = comparator.compare(store.getRecord(ids[k]), store.getRecord(ids[k + 1]));
                    } catch (RecordStoreException e) {
                        throw e;
                    } catch (Throwable t) {
                        k++;
                        continue;
                    }
                    if (r != RecordComparator.FOLLOWS) {
                        break;
                    }
                    int t = ids[k];
                    ids[k] = ids[k + 1];
                    ids[k + 1] = t;
                    k++;
                }
            } catch (RecordStoreException e) {
                k = 0;
            }
        }
        if (k <= prevIndex) {
            nextIndex++;
            prevIndex++;
        }
    }

    /** The last position of id, or -1. */
    private int positionOf(int id) {
        for (int i = ids.length - 1; i >= 0; i--) {
            if (ids[i] == id) {
                return i;
            }
        }
        return -1;
    }

    /** Removes the element at p, keeping the cursor on its elements. */
    private void removeAt(int p) {
        int[] shrunk = new int[ids.length - 1];
        System.arraycopy(ids, 0, shrunk, 0, p);
        System.arraycopy(ids, p + 1, shrunk, p, ids.length - p - 1);
        ids = shrunk;
        if (p <= nextIndex) {
            nextIndex--;
        }
        if (p <= prevIndex) {
            prevIndex--;
        }
    }

    /** Quicksort of ids[lo..hi] by the records' order; records are read for every comparison. */
    private void sort(int lo, int hi) throws RecordStoreException {
        if (hi <= lo) {
            return;
        }
        byte[] pivot = store.getRecord(ids[(lo + hi) / 2]);
        int i = lo;
        int j = hi;
        while (i <= j) {
            while (i < hi && compare(ids[i], pivot, RecordComparator.PRECEDES) == RecordComparator.PRECEDES) {
                i++;
            }
            while (j > lo && compare(ids[j], pivot, RecordComparator.FOLLOWS) == RecordComparator.FOLLOWS) {
                j--;
            }
            if (i <= j) {
                int t = ids[i];
                ids[i] = ids[j];
                ids[j] = t;
                i++;
                j--;
            }
        }
        if (lo < j) {
            sort(lo, j);
        }
        if (i < hi) {
            sort(i, hi);
        }
    }

    /** The comparator's answer for record id against pivot; whenThrows when it throws. */
    private int compare(int id, byte[] pivot, int whenThrows) throws RecordStoreException {
        byte[] data = store.getRecord(id);
        try {
            return comparator.compare(data, pivot);
        } catch (Throwable t) {
            return whenThrows;
        }
    }
}

/*
 * Record stores of the MIDP profile: named stores of byte-array records that outlive the
 * MIDlet, each owned by one suite. This is the public layer: opening, deleting and listing
 * stores of the running suite, the table of open stores that lets several opens share one
 * object, the authorisation checks, the argument checks and the listener calls. Storage is
 * RecordStoreImpl.
 *
 * Locks: the static operations (and the last close, which may compact the file) serialize
 * on the class; record operations hold the store's lock, which every opener of the same
 * store shares. An enumeration takes the store's lock before its own (RecordEnumerationImpl),
 * the same order as the listener calls that arrive with the store's lock held.
 */
package javax.microedition.rms;

import com.zelk.ams.RunningSuite;
import com.zelk.system.ObjectList;

public class RecordStore {
    /** Only the owning suite may open the store. */
    public static final int AUTHMODE_PRIVATE = 0;
    /** Every suite may open the store. */
    public static final int AUTHMODE_ANY = 1;

    /** Listener event: a record was added. */
    static final int RECORD_ADDED = 18;
    /** Listener event: a record was changed. */
    static final int RECORD_CHANGED = 19;
    /** Listener event: a record was deleted. */
    static final int RECORD_DELETED = 20;
    /** The longest store name. */
    private static final int MAX_NAME_LENGTH = 32;

    /** Every open RecordStore. */
    private static final ObjectList openStores = new ObjectList(4, 4);

    static {
        RecordStoreFilesImpl.install();
    }

    RecordStoreImpl impl;
    final Object lock;
    String openerPath;
    String ownerPath;
    String name;
    int openCount;
    int authmode;
    ObjectList listeners;

    /** A store object over impl. */
    private RecordStore(RecordStoreImpl impl, Object lock, String opener, String owner, String name) {
        this.impl = impl;
        this.lock = lock;
        this.openerPath = opener;
        this.ownerPath = owner;
        this.name = name;
        this.openCount = 1;
        this.authmode = impl.authmode;
        this.listeners = new ObjectList(3, 0);
    }

    // ---- static operations ----

    /** Opens the running suite's store name, creating it when asked. */
    public static RecordStore openRecordStore(String recordStoreName, boolean createIfNecessary)
            throws RecordStoreException, RecordStoreFullException, RecordStoreNotFoundException {
        return openStore(null, recordStoreName, createIfNecessary, AUTHMODE_PRIVATE);
    }

    /** The same with the authorisation mode and writable flag of a new store. */
    public static RecordStore openRecordStore(String recordStoreName, boolean createIfNecessary, int authmode,
            boolean writable) throws RecordStoreException, RecordStoreFullException, RecordStoreNotFoundException {
        return openStore(null, recordStoreName, createIfNecessary, storedMode(authmode, writable));
    }

    /** Opens store name of the installed suite with vendor and suite name. */
    public static RecordStore openRecordStore(String recordStoreName, String vendorName, String suiteName)
            throws RecordStoreException, RecordStoreNotFoundException {
        if (vendorName == null || suiteName == null) {
            throw new IllegalArgumentException();
        }
        String owner = RunningSuite.suitePathOf(vendorName, suiteName);
        if (owner == null) {
            throw new RecordStoreNotFoundException();
        }
        return openStore(owner, recordStoreName, false, AUTHMODE_PRIVATE);
    }

    /** The header's mode for a public (authmode, writable) pair. */
    private static int storedMode(int authmode, boolean writable) {
        if (authmode != AUTHMODE_PRIVATE && authmode != AUTHMODE_ANY) {
            throw new IllegalArgumentException();
        }
        return authmode == AUTHMODE_ANY && !writable ? 2 : authmode;
    }

    /** The running suite's storage path; RecordStoreException when no suite runs. */
    private static String caller() throws RecordStoreException {
        String path = RunningSuite.currentSuitePath();
        if (path == null) {
            throw new RecordStoreException();
        }
        return path;
    }

    /** Opens or shares the store (owner null: the running suite's). */
    private static synchronized RecordStore openStore(String owner, String name, boolean create, int mode)
            throws RecordStoreException {
        if (name == null) {
            throw new NullPointerException();
        }
        if (name.length() == 0 || name.length() > MAX_NAME_LENGTH) {
            throw new IllegalArgumentException();
        }
        String caller = caller();
        if (owner == null) {
            owner = caller;
        }
        RecordStore sameStore = null;
        synchronized (openStores) {
            for (int i = 0; i < openStores.size(); i++) {
                RecordStore s = (RecordStore) openStores.elementAt(i);
                if (s == null || !s.ownerPath.equals(owner) || !s.name.equals(name)) {
                    continue;
                }
                if (s.openerPath.equals(caller)) {
                    s.openCount++;
                    return s;
                }
                sameStore = s;
            }
        }
        RecordStore s;
        if (sameStore != null) {
            // Another suite has the store open: both share its storage and lock, so their
            // changes never overwrite each other's header; the owner check still applies.
            RecordStoreImpl impl = sameStore.impl;
            if (impl.authmode == AUTHMODE_PRIVATE && !owner.equals(caller)) {
                throw new SecurityException();
            }
            impl.openCount++;
            s = new RecordStore(impl, sameStore.lock, caller, owner, name);
        } else {
            RecordStoreImpl impl = new RecordStoreImpl(caller, owner, name, create, mode);
            s = new RecordStore(impl, new Object(), caller, owner, name);
        }
        synchronized (openStores) {
            openStores.addToFreeSlot(s);
        }
        return s;
    }

    /** Deletes the running suite's store name, which must not be open. */
    public static synchronized void deleteRecordStore(String recordStoreName)
            throws RecordStoreException, RecordStoreNotFoundException {
        String caller = caller();
        synchronized (openStores) {
            for (int i = 0; i < openStores.size(); i++) {
                RecordStore s = (RecordStore) openStores.elementAt(i);
                if (s != null && s.ownerPath.equals(caller) && s.name.equals(recordStoreName)) {
                    throw new RecordStoreException();
                }
            }
        }
        RecordStoreImpl.deleteStore(caller, recordStoreName);
    }

    /** The names of the running suite's stores; null when it has none. */
    public static synchronized String[] listRecordStores() {
        String caller = RunningSuite.currentSuitePath();
        return caller == null ? null : RecordStoreFile.list(caller);
    }

    // ---- instance operations ----

    /** Registers a listener (once). */
    public void addRecordListener(RecordListener listener) {
        synchronized (lock) {
            if (!listeners.contains(listener)) {
                listeners.addElement(listener);
            }
        }
    }

    /** Unregisters a listener. */
    public void removeRecordListener(RecordListener listener) {
        synchronized (lock) {
            listeners.removeElement(listener);
        }
    }

    /** Changes the authorisation mode (owner only). */
    public void setMode(int authmode, boolean writable) throws RecordStoreException {
        checkOwner();
        int mode = storedMode(authmode, writable);
        synchronized (lock) {
            checkOpen();
            impl.setMode(mode);
        }
    }

    /** The store's name. */
    public String getName() throws RecordStoreNotOpenException {
        checkOpen();
        return name;
    }

    /** The store's version (each change raises it). */
    public int getVersion() throws RecordStoreNotOpenException {
        checkOpen();
        return impl.version;
    }

    /** The number of records. */
    public int getNumRecords() throws RecordStoreNotOpenException {
        checkOpen();
        return impl.numRecords;
    }

    /** The bytes the store occupies. */
    public int getSize() throws RecordStoreNotOpenException {
        checkOpen();
        return impl.dataEnd;
    }

    /** The bytes still available for records. */
    public int getSizeAvailable() throws RecordStoreNotOpenException {
        checkOpen();
        return impl.availableSize();
    }

    /** The time of the last change in milliseconds. */
    public long getLastModified() throws RecordStoreNotOpenException {
        checkOpen();
        return impl.lastModified;
    }

    /** The id the next added record gets. */
    public int getNextRecordID() throws RecordStoreNotOpenException, RecordStoreException {
        checkOpen();
        return impl.nextRecordId;
    }

    /** Adds a record of numBytes from data[offset..]; its id. */
    public int addRecord(byte[] data, int offset, int numBytes)
            throws RecordStoreNotOpenException, RecordStoreException, RecordStoreFullException {
        if (numBytes != 0) {
            if (data == null) {
                throw new NullPointerException();
            }
            if (offset >= data.length || offset < 0 || numBytes < 0 || offset > data.length - numBytes) {
                throw new ArrayIndexOutOfBoundsException();
            }
        }
        synchronized (lock) {
            checkOpen();
            checkWritable();
            int id = impl.addRecord(data, offset, numBytes);
            notifyListeners(RECORD_ADDED, id);
            return id;
        }
    }

    /** Deletes record recordId. */
    public void deleteRecord(int recordId)
            throws RecordStoreNotOpenException, InvalidRecordIDException, RecordStoreException {
        synchronized (lock) {
            checkOpen();
            checkWritable();
            impl.deleteRecord(recordId);
            notifyListeners(RECORD_DELETED, recordId);
        }
    }

    /** The length of record recordId. */
    public int getRecordSize(int recordId)
            throws RecordStoreNotOpenException, InvalidRecordIDException, RecordStoreException {
        synchronized (lock) {
            checkOpen();
            return impl.getRecordSize(recordId);
        }
    }

    /** Copies record recordId into buffer[offset..]; its length. */
    public int getRecord(int recordId, byte[] buffer, int offset)
            throws RecordStoreNotOpenException, InvalidRecordIDException, RecordStoreException {
        synchronized (lock) {
            checkOpen();
            return impl.getRecord(recordId, buffer, offset);
        }
    }

    /** A copy of record recordId; null for an empty record. */
    public byte[] getRecord(int recordId)
            throws RecordStoreNotOpenException, InvalidRecordIDException, RecordStoreException {
        synchronized (lock) {
            checkOpen();
            return impl.getRecord(recordId);
        }
    }

    /** Replaces record recordId by numBytes of newData[offset..]. */
    public void setRecord(int recordId, byte[] newData, int offset, int numBytes)
            throws RecordStoreNotOpenException, InvalidRecordIDException, RecordStoreException,
            RecordStoreFullException {
        synchronized (lock) {
            checkOpen();
            checkWritable();
            if (numBytes > 0) {
                if (newData == null) {
                    throw new NullPointerException();
                }
                if (offset < 0 || offset > newData.length - numBytes) {
                    throw new ArrayIndexOutOfBoundsException();
                }
            } else if (numBytes < 0) {
                throw new ArrayIndexOutOfBoundsException();
            }
            impl.setRecord(recordId, newData, offset, numBytes);
            notifyListeners(RECORD_CHANGED, recordId);
        }
    }

    /** Ends one open; the last one closes the store. */
    public void closeRecordStore() throws RecordStoreNotOpenException, RecordStoreException {
        synchronized (lock) {
            checkOpen();
            openCount--;
            if (openCount > 0) {
                return;
            }
            listeners.removeAllElements();
            // Leaving the table and closing (which may replace the file) are one step for
            // the static operations, so no open can start on a file that is being closed.
            synchronized (RecordStore.class) {
                synchronized (openStores) {
                    int i = openStores.indexOf(this, 0);
                    if (i >= 0) {
                        openStores.setElementAt(null, i);
                    }
                }
                impl.close();
            }
        }
    }

    /** An enumeration of the records. */
    public RecordEnumeration enumerateRecords(RecordFilter filter, RecordComparator comparator, boolean keepUpdated)
            throws RecordStoreNotOpenException {
        checkOpen();
        return new RecordEnumerationImpl(this, filter, comparator, keepUpdated);
    }

    // ---- package-internal ----

    /** Whether the store is open. */
    boolean isOpen() {
        return openCount > 0;
    }

    /** The ids of all records (see RecordStoreImpl). */
    int[] getRecordIDs() {
        synchronized (lock) {
            return impl.getRecordIDs();
        }
    }

    /** Calls every listener for event code with id; a listener's failure does not stop the others. */
    void notifyListeners(int code, int id) {
        // A snapshot: a listener may add or remove listeners, or change the store again.
        Object[] current = new Object[listeners.size()];
        listeners.copyInto(current);
        for (int i = 0; i < current.length; i++) {
            RecordListener listener = (RecordListener) current[i];
            try {
                if (code == RECORD_ADDED) {
                    listener.recordAdded(this, id);
                } else if (code == RECORD_CHANGED) {
                    listener.recordChanged(this, id);
                } else if (code == RECORD_DELETED) {
                    listener.recordDeleted(this, id);
                }
            } catch (Throwable t) {
                // A listener is application code: its failure is not the caller's.
            }
        }
    }

    /** RecordStoreNotOpenException when closed. */
    private void checkOpen() throws RecordStoreNotOpenException {
        if (openCount <= 0) {
            throw new RecordStoreNotOpenException();
        }
    }

    /** SecurityException unless the opener owns the store. */
    private void checkOwner() {
        if (!openerPath.equals(ownerPath)) {
            throw new SecurityException();
        }
    }

    /** The opener may change the store: mode 1, or the owner. */
    private void checkWritable() {
        if (authmode != AUTHMODE_ANY) {
            checkOwner();
        }
    }
}

/*
 * One open record store: its 40-byte header (record count, authorisation mode, version, next
 * id, last block, free-list head, last change, first block, data end), its records as blocks
 * that tile the data area with back links, a first-fit free list through the free blocks'
 * length fields, and a compaction when the store closes with free blocks.
 *
 * Every change is one journalled operation of the store file: it happens whole or, when it
 * fails or the runtime stops in the middle, not at all; a failed operation also takes the
 * header values back from the file. Compaction writes the compacted store as a new file that
 * replaces the old one. Opening checks the header and walks every block, the back links and
 * the free list against the file, in time bounded by the file's size.
 */
package javax.microedition.rms;

import java.io.IOException;

import com.zelk.system.Sorter;

final class RecordStoreImpl {
    /** Bytes of the store header; the first block lies here. */
    static final int HEADER_SIZE = 40;
    /** Bytes moved at a time by compaction. */
    static final int COMPACT_COPY_SIZE = 128;

    String name;
    String ownerPath;
    int openCount;
    RecordStoreFile file;
    RecordCache cache;
    int nextRecordId;
    int version;
    int authmode;
    int numRecords;
    long lastModified;
    int lastBlock;
    int savedLastBlock;
    int firstFree;
    int firstBlock;
    int dataEnd;
    int savedDataEnd;
    byte[] headerBuffer = new byte[HEADER_SIZE];

    /** Opens (or with create makes) store name of owner for the suite at caller. */
    RecordStoreImpl(String caller, String owner, String name, boolean create, int mode)
            throws RecordStoreException {
        this.name = name;
        this.ownerPath = owner;
        nextRecordId = 1;
        firstBlock = HEADER_SIZE;
        dataEnd = HEADER_SIZE;
        cache = new RecordCache();
        file = new RecordStoreFile();
        try {
            authmode = mode;
            lastModified = System.currentTimeMillis();
            file.open(owner, name, create, headerBytes());
            if (!file.found && !create) {
                file.close();
                throw new RecordStoreNotFoundException();
            }
            if (file.found) {
                readHeader();
                checkStore();
            }
            openCount = 1;
            if (authmode == 0 && !owner.equals(caller)) {
                file.close();
                throw new SecurityException();
            }
        } catch (IOException e) {
            closeQuietly();
            throw new RecordStoreException();
        } catch (RecordStoreException e) {
            closeQuietly();
            throw e;
        }
    }

    /** Closes the file, ignoring a failure (the open failed already). */
    private void closeQuietly() {
        try {
            file.close();
        } catch (IOException e) {
            // Nothing is written on this path.
        }
    }

    /** Deletes closed store name of owner. */
    static void deleteStore(String owner, String name) throws RecordStoreException {
        RecordStoreFile f = new RecordStoreFile();
        try {
            f.open(owner, name, false, null);
            if (!f.found) {
                f.close();
                throw new RecordStoreNotFoundException();
            }
            if (!f.delete()) {
                throw new RecordStoreException();
            }
        } catch (IOException e) {
            throw new RecordStoreException();
        }
    }

    // ---- header ----

    /** The header's 40 bytes from the fields. */
    private byte[] headerBytes() {
        byte[] b = headerBuffer;
        RecordJournal.putInt(b, 0, numRecords);
        RecordJournal.putInt(b, 4, authmode);
        RecordJournal.putInt(b, 8, version);
        RecordJournal.putInt(b, 12, nextRecordId);
        RecordJournal.putInt(b, 16, lastBlock);
        RecordJournal.putInt(b, 20, firstFree);
        RecordJournal.putInt(b, 24, (int) (lastModified >>> 32));
        RecordJournal.putInt(b, 28, (int) lastModified);
        RecordJournal.putInt(b, 32, firstBlock);
        RecordJournal.putInt(b, 36, dataEnd);
        return b;
    }

    /** Stamps the time and writes the header. */
    private void writeHeader() throws IOException {
        lastModified = System.currentTimeMillis();
        file.write(0, headerBytes(), 0, HEADER_SIZE);
    }

    /** Reads the header into the fields; IOException when it is cut short. */
    private void readHeader() throws IOException {
        byte[] b = headerBuffer;
        if (file.read(0, b, 0, HEADER_SIZE) != HEADER_SIZE) {
            throw new IOException("damaged store: header cut short");
        }
        numRecords = RecordJournal.getInt(b, 0);
        authmode = RecordJournal.getInt(b, 4);
        version = RecordJournal.getInt(b, 8);
        nextRecordId = RecordJournal.getInt(b, 12);
        lastBlock = RecordJournal.getInt(b, 16);
        firstFree = RecordJournal.getInt(b, 20);
        lastModified = ((long) RecordJournal.getInt(b, 24) << 32) | (RecordJournal.getInt(b, 28) & 0xFFFFFFFFL);
        firstBlock = RecordJournal.getInt(b, 32);
        dataEnd = RecordJournal.getInt(b, 36);
    }

    /**
     * Checks the header against the file and walks the blocks from the first to the data end:
     * sizes, back links, ids (distinct, below the next id), lengths, the record count, the
     * last block and the free list (members free, no cycle). IOException when anything fails.
     */
    private void checkStore() throws IOException {
        int data = file.dataLength();
        // The last block's tail after its record may never have been written, so the file
        // can end up to a block granule before the data end, never more.
        if (firstBlock != HEADER_SIZE || dataEnd < HEADER_SIZE || dataEnd > data + 32
                || (dataEnd - HEADER_SIZE) % 16 != 0 || authmode < 0 || authmode > 2
                || numRecords < 0 || numRecords > (dataEnd - HEADER_SIZE) / 16 || nextRecordId < 1
                || numRecords >= nextRecordId) {
            throw new IOException("damaged store: header");
        }
        int blocks = (dataEnd - HEADER_SIZE) / 16;
        int[] ids = new int[numRecords];
        int[] free = new int[blocks];
        int used = 0;
        int freeCount = 0;
        int prev = 0;
        RecordBlock b = new RecordBlock(this);
        for (int at = HEADER_SIZE; at < dataEnd; at += b.size) {
            b.load(at);
            if (b.prevOffset != prev) {
                throw new IOException("damaged store: back link at " + at);
            }
            if (at + RecordBlock.HEADER_SIZE + (b.inUse() ? b.length : 0) > data) {
                throw new IOException("damaged store: block beyond the file at " + at);
            }
            if (b.inUse()) {
                if (used == numRecords) {
                    throw new IOException("damaged store: record count");
                }
                ids[used++] = b.id;
            } else {
                free[freeCount++] = at;
            }
            prev = at;
        }
        if (used != numRecords || prev != lastBlock) {
            throw new IOException("damaged store: record count or last block");
        }
        Sorter.sort(ids);
        for (int i = 1; i < used; i++) {
            if (ids[i] == ids[i - 1]) {
                throw new IOException("damaged store: id " + ids[i] + " twice");
            }
        }
        boolean[] seen = new boolean[freeCount];
        for (int at = firstFree; at != 0; ) {
            int k = indexOf(free, freeCount, at);
            if (k < 0 || seen[k]) {
                throw new IOException("damaged store: free list at " + at);
            }
            seen[k] = true;
            b.load(at);
            at = b.length;
        }
    }

    /** The index of v in the ascending a[0..n), or -1. */
    private static int indexOf(int[] a, int n, int v) {
        int lo = 0;
        int hi = n - 1;
        while (lo <= hi) {
            int mid = (lo + hi) >>> 1;
            if (a[mid] < v) {
                lo = mid + 1;
            } else if (a[mid] > v) {
                hi = mid - 1;
            } else {
                return mid;
            }
        }
        return -1;
    }

    // ---- operations ----

    /** Starts a journalled operation. */
    private void begin() throws RecordStoreNotOpenException {
        if (file == null || file.file == null) {
            throw new RecordStoreNotOpenException();
        }
        savedLastBlock = lastBlock;
        savedDataEnd = dataEnd;
        file.begin();
    }

    /** Ends the operation; a failing commit undoes it. */
    private void commit() throws RecordStoreException {
        try {
            file.commit();
        } catch (IOException e) {
            undo();
            throw new RecordStoreException();
        }
    }

    /** Undoes the failed operation in the file and takes the header values back from it. */
    private void undo() {
        file.abort();
        cache.clear();
        try {
            readHeader();
        } catch (IOException e) {
            lastBlock = savedLastBlock;
            dataEnd = savedDataEnd;
        }
    }

    /** Adds a record of n bytes from data[off..] (null data: an empty record); the new id. */
    int addRecord(byte[] data, int off, int n) throws RecordStoreException {
        begin();
        boolean done = false;
        try {
            int id = nextRecordId;
            RecordBlock b = allocate(id, n);
            try {
                if (data != null) {
                    b.writeData(data, off);
                }
            } catch (IOException e) {
                throw new RecordStoreFullException();
            }
            nextRecordId++;
            numRecords++;
            version++;
            writeHeader();
            commit();
            cache.put(b);
            done = true;
            return id;
        } catch (IOException e) {
            throw new RecordStoreException();
        } finally {
            if (!done) {
                undo();
            }
        }
    }

    /** Deletes record id. */
    void deleteRecord(int id) throws RecordStoreException {
        begin();
        boolean done = false;
        try {
            RecordBlock b = findBlock(id, false);
            cache.remove(id);
            release(b);
            numRecords--;
            version++;
            writeHeader();
            commit();
            done = true;
        } catch (IOException e) {
            throw new RecordStoreException();
        } finally {
            if (!done) {
                undo();
            }
        }
    }

    /** Replaces record id by n bytes of data[off..]. */
    void setRecord(int id, byte[] data, int off, int n) throws RecordStoreException {
        begin();
        boolean done = false;
        try {
            RecordBlock b = findBlock(id, false);
            RecordBlock result;
            if (n <= b.size - RecordBlock.HEADER_SIZE) {
                if (b.size - RecordBlock.blockSize(n) >= 32) {
                    split(b, RecordBlock.blockSize(n));
                }
                b.length = n;
                b.writeHeader();
                if (data != null) {
                    b.writeData(data, off);
                }
                result = b;
            } else {
                cache.remove(id);
                RecordBlock nb = allocate(id, n);
                if (b.prevOffset == nb.offset && nb.offset + nb.size < b.offset) {
                    b.prevOffset = nb.offset + nb.size;
                }
                try {
                    if (data != null) {
                        nb.writeData(data, off);
                    }
                } catch (IOException e) {
                    throw new RecordStoreFullException();
                }
                release(b);
                result = nb;
            }
            version++;
            writeHeader();
            commit();
            cache.put(result);
            done = true;
        } catch (IOException e) {
            throw new RecordStoreException();
        } finally {
            if (!done) {
                undo();
            }
        }
    }

    /** The length of record id. */
    int getRecordSize(int id) throws RecordStoreException {
        requireOpen();
        try {
            return findBlock(id, true).length;
        } catch (IOException e) {
            throw new RecordStoreException();
        }
    }

    /** Copies record id into buffer[offset..]; its length. */
    int getRecord(int id, byte[] buffer, int offset) throws RecordStoreException {
        requireOpen();
        try {
            RecordBlock b = findBlock(id, true);
            if (offset < 0 || b.length > buffer.length - offset) {
                throw new ArrayIndexOutOfBoundsException();
            }
            b.readData(buffer, offset);
            return b.length;
        } catch (IOException e) {
            throw new RecordStoreException();
        }
    }

    /** A copy of record id; null for an empty record. */
    byte[] getRecord(int id) throws RecordStoreException {
        requireOpen();
        try {
            RecordBlock b = findBlock(id, true);
            if (b.length == 0) {
                return null;
            }
            byte[] data = new byte[b.length];
            b.readData(data, 0);
            return data;
        } catch (IOException e) {
            throw new RecordStoreException();
        }
    }

    /** The ids of all records from the last block back to the first; null when closed or unreadable. */
    int[] getRecordIDs() {
        if (file == null || file.file == null) {
            return null;
        }
        int[] ids = new int[numRecords];
        int n = 0;
        try {
            RecordBlock b = new RecordBlock(this);
            for (int at = lastBlock; at != 0 && n < ids.length; at = b.prevOffset) {
                b.load(at);
                if (b.inUse()) {
                    ids[n++] = b.id;
                }
            }
        } catch (IOException e) {
            return null;
        }
        if (n < ids.length) {
            return null;
        }
        return ids;
    }

    /** Stores the authorisation mode in the header. */
    void setMode(int mode) throws RecordStoreException {
        begin();
        boolean done = false;
        int old = authmode;
        try {
            authmode = mode;
            writeHeader();
            commit();
            done = true;
        } catch (IOException e) {
            throw new RecordStoreException();
        } finally {
            if (!done) {
                authmode = old;
                undo();
            }
        }
    }

    /** Free bytes for records; 0 when below 32. */
    int availableSize() {
        if (file == null || file.file == null) {
            return 0;
        }
        int n = file.availableSpace() - dataEnd;
        return n < 32 ? 0 : n;
    }

    /** Ends one open; the last one compacts a store with free blocks and closes the file. */
    void close() throws RecordStoreException {
        if (openCount <= 0) {
            return;
        }
        openCount--;
        if (openCount > 0) {
            return;
        }
        try {
            if (firstFree != 0) {
                compact();
            }
            file.close();
        } catch (IOException e) {
            throw new RecordStoreException();
        } finally {
            try {
                file.close();
            } catch (IOException e) {
                // Closing only releases the handle; the data is written.
            }
            file = null;
            cache = null;
        }
    }

    /** Same name and owner. */
    public boolean equals(Object o) {
        if (o == this) {
            return true;
        }
        if (!(o instanceof RecordStoreImpl)) {
            return false;
        }
        RecordStoreImpl other = (RecordStoreImpl) o;
        return name.equals(other.name) && ownerPath.equals(other.ownerPath);
    }

    /** Consistent with equals. */
    public int hashCode() {
        return name.hashCode() ^ ownerPath.hashCode();
    }

    // ---- blocks ----

    /** RecordStoreNotOpenException when the store is closed. */
    private void requireOpen() throws RecordStoreNotOpenException {
        if (file == null || file.file == null) {
            throw new RecordStoreNotOpenException();
        }
    }

    /** The block of record id (cached first, then the back-link walk). */
    private RecordBlock findBlock(int id, boolean remember) throws IOException, InvalidRecordIDException {
        if (id <= 0 || id >= nextRecordId) {
            throw new InvalidRecordIDException();
        }
        RecordBlock b = cache.get(id);
        if (b != null) {
            return b;
        }
        b = new RecordBlock(this);
        for (int at = lastBlock; at != 0; at = b.prevOffset) {
            b.load(at);
            if (b.inUse() && b.id == id) {
                if (remember) {
                    cache.put(b);
                }
                return b;
            }
        }
        throw new InvalidRecordIDException();
    }

    /** A block for record id of n bytes: first fit from the free list, else appended. */
    private RecordBlock allocate(int id, int n) throws IOException, RecordStoreException {
        int size = RecordBlock.blockSize(n);
        int prevFree = 0;
        int steps = (dataEnd - HEADER_SIZE) / 16 + 1;
        RecordBlock b = new RecordBlock(this);
        for (int at = firstFree; at != 0; at = b.length) {
            if (--steps < 0) {
                throw new RecordStoreException();
            }
            b.load(at);
            if (b.inUse()) {
                throw new RecordStoreException();
            }
            if (b.size >= size) {
                int next = b.length;
                if (prevFree == 0) {
                    firstFree = next;
                } else {
                    RecordBlock p = new RecordBlock(this, prevFree);
                    p.length = next;
                    p.writeHeader();
                }
                b.id = id;
                if (b.size - size >= 32) {
                    split(b, size);
                }
                b.length = n;
                b.writeHeader();
                return b;
            }
            prevFree = at;
        }
        b = new RecordBlock(this, dataEnd, id, lastBlock, size, n);
        try {
            b.writeHeader();
        } catch (IOException e) {
            throw new RecordStoreFullException();
        }
        lastBlock = dataEnd;
        dataEnd += size;
        return b;
    }

    /** Cuts block b to newSize; the rest becomes free (or, after the last block, is given back). */
    private void split(RecordBlock b, int newSize) throws IOException {
        int oldEnd = b.offset + b.size;
        int spare = b.size - newSize;
        b.size = newSize;
        if (b.offset == lastBlock) {
            dataEnd = b.offset + newSize;
            return;
        }
        RecordBlock rest = new RecordBlock(this, b.offset + newSize, -1, b.offset, spare, 0);
        release(rest);
        RecordBlock next = new RecordBlock(this, oldEnd);
        next.prevOffset = rest.offset;
        next.writeHeader();
        cache.remove(next.id);
        writeHeader();
    }

    /** Frees block b: the last block shortens the data area, any other joins the free list. */
    private void release(RecordBlock b) throws IOException {
        if (b.offset == lastBlock) {
            lastBlock = b.prevOffset;
            dataEnd = b.offset;
            return;
        }
        b.id = -1;
        b.length = firstFree;
        firstFree = b.offset;
        b.writeHeader();
    }

    /**
     * Writes the store without its free blocks into a new file that replaces this one: the
     * blocks in use keep their order and move down over the holes (headers with the new
     * offsets and back links, their size - 16 data bytes copied), then the header.
     */
    private void compact() throws IOException {
        com.zelk.io.NativeFile out = file.openReplacement();
        boolean done = false;
        try {
            byte[] copy = new byte[COMPACT_COPY_SIZE];
            RecordBlock b = new RecordBlock(this);
            int newEnd = HEADER_SIZE;
            int previous = 0;
            out.setPosition(RecordStoreFile.HEAD_SIZE + HEADER_SIZE);
            for (int at = HEADER_SIZE; at < dataEnd; at += b.size) {
                b.load(at);
                if (!b.inUse()) {
                    continue;
                }
                RecordJournal.putInt(b.headerBuffer, 4, previous);
                out.write(b.headerBuffer, 0, RecordBlock.HEADER_SIZE);
                for (int done2 = 0; done2 < b.size - RecordBlock.HEADER_SIZE; ) {
                    int n = Math.min(COMPACT_COPY_SIZE, b.size - RecordBlock.HEADER_SIZE - done2);
                    int got = file.read(at + RecordBlock.HEADER_SIZE + done2, copy, 0, n);
                    // Past the file's end the last block's unwritten tail reads as zeros.
                    for (int k = got; k < n; k++) {
                        copy[k] = 0;
                    }
                    out.write(copy, 0, n);
                    done2 += n;
                }
                previous = newEnd;
                newEnd += b.size;
            }
            lastBlock = previous;
            dataEnd = newEnd;
            firstFree = 0;
            lastModified = System.currentTimeMillis();
            out.setPosition(RecordStoreFile.HEAD_SIZE);
            out.write(headerBytes(), 0, HEADER_SIZE);
            file.installReplacement(out, dataEnd);
            done = true;
        } finally {
            if (!done) {
                file.dropReplacement(out);
            }
        }
    }
}

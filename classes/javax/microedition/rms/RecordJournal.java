/*
 * The undo journal of one record store file: before a change overwrites bytes that the file
 * held when the operation began, those bytes go to the journal beside the store, which is
 * synced before the store is touched. The file's length at the start is kept too, so bytes
 * appended by the operation are undone by cutting the file back. Committing syncs the store
 * and deletes the journal; a journal still present when the store is next opened (the
 * runtime stopped in the middle) is played backwards and deleted, so every operation either
 * happened whole or not at all.
 *
 * Journal layout (big-endian): "RMSJ", the store file's length, a check word of those two;
 * then records of offset, count, the saved bytes and a check word of all three. A record cut
 * short or failing its check ends the journal: its store write never began.
 */
package javax.microedition.rms;

import java.io.IOException;

import com.zelk.io.NativeFile;

final class RecordJournal {
    /** "RMSJ". */
    private static final int MAGIC = 0x524D534A;
    /** Bytes of the journal's head. */
    private static final int HEAD_SIZE = 12;
    /** Bytes of a record's fields around its saved bytes. */
    private static final int RECORD_OVERHEAD = 12;

    /** The journal's path. */
    private final String path;
    /** The open journal while an operation writes one; else null. */
    private NativeFile journal;
    /** Where the next record goes. */
    private int journalEnd;
    /** The store's length when the operation began; -1 outside an operation. */
    private int originalLength = -1;
    /** The file ranges already saved in this operation, as start/end pairs. */
    private int[] saved = new int[16];
    private int savedCount;

    /** The journal at path. */
    RecordJournal(String path) {
        this.path = path;
    }

    /** Whether an operation is open. */
    boolean active() {
        return originalLength >= 0;
    }

    /** Starts an operation on the store file of the given current length. */
    void begin(int storeLength) {
        originalLength = storeLength;
        savedCount = 0;
        journalEnd = 0;
    }

    /**
     * Saves what the store holds in file range [start, start + count) below the original
     * length, unless this operation saved it already; the journal is synced before returning.
     */
    void save(NativeFile store, int start, int count) throws IOException {
        if (!active()) {
            return;
        }
        int end = Math.min(start + count, originalLength);
        if (end <= start || covered(start, end)) {
            return;
        }
        byte[] record = new byte[RECORD_OVERHEAD + (end - start)];
        putInt(record, 0, start);
        putInt(record, 4, end - start);
        store.setPosition(start);
        readFully(store, record, 8, end - start);
        putInt(record, record.length - 4, check(record, 0, record.length - 4));
        if (journal == null) {
            journal = NativeFile.openFile(path, NativeFile.READ_WRITE, 0);
            journal.truncate(0);
            byte[] head = new byte[HEAD_SIZE];
            putInt(head, 0, MAGIC);
            putInt(head, 4, originalLength);
            putInt(head, 8, check(head, 0, 8));
            journal.setPosition(0);
            journal.write(head, 0, head.length);
            journalEnd = HEAD_SIZE;
        }
        journal.setPosition(journalEnd);
        journal.write(record, 0, record.length);
        journalEnd += record.length;
        journal.flush();
        remember(start, end);
    }

    /** Ends the operation: the store is synced and the journal deleted. */
    void commit(NativeFile store) throws IOException {
        try {
            if (journal != null) {
                store.flush();
                journal.closeHandle();
                journal = null;
                NativeFile.delete(path);
            }
        } finally {
            originalLength = -1;
        }
    }

    /** Undoes the open operation on the store at once (it failed part way). */
    void abort(NativeFile store) throws IOException {
        try {
            if (journal != null) {
                journal.closeHandle();
                journal = null;
                rollBack(path, store);
            }
        } finally {
            originalLength = -1;
        }
    }

    /** Whether a journal is left at path (an operation was cut off). */
    static boolean pending(String path) {
        return NativeFile.getType(path) == 1;
    }

    /**
     * Plays back the journal at path onto the store file at storePath (when both exist) and
     * deletes the journal.
     */
    static void recover(String path, String storePath) throws IOException {
        if (!pending(path)) {
            return;
        }
        if (NativeFile.getType(storePath) != 1) {
            NativeFile.delete(path);
            return;
        }
        NativeFile store = NativeFile.openFile(storePath, NativeFile.READ_WRITE, 0);
        try {
            rollBack(path, store);
        } finally {
            store.closeHandle();
        }
    }

    /** Writes the journal's saved bytes back (last record first), cuts the store, deletes the journal. */
    private static void rollBack(String path, NativeFile store) throws IOException {
        NativeFile j = NativeFile.openFile(path, NativeFile.READ, 0);
        byte[] data;
        try {
            int n = j.length();
            if (n < 0 || n > store.length() * 4 + 65536) {
                throw new IOException(path);
            }
            data = new byte[n];
            j.setPosition(0);
            readFully(j, data, 0, n);
        } finally {
            j.closeHandle();
        }
        if (data.length >= HEAD_SIZE && getInt(data, 0) == MAGIC && getInt(data, 8) == check(data, 0, 8)) {
            int length = getInt(data, 4);
            int[] starts = new int[8];
            int count = 0;
            int at = HEAD_SIZE;
            while (at + RECORD_OVERHEAD <= data.length) {
                int n = getInt(data, at + 4);
                if (n <= 0 || n > data.length - at - RECORD_OVERHEAD) {
                    break;
                }
                int end = at + 8 + n;
                if (getInt(data, end) != check(data, at, 8 + n)) {
                    break;
                }
                if (count == starts.length) {
                    int[] grown = new int[count * 2];
                    System.arraycopy(starts, 0, grown, 0, count);
                    starts = grown;
                }
                starts[count++] = at;
                at = end + 4;
            }
            for (int i = count - 1; i >= 0; i--) {
                int r = starts[i];
                store.setPosition(getInt(data, r));
                store.write(data, r + 8, getInt(data, r + 4));
            }
            if (length >= 0 && store.length() > length) {
                store.truncate(length);
            }
            store.flush();
        }
        NativeFile.delete(path);
    }

    /** Whether [start, end) lies inside one saved range. */
    private boolean covered(int start, int end) {
        for (int i = 0; i < savedCount; i += 2) {
            if (saved[i] <= start && end <= saved[i + 1]) {
                return true;
            }
        }
        return false;
    }

    /** Adds a saved range. */
    private void remember(int start, int end) {
        if (savedCount == saved.length) {
            int[] grown = new int[saved.length * 2];
            System.arraycopy(saved, 0, grown, 0, savedCount);
            saved = grown;
        }
        saved[savedCount++] = start;
        saved[savedCount++] = end;
    }

    /** Reads exactly count bytes at the file's position; IOException at an early end. */
    static void readFully(NativeFile f, byte[] b, int off, int count) throws IOException {
        while (count > 0) {
            int n = f.read(b, off, count);
            if (n <= 0) {
                throw new IOException(f.getPath());
            }
            off += n;
            count -= n;
        }
    }

    /** A check word over b[off..off+len) (Adler-32). */
    static int check(byte[] b, int off, int len) {
        int s1 = 1;
        int s2 = 0;
        for (int i = off; i < off + len; i++) {
            s1 = (s1 + (b[i] & 0xFF)) % 65521;
            s2 = (s2 + s1) % 65521;
        }
        return (s2 << 16) | s1;
    }

    /** Stores v big-endian at b[off]. */
    static void putInt(byte[] b, int off, int v) {
        b[off] = (byte) (v >>> 24);
        b[off + 1] = (byte) (v >>> 16);
        b[off + 2] = (byte) (v >>> 8);
        b[off + 3] = (byte) v;
    }

    /** The big-endian int at b[off]. */
    static int getInt(byte[] b, int off) {
        return (b[off] << 24) | ((b[off + 1] & 0xFF) << 16) | ((b[off + 2] & 0xFF) << 8) | (b[off + 3] & 0xFF);
    }
}

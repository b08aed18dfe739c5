/*
 * One block of a record store's data area: a 16-byte header (record id or -1 when free, the
 * offset of the block before it, the block size, the record length or the next free block)
 * and the record's bytes. Every header read is checked against the store's data area, so a
 * damaged file ends in an error instead of a wild offset, a loop or a huge allocation.
 */
package javax.microedition.rms;

import java.io.IOException;

final class RecordBlock {
    /** Bytes of a block header. */
    static final int HEADER_SIZE = 16;

    /** The block's data offset. */
    int offset;
    /** The record id; -1 for a free block. */
    int id;
    /** The offset of the block before this one; 0 for the first. */
    int prevOffset;
    /** The block size, header included. */
    int size;
    /** The record length (used block) or the next free block's offset (free block). */
    int length;
    /** The header's bytes. */
    final byte[] headerBuffer = new byte[HEADER_SIZE];
    /** The owning store. */
    final RecordStoreImpl store;

    /** An empty block of store. */
    RecordBlock(RecordStoreImpl store) {
        this.store = store;
    }

    /** The block whose header lies at offset. */
    RecordBlock(RecordStoreImpl store, int offset) throws IOException {
        this.store = store;
        load(offset);
    }

    /** A block with the given header values (not yet written). */
    RecordBlock(RecordStoreImpl store, int offset, int id, int prevOffset, int size, int length) {
        this.store = store;
        this.offset = offset;
        this.id = id;
        this.prevOffset = prevOffset;
        this.size = size;
        this.length = length;
    }

    /** The block size for a record of n bytes: n + 16 rounded up to a multiple of 16. */
    static int blockSize(int n) {
        return (n + HEADER_SIZE + 15) & ~15;
    }

    /** Whether the block holds a record. */
    boolean inUse() {
        return id != -1;
    }

    /** Reads and checks the header at offset; IOException when it does not fit the store. */
    void load(int at) throws IOException {
        int end = store.dataEnd;
        if (at < RecordStoreImpl.HEADER_SIZE || at > end - HEADER_SIZE
                || (at - RecordStoreImpl.HEADER_SIZE) % 16 != 0) {
            throw new IOException("damaged store: block offset " + at);
        }
        if (store.file.read(at, headerBuffer, 0, HEADER_SIZE) != HEADER_SIZE) {
            throw new IOException("damaged store: block cut short at " + at);
        }
        offset = at;
        id = RecordJournal.getInt(headerBuffer, 0);
        prevOffset = RecordJournal.getInt(headerBuffer, 4);
        size = RecordJournal.getInt(headerBuffer, 8);
        length = RecordJournal.getInt(headerBuffer, 12);
        boolean sizeOk = size >= HEADER_SIZE && size % 16 == 0 && size <= end - at;
        boolean prevOk = prevOffset == 0 ? at == RecordStoreImpl.HEADER_SIZE
            : prevOffset >= RecordStoreImpl.HEADER_SIZE && prevOffset < at;
        boolean idOk = id == -1 || (id > 0 && id < store.nextRecordId);
        boolean lengthOk = id == -1
            ? length == 0 || (length >= RecordStoreImpl.HEADER_SIZE && length < end)
            : length >= 0 && length <= size - HEADER_SIZE;
        if (!sizeOk || !prevOk || !idOk || !lengthOk) {
            throw new IOException("damaged store: block at " + at);
        }
    }

    /** Writes the header. */
    void writeHeader() throws IOException {
        RecordJournal.putInt(headerBuffer, 0, id);
        RecordJournal.putInt(headerBuffer, 4, prevOffset);
        RecordJournal.putInt(headerBuffer, 8, size);
        RecordJournal.putInt(headerBuffer, 12, length);
        store.file.write(offset, headerBuffer, 0, HEADER_SIZE);
    }

    /** Reads the record's length bytes into b[pos..]. */
    void readData(byte[] b, int pos) throws IOException {
        if (store.file.read(offset + HEADER_SIZE, b, pos, length) != length) {
            throw new IOException("damaged store: record cut short at " + offset);
        }
    }

    /** Writes the record's length bytes from b[pos..]. */
    void writeData(byte[] b, int pos) throws IOException {
        store.file.write(offset + HEADER_SIZE, b, pos, length);
    }
}

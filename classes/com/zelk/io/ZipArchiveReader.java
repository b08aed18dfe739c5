/*
 * Reads the central directory of a ZIP archive over a random-access stream of known length,
 * opens and reads stored and deflated entries whole into memory, and writes the repacked
 * archive that keeps the entries the compiler did not consume. Directory reads, entry reads
 * and the repack hold the source stream's monitor, so several threads may share a reader.
 *
 * Everything read from the archive is checked before it is used: offsets and sizes must lie
 * inside the archive, and a deflated entry may not claim more bytes than deflate can produce
 * from its compressed size; inflation grows its buffer only as data arrives. A damaged or
 * hostile archive thus gives an IOException rather than a wild seek or an oversized
 * allocation. checkEntry streams an entry through its length and CRC checks in small pieces
 * (the compressed bytes read from the archive as inflation needs them), and the repack copies
 * entries the same way, so neither holds an entry whole whatever its size. checkEntryRanges
 * refuses entries that share bytes, so that checking every entry costs no more than the
 * archive's own size allows.
 */
package com.zelk.io;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

public final class ZipArchiveReader extends ArchiveReader {
    private static final int END_SIGNATURE = 0x06054B50;
    private static final int DIRECTORY_SIGNATURE = 0x02014B50;
    private static final int LOCAL_SIGNATURE = 0x04034B50;
    private static final int END_SIZE = 22;
    private static final int DIRECTORY_HEADER_SIZE = 46;
    private static final int LOCAL_HEADER_SIZE = 30;
    /** The most bytes one compressed byte of deflate data can expand to (with a margin). */
    private static final int MAX_DEFLATE_RATIO = 1032;
    /** The first buffer of an entry being inflated; it doubles as data arrives. */
    private static final int FIRST_INFLATE_BUFFER = 16384;
    /** Bytes an entry streams through its checks at a time. */
    private static final int CHECK_PIECE = 16384;

    /** The archive; random access with a known length. */
    private InputStreamBase source;
    /** The directory; null until read and after a failure. */
    private ArchiveEntry[] entries;
    /** The source's directory could not be read: it is not read (nor reported) again. */
    private boolean unreadable;

    /** A reader over s; the directory is read at once. */
    public ZipArchiveReader(InputStreamBase s) {
        setSource(s);
    }

    /** Replaces the source (closing the previous one) and reads the new directory. */
    public void setSource(InputStreamBase s) {
        synchronized (this) {
            InputStreamBase old = source;
            if (old != null && old != s) {
                try {
                    old.close();
                } catch (IOException e) {
                    // A source that fails to close is dropped all the same.
                }
            }
            source = s;
            entries = null;
            unreadable = false;
        }
        entries();
    }

    /** Closes the source; the reader is empty afterwards. */
    public synchronized void close() {
        setSource(null);
    }

    /** The directory, read on first use; null when there is no source or it cannot be read. */
    public ArchiveEntry[] entries() {
        ArchiveEntry[] e = entries;
        InputStreamBase s = source;
        if (e != null || s == null) {
            return e;
        }
        synchronized (s) {
            if (entries == null && !unreadable) {
                try {
                    entries = readDirectory(s);
                } catch (IOException x) {
                    // One line names the damage; the reader's own frames would tell a user
                    // nothing about the archive.
                    System.out.println(getClass().getName() + ": got exception: " + x);
                    entries = null;
                    unreadable = true;
                }
            }
            return entries;
        }
    }

    /** The entry's data as a stream (deflated data inflated whole); null without a source. */
    public InputStream openEntry(ArchiveEntry e) throws IOException {
        InputStreamBase s = source;
        if (s == null || e == null) {
            return null;
        }
        synchronized (s) {
            ZipArchiveEntry z = (ZipArchiveEntry) e;
            int offset = dataOffset(s, z);
            if (z.method == 0) {
                return s.openRegion(offset, z.compressedSize);
            }
            return new FastByteArrayInputStream(inflateEntry(s, z, offset));
        }
    }

    /**
     * The entry's data in a new array (range receives its start and length); with checkCrc the
     * data must match the directory's CRC-32. Null without a source.
     */
    public byte[] readEntry(ArchiveEntry e, int[] range, boolean checkCrc) throws IOException {
        InputStreamBase s = source;
        if (s == null || e == null) {
            return null;
        }
        synchronized (s) {
            ZipArchiveEntry z = (ZipArchiveEntry) e;
            int offset = dataOffset(s, z);
            byte[] data;
            if (z.method == 0) {
                data = s.readRegion(offset, z.compressedSize, range);
            } else {
                data = inflateEntry(s, z, offset);
            }
            range[0] = 0;
            range[1] = data.length;
            if (checkCrc && InflatingInputStream.crc32(data, 0, data.length) != z.crc) {
                throw new IOException("Bad File CRC");
            }
            return data;
        }
    }

    /**
     * Streams the data of e through the checks readEntry makes (the length its directory
     * claims, the CRC-32) in pieces, holding none of it: the heap a check needs does not grow
     * with the entry. IOException (a message as readEntry gives) when the entry is damaged or
     * the reader has no source.
     */
    public void checkEntry(ArchiveEntry e) throws IOException {
        InputStreamBase s = source;
        if (s == null || e == null) {
            throw new IOException("Invalid ZIP header");
        }
        synchronized (s) {
            ZipArchiveEntry z = (ZipArchiveEntry) e;
            int offset = dataOffset(s, z);
            int size = z.method == 0 ? z.compressedSize : z.size;
            InputStream in = streamEntry(s, z, offset);
            try {
                byte[] piece = new byte[size < CHECK_PIECE ? size + 1 : CHECK_PIECE];
                int crc = 0;
                int have = 0;
                while (have < size) {
                    int want = size - have < piece.length ? size - have : piece.length;
                    int n = in.read(piece, 0, want);
                    if (n < 0) {
                        throw new java.io.EOFException();
                    }
                    crc = InflatingInputStream.updateCrc32(crc, piece, 0, n);
                    have += n;
                }
                if (z.method == 8 && in.read(piece, 0, 1) >= 0) {
                    throw new IOException("Entry size out of range");
                }
                if (crc != z.crc) {
                    throw new IOException("Bad File CRC");
                }
            } finally {
                in.close();
            }
        }
    }

    /**
     * Checks that no two entries share bytes: each entry's local range (its local header to
     * the end of its data) must lie apart from every other's. A directory that points many
     * entries at one deflated entry would otherwise make whoever checks or reads them all
     * inflate the same data once per entry, a cost that grows with the directory instead of
     * with the archive. Only the local headers are read. IOException naming the two entries
     * that overlap, or an entry whose local header is damaged; also without a source or
     * directory.
     */
    public void checkEntryRanges() throws IOException {
        InputStreamBase s = source;
        ArchiveEntry[] all = entries();
        if (s == null || all == null) {
            throw new IOException("Invalid ZIP header");
        }
        synchronized (s) {
            int n = all.length;
            int[] ends = new int[n];
            // Start offset above, directory index below: a directory holds at most 65535 entries.
            long[] order = new long[n];
            for (int i = 0; i < n; i++) {
                ZipArchiveEntry z = (ZipArchiveEntry) all[i];
                try {
                    ends[i] = dataOffset(s, z) + z.compressedSize;
                } catch (IOException x) {
                    throw new IOException(z.name + ": " + x.getMessage());
                }
                order[i] = ((long) z.localOffset << 16) | i;
            }
            heapSort(order);
            // Sorted by start, the ranges lie apart exactly when each begins at or after the
            // end of the one before it.
            for (int k = 1; k < n; k++) {
                int before = (int) (order[k - 1] & 0xFFFF);
                int at = (int) (order[k] & 0xFFFF);
                if (all[at].localOffset < ends[before]) {
                    throw new IOException(all[at].name + ": overlaps entry " + all[before].name);
                }
            }
        }
    }

    /** Sorts a ascending in place; heap sort, so no input order makes it slower than n log n. */
    private static void heapSort(long[] a) {
        int n = a.length;
        for (int i = n / 2 - 1; i >= 0; i--) {
            siftDown(a, i, n);
        }
        for (int end = n - 1; end > 0; end--) {
            long top = a[0];
            a[0] = a[end];
            a[end] = top;
            siftDown(a, 0, end);
        }
    }

    /** Moves a[i] down the max-heap a[0..n) until both its children are no larger. */
    private static void siftDown(long[] a, int i, int n) {
        long v = a[i];
        for (;;) {
            int child = 2 * i + 1;
            if (child >= n) {
                break;
            }
            if (child + 1 < n && a[child + 1] > a[child]) {
                child++;
            }
            if (a[child] <= v) {
                break;
            }
            a[i] = a[child];
            i = child;
        }
        a[i] = v;
    }

    /**
     * The data of z as a stream that reads the archive as it goes: stored bytes straight from
     * the source, deflated ones inflated from it. Only while the source's lock is held.
     */
    private static InputStream streamEntry(InputStreamBase s, ZipArchiveEntry z, int offset) throws IOException {
        InputStream region = new RegionStream(s, offset, z.compressedSize);
        return z.method == 0 ? region : new InflatingInputStream(region);
    }

    /**
     * Writes the archive without its taken entries to out: deflated entries that saved less
     * than threshold percent (and are below 1 MB) are stored inflated, local headers carry
     * neither name nor sizes. False when progress asked to stop.
     */
    public boolean writeRepacked(OutputStream out, int threshold, RepackProgress progress) throws IOException {
        InputStreamBase s = source;
        ArchiveEntry[] all = entries();
        if (s == null || all == null) {
            throw new IOException("Invalid ZIP header");
        }
        synchronized (s) {
            ByteBufferOutputStream buf = new ByteBufferOutputStream(4096);
            byte[] chunk = new byte[4096];
            int count = all.length;
            int written = 0;
            int kept = 0;
            for (int i = 0; i < count; i++) {
                ZipArchiveEntry z = (ZipArchiveEntry) all[i];
                if (!z.taken) {
                    written += copyEntry(s, z, out, buf, chunk, written, threshold);
                    kept++;
                }
                if (progress != null && !progress.progress(i * 90 / count)) {
                    return false;
                }
            }
            int directoryStart = written;
            for (int i = 0; i < count; i++) {
                ZipArchiveEntry z = (ZipArchiveEntry) all[i];
                if (!z.taken) {
                    written += writeDirectoryHeader(s, z, out, buf);
                }
                if (progress != null && !progress.progress(90 + i * 10 / count)) {
                    return false;
                }
            }
            buf.writeIntLE(END_SIGNATURE);
            buf.writeIntLE(0);
            buf.writeShortLE(kept);
            buf.writeShortLE(kept);
            buf.writeIntLE(written - directoryStart);
            buf.writeIntLE(directoryStart);
            buf.writeShortLE(0);
            buf.writeTo(out, true);
            return true;
        }
    }

    /** Writes the local header and data of one kept entry; the bytes written. */
    private static int copyEntry(InputStreamBase s, ZipArchiveEntry z, OutputStream out, ByteBufferOutputStream buf,
            byte[] chunk, int written, int threshold) throws IOException {
        z.newOffset = written;
        z.storeInflated = z.method == 8 && threshold >= 0 && z.size < 0x100000 && z.compressedSize > 0
            && (z.size - z.compressedSize) * 100 / z.compressedSize < threshold;
        int offset = dataOffset(s, z);
        buf.writeIntLE(LOCAL_SIGNATURE);
        buf.writeIntLE(0);
        buf.writeShortLE(z.storeInflated ? 0 : z.method);
        for (int k = 0; k < 4; k++) {
            buf.writeIntLE(0);
        }
        buf.writeIntLE(0);
        buf.writeTo(out, true);
        if (z.storeInflated) {
            InputStream in = streamEntry(s, z, offset);
            try {
                copy(in, out, chunk, z.size);
            } finally {
                in.close();
            }
            return LOCAL_HEADER_SIZE + z.size;
        }
        s.seek(offset);
        copy(s, out, chunk, z.compressedSize);
        return LOCAL_HEADER_SIZE + z.compressedSize;
    }

    /** Writes the directory header of one kept entry; the bytes written. */
    private static int writeDirectoryHeader(InputStreamBase s, ZipArchiveEntry z, OutputStream out,
            ByteBufferOutputStream buf) throws IOException {
        byte[] local = readLocalHeader(s, z);
        int nameLength = u16(local, 26);
        buf.writeIntLE(DIRECTORY_SIGNATURE);
        buf.writeIntLE(0);
        buf.writeShortLE(0);
        buf.writeShortLE(z.storeInflated ? 0 : z.method);
        buf.writeIntLE(0);
        buf.writeIntLE(z.crc);
        buf.writeIntLE(z.storeInflated ? z.size : z.compressedSize);
        buf.writeIntLE(z.size);
        buf.writeShortLE(nameLength);
        buf.writeShortLE(0);
        buf.writeShortLE(0);
        buf.writeIntLE(0);
        buf.writeIntLE(0);
        buf.writeIntLE(z.newOffset);
        byte[] name = new byte[nameLength];
        s.seek(z.localOffset + LOCAL_HEADER_SIZE);
        s.readFully(name, 0, nameLength);
        buf.write(name, 0, nameLength);
        buf.writeTo(out, true);
        return DIRECTORY_HEADER_SIZE + nameLength;
    }

    /** Copies n bytes from in to out in chunks of at most the chunk array's length. */
    private static void copy(InputStream in, OutputStream out, byte[] chunk, int n) throws IOException {
        while (n > 0) {
            int k = n < chunk.length ? n : chunk.length;
            int got = in.read(chunk, 0, k);
            if (got <= 0) {
                throw new java.io.EOFException();
            }
            out.write(chunk, 0, got);
            n -= got;
        }
    }

    /** Reads the central directory of s. */
    private static ArchiveEntry[] readDirectory(InputStreamBase s) throws IOException {
        int length = s.length();
        if (length < 0) {
            throw new IOException("Stream must have a known length!");
        }
        if (!findEndRecord(s, length)) {
            throw new IOException("Invalid ZIP header");
        }
        int endAt = s.position() - 4;
        byte[] end = new byte[END_SIZE - 4];
        s.readFully(end, 0, end.length);
        int count = u16(end, 6);
        int directory = s32(end, 12);
        // The directory lies before the end record and holds at least a fixed header per entry.
        if (directory < 0 || directory > endAt || count > (endAt - directory) / DIRECTORY_HEADER_SIZE) {
            throw new IOException("Invalid ZIP header");
        }
        ArchiveEntry[] list = new ArchiveEntry[count];
        s.seek(directory);
        byte[] header = new byte[DIRECTORY_HEADER_SIZE];
        byte[] name = new byte[128];
        for (int i = 0; i < count; i++) {
            s.readFully(header, 0, DIRECTORY_HEADER_SIZE);
            if (s32(header, 0) != DIRECTORY_SIGNATURE) {
                throw new IOException("Invalid ZIP header");
            }
            int nameLength = u16(header, 28);
            if (nameLength > name.length) {
                name = new byte[nameLength];
            }
            s.readFully(name, 0, nameLength);
            ZipArchiveEntry z = new ZipArchiveEntry();
            z.method = u16(header, 10);
            z.crc = s32(header, 16);
            z.compressedSize = s32(header, 20);
            z.size = s32(header, 24);
            z.localOffset = s32(header, 42);
            z.name = new String(name, 0, nameLength, "UTF8");
            list[i] = z;
            int skip = u16(header, 30) + u16(header, 32);
            if (skip > 0) {
                s.seek(s.position() + skip);
            }
        }
        return list;
    }

    /**
     * Positions s just after the end record's signature; false when there is none in the last
     * 64 KB (the longest archive comment).
     */
    private static boolean findEndRecord(InputStreamBase s, int length) throws IOException {
        int pos = length - END_SIZE;
        if (pos < 0) {
            return false;
        }
        s.seek(pos);
        if (s.readIntLE() == END_SIGNATURE) {
            return true;
        }
        byte[] chunk = new byte[1024];
        do {
            int n = pos < 1024 ? pos : 1024;
            int start = pos - n;
            s.seek(start);
            s.readFully(chunk, 0, n);
            for (int i = n - 1; i >= 0; i--) {
                if (chunk[i] == 'P' && start + i + 4 <= length) {
                    s.seek(start + i);
                    if (s.readIntLE() == END_SIGNATURE) {
                        return true;
                    }
                }
            }
            pos = start;
        } while (pos > 0 && pos > length - 65536);
        return false;
    }

    /** The local header of z (30 bytes), checked against the directory and the archive's length. */
    private static byte[] readLocalHeader(InputStreamBase s, ZipArchiveEntry z) throws IOException {
        int length = s.length();
        if (z.localOffset < 0 || z.localOffset > length - LOCAL_HEADER_SIZE) {
            throw new IOException("Invalid File Header");
        }
        byte[] local = new byte[LOCAL_HEADER_SIZE];
        s.seek(z.localOffset);
        s.readFully(local, 0, LOCAL_HEADER_SIZE);
        if (s32(local, 0) != LOCAL_SIGNATURE) {
            throw new IOException("Invalid File Header");
        }
        if (u16(local, 8) != z.method) {
            throw new IOException("Compression methods don't match");
        }
        return local;
    }

    /** The offset of z's data, which must lie inside the archive with the sizes it claims. */
    private static int dataOffset(InputStreamBase s, ZipArchiveEntry z) throws IOException {
        byte[] local = readLocalHeader(s, z);
        int offset = z.localOffset + LOCAL_HEADER_SIZE + u16(local, 26) + u16(local, 28);
        if (z.method != 0 && z.method != 8) {
            throw new IOException("Unknown compression method " + z.method);
        }
        if (z.compressedSize < 0 || offset > s.length() - z.compressedSize) {
            throw new IOException("Entry data outside the archive");
        }
        if (z.method == 0 && z.size != z.compressedSize) {
            // Stored bytes are the data: a size that says otherwise is a lie about the entry.
            throw new IOException("Entry size out of range");
        }
        if (z.method == 8 && (z.size < 0 || z.size / MAX_DEFLATE_RATIO > z.compressedSize)) {
            throw new IOException("Entry size out of range");
        }
        return offset;
    }

    /**
     * The inflated data of the deflated entry z, exactly its size. The buffer starts small and
     * grows only as inflated bytes arrive, never beyond the size the directory claims, so a
     * false claim costs no more memory than the data that is really there: data that ends
     * short of the claim gives EOFException, data that goes on past it IOException.
     */
    private static byte[] inflateEntry(InputStreamBase s, ZipArchiveEntry z, int offset) throws IOException {
        byte[] packed = s.readRegion(offset, z.compressedSize, new int[1]);
        InflatingInputStream in = new InflatingInputStream(packed, 0, packed.length);
        try {
            int size = z.size;
            byte[] data = new byte[size < FIRST_INFLATE_BUFFER ? size : FIRST_INFLATE_BUFFER];
            int have = 0;
            while (have < size) {
                if (have == data.length) {
                    int grown = data.length > (size - data.length) ? size : data.length * 2;
                    byte[] bigger = new byte[grown];
                    System.arraycopy(data, 0, bigger, 0, have);
                    data = bigger;
                }
                int n = in.read(data, have, data.length - have);
                if (n < 0) {
                    throw new java.io.EOFException();
                }
                have += n;
            }
            if (in.read() >= 0) {
                throw new IOException("Entry size out of range");
            }
            return data;
        } finally {
            in.close();
        }
    }

    /**
     * The bytes [offset, offset + length) of a source as a stream, read where they lie in
     * pieces; each read seeks first, so other reads of the source between them do no harm.
     */
    private static final class RegionStream extends InputStream {
        private final InputStreamBase source;
        private int at;
        private final int end;

        RegionStream(InputStreamBase source, int offset, int length) {
            this.source = source;
            this.at = offset;
            this.end = offset + length;
        }

        /** The next byte, or -1 at the region's end. */
        public int read() throws IOException {
            byte[] one = new byte[1];
            return read(one, 0, 1) < 0 ? -1 : one[0] & 0xFF;
        }

        /** Up to len bytes of the region; -1 at its end. */
        public int read(byte[] b, int off, int len) throws IOException {
            if (len == 0) {
                return 0;
            }
            if (at >= end) {
                return -1;
            }
            int n = end - at < len ? end - at : len;
            source.seek(at);
            int got = source.read(b, off, n);
            if (got <= 0) {
                throw new java.io.EOFException();
            }
            at += got;
            return got;
        }
    }

    /** The unsigned 16-bit little-endian value at b[i]. */
    private static int u16(byte[] b, int i) {
        return (b[i] & 0xff) | ((b[i + 1] & 0xff) << 8);
    }

    /** The 32-bit little-endian value at b[i]. */
    private static int s32(byte[] b, int i) {
        return InputStreamBase.getIntLE(b, i);
    }
}

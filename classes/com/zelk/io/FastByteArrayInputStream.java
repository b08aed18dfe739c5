/*
 * A seekable input stream over a range of a byte array, which it shares with its creator;
 * multi-byte values are decoded straight from the array.
 */
package com.zelk.io;

import java.io.EOFException;
import java.io.IOException;
import java.io.InputStream;

public class FastByteArrayInputStream extends InputStreamBase {
    private int start;
    private int end;
    private int pos;
    private byte[] data;

    /** A stream over length bytes of data from offset. */
    public FastByteArrayInputStream(byte[] data, int offset, int length) {
        this.data = data;
        start = offset;
        pos = offset;
        markPosition = offset;
        end = offset + length;
    }

    /** A stream over all of data. */
    public FastByteArrayInputStream(byte[] data) {
        this(data, 0, data.length);
    }

    /** A stream over a new zero-filled array of size bytes. */
    public FastByteArrayInputStream(int size) {
        this(new byte[size], 0, size);
    }

    /** A stream over a new array of size bytes filled from in. */
    public FastByteArrayInputStream(InputStream in, int size) throws IOException {
        this(new byte[size], 0, size);
        readFrom(in, size);
    }

    /** Fills the first n bytes of the range from in and rewinds; EOFException when in ends first. */
    public void readFrom(InputStream in, int n) throws IOException {
        pos = start;
        if (start + n > end) {
            throw new ArrayIndexOutOfBoundsException();
        }
        int p = start;
        int rest = n;
        while (rest > 0) {
            int got = in.read(data, p, rest);
            if (got < 0) {
                throw new EOFException();
            }
            p += got;
            rest -= got;
        }
    }

    /** The next byte, or -1 at the end. */
    public int read() {
        return pos < end ? data[pos++] & 0xff : -1;
    }

    /** Copies up to len bytes; 0 for len 0, -1 at the end. */
    public int read(byte[] b, int off, int len) {
        if (off < 0 || len < 0 || off + len > b.length) {
            throw new ArrayIndexOutOfBoundsException();
        }
        if (len == 0) {
            return 0;
        }
        int n = Math.min(len, end - pos);
        if (n <= 0) {
            return -1;
        }
        System.arraycopy(data, pos, b, off, n);
        pos += n;
        return n;
    }

    /** Skips up to n bytes; the number skipped. */
    public long skip(long n) {
        if (n < 0) {
            return 0;
        }
        int left = end - pos;
        if (n > left) {
            pos = end;
            return left;
        }
        pos += (int) n;
        return n;
    }

    /** The bytes left. */
    public int available() {
        return end - pos;
    }

    /** Returns to the mark. */
    public synchronized void reset() {
        pos = markPosition;
    }

    /** The length of the range. */
    public int length() {
        return end - start;
    }

    /** Moves to offset n of the range (not checked). */
    public void seek(int n) {
        pos = start + n;
    }

    /** Two bytes from the array; EOFException (position unchanged) when fewer remain. */
    public int readUnsignedShort(boolean bigEndian) throws IOException {
        if (end - pos < 2) {
            throw new EOFException();
        }
        int a = data[pos] & 0xff;
        int b = data[pos + 1] & 0xff;
        pos += 2;
        return bigEndian ? (a << 8) | b : (b << 8) | a;
    }

    /** Four bytes from the array; EOFException (position unchanged) when fewer remain. */
    public int readInt(boolean bigEndian) throws IOException {
        if (end - pos < 4) {
            throw new EOFException();
        }
        int v = bigEndian ? getIntBE(data, pos) : getIntLE(data, pos);
        pos += 4;
        return v;
    }

    /** Decodes count ints after checking the whole range; returns count. */
    public int readInts(int[] dst, int off, int count, boolean bigEndian) {
        if (off < 0 || count < 0 || off + count > dst.length || pos + 4 * count > end) {
            throw new ArrayIndexOutOfBoundsException();
        }
        for (int i = 0; i < count; i++) {
            dst[off + i] = bigEndian ? getIntBE(data, pos) : getIntLE(data, pos);
            pos += 4;
        }
        return count;
    }

    /** Two bytes, least significant first. */
    public int readUnsignedShortLE() throws IOException {
        return readUnsignedShort(false);
    }

    /** Four bytes, least significant first. */
    public int readIntLE() throws IOException {
        return readInt(false);
    }

    /** Four bytes, most significant first. */
    public int readIntBE() throws IOException {
        return readInt(true);
    }

    /** True. */
    public boolean isSeekable() {
        return true;
    }

    /** The index of the next byte in the array. */
    public int position() {
        return pos;
    }

    /** "FastByteArrayInputStream " and the length of the range. */
    public String toString() {
        return "FastByteArrayInputStream " + (end - start);
    }
}

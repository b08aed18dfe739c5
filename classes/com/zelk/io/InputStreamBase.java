/*
 * The base of the runtime's own input streams: random access (length, seek, position, regions)
 * and 16- and 32-bit reads in either byte order. The virtual slots of these operations are
 * fixed because compiled code calls them by slot.
 */
package com.zelk.io;

import java.io.EOFException;
import java.io.IOException;
import java.io.InputStream;

public abstract class InputStreamBase extends InputStream {
    /** The position that reset returns to. */
    protected int markPosition;
    /** Work bytes of the one-byte and multi-byte reads. */
    protected byte[] scratch;

    /** A stream with its work bytes. */
    protected InputStreamBase() {
        scratch = new byte[8];
    }

    /** One byte through read(byte[],int,int); -1 at the end. */
    public int read() throws IOException {
        if (read(scratch, 0, 1) <= 0) {
            return -1;
        }
        return scratch[0] & 0xff;
    }

    /** The total length of the stream, -1 when unknown. */
    public int length() throws IOException {
        return -1;
    }

    /** Moves to an absolute offset; not supported here. */
    public void seek(int offset) throws IOException {
        throw new IOException();
    }

    /** Two bytes as 0..65535, most significant first when bigEndian. */
    public int readUnsignedShort(boolean bigEndian) throws IOException {
        readFully(scratch, 0, 2);
        int a = scratch[0] & 0xff;
        int b = scratch[1] & 0xff;
        return bigEndian ? (a << 8) | b : (b << 8) | a;
    }

    /** Four bytes, most significant first when bigEndian. */
    public int readInt(boolean bigEndian) throws IOException {
        readFully(scratch, 0, 4);
        return bigEndian ? getIntBE(scratch, 0) : getIntLE(scratch, 0);
    }

    /** A stream over length bytes of this stream starting at offset. */
    public InputStreamBase openRegion(int offset, int length) throws IOException {
        int[] holder = new int[1];
        byte[] data = readRegion(offset, length, holder);
        return new FastByteArrayInputStream(data, holder[0], length);
    }

    /** Reads count ints into dst from off; the number read before the stream ended. */
    public int readInts(int[] dst, int off, int count, boolean bigEndian) throws IOException {
        for (int i = off; i < off + count; i++) {
            try {
                dst[i] = readInt(bigEndian);
            } catch (EOFException e) {
                return i - off;
            }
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

    /** Whether seek works; false here. */
    public boolean isSeekable() {
        return false;
    }

    /** The current offset, -1 when unknown. */
    public int position() throws IOException {
        return -1;
    }

    /** Reads exactly len bytes; EOFException when the stream ends first. */
    public final void readFully(byte[] b, int off, int len) throws IOException {
        while (len > 0) {
            int n = read(b, off, len);
            if (n <= 0) {
                throw new EOFException();
            }
            off += n;
            len -= n;
        }
    }

    /** A new array of the length bytes at offset; outOffset[0] receives their index in it (0). */
    public final byte[] readRegion(int offset, int length, int[] outOffset) throws IOException {
        byte[] data = new byte[length];
        seek(offset);
        readFully(data, 0, length);
        outOffset[0] = 0;
        return data;
    }

    /** Skips exactly n bytes; EOFException when fewer are there. */
    public final void skipFully(int n) throws IOException {
        if (skip(n) != n) {
            throw new EOFException();
        }
    }

    /** Remembers the current position. */
    public synchronized void mark(int readlimit) {
        try {
            markPosition = position();
        } catch (IOException e) {
            markPosition = -1;
        }
    }

    /** Returns to the remembered position. */
    public synchronized void reset() throws IOException {
        seek(markPosition);
    }

    /** Whether the position is known and the stream can seek. */
    public boolean markSupported() {
        try {
            return position() != -1 && isSeekable();
        } catch (IOException e) {
            return false;
        }
    }

    /** The int of four bytes at i, most significant first. */
    static int getIntBE(byte[] b, int i) {
        return (b[i] << 24) | ((b[i + 1] & 0xff) << 16) | ((b[i + 2] & 0xff) << 8) | (b[i + 3] & 0xff);
    }

    /** The int of four bytes at i, least significant first. */
    static int getIntLE(byte[] b, int i) {
        return (b[i] & 0xff) | ((b[i + 1] & 0xff) << 8) | ((b[i + 2] & 0xff) << 16) | (b[i + 3] << 24);
    }
}

/*
 * The base of the converters whose tables are native: ISO-8859 single-byte code pages,
 * GB 2312 and Big5. A subclass only chooses the native table (its key) and says how many
 * bytes a char may take. Decoding substitutes U+FFFD for unassigned bytes and cells, encoding
 * '?' for unmappable chars. A stream's only state is a double-byte sequence cut by the end of
 * what was read: its bytes wait at work[1..], their count in work[0] (cleared by a reader's
 * reset, as for UTF-8).
 */
package com.zelk.io;

import java.io.DataInput;
import java.io.DataOutput;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

public abstract class CodePageCharConv extends CharConv {
    /** The key of the native table. */
    protected int codePage;
    /** The most bytes one char encodes to (1 or 2). */
    protected int maxBytesPerChar;

    /** A converter over the native table key, chars taking at most maxBytesPerChar bytes. */
    protected CodePageCharConv(int codePage, int maxBytesPerChar) {
        this.codePage = codePage;
        this.maxBytesPerChar = maxBytesPerChar;
    }

    /**
     * Decodes len bytes of src from off into at most dstLen chars of dst from dstOff; the chars
     * stored, -1 for an unknown key; consumed[0] receives the bytes used (a double-byte lead at
     * the very end stays unused).
     */
    private static native int decodeNative(int codePage, byte[] src, int off, int len, char[] dst, int dstOff,
                                           int dstLen, int[] consumed);

    /** Encodes len chars of src from off into dst from dstOff; the bytes stored, -1 for an unknown key. */
    private static native int encodeNative(int codePage, char[] src, int off, int len, byte[] dst, int dstOff);

    /**
     * Reads and decodes until len chars are stored or the input ends; -1 when it ended with
     * nothing stored. A lead byte waiting for its trail is kept in work for the next read.
     */
    public int readChars(char[] dst, int off, int len, InputStream in, DataInput din, byte[] work)
            throws IOException {
        checkRange(dst.length, off, len);
        if (len == 0) {
            return 0;
        }
        int carried = work[0];
        if (carried < 0 || carried >= work.length - 1) {
            throw new IOException();
        }
        int[] consumed = new int[1];
        int stored = 0;
        boolean atEnd = false;
        while (stored < len) {
            if (!atEnd) {
                int ask = Math.min(len - stored, work.length - 1 - carried);
                int got;
                if (in != null) {
                    got = in.read(work, 1 + carried, ask);
                } else {
                    din.readFully(work, 1 + carried, ask);
                    got = ask;
                }
                if (got > ask || got == 0) {
                    throw new IOException();
                }
                if (got < 0) {
                    atEnd = true;
                } else {
                    carried += got;
                }
            }
            if (carried == 0) {
                break;
            }
            int n = decodeNative(codePage, work, 1, carried, dst, off + stored, len - stored, consumed);
            if (n < 0) {
                throw new IOException();
            }
            int used = consumed[0];
            stored += n;
            if (n == 0 && used == 0 && atEnd) {
                // A lead with no trail at the end of the input.
                dst[off + stored++] = '\ufffd';
                used = 1;
            }
            carried -= used;
            System.arraycopy(work, 1 + used, work, 1, carried);
            if (atEnd && carried == 0) {
                break;
            }
        }
        work[0] = (byte) carried;
        return stored == 0 ? -1 : stored;
    }

    /** The chars of len bytes of src from off; a lead at the very end becomes U+FFFD. */
    public char[] decode(byte[] src, int off, int len) {
        checkRange(src.length, off, len);
        char[] dst = new char[len];
        int[] consumed = new int[1];
        int n = Math.max(0, decodeNative(codePage, src, off, len, dst, 0, len, consumed));
        if (consumed[0] < len && n < len) {
            dst[n++] = '\ufffd';
        }
        if (n == len) {
            return dst;
        }
        char[] cut = new char[n];
        System.arraycopy(dst, 0, cut, 0, n);
        return cut;
    }

    /** Encodes in chunks of half the work buffer and writes each chunk's bytes. */
    public void writeChars(char[] src, int off, int len, OutputStream out, DataOutput dout, byte[] work)
            throws IOException {
        checkRange(src.length, off, len);
        int chunk = work.length / 2;
        while (len > 0) {
            int k = Math.min(len, chunk);
            int n = encodeNative(codePage, src, off, k, work, 0);
            if (n <= 0) {
                throw new IOException();
            }
            put(out, dout, work, n);
            off += k;
            len -= k;
        }
    }

    /** The bytes of len chars of src from off, plus a 0 byte when asked. */
    public byte[] encode(char[] src, int off, int len, boolean nulTerminate) {
        checkRange(src.length, off, len);
        byte[] b = new byte[maxBytesPerChar * len + 1];
        int n = Math.max(0, encodeNative(codePage, src, off, len, b, 0));
        int size = nulTerminate ? n + 1 : n;
        if (size == b.length) {
            b[n] = 0;
            return b;
        }
        byte[] cut = new byte[size];
        System.arraycopy(b, 0, cut, 0, n);
        return cut;
    }
}

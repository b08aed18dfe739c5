/*
 * Compresses what is written to it into raw deflate data (level 3, 16 KB window) on a target
 * stream, through a native zlib stream and a fixed 256-byte buffer. close() finishes the data
 * and frees the native stream; the finaliser frees it when the stream becomes garbage
 * unclosed. The field order is fixed: the natives write consumed and produced, and the
 * finaliser reads deflater.
 */
package com.zelk.io;

import com.zelk.system.Finalizable;
import java.io.IOException;
import java.io.OutputStream;

public class DeflatingOutputStream extends OutputStreamBase implements Finalizable {
    /** Compressed output on its way to target. */
    private byte[] buffer;
    /** Where the compressed bytes go. */
    private OutputStream target;
    /** The native stream; 0 once freed. */
    private int deflater;
    /** Bytes the last native call consumed (written by the native). */
    private int consumed;
    /** Compressed bytes the last native call produced (written by the native). */
    private int produced;
    /** Total compressed bytes written to target. */
    private int compressedCount;

    /** A compressor writing to target. */
    public DeflatingOutputStream(OutputStream target) throws IOException {
        buffer = new byte[256];
        this.target = target;
        deflater = newDeflater();
        if (deflater == 0) {
            throw new IOException();
        }
        compressedCount = 0;
    }

    /** Compresses len bytes of b from off. */
    public void write(byte[] b, int off, int len) throws IOException {
        if (off < 0 || len < 0 || off > b.length - len) {
            throw new ArrayIndexOutOfBoundsException();
        }
        while (len > 0) {
            int n = deflateStep(0, b, off, len);
            if (n <= 0) {
                // A compressor that takes nothing with room to write would loop forever.
                throw new IOException("deflate failed");
            }
            off += n;
            len -= n;
        }
    }

    /** Pushes everything written so far to target as complete deflate blocks. */
    public void flush() throws IOException {
        deflateStep(3, null, 0, 0);
    }

    /** Finishes the deflate data and frees the native stream; target stays open. */
    public void close() throws IOException {
        if (deflater != 0) {
            try {
                deflateStep(4, null, 0, 0);
            } finally {
                int h = deflater;
                deflater = 0;
                freeDeflater(h);
            }
        }
    }

    /** The compressed bytes written to target so far. */
    public int position() throws IOException {
        return compressedCount;
    }

    /** Frees the native stream of an unclosed stream. */
    public native void finalize();

    /** Compress steps with the flush mode over src[off .. off + len); the bytes consumed. */
    private int deflateStep(int flush, byte[] src, int off, int len) throws IOException {
        if (deflater == 0) {
            throw new IOException("deflate failed");
        }
        int total = 0;
        do {
            int rc = deflateBytes(deflater, src, off, len, buffer, 0, 256, flush);
            if (rc != 0 && rc != 1) {
                throw new IOException("deflate failed");
            }
            off += consumed;
            len -= consumed;
            total += consumed;
            if (produced > 0) {
                target.write(buffer, 0, produced);
                compressedCount += produced;
            }
        } while (produced == 256);
        return total;
    }

    /** A native raw deflater at level 3, or 0 when there is no memory for it. */
    private static native int newDeflater();

    /** Frees a native deflater. */
    private static native void freeDeflater(int handle);

    /** One deflate call with the flush mode: 1 at the end, 0 for OK, -1 for an error. */
    private native int deflateBytes(int handle, byte[] in, int inOff, int inLen, byte[] out, int outOff, int outLen, int flush);
}

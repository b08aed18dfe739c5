/*
 * Decompresses raw deflate data (no zlib or gzip wrapper) from a byte range or from another
 * stream, through a native zlib stream and fixed 256-byte buffers. The native stream is freed
 * by close(), or by the finaliser when the stream becomes garbage unclosed. The field order is
 * fixed: the natives write consumed and produced, and the finaliser reads inflater.
 */
package com.zelk.io;

import com.zelk.system.Finalizable;
import java.io.IOException;
import java.io.InputStream;

public class InflatingInputStream extends InputStreamBase implements Finalizable {
    /** Compressed bytes. */
    private byte[] input;
    /** The next unconsumed compressed byte. */
    private int inPos;
    /** The end of the compressed bytes at hand. */
    private int inEnd;
    /** Decompressed bytes not yet delivered. */
    private byte[] output;
    /** The next byte of output to deliver. */
    private int outPos;
    /** The end of the bytes in output. */
    private int outEnd;
    /** The end of the deflate stream has been reached. */
    private boolean finished;
    /** Where more compressed bytes come from; null for a byte range or once it ended. */
    private InputStream source;
    /** The native stream; 0 once freed. */
    private int inflater;
    /** Compressed bytes the last native call consumed (written by the native). */
    private int consumed;
    /** Bytes the last native call produced (written by the native). */
    private int produced;

    /** A stream over exactly the compressed bytes data[off .. off + len). */
    public InflatingInputStream(byte[] data, int off, int len) throws IOException {
        if (off < 0 || len < 0 || off > data.length - len) {
            throw new ArrayIndexOutOfBoundsException();
        }
        input = data;
        inPos = off;
        inEnd = off + len;
        output = new byte[256];
        inflater = newInflater();
        if (inflater == 0) {
            throw new IOException();
        }
    }

    /** A stream over the compressed bytes that src delivers. */
    public InflatingInputStream(InputStream src) throws IOException {
        input = new byte[256];
        output = new byte[256];
        source = src;
        inflater = newInflater();
        if (inflater == 0) {
            throw new IOException();
        }
    }

    /** The next decompressed byte as 0..255, or -1 at the end. */
    public int read() throws IOException {
        if (outPos >= outEnd) {
            refill(true);
            if (outPos >= outEnd) {
                if (finished) {
                    return -1;
                }
                throw new IOException();
            }
        }
        return output[outPos++] & 0xff;
    }

    /** Up to len decompressed bytes into b at off; blocks only until the first byte. */
    public int read(byte[] b, int off, int len) throws IOException {
        if (off < 0 || len < 0 || off > b.length - len) {
            throw new ArrayIndexOutOfBoundsException();
        }
        if (len == 0) {
            return 0;
        }
        int done = 0;
        int left = outEnd - outPos;
        if (left > 0) {
            done = left < len ? left : len;
            System.arraycopy(output, outPos, b, off, done);
            outPos += done;
        }
        while (done < len && !finished) {
            boolean block = done == 0;
            int n;
            if (len - done < 256) {
                refill(block);
                n = outEnd - outPos;
                if (n > len - done) {
                    n = len - done;
                }
                System.arraycopy(output, outPos, b, off + done, n);
                outPos += n;
            } else {
                n = inflateInto(b, off + done, len - done, block);
            }
            if (n <= 0) {
                if (block && !finished) {
                    throw new IOException("truncated deflate data");
                }
                break;
            }
            done += n;
        }
        return done > 0 ? done : -1;
    }

    /** Closes the source and frees the native stream. */
    public void close() throws IOException {
        InputStream s = source;
        source = null;
        int h = inflater;
        inflater = 0;
        if (h != 0) {
            freeInflater(h);
        }
        if (s != null) {
            s.close();
        }
    }

    /** Frees the native stream of an unclosed stream. */
    public native void finalize();

    /** Refills output from the start. */
    private void refill(boolean block) throws IOException {
        outPos = 0;
        outEnd = 0;
        outEnd = inflateInto(output, 0, 256, block);
    }

    /**
     * Inflates into dst[off .. off + len); the byte count. While blocking it reads more input
     * until something comes out, the deflate stream ends or no input is left.
     */
    private int inflateInto(byte[] dst, int off, int len, boolean block) throws IOException {
        produced = 0;
        if (finished) {
            return 0;
        }
        for (;;) {
            if (inflater == 0) {
                throw new IOException("inflate failed");
            }
            int rc = inflateBytes(inflater, input, inPos, inEnd - inPos, dst, off, len);
            if (rc == 1) {
                finished = true;
            } else if (rc != 0) {
                throw new IOException("inflate failed");
            }
            inPos += consumed;
            if (!finished && inPos >= inEnd && produced == 0) {
                if (!fillInput(block)) {
                    return 0;
                }
            }
            if (!block || finished || produced != 0) {
                return produced;
            }
        }
    }

    /** Reads more compressed bytes from the source; false when none can come. */
    private boolean fillInput(boolean block) throws IOException {
        InputStream s = source;
        if (s == null) {
            return false;
        }
        if (input.length < 256) {
            input = new byte[256];
        }
        inPos = 0;
        inEnd = 0;
        int want = 256;
        if (!block) {
            want = s.available();
            if (want > 256) {
                want = 256;
            }
            if (want <= 0) {
                return false;
            }
        }
        int n = s.read(input, 0, want);
        if (n <= 0) {
            source = null;
            s.close();
            return false;
        }
        inEnd = n;
        return true;
    }

    /** A native raw inflater, or 0 when there is no memory for it. */
    private static native int newInflater();

    /** Frees a native inflater. */
    private static native void freeInflater(int handle);

    /** One inflation step: 1 at the end, 0 for more to come, -1 for corrupt data. */
    private native int inflateBytes(int handle, byte[] in, int inOff, int inLen, byte[] out, int outOff, int outLen);

    /** The CRC-32 (ZIP polynomial) of data[off .. off + len). */
    public static native int crc32(byte[] data, int off, int len);

    /**
     * The CRC-32 of the bytes whose CRC-32 so far is crc followed by data[off .. off + len),
     * so that data streaming by in pieces is checked without being held whole.
     */
    public static native int updateCrc32(int crc, byte[] data, int off, int len);
}

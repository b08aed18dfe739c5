/*
 * The UTF-8 converter. Four-byte sequences become surrogate pairs and back; a reader's work
 * buffer carries an unfinished sequence (byte 0 its length, bytes 1-3 its bytes) or a waiting
 * low surrogate (state 4, bytes 1-2), a writer's buffer carries a high surrogate in its last
 * two bytes.
 */
package com.zelk.io;

import java.io.DataInput;
import java.io.DataOutput;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

public class CharConvUTF8 extends CharConv {
    private static final int WAITING_LOW = 4;

    /** The length of the sequence that lead byte b starts, or -1 for a byte that cannot lead. */
    private static int sequenceLength(int b) {
        if (b < 0x80) {
            return 1;
        }
        if ((b & 0xe0) == 0xc0) {
            return 2;
        }
        if ((b & 0xf0) == 0xe0) {
            return 3;
        }
        if ((b & 0xf8) == 0xf0) {
            return 4;
        }
        return -1;
    }

    /** The code point of the complete sequence of n bytes at p, or -1 when malformed. */
    private static int codePoint(byte[] b, int p, int n) {
        int v = n == 1 ? b[p] & 0x7f : (b[p] & (0xff >> (n + 1)));
        for (int i = 1; i < n; i++) {
            int c = b[p + i] & 0xff;
            if ((c & 0xc0) != 0x80) {
                return -1;
            }
            v = (v << 6) | (c & 0x3f);
        }
        return v > 0x10ffff ? -1 : v;
    }

    /** How many bytes to read after carried bytes of the sequence led by lead, for room chars. */
    private static int bytesToAsk(int carried, int lead, int room) {
        if (carried == 0) {
            return room;
        }
        int n = sequenceLength(lead);
        if (carried == 1) {
            if (n == 2) {
                return room;
            }
            if (n == 3) {
                return room + 1;
            }
            return room == 1 ? 3 : room + 1;
        }
        if (carried == 2) {
            return n == 3 ? room : (room == 1 ? 2 : room);
        }
        return room == 1 ? 1 : room - 1;
    }

    /** Stream decoding with the state kept in work (see the class comment). */
    public int readChars(char[] dst, int off, int len, InputStream in, DataInput din, byte[] work)
            throws IOException {
        checkRange(dst.length, off, len);
        if (len == 0) {
            return 0;
        }
        int stored = 0;
        if (work[0] == WAITING_LOW) {
            dst[off] = (char) (((work[1] & 0xff) << 8) | (work[2] & 0xff));
            work[0] = 0;
            stored = 1;
        }
        while (stored < len) {
            int carried = work[0];
            if (carried > 0 && sequenceLength(work[1] & 0xff) <= carried) {
                throw new IOException();
            }
            int ask = Math.min(bytesToAsk(carried, work[1] & 0xff, len - stored), work.length - 4);
            int got;
            if (in != null) {
                got = in.read(work, 1 + carried, ask);
            } else {
                din.readFully(work, 1 + carried, ask);
                got = ask;
            }
            if (got == 0 || got > ask) {
                throw new IOException();
            }
            if (got < 0) {
                if (stored > 0) {
                    return stored;
                }
                if (carried == 0) {
                    return -1;
                }
                throw new IOException();
            }
            int end = 1 + carried + got;
            int p = 1;
            while (p < end && stored < len) {
                int n = sequenceLength(work[p] & 0xff);
                if (n < 0) {
                    throw new IOException();
                }
                if (p + n > end) {
                    break;
                }
                int v = codePoint(work, p, n);
                if (v < 0) {
                    throw new IOException();
                }
                p += n;
                if (v < 0x10000) {
                    dst[off + stored++] = (char) v;
                } else {
                    char hi = (char) (0xd800 | ((v - 0x10000) >> 10));
                    char lo = (char) (0xdc00 | ((v - 0x10000) & 0x3ff));
                    dst[off + stored++] = hi;
                    if (stored < len) {
                        dst[off + stored++] = lo;
                    } else {
                        work[0] = WAITING_LOW;
                        work[1] = (byte) (lo >> 8);
                        work[2] = (byte) lo;
                        return stored;
                    }
                }
            }
            int rest = end - p;
            if (rest > 3) {
                throw new IOException();
            }
            for (int i = 0; i < rest; i++) {
                work[1 + i] = work[p + i];
            }
            work[0] = (byte) rest;
        }
        return stored;
    }

    /** Decodes until the first malformed or cut-off sequence; never throws for bad input. */
    public char[] decode(byte[] src, int off, int len) {
        checkRange(src.length, off, len);
        char[] chars = new char[len];
        int k = 0;
        int p = off;
        int end = off + len;
        while (p < end) {
            int n = sequenceLength(src[p] & 0xff);
            if (n < 0 || p + n > end) {
                break;
            }
            int v = codePoint(src, p, n);
            if (v < 0) {
                break;
            }
            p += n;
            if (v < 0x10000) {
                chars[k++] = (char) v;
            } else {
                chars[k++] = (char) (0xd800 | ((v - 0x10000) >> 10));
                chars[k++] = (char) (0xdc00 | ((v - 0x10000) & 0x3ff));
            }
        }
        if (k == len) {
            return chars;
        }
        char[] cut = new char[k];
        System.arraycopy(chars, 0, cut, 0, k);
        return cut;
    }

    /**
     * Encodes chars of src from index i into dst from index k until the input ends or fewer than
     * 4 bytes remain before limit. A high surrogate at the end of the input is carried in the
     * two bytes at limit (when carry is set) or dropped. pos holds k and i on entry and on return.
     */
    private static void encodeChars(char[] src, int end, byte[] dst, int limit, int[] pos, boolean carry) {
        int k = pos[0];
        int i = pos[1];
        while (i < end && k <= limit - 4) {
            char c;
            if (carry && dst[limit + 1] != 0) {
                c = (char) (((dst[limit + 1] & 0xff) << 8) | (dst[limit] & 0xff));
                dst[limit] = 0;
                dst[limit + 1] = 0;
            } else {
                c = src[i++];
            }
            if (c < 0x80) {
                dst[k++] = (byte) c;
            } else if (c < 0x800) {
                dst[k++] = (byte) (0xc0 | (c >> 6));
                dst[k++] = (byte) (0x80 | (c & 0x3f));
            } else if (c >= 0xd800 && c <= 0xdbff) {
                if (i >= end) {
                    if (carry) {
                        dst[limit] = (byte) c;
                        dst[limit + 1] = (byte) (c >> 8);
                    }
                } else if (src[i] >= 0xdc00 && src[i] <= 0xdfff) {
                    int v = 0x10000 + ((c - 0xd800) << 10) + (src[i++] - 0xdc00);
                    dst[k++] = (byte) (0xf0 | (v >> 18));
                    dst[k++] = (byte) (0x80 | ((v >> 12) & 0x3f));
                    dst[k++] = (byte) (0x80 | ((v >> 6) & 0x3f));
                    dst[k++] = (byte) (0x80 | (v & 0x3f));
                } else {
                    dst[k++] = '?';
                }
            } else if (c >= 0xdc00 && c <= 0xdfff) {
                dst[k++] = '?';
            } else {
                dst[k++] = (byte) (0xe0 | (c >> 12));
                dst[k++] = (byte) (0x80 | ((c >> 6) & 0x3f));
                dst[k++] = (byte) (0x80 | (c & 0x3f));
            }
        }
        pos[0] = k;
        pos[1] = i;
    }

    /** Encodes in chunks that fit work (its last two bytes keep a carried high surrogate). */
    public void writeChars(char[] src, int off, int len, OutputStream out, DataOutput dout, byte[] work)
            throws IOException {
        checkRange(src.length, off, len);
        int limit = work.length - 2;
        int[] pos = { 0, off };
        int end = off + len;
        while (pos[1] < end) {
            pos[0] = 0;
            encodeChars(src, end, work, limit, pos, true);
            if (pos[0] > 0) {
                put(out, dout, work, pos[0]);
            }
        }
    }

    /** The UTF-8 bytes of the chars (a high surrogate at the end is dropped), plus a 0 when asked. */
    public byte[] encode(char[] src, int off, int len, boolean nulTerminate) {
        checkRange(src.length, off, len);
        byte[] b = new byte[3 * len + 4];
        int[] pos = { 0, off };
        encodeChars(src, off + len, b, b.length, pos, false);
        int n = pos[0];
        byte[] cut = new byte[nulTerminate ? n + 1 : n];
        System.arraycopy(b, 0, cut, 0, n);
        return cut;
    }

    /** Writes '?' for a high surrogate still carried when the writer closes. */
    public void finish(OutputStream out, DataOutput dout, int pending) throws IOException {
        if (pending != 0) {
            byte[] q = { (byte) '?' };
            put(out, dout, q, 1);
        }
    }
}

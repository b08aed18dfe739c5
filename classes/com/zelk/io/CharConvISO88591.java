/*
 * The built-in ISO-8859-1 converter: each byte is the char of the same value; chars above
 * 0xFF become '?'.
 */
package com.zelk.io;

import java.io.DataInput;
import java.io.DataOutput;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

public class CharConvISO88591 extends CharConv {
    /** Reads byte blocks into work and widens them; the caller has checked the dst range. */
    public int readChars(char[] dst, int off, int len, InputStream in, DataInput din, byte[] work)
            throws IOException {
        int stored = 0;
        while (stored < len) {
            int ask = Math.min(len - stored, work.length);
            int got;
            if (in != null) {
                got = in.read(work, 0, ask);
            } else {
                din.readFully(work, 0, ask);
                got = ask;
            }
            if (got > ask) {
                throw new IOException();
            }
            if (got <= 0) {
                break;
            }
            for (int i = 0; i < got; i++) {
                dst[off + stored + i] = (char) (work[i] & 0xff);
            }
            stored += got;
        }
        return stored == 0 && len > 0 ? -1 : stored;
    }

    /** Each byte widened to a char. */
    public char[] decode(byte[] src, int off, int len) {
        checkRange(src.length, off, len);
        char[] chars = new char[len];
        for (int i = 0; i < len; i++) {
            chars[i] = (char) (src[off + i] & 0xff);
        }
        return chars;
    }

    /** Writes the chars as bytes in chunks of work; the caller has checked the src range. */
    public void writeChars(char[] src, int off, int len, OutputStream out, DataOutput dout, byte[] work)
            throws IOException {
        int k = 0;
        for (int i = 0; i < len; i++) {
            char c = src[off + i];
            work[k++] = (byte) (c < 0x100 ? c : '?');
            if (k == work.length) {
                put(out, dout, work, k);
                k = 0;
            }
        }
        if (k > 0) {
            put(out, dout, work, k);
        }
    }

    /** The chars as bytes ('?' above 0xFF), plus a 0 byte when asked. */
    public byte[] encode(char[] src, int off, int len, boolean nulTerminate) {
        checkRange(src.length, off, len);
        byte[] b = new byte[nulTerminate ? len + 1 : len];
        for (int i = 0; i < len; i++) {
            char c = src[off + i];
            b[i] = (byte) (c < 0x100 ? c : '?');
        }
        return b;
    }
}

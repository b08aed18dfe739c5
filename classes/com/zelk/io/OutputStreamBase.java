/*
 * The base of the runtime's own output streams: size, position, seek and length, and 16- and
 * 32-bit writes in either byte order. The virtual slots are fixed because compiled code calls
 * them by slot.
 */
package com.zelk.io;

import java.io.IOException;
import java.io.OutputStream;

public abstract class OutputStreamBase extends OutputStream {
    /** Work bytes of the one-byte and multi-byte writes. */
    protected byte[] scratch;

    /** A stream with its work bytes. */
    protected OutputStreamBase() {
        scratch = new byte[8];
    }

    /** Writes one byte through write(byte[],int,int). */
    public void write(int b) throws IOException {
        scratch[0] = (byte) b;
        write(scratch, 0, 1);
    }

    /** The bytes written or the stream size, -1 when unknown. */
    public int size() throws IOException {
        return -1;
    }

    /** The current offset, -1 when unknown. */
    public int position() throws IOException {
        return -1;
    }

    /** Moves to an absolute offset; not supported here. */
    public void seek(int offset) throws IOException {
        throw new IOException();
    }

    /** Extends or truncates the stream; not supported here. */
    public void setLength(int length) throws IOException {
        throw new IOException();
    }

    /** The low 16 bits of value, most significant first when bigEndian. */
    public void writeShort(int value, boolean bigEndian) throws IOException {
        if (bigEndian) {
            scratch[0] = (byte) (value >> 8);
            scratch[1] = (byte) value;
        } else {
            scratch[0] = (byte) value;
            scratch[1] = (byte) (value >> 8);
        }
        write(scratch, 0, 2);
    }

    /** The four bytes of value, most significant first when bigEndian. */
    public void writeInt(int value, boolean bigEndian) throws IOException {
        putInt(scratch, 0, value, bigEndian);
        write(scratch, 0, 4);
    }

    /** count ints of src from off. */
    public void writeInts(int[] src, int off, int count, boolean bigEndian) throws IOException {
        for (int i = off; i < off + count; i++) {
            writeInt(src[i], bigEndian);
        }
    }

    /** The low 16 bits, least significant first. */
    public void writeShortLE(int value) throws IOException {
        writeShort(value, false);
    }

    /** Four bytes, most significant first. */
    public void writeIntBE(int value) throws IOException {
        writeInt(value, true);
    }

    /** Stores the four bytes of value at b[i] in the requested order. */
    static void putInt(byte[] b, int i, int value, boolean bigEndian) {
        if (bigEndian) {
            b[i] = (byte) (value >> 24);
            b[i + 1] = (byte) (value >> 16);
            b[i + 2] = (byte) (value >> 8);
            b[i + 3] = (byte) value;
        } else {
            b[i] = (byte) value;
            b[i + 1] = (byte) (value >> 8);
            b[i + 2] = (byte) (value >> 16);
            b[i + 3] = (byte) (value >> 24);
        }
    }
}

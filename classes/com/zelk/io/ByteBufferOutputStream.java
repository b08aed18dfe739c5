/*
 * An output stream into a byte array of fixed capacity; writing past it throws
 * ArrayIndexOutOfBoundsException. Multi-byte values are stored straight into the array.
 */
package com.zelk.io;

import java.io.IOException;
import java.io.OutputStream;

public class ByteBufferOutputStream extends OutputStreamBase {
    private int count;
    private byte[] data;

    /** An empty stream of the given capacity. */
    public ByteBufferOutputStream(int capacity) {
        data = new byte[capacity];
    }

    /** Stores one byte (the count advances before a full array refuses it). */
    public void write(int b) {
        data[count++] = (byte) b;
    }

    /** Copies len bytes of b from off after checking both ranges. */
    public void write(byte[] b, int off, int len) {
        if (off < 0 || len < 0 || off + len > b.length || count + len > data.length) {
            throw new ArrayIndexOutOfBoundsException();
        }
        System.arraycopy(b, off, data, count, len);
        count += len;
    }

    /** The bytes written. */
    public int size() {
        return count;
    }

    /** The bytes written. */
    public int position() {
        return count;
    }

    /** Moves the end to n (not checked); later writes overwrite from there. */
    public void seek(int n) {
        count = n;
    }

    /** The low 16 bits, most significant first when bigEndian. */
    public void writeShort(int value, boolean bigEndian) {
        if (count + 2 > data.length) {
            throw new ArrayIndexOutOfBoundsException();
        }
        if (bigEndian) {
            data[count] = (byte) (value >> 8);
            data[count + 1] = (byte) value;
        } else {
            data[count] = (byte) value;
            data[count + 1] = (byte) (value >> 8);
        }
        count += 2;
    }

    /** Four bytes, most significant first when bigEndian. */
    public void writeInt(int value, boolean bigEndian) {
        if (count + 4 > data.length) {
            throw new ArrayIndexOutOfBoundsException();
        }
        putInt(data, count, value, bigEndian);
        count += 4;
    }

    /** count ints of src from off, after checking both ranges. */
    public void writeInts(int[] src, int off, int n, boolean bigEndian) {
        if (off < 0 || n < 0 || off + n > src.length || count + 4 * n > data.length) {
            throw new ArrayIndexOutOfBoundsException();
        }
        for (int i = 0; i < n; i++) {
            putInt(data, count, src[off + i], bigEndian);
            count += 4;
        }
    }

    /** The low 16 bits, least significant first. */
    public void writeShortLE(int value) {
        writeShort(value, false);
    }

    /** Four bytes, most significant first. */
    public void writeIntBE(int value) {
        writeInt(value, true);
    }

    /** Four bytes, least significant first. */
    public final void writeIntLE(int value) {
        writeInt(value, false);
    }

    /** Writes the bytes to out; with reset the stream is emptied. */
    public final void writeTo(OutputStream out, boolean reset) throws IOException {
        out.write(data, 0, count);
        if (reset) {
            count = 0;
        }
    }

    /** A hex dump of the bytes for diagnostics. */
    public String toString() {
        StringBuffer sb = new StringBuffer("Data:\n");
        for (int i = 0; i < count; i++) {
            sb.append("0x").append(Integer.toHexString(data[i]));
            sb.append(i == count - 1 ? ";\n" : ", ");
        }
        return sb.toString();
    }
}

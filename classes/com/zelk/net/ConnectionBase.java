/*
 * The base of the socket and message connection objects: they are DataInput and DataOutput
 * by type, but every such operation fails (applications read and write through the streams
 * the connection hands out).
 */
package com.zelk.net;

import java.io.DataInput;
import java.io.DataInputStream;
import java.io.DataOutput;
import java.io.IOException;

import com.zelk.io.DataInputOutputBase;

public abstract class ConnectionBase implements DataInput, DataOutput {
    /** Fails: a connection object writes nothing itself. */
    public void write(int b) throws IOException {
        throw new RuntimeException("No write()");
    }

    /** Fails like write(int) once the range is checked and not empty. */
    public void write(byte[] b, int off, int len) throws IOException {
        if (off < 0 || len < 0 || off + len < 0 || off + len > b.length) {
            throw new IndexOutOfBoundsException();
        }
        if (len == 0) {
            return;
        }
        write(b[off]);
    }

    /** write over the whole array. */
    public void write(byte[] b) throws IOException {
        write(b, 0, b.length);
    }

    public void writeBoolean(boolean v) throws IOException {
        write(v ? 1 : 0);
    }

    public void writeByte(int v) throws IOException {
        write(v);
    }

    public void writeShort(int v) throws IOException {
        write(v >> 8);
    }

    public void writeChar(int v) throws IOException {
        write(v >> 8);
    }

    public void writeInt(int v) throws IOException {
        write(v >> 24);
    }

    public void writeLong(long v) throws IOException {
        write((int) (v >> 56));
    }

    public void writeFloat(float v) throws IOException {
        writeInt(Float.floatToIntBits(v));
    }

    public void writeDouble(double v) throws IOException {
        writeLong(Double.doubleToLongBits(v));
    }

    /** An empty string writes nothing; any other fails. */
    public void writeChars(String s) throws IOException {
        if (s.length() == 0) {
            return;
        }
        writeChar(s.charAt(0));
    }

    /** The shared modified UTF-8 writer (too long a string fails as such first). */
    public void writeUTF(String s) throws IOException {
        DataInputOutputBase.writeUTF(s, this);
    }

    /** Closes the connection. */
    public abstract void close() throws IOException;

    /** Fails: a connection object reads nothing itself. */
    int read() throws IOException {
        throw new RuntimeException();
    }

    /** 0 for n at most 0, else fails like read. */
    long skip(long n) throws IOException {
        if (n <= 0) {
            return 0;
        }
        read();
        return 0;
    }

    public void readFully(byte[] b) throws IOException {
        readFully(b, 0, b.length);
    }

    public void readFully(byte[] b, int off, int len) throws IOException {
        if (len < 0) {
            throw new IndexOutOfBoundsException();
        }
        if (len == 0) {
            return;
        }
        read();
    }

    public int skipBytes(int n) throws IOException {
        if (n <= 0) {
            return 0;
        }
        read();
        return 0;
    }

    public boolean readBoolean() throws IOException {
        return read() != 0;
    }

    public byte readByte() throws IOException {
        return (byte) read();
    }

    public int readUnsignedByte() throws IOException {
        return read();
    }

    public short readShort() throws IOException {
        return (short) read();
    }

    public int readUnsignedShort() throws IOException {
        return read();
    }

    public char readChar() throws IOException {
        return (char) read();
    }

    public int readInt() throws IOException {
        return read();
    }

    public long readLong() throws IOException {
        return read();
    }

    public float readFloat() throws IOException {
        return read();
    }

    public double readDouble() throws IOException {
        return read();
    }

    public String readUTF() throws IOException {
        return DataInputStream.readUTF(this);
    }
}

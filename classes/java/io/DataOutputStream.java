/*
 * Writes primitive values and modified UTF-8 text to an underlying stream, big-endian.
 */
package java.io;

import com.zelk.io.DataInputOutputBase;

public class DataOutputStream extends OutputStream implements DataOutput {
    /** The underlying stream. */
    protected OutputStream out;

    /** A data stream over out. */
    public DataOutputStream(OutputStream out) {
        this.out = out;
    }

    /** Writes the low byte of b to out. */
    public void write(int b) throws IOException {
        out.write(b);
    }

    /** Writes len bytes of b from off to out. */
    public void write(byte[] b, int off, int len) throws IOException {
        out.write(b, off, len);
    }

    /** Flushes out. */
    public void flush() throws IOException {
        out.flush();
    }

    /** Closes out. */
    public void close() throws IOException {
        out.close();
    }

    /** 1 for true, 0 for false. */
    public final void writeBoolean(boolean v) throws IOException {
        write(v ? 1 : 0);
    }

    /** The low byte. */
    public final void writeByte(int v) throws IOException {
        write(v);
    }

    /** The low two bytes, high first. */
    public final void writeShort(int v) throws IOException {
        write(v >>> 8);
        write(v);
    }

    /** The two bytes of a char, high first. */
    public final void writeChar(int v) throws IOException {
        write(v >>> 8);
        write(v);
    }

    /** Four bytes, high first. */
    public final void writeInt(int v) throws IOException {
        write(v >>> 24);
        write(v >>> 16);
        write(v >>> 8);
        write(v);
    }

    /** Eight bytes, high first. */
    public final void writeLong(long v) throws IOException {
        writeInt((int) (v >>> 32));
        writeInt((int) v);
    }

    /** The bits of v. */
    public final void writeFloat(float v) throws IOException {
        writeInt(Float.floatToIntBits(v));
    }

    /** The bits of v. */
    public final void writeDouble(double v) throws IOException {
        writeLong(Double.doubleToLongBits(v));
    }

    /** Every char as two bytes, straight to out. */
    public final void writeChars(String s) throws IOException {
        int n = s.length();
        for (int i = 0; i < n; i++) {
            char c = s.charAt(i);
            out.write(c >>> 8);
            out.write(c);
        }
    }

    /** A length-prefixed modified UTF-8 string in one write. */
    public final void writeUTF(String str) throws IOException {
        DataInputOutputBase.writeUTF(str, this);
    }
}

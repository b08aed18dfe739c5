/*
 * Writing Java primitive values and modified UTF-8 text to a byte sink, big-endian.
 */
package java.io;

public interface DataOutput {
    /** Writes the low byte of b. */
    void write(int b) throws IOException;

    /** Writes all of b. */
    void write(byte[] b) throws IOException;

    /** Writes len bytes of b from off. */
    void write(byte[] b, int off, int len) throws IOException;

    /** 1 for true, 0 for false. */
    void writeBoolean(boolean v) throws IOException;

    /** The low byte. */
    void writeByte(int v) throws IOException;

    /** The low two bytes. */
    void writeShort(int v) throws IOException;

    /** The low two bytes of a char. */
    void writeChar(int v) throws IOException;

    /** Four bytes. */
    void writeInt(int v) throws IOException;

    /** Eight bytes. */
    void writeLong(long v) throws IOException;

    /** The bits of a float. */
    void writeFloat(float v) throws IOException;

    /** The bits of a double. */
    void writeDouble(double v) throws IOException;

    /** Every char as two bytes. */
    void writeChars(String s) throws IOException;

    /** A length-prefixed modified UTF-8 string. */
    void writeUTF(String str) throws IOException;
}

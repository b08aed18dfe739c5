/*
 * Reading Java primitive values and modified UTF-8 text from a byte source, big-endian.
 */
package java.io;

public interface DataInput {
    /** Fills b completely. */
    void readFully(byte[] b) throws IOException;

    /** Reads exactly len bytes into b from off. */
    void readFully(byte[] b, int off, int len) throws IOException;

    /** Skips up to n bytes; the number skipped. */
    int skipBytes(int n) throws IOException;

    /** One byte, non-zero meaning true. */
    boolean readBoolean() throws IOException;

    /** One signed byte. */
    byte readByte() throws IOException;

    /** One byte as 0..255. */
    int readUnsignedByte() throws IOException;

    /** Two bytes, signed. */
    short readShort() throws IOException;

    /** Two bytes as 0..65535. */
    int readUnsignedShort() throws IOException;

    /** Two bytes as a char. */
    char readChar() throws IOException;

    /** Four bytes. */
    int readInt() throws IOException;

    /** Eight bytes. */
    long readLong() throws IOException;

    /** The float of four bytes. */
    float readFloat() throws IOException;

    /** The double of eight bytes. */
    double readDouble() throws IOException;

    /** A length-prefixed modified UTF-8 string. */
    String readUTF() throws IOException;
}

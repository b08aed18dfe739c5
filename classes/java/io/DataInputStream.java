/*
 * Reads primitive values and modified UTF-8 text from an underlying stream.
 */
package java.io;

public class DataInputStream extends InputStream implements DataInput {
    /** The underlying stream. */
    protected InputStream in;

    /** A data stream over in. */
    public DataInputStream(InputStream in) {
        this.in = in;
    }

    /** The next byte of in. */
    public int read() throws IOException {
        return in.read();
    }

    /** Reads into b through in. */
    public final int read(byte[] b) throws IOException {
        if (b == null) {
            throw new NullPointerException();
        }
        return in.read(b, 0, b.length);
    }

    /** Reads into b from off through in. */
    public final int read(byte[] b, int off, int len) throws IOException {
        return in.read(b, off, len);
    }

    /** Fills b completely. */
    public final void readFully(byte[] b) throws IOException {
        readFully(b, 0, b.length);
    }

    /** Reads exactly len bytes; EOFException when the stream ends first. */
    public final void readFully(byte[] b, int off, int len) throws IOException {
        if (len < 0) {
            throw new IndexOutOfBoundsException();
        }
        int n = 0;
        while (n < len) {
            int got = read(b, off + n, len - n);
            if (got < 0) {
                throw new EOFException();
            }
            n += got;
        }
    }

    /** Skips up to n bytes; the number skipped. */
    public final int skipBytes(int n) throws IOException {
        int total = 0;
        while (total < n) {
            int k = (int) skip(n - total);
            if (k <= 0) {
                break;
            }
            total += k;
        }
        return total;
    }

    /** One byte through read(); EOFException at the end. */
    private int nextByte() throws IOException {
        int b = read();
        if (b < 0) {
            throw new EOFException();
        }
        return b;
    }

    /** One byte, non-zero meaning true. */
    public final boolean readBoolean() throws IOException {
        return nextByte() != 0;
    }

    /** One signed byte. */
    public final byte readByte() throws IOException {
        return (byte) nextByte();
    }

    /** One byte as 0..255. */
    public final int readUnsignedByte() throws IOException {
        return nextByte();
    }

    /** Two bytes, signed. */
    public final short readShort() throws IOException {
        return (short) readUnsignedShort();
    }

    /** Two bytes as 0..65535. */
    public final int readUnsignedShort() throws IOException {
        int a = nextByte();
        int b = nextByte();
        return (a << 8) | b;
    }

    /** Two bytes as a char. */
    public final char readChar() throws IOException {
        return (char) readUnsignedShort();
    }

    /** Four bytes. */
    public final int readInt() throws IOException {
        int a = nextByte();
        int b = nextByte();
        int c = nextByte();
        int d = nextByte();
        return (a << 24) | (b << 16) | (c << 8) | d;
    }

    /** Eight bytes, high word first. */
    public final long readLong() throws IOException {
        long hi = readInt();
        return (hi << 32) | (readInt() & 0xffffffffL);
    }

    /** The float of four bytes. */
    public final float readFloat() throws IOException {
        return Float.intBitsToFloat(readInt());
    }

    /** The double of eight bytes. */
    public final double readDouble() throws IOException {
        return Double.longBitsToDouble(readLong());
    }

    /** A length-prefixed modified UTF-8 string. */
    public final String readUTF() throws IOException {
        return readUTF(this);
    }

    /** Reads the length, exactly that many bytes, and decodes them as modified UTF-8. */
    public static final String readUTF(DataInput in) throws IOException {
        int utflen = in.readUnsignedShort();
        byte[] bytes = new byte[utflen];
        in.readFully(bytes, 0, utflen);
        StringBuffer sb = new StringBuffer(utflen);
        int i = 0;
        while (i < utflen) {
            int b = bytes[i] & 0xff;
            switch (b >> 4) {
            case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7:
                sb.append((char) b);
                i++;
                break;
            case 12: case 13: {
                if (i + 2 > utflen) {
                    throw new UTFDataFormatException();
                }
                int b2 = bytes[i + 1];
                if ((b2 & 0xc0) != 0x80) {
                    throw new UTFDataFormatException();
                }
                sb.append((char) (((b & 0x1f) << 6) | (b2 & 0x3f)));
                i += 2;
                break;
            }
            case 14: {
                if (i + 3 > utflen) {
                    throw new UTFDataFormatException();
                }
                int b2 = bytes[i + 1];
                int b3 = bytes[i + 2];
                if ((b2 & 0xc0) != 0x80 || (b3 & 0xc0) != 0x80) {
                    throw new UTFDataFormatException();
                }
                sb.append((char) (((b & 0x0f) << 12) | ((b2 & 0x3f) << 6) | (b3 & 0x3f)));
                i += 3;
                break;
            }
            default:
                throw new UTFDataFormatException();
            }
        }
        return sb.toString();
    }

    /** Skips through in. */
    public long skip(long n) throws IOException {
        return in.skip(n);
    }

    /** The bytes of in available without blocking. */
    public int available() throws IOException {
        return in.available();
    }

    /** Closes in. */
    public void close() throws IOException {
        in.close();
    }

    /** Marks in. */
    public synchronized void mark(int readlimit) {
        in.mark(readlimit);
    }

    /** Resets in. */
    public synchronized void reset() throws IOException {
        in.reset();
    }

    /** Whether in supports marks. */
    public boolean markSupported() {
        return in.markSupported();
    }
}

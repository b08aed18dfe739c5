/*
 * An output stream into a growing byte array.
 */
package java.io;

public class ByteArrayOutputStream extends OutputStream {
    /** The data. */
    protected byte[] buf;
    /** The number of bytes written. */
    protected int count;

    /** A stream of capacity 32. */
    public ByteArrayOutputStream() {
        this(32);
    }

    /** A stream of the given capacity. */
    public ByteArrayOutputStream(int size) {
        if (size < 0) {
            throw new IllegalArgumentException();
        }
        buf = new byte[size];
    }

    /** Grows the array to max(2 * capacity, count + more) when more bytes do not fit. */
    private void ensureRoom(int more) {
        int needed = count + more;
        if (needed > buf.length) {
            byte[] grown = new byte[Math.max(buf.length << 1, needed)];
            System.arraycopy(buf, 0, grown, 0, count);
            buf = grown;
        }
    }

    /** Appends the low byte of b. */
    public synchronized void write(int b) {
        ensureRoom(1);
        buf[count++] = (byte) b;
    }

    /** Appends len bytes of b from off. */
    public synchronized void write(byte[] b, int off, int len) {
        if (b == null) {
            throw new NullPointerException();
        }
        if (off < 0 || len < 0 || off + len < 0 || b.length - (off + len) < 0) {
            throw new IndexOutOfBoundsException();
        }
        if (len == 0) {
            return;
        }
        ensureRoom(len);
        System.arraycopy(b, off, buf, count, len);
        count += len;
    }

    /** Forgets the bytes written; keeps the array. */
    public synchronized void reset() {
        count = 0;
    }

    /** A new array of exactly the bytes written. */
    public synchronized byte[] toByteArray() {
        byte[] copy = new byte[count];
        System.arraycopy(buf, 0, copy, 0, count);
        return copy;
    }

    /** The number of bytes written. */
    public int size() {
        return count;
    }

    /** The bytes written, decoded in the default encoding. */
    public String toString() {
        return new String(buf, 0, count);
    }

    /** Does nothing. */
    public synchronized void close() throws IOException {
    }
}

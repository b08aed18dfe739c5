/*
 * An input stream over a byte array.
 */
package java.io;

public class ByteArrayInputStream extends InputStream {
    /** The data. */
    protected byte[] buf;
    /** The index of the next byte. */
    protected int pos;
    /** The position reset returns to. */
    protected int mark;
    /** The end of the readable data. */
    protected int count;

    /** A stream over all of buf. */
    public ByteArrayInputStream(byte[] buf) {
        this.buf = buf;
        this.pos = 0;
        this.mark = 0;
        this.count = buf.length;
    }

    /** A stream over length bytes of buf from offset (never past the array's end). */
    public ByteArrayInputStream(byte[] buf, int offset, int length) {
        this.buf = buf;
        this.pos = offset;
        this.mark = offset;
        this.count = Math.min(offset + length, buf.length);
    }

    /** The next byte, or -1 at the end. */
    public synchronized int read() {
        return pos < count ? (buf[pos++] & 0xff) : -1;
    }

    /** Copies up to len bytes; 0 for len 0, -1 at the end. */
    public synchronized int read(byte[] b, int off, int len) {
        if (b == null) {
            throw new NullPointerException();
        }
        if (off < 0 || len < 0 || off + len < 0 || b.length - (off + len) < 0) {
            throw new IndexOutOfBoundsException();
        }
        if (len == 0) {
            return 0;
        }
        if (pos >= count) {
            return -1;
        }
        int n = Math.min(len, count - pos);
        System.arraycopy(buf, pos, b, off, n);
        pos += n;
        return n;
    }

    /** Skips up to n bytes; the number skipped. */
    public synchronized long skip(long n) {
        if (n <= 0) {
            return 0;
        }
        if (n > 2147483647L) {
            n = 2147483647L;
        }
        int k = (int) Math.min(n, (long) (count - pos));
        pos += k;
        return k;
    }

    /** The bytes left. */
    public synchronized int available() {
        return count - pos;
    }

    /** True. */
    public boolean markSupported() {
        return true;
    }

    /** Marks the current position. */
    public void mark(int readAheadLimit) {
        mark = pos;
    }

    /** Returns to the mark. */
    public synchronized void reset() {
        pos = mark;
    }

    /** Does nothing. */
    public synchronized void close() throws IOException {
    }
}

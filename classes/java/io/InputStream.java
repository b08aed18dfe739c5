/*
 * The base of byte input streams: everything is built on the one-byte read.
 */
package java.io;

public abstract class InputStream {
    /** Creates a stream. */
    public InputStream() {
    }

    /** The next byte as 0..255, or -1 at the end. */
    public abstract int read() throws IOException;

    /** Reads into the whole of b. */
    public int read(byte[] b) throws IOException {
        return read(b, 0, b.length);
    }

    /**
     * Reads up to len bytes into b from off with read(); -1 when the stream has ended before
     * the first byte. An IOException after the first byte ends the loop.
     */
    public int read(byte[] b, int off, int len) throws IOException {
        if (b == null) {
            throw new NullPointerException();
        }
        if (off < 0 || len < 0 || off + len < 0 || b.length - (off + len) < 0) {
            throw new IndexOutOfBoundsException();
        }
        if (len == 0) {
            return 0;
        }
        int c = read();
        if (c == -1) {
            return -1;
        }
        b[off] = (byte) c;
        int i = 1;
        try {
            for (; i < len; i++) {
                c = read();
                if (c == -1) {
                    break;
                }
                b[off + i] = (byte) c;
            }
        } catch (IOException e) {
            // The bytes read so far are the result.
        }
        return i;
    }

    /** Reads and drops up to n bytes; the number dropped. */
    public long skip(long n) throws IOException {
        long i = 0;
        while (i < n && read() >= 0) {
            i++;
        }
        return i;
    }

    /** Bytes that can be read without blocking: 0 here. */
    public int available() throws IOException {
        return 0;
    }

    /** Does nothing here. */
    public void close() throws IOException {
    }

    /** Does nothing here. */
    public synchronized void mark(int readlimit) {
    }

    /** Marks are not supported here: IOException. */
    public synchronized void reset() throws IOException {
        throw new IOException();
    }

    /** False here. */
    public boolean markSupported() {
        return false;
    }
}

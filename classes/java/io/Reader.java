/*
 * The base of character input streams.
 */
package java.io;

public abstract class Reader {
    /** The object whose monitor guards this reader. */
    protected Object lock;
    private char[] skipBuffer;

    /** A reader that locks itself. */
    protected Reader() {
        lock = this;
    }

    /** A reader that locks lock. */
    protected Reader(Object lock) {
        if (lock == null) {
            throw new NullPointerException();
        }
        this.lock = lock;
    }

    /** The next char, or -1 at the end. */
    public int read() throws IOException {
        char[] one = new char[1];
        return read(one, 0, 1) == -1 ? -1 : one[0];
    }

    /** Reads into the whole of cbuf. */
    public int read(char[] cbuf) throws IOException {
        return read(cbuf, 0, cbuf.length);
    }

    /** Reads up to len chars into cbuf from off; -1 at the end. */
    public abstract int read(char[] cbuf, int off, int len) throws IOException;

    /** Reads and drops up to n chars; the number dropped. */
    public long skip(long n) throws IOException {
        if (n < 0L) {
            throw new IllegalArgumentException("skip value is negative");
        }
        synchronized (lock) {
            int size = (int) Math.min(n, 8192L);
            if (skipBuffer == null || skipBuffer.length < size) {
                skipBuffer = new char[size];
            }
            long left = n;
            while (left > 0) {
                int got = read(skipBuffer, 0, (int) Math.min(left, (long) skipBuffer.length));
                if (got == -1) {
                    break;
                }
                left -= got;
            }
            return n - left;
        }
    }

    /** False here. */
    public boolean ready() throws IOException {
        return false;
    }

    /** False here. */
    public boolean markSupported() {
        return false;
    }

    /** Marks are not supported here. */
    public void mark(int readAheadLimit) throws IOException {
        throw new IOException("mark() not supported");
    }

    /** Marks are not supported here. */
    public void reset() throws IOException {
        throw new IOException("reset() not supported");
    }

    /** Closes the reader. */
    public abstract void close() throws IOException;
}

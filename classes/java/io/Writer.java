/*
 * The base of character output streams.
 */
package java.io;

public abstract class Writer {
    private char[] writeBuffer;
    /** The object whose monitor guards this writer. */
    protected Object lock;

    /** A writer that locks itself. */
    protected Writer() {
        lock = this;
    }

    /** A writer that locks lock. */
    protected Writer(Object lock) {
        if (lock == null) {
            throw new NullPointerException();
        }
        this.lock = lock;
    }

    /** Writes the char c. */
    public void write(int c) throws IOException {
        synchronized (lock) {
            if (writeBuffer == null) {
                writeBuffer = new char[1024];
            }
            writeBuffer[0] = (char) c;
            write(writeBuffer, 0, 1);
        }
    }

    /** Writes all of cbuf. */
    public void write(char[] cbuf) throws IOException {
        write(cbuf, 0, cbuf.length);
    }

    /** Writes len chars of cbuf from off. */
    public abstract void write(char[] cbuf, int off, int len) throws IOException;

    /** Writes all of str. */
    public void write(String str) throws IOException {
        write(str, 0, str.length());
    }

    /** Writes len chars of str from off. */
    public void write(String str, int off, int len) throws IOException {
        synchronized (lock) {
            char[] cbuf;
            if (len <= 1024) {
                if (writeBuffer == null) {
                    writeBuffer = new char[1024];
                }
                cbuf = writeBuffer;
            } else {
                cbuf = new char[len];
            }
            str.getChars(off, off + len, cbuf, 0);
            write(cbuf, 0, len);
        }
    }

    /** Flushes the writer. */
    public abstract void flush() throws IOException;

    /** Closes the writer. */
    public abstract void close() throws IOException;
}

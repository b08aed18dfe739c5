/*
 * The base of byte output streams: everything is built on the one-byte write.
 */
package java.io;

public abstract class OutputStream {
    /** Creates a stream. */
    public OutputStream() {
    }

    /** Writes the low byte of b. */
    public abstract void write(int b) throws IOException;

    /** Writes the whole of b. */
    public void write(byte[] b) throws IOException {
        write(b, 0, b.length);
    }

    /** Writes len bytes of b from off, one write(int) per byte. */
    public void write(byte[] b, int off, int len) throws IOException {
        if (b == null) {
            throw new NullPointerException();
        }
        if (off < 0 || len < 0 || off > b.length - len) {
            throw new IndexOutOfBoundsException();
        }
        for (int i = 0; i < len; i++) {
            write(b[off + i]);
        }
    }

    /** Does nothing here. */
    public void flush() throws IOException {
    }

    /** Does nothing here. */
    public void close() throws IOException {
    }
}

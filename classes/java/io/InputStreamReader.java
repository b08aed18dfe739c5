/*
 * Decodes the bytes of an input stream into chars through a converter.
 */
package java.io;

import com.zelk.io.CharConv;
import com.zelk.io.CharConvISO88591;

public class InputStreamReader extends Reader {
    private InputStream in;
    private CharConv converter;
    private byte[] work;
    private char[] oneChar;

    /** A reader over is in the default encoding. */
    public InputStreamReader(InputStream is) {
        if (is == null) {
            throw new NullPointerException();
        }
        in = is;
        converter = CharConv.getDefaultConverter();
        work = new byte[512];
    }

    /** A reader over is in the named encoding. */
    public InputStreamReader(InputStream is, String enc) throws UnsupportedEncodingException {
        if (is == null || enc == null) {
            throw new NullPointerException();
        }
        in = is;
        converter = CharConv.getConverter(enc);
        work = new byte[512];
    }

    /** IOException "Stream closed" once closed (caller holds the lock). */
    private void ensureOpen() throws IOException {
        if (in == null) {
            throw new IOException("Stream closed");
        }
    }

    /** The next char, or -1 at the end. */
    public int read() throws IOException {
        synchronized (lock) {
            ensureOpen();
            if (oneChar == null) {
                oneChar = new char[1];
            }
            int n = converter.readChars(oneChar, 0, 1, in, null, work);
            return n == -1 ? -1 : oneChar[0];
        }
    }

    /** Reads up to len chars into cbuf from off; -1 at the end. */
    public int read(char[] cbuf, int off, int len) throws IOException {
        if (len < 0 || off < 0 || off > cbuf.length - len) {
            throw new IndexOutOfBoundsException();
        }
        synchronized (lock) {
            ensureOpen();
            return converter.readChars(cbuf, off, len, in, null, work);
        }
    }

    /** Skips n chars (n bytes for ISO-8859-1). */
    public long skip(long n) throws IOException {
        if (converter instanceof CharConvISO88591) {
            if (n < 0) {
                throw new IllegalArgumentException();
            }
            synchronized (lock) {
                ensureOpen();
                return in.skip(n);
            }
        }
        return super.skip(n);
    }

    /** Whether bytes are available without blocking. */
    public boolean ready() throws IOException {
        synchronized (lock) {
            ensureOpen();
            return in.available() > 0;
        }
    }

    /** Whether the stream supports marks (false once closed). */
    public boolean markSupported() {
        synchronized (lock) {
            return in != null && in.markSupported();
        }
    }

    /** Marks the stream. */
    public void mark(int readAheadLimit) throws IOException {
        synchronized (lock) {
            ensureOpen();
            if (!markSupported()) {
                throw new IOException();
            }
            in.mark(readAheadLimit);
        }
    }

    /** Resets the stream and drops any partial sequence the converter carried. */
    public void reset() throws IOException {
        synchronized (lock) {
            ensureOpen();
            in.reset();
            work[0] = 0;
        }
    }

    /** Closes the stream; a second close does nothing. */
    public void close() throws IOException {
        synchronized (lock) {
            if (in != null) {
                in.close();
                in = null;
                converter = null;
            }
        }
    }
}

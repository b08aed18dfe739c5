/*
 * Encodes chars through a converter and writes the bytes to an output stream at once.
 */
package java.io;

import com.zelk.io.CharConv;

public class OutputStreamWriter extends Writer {
    private OutputStream out;
    private CharConv converter;
    private char[] charBuf;
    private byte[] work;

    /** A writer over os in the default encoding. */
    public OutputStreamWriter(OutputStream os) {
        if (os == null) {
            throw new NullPointerException();
        }
        out = os;
        converter = CharConv.getDefaultConverter();
        work = new byte[512];
    }

    /** A writer over os in the named encoding. */
    public OutputStreamWriter(OutputStream os, String enc) throws UnsupportedEncodingException {
        if (os == null || enc == null) {
            throw new NullPointerException();
        }
        out = os;
        converter = CharConv.getConverter(enc);
        work = new byte[512];
    }

    /** IOException "Closed." once closed (caller holds the lock). */
    private void ensureOpen() throws IOException {
        if (out == null) {
            throw new IOException("Closed.");
        }
    }

    /** Writes the char c. */
    public void write(int c) throws IOException {
        synchronized (lock) {
            ensureOpen();
            if (charBuf == null) {
                charBuf = new char[8];
            }
            charBuf[0] = (char) c;
            converter.writeChars(charBuf, 0, 1, out, null, work);
        }
    }

    /** Writes len chars of cbuf from off. */
    public void write(char[] cbuf, int off, int len) throws IOException {
        if (len < 0 || off < 0 || off > cbuf.length - len) {
            throw new IndexOutOfBoundsException();
        }
        synchronized (lock) {
            ensureOpen();
            converter.writeChars(cbuf, off, len, out, null, work);
        }
    }

    /** Writes len chars of str from off. */
    public void write(String str, int off, int len) throws IOException {
        if (len < 0 || off < 0 || off > str.length() - len) {
            throw new IndexOutOfBoundsException();
        }
        synchronized (lock) {
            ensureOpen();
            if (len > 0) {
                if (charBuf == null || charBuf.length < len) {
                    charBuf = new char[len];
                }
                str.getChars(off, off + len, charBuf, 0);
                converter.writeChars(charBuf, 0, len, out, null, work);
            }
        }
    }

    /** Flushes the stream. */
    public void flush() throws IOException {
        synchronized (lock) {
            ensureOpen();
            out.flush();
        }
    }

    /** Flushes, ends the converter's output and closes the stream; a second close does nothing. */
    public void close() throws IOException {
        synchronized (lock) {
            if (out != null) {
                flush();
                converter.finish(out, null, work[work.length - 1]);
                out.close();
                out = null;
            }
        }
    }
}

/*
 * The request body of an HTTP connection: buffered by the connection, sent on flush, when
 * the buffer fills, or when the stream is closed (which also reads the response).
 */
package com.zelk.net;

import java.io.IOException;
import java.io.InterruptedIOException;
import java.io.OutputStream;

class HttpOutputStream extends OutputStream {
    private HttpConnectionBase conn;
    private final byte[] one = new byte[1];

    HttpOutputStream(HttpConnectionBase conn) {
        this.conn = conn;
    }

    /** The connection; InterruptedIOException "Stream closed" once closed. */
    private HttpConnectionBase connection() throws IOException {
        HttpConnectionBase c = conn;
        if (c == null) {
            throw new InterruptedIOException("Stream closed");
        }
        return c;
    }

    public void write(byte[] b, int off, int len) throws IOException {
        HttpConnectionBase c = connection();
        if (len == 0) {
            return;
        }
        if (off < 0 || len < 0 || off > b.length - len) {
            throw new ArrayIndexOutOfBoundsException();
        }
        while (len > 0) {
            int n;
            try {
                n = c.writeBody(b, off, len);
            } catch (IOException e) {
                connection();
                throw e;
            }
            connection();
            off += n;
            len -= n;
        }
    }

    public void write(int b) throws IOException {
        one[0] = (byte) b;
        write(one, 0, 1);
    }

    public void flush() throws IOException {
        connection().flushBody();
    }

    public void close() throws IOException {
        HttpConnectionBase c = conn;
        if (c != null) {
            try {
                c.outputClosed();
            } finally {
                conn = null;
            }
        }
    }
}

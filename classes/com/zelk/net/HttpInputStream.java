/*
 * The response body of an HTTP connection.
 */
package com.zelk.net;

import java.io.IOException;
import java.io.InputStream;
import java.io.InterruptedIOException;

class HttpInputStream extends InputStream {
    private HttpConnectionBase conn;
    private final byte[] one = new byte[1];

    HttpInputStream(HttpConnectionBase conn) {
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

    public int read(byte[] b, int off, int len) throws IOException {
        HttpConnectionBase c = connection();
        if (len == 0) {
            return 0;
        }
        if (off < 0 || len < 0 || off > b.length - len) {
            throw new ArrayIndexOutOfBoundsException();
        }
        return c.readBody(b, off, len);
    }

    public int read() throws IOException {
        int r = read(one, 0, 1);
        return r == 1 ? one[0] & 0xFF : -1;
    }

    public int available() throws IOException {
        return connection().availableBody();
    }

    public void close() throws IOException {
        HttpConnectionBase c = conn;
        if (c != null) {
            conn = null;
            c.inputClosed();
        }
    }
}

/*
 * The plain input of a TLS connection.
 */
package com.zelk.net;

import java.io.IOException;
import java.io.InputStream;

class TlsInputStream extends InputStream {
    private SslSocketConnection conn;
    private final byte[] one = new byte[1];

    TlsInputStream(SslSocketConnection conn) {
        this.conn = conn;
    }

    public int read(byte[] b, int off, int len) throws IOException {
        if (conn == null) {
            throw new IOException("Stream closed");
        }
        if (off < 0 || len < 0 || off > b.length - len) {
            throw new IndexOutOfBoundsException();
        }
        if (len == 0) {
            return 0;
        }
        return conn.readPlain(b, off, len);
    }

    public int read() throws IOException {
        int r = read(one, 0, 1);
        return r == 1 ? one[0] & 0xFF : -1;
    }

    public void close() {
        conn = null;
    }
}

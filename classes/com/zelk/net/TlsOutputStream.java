/*
 * The plain output of a TLS connection: each write goes out as records at once.
 */
package com.zelk.net;

import java.io.IOException;
import java.io.OutputStream;

class TlsOutputStream extends OutputStream {
    private SslSocketConnection conn;
    private final byte[] one = new byte[1];

    TlsOutputStream(SslSocketConnection conn) {
        this.conn = conn;
    }

    public void write(byte[] b, int off, int len) throws IOException {
        if (conn == null) {
            throw new IOException("Stream closed");
        }
        if (off < 0 || len < 0 || off > b.length - len) {
            throw new IndexOutOfBoundsException();
        }
        conn.writePlain(b, off, len);
    }

    public void write(int b) throws IOException {
        one[0] = (byte) b;
        write(one, 0, 1);
    }

    public void flush() throws IOException {
        if (conn == null) {
            throw new IOException("Stream closed");
        }
        conn.flushPlain();
    }

    public void close() {
        conn = null;
    }
}

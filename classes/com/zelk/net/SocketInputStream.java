/*
 * The input stream of a client socket. A read waits in the socket layer without holding the
 * VM; closing the stream from another thread wakes it with InterruptedIOException.
 */
package com.zelk.net;

import java.io.IOException;
import java.io.InputStream;

import com.zelk.system.AsynchNative;

class SocketInputStream extends InputStream {
    final SocketConnectionImpl conn;
    private boolean eof;
    private final byte[] one = new byte[1];

    SocketInputStream(SocketConnectionImpl conn) {
        this.conn = conn;
    }

    /** IOException "Stream closed" unless the stream is open. */
    void ensureOpen() throws IOException {
        if (conn.inputState != 1) {
            throw new IOException("Stream closed");
        }
    }

    public synchronized int read(byte[] b, int off, int len) throws IOException {
        ensureOpen();
        if (eof) {
            return -1;
        }
        if (b == null) {
            throw new NullPointerException();
        }
        if (len == 0) {
            return 0;
        }
        if (len < 0) {
            throw new IndexOutOfBoundsException();
        }
        int r;
        do {
            r = nativeRead(b, off, len);
        } while (r == 0);
        if (r < 0) {
            eof = true;
        }
        return r;
    }

    public synchronized int read() throws IOException {
        int r = read(one, 0, 1);
        return r == 1 ? one[0] & 0xFF : r;
    }

    public synchronized int available() throws IOException {
        ensureOpen();
        int r = conn.available0();
        SocketConnectionBase.checkNativeResult(r);
        return r;
    }

    public void close() throws IOException {
        if (conn.inputState == 1) {
            conn.inputState = 2;
            SocketConnectionBase.checkNativeResult(conn.shutdown0(1));
            conn.releaseSocket();
        }
    }

    /** One socket read: a count, or -1 at the end of the stream. */
    int nativeRead(byte[] b, int off, int len) throws IOException {
        int r = 0;
        if (conn.inputState == 1) {
            conn.boundNextWait();
            while (AsynchNative.asynchNativeStep()) {
                r = conn.read0(b, off, len);
            }
        }
        if (conn.inputState == 2) {
            r = SocketConnectionBase.TIMED_OUT;
        }
        SocketConnectionBase.checkNativeResult(r);
        return r;
    }
}

/*
 * The output stream of a client socket: nothing is buffered; a write sends its whole range.
 */
package com.zelk.net;

import java.io.IOException;
import java.io.OutputStream;

import com.zelk.system.AsynchNative;

class SocketOutputStream extends OutputStream {
    private final SocketConnectionImpl conn;
    private final byte[] one = new byte[1];

    SocketOutputStream(SocketConnectionImpl conn) {
        this.conn = conn;
    }

    /** IOException "Stream closed" unless the stream is open. */
    private void ensureOpen() throws IOException {
        if (conn.outputState != 1) {
            throw new IOException("Stream closed");
        }
    }

    public synchronized void write(byte[] b, int off, int len) throws IOException {
        ensureOpen();
        if (b == null) {
            throw new NullPointerException();
        }
        if (off < 0 || len < 0 || off > b.length - len) {
            throw new IndexOutOfBoundsException();
        }
        while (len > 0) {
            int n = nativeWrite(b, off, len);
            off += n;
            len -= n;
        }
    }

    public synchronized void write(int b) throws IOException {
        one[0] = (byte) b;
        write(one, 0, 1);
    }

    public synchronized void flush() throws IOException {
        ensureOpen();
    }

    public void close() throws IOException {
        if (conn.outputState == 1) {
            flush();
            conn.outputState = 2;
            SocketConnectionBase.checkNativeResult(conn.shutdown0(2));
            conn.releaseSocket();
        }
    }

    /** One socket write: the count sent. */
    private int nativeWrite(byte[] b, int off, int len) throws IOException {
        int r = 0;
        if (conn.outputState == 1) {
            while (AsynchNative.asynchNativeStep()) {
                r = conn.write0(b, off, len);
            }
        }
        if (conn.outputState == 2) {
            r = SocketConnectionBase.TIMED_OUT;
        }
        SocketConnectionBase.checkNativeResult(r);
        if (r < 0) {
            throw new java.io.IOException();
        }
        return r;
    }
}

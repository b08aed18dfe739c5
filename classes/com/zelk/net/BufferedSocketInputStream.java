/*
 * A socket input stream with read-ahead: small reads are served from a buffer filled by one
 * socket read of its size; reads of at least the buffer size go straight to the socket.
 */
package com.zelk.net;

import java.io.IOException;

class BufferedSocketInputStream extends SocketInputStream {
    private final byte[] buffer;
    private int count;
    private int pos;

    BufferedSocketInputStream(SocketConnectionImpl conn, int size) {
        super(conn);
        buffer = new byte[size];
    }

    int nativeRead(byte[] b, int off, int len) throws IOException {
        int copied = 0;
        while (true) {
            if (pos < count) {
                int n = Math.min(count - pos, len - copied);
                System.arraycopy(buffer, pos, b, off + copied, n);
                pos += n;
                copied += n;
            }
            if (copied == len) {
                return copied;
            }
            if (copied > 0 && conn.available0() <= 0) {
                return copied;
            }
            int r;
            try {
                if (len - copied >= buffer.length) {
                    r = super.nativeRead(b, off + copied, len - copied);
                    if (r > 0) {
                        copied += r;
                        continue;
                    }
                } else {
                    r = super.nativeRead(buffer, 0, buffer.length);
                    if (r > 0) {
                        count = r;
                        pos = 0;
                        continue;
                    }
                }
            } catch (IOException e) {
                if (copied > 0) {
                    return copied;
                }
                throw e;
            }
            return copied > 0 ? copied : r;
        }
    }

    public synchronized int available() throws IOException {
        return (count - pos) + super.available();
    }
}

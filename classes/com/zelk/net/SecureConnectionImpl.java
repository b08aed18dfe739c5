/*
 * The "ssl" handler: a TLS session over a client socket, whose certificate is verified and
 * whose names are checked against the host as for https.
 */
package com.zelk.net;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

import javax.microedition.io.Connection;
import javax.microedition.io.Connector;
import javax.microedition.io.SocketConnection;

public class SecureConnectionImpl extends SslSocketConnection implements ProtocolHandler {
    /** Made by the Connector. */
    public SecureConnectionImpl() {
    }

    /** Opens "//host:port" and runs the handshake. */
    public Connection openTarget(String target, int mode, boolean timeouts) throws IOException {
        if (!target.startsWith("//")) {
            throw new IllegalArgumentException("Protocol must start with \"//\"");
        }
        ParsedUrl u = new ParsedUrl("ssl", target);
        if (u.path != null || u.query != null || u.fragment != null) {
            throw new IllegalArgumentException("Malformed address");
        }
        SocketConnection s = (SocketConnection) ConnectionOpener.openInternal("socket://" + u.authority, Connector.READ_WRITE,
            false, true);
        OutputStream out = null;
        InputStream in = null;
        try {
            plainSocket = s;
            out = s.openOutputStream();
            in = s.openInputStream();
            startHandshake(u.host, u.port, in, out, s);
        } catch (IOException e) {
            closeQuietly(in, out, s);
            throw e;
        }
        return this;
    }

    /** Closes what was opened, failures ignored. */
    private static void closeQuietly(InputStream in, OutputStream out, SocketConnection s) {
        try {
            if (in != null) {
                in.close();
            }
        } catch (IOException e) {
            // already failing
        }
        try {
            if (out != null) {
                out.close();
            }
        } catch (IOException e) {
            // already failing
        }
        try {
            s.close();
        } catch (IOException e) {
            // already failing
        }
    }

    /** Closes the TLS session, then the plain socket connection. */
    public void close() throws IOException {
        try {
            super.close();
        } finally {
            if (plainSocket != null) {
                plainSocket.close();
            }
        }
    }
}

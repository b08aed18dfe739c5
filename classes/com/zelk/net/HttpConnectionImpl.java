/*
 * The "http" handler: the transport is a plain socket to the host, or to the proxy.
 */
package com.zelk.net;

import java.io.IOException;

import javax.microedition.io.SocketConnection;
import javax.microedition.io.StreamConnection;

public class HttpConnectionImpl extends HttpConnectionBase {
    /** Made by the Connector. */
    public HttpConnectionImpl() {
    }

    /** A socket with Nagle's delay off; to the proxy when one is set. */
    StreamConnection connectTransport() throws IOException {
        String target = proxy != null ? proxy : hostAndPort;
        SocketConnection s = openTransportSocket(target);
        try {
            s.setSocketOption(SocketConnection.DELAY, 0);
            if (proxy != null) {
                transportOutput = s.openDataOutputStream();
                transportInput = s.openDataInputStream();
            }
        } catch (IOException e) {
            s.close();
            throw e;
        }
        return s;
    }
}

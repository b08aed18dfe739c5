/*
 * The "https" handler: HTTP over a TLS session on a socket to the host, or through a CONNECT
 * tunnel of the proxy. Request properties named "proxy-..." travel only in the CONNECT request.
 */
package com.zelk.net;

import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.IOException;

import javax.microedition.io.ConnectionNotFoundException;
import javax.microedition.io.HttpsConnection;
import javax.microedition.io.SecurityInfo;
import javax.microedition.io.SocketConnection;
import javax.microedition.io.StreamConnection;

public class HttpsConnectionImpl extends HttpConnectionBase implements HttpsConnection {
    /** The TLS session of the transport. */
    SslSocketConnection tls;

    /** Made by the Connector. */
    public HttpsConnectionImpl() {
        protocol = "https";
        defaultPort = 443;
        tunnel = proxy != null;
    }

    StreamConnection connectTransport() throws IOException {
        String target = proxy != null ? proxy : hostAndPort;
        SocketConnection s = openTransportSocket(target);
        DataOutputStream out = null;
        DataInputStream in = null;
        try {
            s.setSocketOption(SocketConnection.DELAY, 0);
            out = s.openDataOutputStream();
            in = s.openDataInputStream();
            if (proxy != null) {
                try {
                    openTunnel(out, in);
                } catch (IOException e) {
                    if (e.getMessage() != null && e.getMessage().indexOf(" 500 ") >= 0) {
                        throw new ConnectionNotFoundException(e.getMessage());
                    }
                    throw e;
                }
            }
        } catch (IOException e) {
            closeAll(s, out, in);
            throw e;
        }
        tls = new SslSocketConnection();
        tls.startHandshake(parsedUrl.host, parsedUrl.port, in, out, s);
        s.close();
        transportOutput = tls.openDataOutputStream();
        transportInput = tls.openDataInputStream();
        return tls;
    }

    /** Closes a socket and its streams, failures ignored. */
    private static void closeAll(SocketConnection s, DataOutputStream out, DataInputStream in) {
        try {
            s.close();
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
            if (in != null) {
                in.close();
            }
        } catch (IOException e) {
            // already failing
        }
    }

    void putRequestProperty(String key, String value) {
        if (key.toLowerCase().startsWith("proxy-")) {
            proxyHeaders.put(key, value);
            return;
        }
        super.putRequestProperty(key, value);
    }

    public String getRequestProperty(String key) {
        if (key.toLowerCase().startsWith("proxy-")) {
            return proxyHeaders.get(key);
        }
        return super.getRequestProperty(key);
    }

    public SecurityInfo getSecurityInfo() throws IOException {
        ensureOpen();
        sendRequest(false, true);
        return tls.getSecurityInfo();
    }
}

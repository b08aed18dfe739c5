/*
 * The installer's HTTP link over the connection layer's HTTP client. The application manager
 * opens through the layer's trusted door: its downloads and status reports are the system's,
 * not a suite's, so no suite permission or port rule applies to them.
 */
package com.zelk.ams;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import javax.microedition.io.Connection;
import javax.microedition.io.Connector;
import javax.microedition.io.HttpConnection;

import com.zelk.net.ConnectionOpener;
import com.zelk.net.HttpConnectionBase;

public final class HttpConnectionLink extends HttpLink {
    /** The connection the link forwards to. */
    private final HttpConnection connection;

    /** A link over an open connection. */
    HttpConnectionLink(HttpConnection connection) {
        this.connection = connection;
    }

    /** Installs the opener of these links for the installer and its reports. */
    public static void install() {
        HttpLink.setOpener(new LinkOpener());
    }

    /**
     * Opens an HTTP connection for url (READ_WRITE when a body will be sent); a name that is
     * not an http or https URL, or that the layer refuses, is an IOException.
     */
    public static HttpConnection openHttp(String url, boolean write) throws IOException {
        String lower = url == null ? "" : url.toLowerCase();
        if (!lower.startsWith("http://") && !lower.startsWith("https://")) {
            throw new IOException("not an HTTP URL: " + url);
        }
        Connection c;
        try {
            c = ConnectionOpener.openInternal(url, write ? Connector.READ_WRITE : Connector.READ, true, true);
        } catch (IllegalArgumentException e) {
            throw new IOException("bad URL: " + url);
        } catch (SecurityException e) {
            throw new IOException("refused: " + url);
        }
        if (!(c instanceof HttpConnection)) {
            c.close();
            throw new IOException("not an HTTP connection: " + url);
        }
        return (HttpConnection) c;
    }

    /** The opener the installer calls. */
    static final class LinkOpener implements HttpLink.Opener {
        /** A link for url over a new connection. */
        public HttpLink open(String url, boolean write) throws IOException {
            return new HttpConnectionLink(openHttp(url, write));
        }
    }

    /** Bounds the lookup, the connect and each read of the connection's transport. */
    public void setTimeout(int ms) throws IOException {
        if (connection instanceof HttpConnectionBase) {
            ((HttpConnectionBase) connection).setTimeout(ms);
        }
    }

    /** Bounds the whole exchange of the connection's transport by a deadline. */
    public void setDeadline(long deadline) throws IOException {
        if (connection instanceof HttpConnectionBase) {
            ((HttpConnectionBase) connection).setDeadline(deadline);
        }
    }

    /** Sets a request header. */
    public void setRequestProperty(String key, String value) throws IOException {
        connection.setRequestProperty(key, value);
    }

    /** Sets the request method. */
    public void setRequestMethod(String method) throws IOException {
        connection.setRequestMethod(method);
    }

    /** Sends the request if not yet sent and gives the status code. */
    public int getResponseCode() throws IOException {
        return connection.getResponseCode();
    }

    /** A response header, or null. */
    public String getHeaderField(String name) throws IOException {
        return connection.getHeaderField(name);
    }

    /** The Content-Type, or null. */
    public String getType() {
        return connection.getType();
    }

    /** The Content-Encoding, or null. */
    public String getEncoding() {
        return connection.getEncoding();
    }

    /** The response body. */
    public InputStream openInputStream() throws IOException {
        return connection.openInputStream();
    }

    /** The request body. */
    public OutputStream openOutputStream() throws IOException {
        return connection.openOutputStream();
    }

    /** Closes the connection; open streams stay usable until closed. */
    public void close() throws IOException {
        connection.close();
    }
}

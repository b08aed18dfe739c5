/*
 * The one HTTP connection the installer and its status reports use: the part of the MIDP
 * HttpConnection they call. The connection framework installs an opener once it has HTTP;
 * until then every HTTP URL fails to open, as an unreachable server would.
 */
package com.zelk.ams;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

public abstract class HttpLink {
    /** Makes links; installed by the connection layer or a test. */
    public interface Opener {
        /** A link for url (not yet connected); write when a body will be sent. */
        HttpLink open(String url, boolean write) throws IOException;
    }

    private static Opener opener;

    /** Installs the opener (null: HTTP unavailable). */
    public static synchronized void setOpener(Opener o) {
        opener = o;
    }

    /** A link for url through the installed opener; IOException when there is none. */
    public static HttpLink open(String url, boolean write) throws IOException {
        Opener o;
        synchronized (HttpLink.class) {
            o = opener;
        }
        if (o == null) {
            throw new IOException("no HTTP connection available for " + url);
        }
        return o.open(url, write);
    }

    /**
     * Bounds the name lookup, the wait for the connection and each read of the answer to ms milliseconds
     * (before the request is sent): a server that keeps nothing coming for that long fails the
     * waiting call with InterruptedIOException. A link without such a bound ignores it.
     */
    public void setTimeout(int ms) throws IOException {
    }

    /**
     * Bounds the whole exchange (the name lookup, the connect and every read together) by a
     * System.currentTimeMillis() deadline (before the request is sent): past it, the waiting
     * call fails with InterruptedIOException. A link without such a bound ignores it.
     */
    public void setDeadline(long deadline) throws IOException {
    }

    /** Sets a request header. */
    public abstract void setRequestProperty(String key, String value) throws IOException;

    /** Sets the request method ("GET", "POST"). */
    public abstract void setRequestMethod(String method) throws IOException;

    /** Sends the request if not yet sent and gives the status code. */
    public abstract int getResponseCode() throws IOException;

    /** A response header, or null. */
    public abstract String getHeaderField(String name) throws IOException;

    /** The Content-Type, or null. */
    public abstract String getType();

    /** The Content-Encoding, or null. */
    public abstract String getEncoding();

    /** The response body. */
    public abstract InputStream openInputStream() throws IOException;

    /** The request body. */
    public abstract OutputStream openOutputStream() throws IOException;

    /** Closes the link; streams already opened stay usable until closed. */
    public abstract void close() throws IOException;
}

/*
 * A TLS session over the two streams of a socket connection: the records go over those
 * streams (so the socket may itself be a CONNECT tunnel), the plain bytes through the streams
 * this connection hands out. The server's chain is verified against the TLS trust store and
 * its names against the host during the handshake; failures are CertificateExceptions with
 * their reason.
 */
package com.zelk.net;

import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

import javax.microedition.io.SecureConnection;
import javax.microedition.io.SecurityInfo;
import javax.microedition.io.SocketConnection;
import javax.microedition.io.StreamConnection;
import javax.microedition.pki.Certificate;
import javax.microedition.pki.CertificateException;

import com.zelk.ams.CertificateStore;
import com.zelk.ams.X509Certificate;
import com.zelk.system.Finalizable;

public class SslSocketConnection implements SecureConnection, SecurityInfo, Finalizable {
    /** The native session; 0 when none. */
    private int session;
    private StreamConnection socketConnection;
    private OutputStream socketOutput;
    private InputStream socketInput;
    /** The plain socket (ssl only), for the address and option queries. */
    SocketConnection plainSocket;
    private boolean handshakeDone;
    private boolean inputOpened;
    private boolean outputOpened;
    private String peerName;
    private Certificate serverCertificate;
    private final byte[] records = new byte[4096];

    /** Runs the client handshake over the socket's streams. */
    public void startHandshake(String host, int port, InputStream in, OutputStream out, StreamConnection socket)
            throws IOException {
        try {
            attachStreams(in, out, socket, host);
            peerName = host + ":" + port;
            // The anchors are the TLS store's roots: the manager's certificate folders and the
            // platform stores, those whose key usage allows server authentication.
            X509Certificate[] anchors = CertificateStore.getTlsStore().certificates(null);
            for (int i = 0; i < anchors.length; i++) {
                byte[] der = anchors[i].getEncoded();
                tlsAddAnchor(session, der, 0, der.length);
            }
            while (true) {
                int r = tlsHandshake(session);
                sendRecords();
                if (r == 1) {
                    break;
                }
                if (r < 0) {
                    throw failure(host);
                }
                if (!receiveRecords()) {
                    throw new IOException("connection closed during the TLS handshake");
                }
            }
            serverCertificate = peerCertificate();
            handshakeDone = true;
        } catch (CertificateException e) {
            closeTransportQuietly();
            throw e;
        } catch (IOException e) {
            closeTransportQuietly();
            throw new CertificateException(e.getMessage(), null, CertificateException.VERIFICATION_FAILED);
        } catch (RuntimeException e) {
            closeTransportQuietly();
            throw new CertificateException(e.getMessage(), null, CertificateException.VERIFICATION_FAILED);
        }
    }

    /** The CertificateException of a failed handshake. */
    private CertificateException failure(String host) {
        int reason = tlsInfo(session, 0);
        Certificate c = peerCertificate();
        if (reason == CertificateException.SITENAME_MISMATCH && tlsInfo(session, 1) != 0) {
            return new CertificateException("Subject alternative names did not match site name:" + host, c, (byte) reason);
        }
        return new CertificateException(c, (byte) reason);
    }

    /** Keeps the socket's streams and makes the session. */
    void attachStreams(InputStream in, OutputStream out, StreamConnection socket, String host) throws IOException {
        socketInput = in;
        socketOutput = out;
        socketConnection = socket;
        session = tlsCreate(host);
        if (session == 0) {
            throw new IOException("cannot make a TLS session");
        }
    }

    /** host:port of the peer. */
    String peerName() {
        return peerName;
    }

    /** Sends the records the session has made. */
    private void sendRecords() throws IOException {
        int n;
        boolean sent = false;
        while ((n = tlsDrain(session, records, 0, records.length)) > 0) {
            socketOutput.write(records, 0, n);
            sent = true;
        }
        if (sent) {
            socketOutput.flush();
        }
    }

    /** Feeds one read of records to the session; false at the end of the stream. */
    private boolean receiveRecords() throws IOException {
        int n = socketInput.read(records, 0, records.length);
        if (n < 0) {
            return false;
        }
        tlsFeed(session, records, 0, n);
        return true;
    }

    /** The peer's certificate, or null. */
    private Certificate peerCertificate() {
        byte[] b = new byte[4096];
        int n = tlsText(session, 1, b);
        if (n <= 0) {
            return null;
        }
        try {
            return TlsCertificate.fromText(new String(b, 0, n, "UTF-8"));
        } catch (java.io.UnsupportedEncodingException e) {
            return null;
        }
    }

    /** Plain bytes from the peer: a count, or -1 at the end. */
    synchronized int readPlain(byte[] b, int off, int len) throws IOException {
        if (session == 0) {
            throw new IOException("Connection closed");
        }
        while (true) {
            int r = tlsRead(session, b, off, len);
            if (r > 0) {
                return r;
            }
            if (r == -1) {
                return -1;
            }
            if (r == -2) {
                throw new IOException("TLS failure");
            }
            sendRecords();
            if (!receiveRecords()) {
                return -1;
            }
        }
    }

    /** Encrypts and sends plain bytes. */
    synchronized void writePlain(byte[] b, int off, int len) throws IOException {
        if (session == 0) {
            throw new IOException("Connection closed");
        }
        while (len > 0) {
            int n = tlsWrite(session, b, off, Math.min(len, 16384));
            if (n <= 0) {
                throw new IOException("TLS failure");
            }
            sendRecords();
            off += n;
            len -= n;
        }
    }

    /** Flushes the socket's output. */
    void flushPlain() throws IOException {
        socketOutput.flush();
    }

    public InputStream openInputStream() throws IOException {
        if (!handshakeDone) {
            throw new IOException("Connection closed");
        }
        if (inputOpened) {
            throw new IOException("Input stream already opened");
        }
        inputOpened = true;
        return new TlsInputStream(this);
    }

    public OutputStream openOutputStream() throws IOException {
        if (!handshakeDone) {
            throw new IOException("Connection closed");
        }
        if (outputOpened) {
            throw new IOException("Output stream already opened");
        }
        outputOpened = true;
        return new TlsOutputStream(this);
    }

    public DataInputStream openDataInputStream() throws IOException {
        return new DataInputStream(openInputStream());
    }

    public DataOutputStream openDataOutputStream() throws IOException {
        return new DataOutputStream(openOutputStream());
    }

    /** Sends the close alert and closes the transport. */
    public void close() throws IOException {
        if (handshakeDone) {
            handshakeDone = false;
            try {
                tlsClose(session);
                sendRecords();
            } catch (IOException e) {
                // the transport goes anyway
            }
            closeTransport();
        }
    }

    /** Closes the socket connection and both socket streams; the first failure is thrown. */
    void closeTransport() throws IOException {
        IOException first = null;
        try {
            if (socketConnection != null) {
                socketConnection.close();
            }
        } catch (IOException e) {
            first = e;
        }
        try {
            if (socketInput != null) {
                socketInput.close();
            }
        } catch (IOException e) {
            first = first == null ? e : first;
        }
        try {
            if (socketOutput != null) {
                socketOutput.close();
            }
        } catch (IOException e) {
            first = first == null ? e : first;
        }
        freeSession();
        if (first != null) {
            throw first;
        }
    }

    /** closeTransport, failures ignored (the handshake's failure is reported instead). */
    private void closeTransportQuietly() {
        try {
            closeTransport();
        } catch (IOException e) {
            // reported by the caller's exception
        }
    }

    /** Frees the native session. */
    private synchronized void freeSession() {
        int s = session;
        session = 0;
        if (s != 0) {
            tlsFree(s);
        }
    }

    /** Frees the native session of an unclosed connection. */
    public void finalize() {
        freeSession();
    }

    public SecurityInfo getSecurityInfo() throws IOException {
        if (!handshakeDone) {
            throw new IOException("Connection not opened");
        }
        return this;
    }

    public Certificate getServerCertificate() {
        return serverCertificate;
    }

    public String getProtocolVersion() {
        int v = session == 0 ? 0 : tlsInfo(session, 2);
        if (v == 0x303) {
            return "3.3";
        }
        if (v == 0x304) {
            return "3.4";
        }
        return "unknown";
    }

    public String getProtocolName() {
        return "TLS";
    }

    public String getCipherSuite() {
        byte[] b = new byte[128];
        int n = session == 0 ? -1 : tlsText(session, 0, b);
        return n < 0 ? "unknown" : new String(b, 0, n);
    }

    /** The plain socket; IOException "no connection" without one. */
    private SocketConnection socket() throws IOException {
        if (plainSocket == null) {
            throw new IOException("no connection");
        }
        return plainSocket;
    }

    public String getAddress() throws IOException {
        return socket().getAddress();
    }

    public int getPort() throws IOException {
        return socket().getPort();
    }

    public String getLocalAddress() throws IOException {
        return socket().getLocalAddress();
    }

    public int getLocalPort() throws IOException {
        return socket().getLocalPort();
    }

    public int getSocketOption(byte option) throws IOException {
        return socket().getSocketOption(option);
    }

    public void setSocketOption(byte option, int value) throws IOException {
        socket().setSocketOption(option, value);
    }

    /** A new session for host (sent as SNI and checked against the certificate); 0 on failure. */
    private static native int tlsCreate(String host);

    private static native void tlsFree(int session);

    private static native int tlsAddAnchor(int session, byte[] b, int off, int len);

    private static native int tlsFeed(int session, byte[] b, int off, int len);

    /** 1 done, 0 needs records, negative failed. */
    private static native int tlsHandshake(int session);

    private static native int tlsDrain(int session, byte[] b, int off, int len);

    private static native int tlsWrite(int session, byte[] b, int off, int len);

    /** A count, 0 needs records, -1 closed, -2 failed. */
    private static native int tlsRead(int session, byte[] b, int off, int len);

    private static native void tlsClose(int session);

    /** 0 the failure reason, 1 whether the failed certificate lists DNS names, 2 the version. */
    private static native int tlsInfo(int session, int what);

    /** 0 the cipher name, 1 the peer certificate's text, into b: the length, or -1. */
    private static native int tlsText(int session, int what, byte[] b);
}

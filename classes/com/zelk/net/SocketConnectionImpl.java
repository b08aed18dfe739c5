/*
 * The "socket" handler and client connection: resolves the host, connects through the socket
 * natives and hands out one input and one output stream. The native socket is released when
 * the connection and every stream opened from it are closed, in any order.
 */
package com.zelk.net;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

import javax.microedition.io.Connection;
import javax.microedition.io.Connector;
import javax.microedition.io.SocketConnection;

import com.zelk.system.AsynchNative;

public class SocketConnectionImpl extends SocketConnectionBase implements SocketConnection {
    /** 0 not opened, 1 open, 2 closed. */
    int inputState;
    /** 0 not opened, 1 open, 2 closed. */
    int outputState;

    /** Bytes of read-ahead (0: none), from "com.sun.cldc.io.j2me.socket.buffersize". */
    static int bufferSize;

    static {
        String s = System.getProperty("com.sun.cldc.io.j2me.socket.buffersize");
        if (s != null) {
            try {
                bufferSize = Integer.parseInt(s);
            } catch (NumberFormatException e) {
                bufferSize = 0;
            }
        }
    }

    /** Made by the Connector. */
    public SocketConnectionImpl() {
    }

    /** Not used: openTarget opens the socket. */
    protected void openConnection(String name, int mode, boolean timeouts) throws IOException {
        throw new RuntimeException("Should not be called");
    }

    /**
     * A client socket to "host:port" for the runtime's own connections, whose name lookup,
     * connect and reads each fail with InterruptedIOException after boundMs milliseconds
     * without progress (0: no such bound), and all of them once the System.currentTimeMillis()
     * deadline has passed (0: none).
     */
    static SocketConnectionImpl openBounded(String hostAndPort, int boundMs, long deadline) throws IOException {
        SocketConnectionImpl s = new SocketConnectionImpl();
        s.waitBoundMs = boundMs;
        s.deadline = deadline;
        s.boundNextWait();
        s.openTarget("//" + hostAndPort, Connector.READ_WRITE, true);
        return s;
    }

    /** Connects to "//host:port". */
    public Connection openTarget(String target, int mode, boolean timeouts) throws IOException {
        if (!target.startsWith("//")) {
            throw new IllegalArgumentException("Protocol must start with \"//\" " + target);
        }
        String rest = target.substring(2);
        String host = hostOf(rest);
        int port = portOf(rest);
        ensureNetwork();
        int address = resolveHost(host, boundMs);
        boundNextWait();
        int r = 0;
        while (AsynchNative.asynchNativeStep()) {
            r = connect0(address, port);
        }
        checkNativeResult(r);
        open = true;
        return this;
    }

    /** The text before the first ':'. */
    static String hostOf(String rest) {
        int colon = rest.indexOf(':');
        if (colon < 0) {
            throw new IllegalArgumentException("No ':' in protocol name " + rest);
        }
        String host = rest.substring(0, colon);
        if (host.startsWith("/")) {
            throw new IllegalArgumentException("Extra '/' in name " + host);
        }
        return host;
    }

    /** The port after the first ':' (empty: 0). */
    static int portOf(String rest) {
        String text = rest.substring(rest.indexOf(':') + 1);
        if (text.length() == 0) {
            return 0;
        }
        int port;
        try {
            port = Integer.parseInt(text);
        } catch (NumberFormatException e) {
            throw new IllegalArgumentException("Bad port number " + rest);
        }
        if (port < 0 || port > 65535) {
            throw new IllegalArgumentException("Bad port number " + rest);
        }
        return port;
    }

    /** IOException "Connection closed" unless open. */
    void ensureOpen() throws IOException {
        if (!open) {
            throw new IOException("Connection closed");
        }
    }

    public synchronized InputStream openInputStream() throws IOException {
        ensureOpen();
        if (inputState != 0) {
            throw new IOException();
        }
        InputStream in = bufferSize != 0 ? new BufferedSocketInputStream(this, bufferSize) : new SocketInputStream(this);
        inputState = 1;
        return in;
    }

    public synchronized OutputStream openOutputStream() throws IOException {
        ensureOpen();
        if (outputState != 0) {
            throw new IOException();
        }
        OutputStream out = new SocketOutputStream(this);
        outputState = 1;
        return out;
    }

    /** Closes the connection; the socket goes once its streams are closed too. */
    public synchronized void close() throws IOException {
        if (open) {
            open = false;
            releaseSocket();
        }
    }

    /** Closes the native socket once the connection and both streams are closed. */
    synchronized void releaseSocket() throws IOException {
        if (open || inputState == 1 || outputState == 1) {
            return;
        }
        int r = 0;
        while (AsynchNative.asynchNativeStep()) {
            r = close0();
        }
        checkNativeResult(r);
    }

    public void setSocketOption(byte option, int value) throws IOException {
        ensureOpen();
        if (value < 0) {
            throw new IllegalArgumentException();
        }
        checkNativeResult(setOption0(option, value));
    }

    public int getSocketOption(byte option) throws IOException {
        ensureOpen();
        int r = getOption0(option);
        if (r == BAD_OPTION) {
            throw new IllegalArgumentException();
        }
        return r;
    }

    public String getAddress() throws IOException {
        ensureOpen();
        int a = getAddress0();
        if (a == -1) {
            throw new IOException();
        }
        return dotted(a);
    }

    public int getPort() throws IOException {
        ensureOpen();
        int r = getPort0();
        checkNativeResult(r);
        return r;
    }

    public String getLocalAddress() throws IOException {
        ensureOpen();
        int a = getLocalAddress0();
        checkNativeResult(a);
        if (a == -1) {
            throw new IOException();
        }
        return dotted(a);
    }

    public int getLocalPort() throws IOException {
        ensureOpen();
        int r = getLocalPort0();
        checkNativeResult(r);
        return r;
    }

    /** Connects (blocking native): 0, REFUSED, or IO_FAILURE for any other failure. */
    native int connect0(int address, int port);

    /** Closes the native socket (blocking native): 0 or IO_FAILURE. */
    native int close0();

    /** Reads into b (blocking native): a count, -1 at the end, or a negative code. */
    native int read0(byte[] b, int off, int len);

    /** Writes from b (blocking native): a count or a negative code. */
    native int write0(byte[] b, int off, int len);

    /** Bytes readable without waiting, or IO_FAILURE. */
    native int available0();

    /** Shuts one direction down (1 input, 2 output): 0 or IO_FAILURE. */
    native int shutdown0(int how);

    native int setOption0(int option, int value);

    native int getOption0(int option);

    native int getAddress0();

    native int getPort0();

    native int getLocalAddress0();

    native int getLocalPort0();
}

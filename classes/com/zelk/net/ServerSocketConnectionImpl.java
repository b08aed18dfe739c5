/*
 * The server form of the "socket" handler ("socket://:port", "socket://:" for any free port):
 * a listening socket whose acceptAndOpen hands out one client connection at a time. When the
 * running suite registered the port for push, the registry's listener already holds the port
 * (and, after a push launch, the client that started the MIDlet): the connection then claims
 * that registration and takes its accepted clients instead of listening itself, and closing it
 * gives the port back to the registry.
 */
package com.zelk.net;

import java.io.IOException;
import java.io.InterruptedIOException;

import javax.microedition.io.Connection;
import javax.microedition.io.ServerSocketConnection;
import javax.microedition.io.StreamConnection;

import com.zelk.system.AsynchNative;
import com.zelk.system.Finalizable;

public final class ServerSocketConnectionImpl implements ServerSocketConnection, ProtocolHandler, Finalizable {
    /** The native listening socket, -1 when the port is a claimed push registration's. */
    private int listener = -1;
    /** The claimed push registration's handle, 0 when this connection listens itself. */
    private int pushEntry;
    /** The port asked for (0: any). */
    private int port;
    /** Set by open, cleared by close. */
    private boolean open;

    /** Made by the Connector. */
    public ServerSocketConnectionImpl() {
    }

    /** Listens on "//:port" (empty port: any free one) or claims the suite's push port. */
    public Connection openTarget(String target, int mode, boolean timeouts) throws IOException {
        if (!target.startsWith("//:")) {
            throw new IllegalArgumentException("Protocol must start with \"//:\" " + target);
        }
        port = SocketConnectionImpl.portOf(target.substring(2));
        SocketConnectionBase.ensureNetwork();
        if (port != 0) {
            int claim = claimPush0(port);
            if (claim == -1) {
                throw new IOException("port " + port + " is registered by another suite");
            }
            if (claim == -2) {
                throw new IOException("port " + port + " is already open");
            }
            pushEntry = claim;
        }
        if (pushEntry == 0) {
            int s = listen0(port);
            if (s < 0) {
                throw new IOException("cannot listen on port " + port);
            }
            listener = s;
        }
        open = true;
        return this;
    }

    /** Waits for the next client; InterruptedIOException when the connection is closed meanwhile. */
    public StreamConnection acceptAndOpen() throws IOException {
        int l;
        int e;
        synchronized (this) {
            if (!open) {
                throw new IOException("Connection closed");
            }
            l = listener;
            e = pushEntry;
        }
        SocketConnectionImpl client = new SocketConnectionImpl();
        int r = 0;
        // A close meanwhile wakes the wait, and the native then fails: the loop always runs
        // to its end, so the thread's wait state is left clean.
        while (AsynchNative.asynchNativeStep()) {
            r = accept0(l, e, client);
        }
        boolean closed;
        synchronized (this) {
            closed = !open;
        }
        if (r == 1 && !closed) {
            client.open = true;
            return client;
        }
        if (r == 1) {
            client.open = true;
            client.close();
        }
        if (closed) {
            throw new InterruptedIOException("Connection closed");
        }
        SocketConnectionBase.checkNativeResult(r);
        throw new IOException("accept failed");
    }

    public String getLocalAddress() throws IOException {
        int a;
        synchronized (this) {
            ensureOpen();
            a = localAddress0(listener, pushEntry);
        }
        if (a == -1) {
            throw new IOException();
        }
        return SocketConnectionBase.dotted(a);
    }

    public int getLocalPort() throws IOException {
        ensureOpen();
        if (listener < 0) {
            return port;
        }
        int r = localPort0(listener);
        SocketConnectionBase.checkNativeResult(r);
        return r;
    }

    /** Gives the port up (a push registration goes back to its listener); a waiting accept ends. */
    public void close() {
        int l;
        int e;
        synchronized (this) {
            if (!open) {
                return;
            }
            open = false;
            l = listener;
            e = pushEntry;
            listener = -1;
            pushEntry = 0;
        }
        close0(l, e);
    }

    /** An unreachable open connection gives its port up. */
    public void finalize() {
        close();
    }

    private synchronized void ensureOpen() throws IOException {
        if (!open) {
            throw new IOException("Connection closed");
        }
    }

    /** The running suite's push registration of a socket port: its handle, 0 none, -1 another suite's, -2 taken. */
    private static native int claimPush0(int port);

    /** A listening socket on port (0: any), or a negative code. */
    private static native int listen0(int port);

    /** Blocking native: 1 with client's socket set, a negative code, or 0 while waiting. */
    private static native int accept0(int listener, int pushEntry, SocketConnectionImpl client);

    /** The port a listening socket is bound to, or a negative code. */
    private static native int localPort0(int listener);

    /** The device's address as the listening socket (or the registration's) sees it, -1 when unknown. */
    private static native int localAddress0(int listener, int pushEntry);

    /** Closes the listening socket or gives the push registration back. */
    private static native void close0(int listener, int pushEntry);
}

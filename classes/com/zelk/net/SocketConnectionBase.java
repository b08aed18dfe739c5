/*
 * The base of client sockets: the two fields the socket natives keep (native-open flag and
 * handle) and the bound they read (how long the connect and each read may wait, cut to the
 * deadline of the whole exchange when there is one), the open flag, the network start, host
 * resolution within a bound, and the mapping of the socket natives' result codes to
 * exceptions. A socket still open natively when the object becomes unreachable is closed by
 * its finalizer.
 */
package com.zelk.net;

import java.io.IOException;
import java.io.InterruptedIOException;

import javax.microedition.io.ConnectionNotFoundException;

import com.zelk.system.AsynchNative;
import com.zelk.system.Finalizable;

public abstract class SocketConnectionBase extends DataConnectionBase implements Finalizable {
    /** Set by the connect native, cleared by the close native. */
    boolean nativeOpen;
    /** The native socket (-1 after close). */
    int handle = -1;
    /**
     * Milliseconds the connect and each read may wait before they fail with
     * InterruptedIOException; 0: no bound. Set before the connect, read by the natives.
     */
    int boundMs;
    /** The bound of each wait as the opener gave it (boundMs is that, cut to the deadline). */
    int waitBoundMs;
    /**
     * The System.currentTimeMillis() by which the whole exchange (lookup, connect, every read)
     * must be done, or 0 for none: a server that trickles its answer cannot outlast it.
     */
    long deadline;
    /** Set once connected, cleared by close. */
    boolean open;

    /** Set once the socket layer has started. */
    private static boolean networkReady;

    /** The port of the local end. */
    public abstract int getLocalPort() throws IOException;

    /** The address of the local end in dotted form. */
    public abstract String getLocalAddress() throws IOException;

    /** Closes a socket still open natively. */
    public native void finalize();

    /**
     * The socket natives' failure codes, under the names the natives give them; -1 and
     * values from 0 are ordinary results.
     */
    static final int BAD_OPTION = -256;
    static final int NULL_BUFFER = -257;
    static final int BAD_RANGE = -258;
    static final int IO_FAILURE = -259;
    /** A bound wait ran out. */
    static final int TIMED_OUT = -260;
    static final int REFUSED = -261;

    /** Throws the exception of a negative socket result code; other values return. */
    public static void checkNativeResult(int code) throws IOException {
        switch (code) {
            case BAD_OPTION: throw new IllegalArgumentException();
            case NULL_BUFFER: throw new NullPointerException();
            case BAD_RANGE: throw new IndexOutOfBoundsException();
            case IO_FAILURE: throw new IOException();
            case TIMED_OUT: throw new InterruptedIOException();
            case REFUSED: throw new ConnectionNotFoundException();
            default: return;
        }
    }

    /** Starts the socket layer once; IOException when it cannot start. */
    static void ensureNetwork() throws IOException {
        synchronized (SocketConnectionBase.class) {
            if (networkReady) {
                return;
            }
            int r = 0;
            while (AsynchNative.asynchNativeStep()) {
                r = isNetworkReady();
            }
            if (r == 0) {
                throw new IOException();
            }
            networkReady = true;
        }
    }

    /** Whether a host is four dot-separated decimal groups (at most 15 characters). */
    static boolean isDottedQuad(String host) {
        int n = host.length();
        if (n > 15 || n == 0) {
            return false;
        }
        int dots = 0;
        int digits = 0;
        int value = 0;
        for (int i = 0; i < n; i++) {
            char c = host.charAt(i);
            if (c == '.') {
                if (digits == 0 || value > 255) {
                    return false;
                }
                dots++;
                digits = 0;
                value = 0;
            } else if (c >= '0' && c <= '9') {
                digits++;
                value = value * 10 + (c - '0');
                if (digits > 3) {
                    return false;
                }
            } else {
                return false;
            }
        }
        return dots == 3 && digits > 0 && value <= 255;
    }

    /** a.b.c.d as a * 2^24 + b * 2^16 + c * 2^8 + d. */
    static int parseDottedQuad(String host) {
        int result = 0;
        int start = 0;
        for (int k = 0; k < 4; k++) {
            int dot = host.indexOf('.', start);
            String part = dot < 0 ? host.substring(start) : host.substring(start, dot);
            result = (result << 8) | (Integer.parseInt(part) & 0xFF);
            start = dot + 1;
        }
        return result;
    }

    /** The IPv4 address of a host; ConnectionNotFoundException (the host) when unknown. */
    static int resolveHost(String host) throws IOException {
        return resolveHost(host, 0);
    }

    /**
     * The IPv4 address of a host, the lookup bounded by boundMs milliseconds (0: the resolver's
     * own time); LookupTimedOutException naming the host when the resolver takes longer.
     */
    static int resolveHost(String host, int boundMs) throws IOException {
        if (isDottedQuad(host)) {
            return parseDottedQuad(host);
        }
        if (boundMs <= 0) {
            int r = -1;
            while (AsynchNative.asynchNativeStep()) {
                r = lookupHost(host);
            }
            if (r == -1) {
                throw new ConnectionNotFoundException(host);
            }
            return r;
        }
        int[] address = new int[1];
        int r = -1;
        while (AsynchNative.asynchNativeStep()) {
            r = lookupHostWithin(host, boundMs, address);
        }
        if (r == TIMED_OUT) {
            throw new LookupTimedOutException(host, boundMs);
        }
        if (r != 0) {
            throw new ConnectionNotFoundException(host);
        }
        return address[0];
    }

    /**
     * Sets boundMs for the next wait: the opener's bound, cut to what is left before the
     * deadline; InterruptedIOException when the deadline has passed already.
     */
    void boundNextWait() throws InterruptedIOException {
        if (deadline == 0) {
            boundMs = waitBoundMs;
            return;
        }
        long left = deadline - System.currentTimeMillis();
        if (left <= 0) {
            throw new InterruptedIOException("the time for this exchange has passed");
        }
        int cut = (int) Math.min(left, Integer.MAX_VALUE);
        boundMs = waitBoundMs > 0 ? Math.min(waitBoundMs, cut) : cut;
    }

    /** The dotted form of an address, high octet first. */
    static String dotted(int a) {
        return ((a >>> 24) & 0xFF) + "." + ((a >>> 16) & 0xFF) + "." + ((a >>> 8) & 0xFF) + "." + (a & 0xFF);
    }

    /** 1 once the socket layer runs, else 0. */
    static native int isNetworkReady();

    /** The address of a host, -1 when unknown (a blocking native). */
    static native int lookupHost(String host);

    /**
     * The address of a host into address[0] (a blocking native): 0, -1 when unknown, or
     * TIMED_OUT when the resolver took longer than boundMs milliseconds.
     */
    static native int lookupHostWithin(String host, int boundMs, int[] address);
}

/*
 * The one thread that takes received messages from the native SMS layer and hands each to
 * the server connection of its destination port (none: dropped). Its class keeps the list of
 * server connections, guarded by the class's lock.
 */
package com.zelk.wma;

import java.util.Date;

import com.zelk.net.NetSecurity;
import com.zelk.system.AsynchNative;

public final class SmsReceiveThread extends Thread {
    /** Results of register. */
    static final int OPENED = 1;
    static final int REFUSED = 0;
    static final int CLAIM_OTHER_SUITE = -1;
    static final int CLAIM_TAKEN = -2;

    // Slots of the native's info array.
    private static final int SOURCE_PORT = 0;
    private static final int DESTINATION_PORT = 1;
    private static final int ENCODING = 2;
    private static final int TIME_LOW = 3;
    private static final int TIME_HIGH = 4;

    private static SmsConnection first;
    private static SmsReceiveThread thread;
    /** The destination port of the message taken from the native layer and not yet handed on (-1: none). */
    private static int heldPort = -1;

    /** Made by register only. */
    private SmsReceiveThread() {
    }

    /** Opens port for the server connection: OPENED, REFUSED or a claim failure. */
    static synchronized int register(SmsConnection c, int port) {
        if (find(port) != null) {
            return REFUSED;
        }
        if (thread == null) {
            thread = new SmsReceiveThread();
            thread.start();
        }
        c.registrationFlags = NetSecurity.isCurrentSuiteTrusted() ? 1 : 0;
        int r = openPort0(port, c.registrationFlags);
        if (r != OPENED) {
            return r < 0 ? r : REFUSED;
        }
        c.localPort = port;
        c.next = first;
        first = c;
        return OPENED;
    }

    /** The connection gives its port up (the native registration stays for this run). */
    static synchronized void unregister(SmsConnection c) {
        int port = c.localPort;
        c.localPort = -1;
        unregisterPort0(port, c.registrationFlags);
        SmsConnection prev = null;
        for (SmsConnection s = first; s != null; prev = s, s = s.next) {
            if (s == c) {
                if (prev == null) {
                    first = s.next;
                } else {
                    prev.next = s.next;
                }
                break;
            }
        }
        c.next = null;
    }

    /** The server connection of port, or null. */
    static synchronized SmsConnection find(int port) {
        for (SmsConnection s = first; s != null; s = s.next) {
            if (s.localPort == port) {
                return s;
            }
        }
        return null;
    }

    /** Records the port of the message in hand (-1: none). */
    private static synchronized void hold(int port) {
        heldPort = port;
    }

    /**
     * Whether the SMS connection string (e.g. "sms://:5000") names a port whose server
     * connection has a message the application has not received yet, counting the one this
     * thread is handing on. Once the application's connection has taken a pushed message in,
     * the push list no longer holds it, yet for the application it is still input waiting.
     */
    public static synchronized boolean hasUnread(String connection) {
        String prefix = "sms://:";
        if (connection == null || !connection.startsWith(prefix)) {
            return false;
        }
        int port;
        try {
            port = Integer.parseInt(connection.substring(prefix.length()));
        } catch (NumberFormatException e) {
            return false;
        }
        if (port == heldPort) {
            return true;
        }
        SmsConnection c = find(port);
        return c != null && c.waitingMessages() > 0;
    }

    /** Whether a server connection is open. */
    private static synchronized boolean haveServers() {
        return first != null;
    }

    /** Ends the thread when no server connection is open (the next one starts another). */
    private static synchronized boolean retire() {
        if (first != null) {
            return false;
        }
        thread = null;
        return true;
    }

    public void run() {
        int[] info = new int[7];
        for (;;) {
            int got = 0;
            while (AsynchNative.asynchNativeStep()) {
                got = receive0(info, haveServers());
            }
            if (got == 0 && retire()) {
                return;
            }
            if (got == 0) {
                continue;
            }
            hold(info[DESTINATION_PORT]);
            try {
                MessageBase m;
                try {
                    m = take(info);
                } finally {
                    release0();
                }
                SmsConnection c = find(info[DESTINATION_PORT]);
                if (c != null && m != null) {
                    c.deliver(m);
                }
            } finally {
                hold(-1);
            }
        }
    }

    /** The held message as a text or binary message (null when memory is short). */
    private static MessageBase take(int[] info) {
        byte[] sender = sender0();
        byte[] payload = payload0();
        if (sender == null || payload == null) {
            return null;
        }
        MessageBase m;
        if (info[ENCODING] == 1) {
            BinaryMessageImpl b = new BinaryMessageImpl();
            b.data = payload;
            m = b;
        } else {
            char[] chars = new char[payload.length / 2];
            for (int i = 0; i < chars.length; i++) {
                chars[i] = (char) ((payload[2 * i] & 0xFF) | ((payload[2 * i + 1] & 0xFF) << 8));
            }
            TextMessageImpl t = new TextMessageImpl();
            t.text = new String(chars);
            m = t;
        }
        m.number = new String(sender);
        // A sender without a port of its own is written as 65535 in a text's header and as 0 in
        // a datagram: its address is then the number alone, so that a reply can add a port.
        int source = info[SOURCE_PORT];
        boolean none = info[ENCODING] == 1 ? source == 0 : source == 65535;
        m.port = none ? -1 : source;
        long time = ((long) info[TIME_HIGH] << 32) | (info[TIME_LOW] & 0xFFFFFFFFL);
        m.timestamp = time == -1 ? null : new Date(time);
        m.address = MessageBase.buildAddress(m.number, m.port);
        return m;
    }

    /** 1 opened, 0 refused, -1 another suite's push port, -2 a push port already claimed. */
    private static native int openPort0(int port, int flags);

    private static native void unregisterPort0(int port, int flags);

    /**
     * Inside the blocking-native loop: 1 with a message held and its numbers in info, else 0;
     * with wait, an empty read waits for the next message or the polling interval.
     */
    private static native int receive0(int[] info, boolean wait);

    /** The held message's sender address, its real length. */
    private static native byte[] sender0();

    /** The held message's payload. */
    private static native byte[] payload0();

    /** Frees the held message. */
    private static native void release0();
}

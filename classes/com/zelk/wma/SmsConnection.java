/*
 * The "sms" connection: a client sends to one number (and port); a server owns a local port,
 * receives what the receive thread hands it into an inbox of eight messages, and may send
 * too. Numbers are an optional leading '+' and 1 to 32 digits; sixteen ports are reserved
 * and refused.
 */
package com.zelk.wma;

import java.io.IOException;
import java.io.InterruptedIOException;
import java.util.Date;

import javax.microedition.io.ConnectionNotFoundException;
import javax.microedition.io.Connector;
import javax.wireless.messaging.BinaryMessage;
import javax.wireless.messaging.Message;
import javax.wireless.messaging.MessageConnection;
import javax.wireless.messaging.MessageListener;
import javax.wireless.messaging.TextMessage;

import com.zelk.net.DataConnectionBase;
import com.zelk.net.NetSecurity;

public final class SmsConnection extends DataConnectionBase implements MessageConnection {
    /** Ports neither a server nor a destination may use. */
    static final int[] RESTRICTED_PORTS = {
        2805, 2923, 2948, 2949, 5502, 5503, 5508, 5511, 5512, 9200, 9201, 9202, 9203, 9207, 49996, 49999,
    };

    /** Messages the inbox holds. */
    static final int INBOX_SIZE = 8;

    /** The capacity of one segment in bits, without and with a destination port. */
    private static final int BITS = 1120;
    private static final int BITS_WITH_PORT = 1068;
    /** Bits each segment of a longer message gives to its concatenation header. */
    private static final int HEADER_BITS = 52;

    SmsConnection next;
    boolean open;
    boolean server;
    String number;
    int localPort = -1;
    int registrationFlags = -1;
    int destinationPort = -1;
    MessageListener listener;
    Message[] inbox;
    int written;
    int read;
    /** The name as opened (the message of an open that fails). */
    private String name;

    protected void openConnection(String n, int mode, boolean timeouts) throws IOException {
        name = n;
        if (n.length() < 3 || !n.startsWith("//")) {
            throw new IllegalArgumentException();
        }
        int c = n.indexOf(':');
        if (c == 2 && n.length() > 3) {
            int port = Integer.parseInt(n.substring(3));
            if (port < 0 || port > 65535) {
                throw new IllegalArgumentException();
            }
            if (isRestricted(port)) {
                throw new SecurityException("Illegal SMS destination");
            }
            inbox = new Message[INBOX_SIZE];
            server = true;
            int r = SmsReceiveThread.register(this, port);
            if (r == SmsReceiveThread.CLAIM_OTHER_SUITE) {
                throw new IOException();
            }
            if (r == SmsReceiveThread.CLAIM_TAKEN) {
                throw new ConnectionNotFoundException();
            }
            if (r != SmsReceiveThread.OPENED) {
                throw new IOException(n);
            }
        } else if (c > 2 && c < n.length() - 1) {
            String num = n.substring(2, c);
            checkNumber(num);
            int port = Integer.parseInt(n.substring(c + 1));
            if (port < 0 || port > 65535) {
                throw new IllegalArgumentException();
            }
            number = num;
            destinationPort = port;
        } else if (c < 0) {
            String num = n.substring(2);
            checkNumber(num);
            number = num;
        } else {
            throw new IllegalArgumentException();
        }
        if (!server && mode == Connector.READ) {
            throw new IllegalArgumentException("Cannot only read");
        }
        open = true;
    }

    /** IllegalArgumentException unless the number is an optional '+' and 1 to 32 digits. */
    static void checkNumber(String n) {
        int from = n.startsWith("+") ? 1 : 0;
        int digits = n.length() - from;
        if (digits < 1 || digits > 32) {
            throw new IllegalArgumentException();
        }
        for (int i = from; i < n.length(); i++) {
            char ch = n.charAt(i);
            if (ch < '0' || ch > '9') {
                throw new IllegalArgumentException();
            }
        }
    }

    /** Whether the port is one of the reserved ones. */
    static boolean isRestricted(int port) {
        for (int i = 0; i < RESTRICTED_PORTS.length; i++) {
            if (RESTRICTED_PORTS[i] == port) {
                return true;
            }
        }
        return false;
    }

    public Message newMessage(String type) {
        MessageBase m;
        if (TEXT_MESSAGE.equals(type)) {
            m = new TextMessageImpl();
        } else if (BINARY_MESSAGE.equals(type)) {
            m = new BinaryMessageImpl();
        } else {
            throw new IllegalArgumentException();
        }
        if (!server) {
            m.number = number;
            m.port = destinationPort;
            m.address = MessageBase.buildAddress(number, destinationPort);
        }
        return m;
    }

    public Message newMessage(String type, String address) {
        Message m = newMessage(type);
        m.setAddress(address);
        return m;
    }

    public int numberOfSegments(Message msg) {
        if (!(msg instanceof TextMessageImpl) && !(msg instanceof BinaryMessageImpl)) {
            return 0;
        }
        MessageBase m = (MessageBase) msg;
        try {
            m.parseAddress();
        } catch (IllegalArgumentException e) {
            return 0;
        }
        return segments(msg, m.port);
    }

    /** The segments of the payload with that destination port (-1: none); 0 beyond 255. */
    static int segments(Message msg, int port) {
        int units;
        int bits;
        if (msg instanceof TextMessage) {
            String text = ((TextMessage) msg).getPayloadText();
            if (text == null) {
                throw new NullPointerException();
            }
            int septets = GsmAlphabet.septets(text);
            units = septets >= 0 ? septets : text.length();
            bits = septets >= 0 ? 7 : 16;
        } else {
            byte[] data = ((BinaryMessage) msg).getPayloadData();
            if (data == null) {
                throw new NullPointerException();
            }
            units = data.length;
            bits = 8;
        }
        int capacity = port == -1 ? BITS : BITS_WITH_PORT;
        if (units * bits <= capacity) {
            return 1;
        }
        int each = (capacity - HEADER_BITS) / bits;
        int n = (units + each - 1) / each;
        return n > 255 ? 0 : n;
    }

    public void send(Message msg) throws IOException, InterruptedIOException {
        if (!open) {
            throw new IOException();
        }
        if (msg == null) {
            throw new NullPointerException();
        }
        if (!(msg instanceof MessageBase)) {
            throw new IllegalArgumentException();
        }
        MessageBase m = (MessageBase) msg;
        m.timestamp = new Date();
        m.parseAddress();
        String text = null;
        byte[] data = null;
        int type;
        if (m instanceof TextMessageImpl) {
            text = ((TextMessageImpl) m).getPayloadText();
            type = text != null && GsmAlphabet.septets(text) >= 0 ? 0 : 2;
        } else if (m instanceof BinaryMessageImpl) {
            data = ((BinaryMessageImpl) m).getPayloadData();
            type = 1;
        } else {
            throw new IllegalArgumentException();
        }
        if (m.number == null) {
            throw new IllegalArgumentException();
        }
        if (segments(m, m.port) == 0) {
            throw new IOException();
        }
        if (m.port != -1 && isRestricted(m.port)) {
            throw new SecurityException();
        }
        NetSecurity.checkPermission("javax.wireless.messaging.sms.send", m.number);
        int r;
        synchronized (SmsConnection.class) {
            if (type == 1) {
                r = sendBinary0(m.number, localPort, m.port, data);
            } else {
                r = sendText0(m.number, localPort, m.port, type, text);
            }
        }
        if (r != 1) {
            throw new IOException();
        }
    }

    public Message receive() throws IOException, InterruptedIOException {
        if (!server || !open) {
            throw new IOException();
        }
        NetSecurity.checkPermission("javax.wireless.messaging.sms.receive", "");
        synchronized (inbox) {
            while (written == read) {
                if (!open) {
                    throw new InterruptedIOException();
                }
                try {
                    inbox.wait(60000);
                } catch (InterruptedException e) {
                    // look again
                }
            }
            int slot = read % INBOX_SIZE;
            Message m = inbox[slot];
            inbox[slot] = null;
            read++;
            return m;
        }
    }

    public void setMessageListener(MessageListener l) throws IOException {
        if (!open || !server) {
            throw new IOException();
        }
        NetSecurity.checkPermission("javax.wireless.messaging.sms.receive", "");
        int waiting;
        synchronized (inbox) {
            listener = l;
            waiting = written - read;
        }
        if (l != null && waiting > 0) {
            notifyLater(l, waiting);
        }
    }

    /**
     * Tells a new listener of the messages that waited before it was set, from a thread of
     * its own as arrivals are told, not from the caller's. A pushed MIDlet typically sets its
     * listener, whose call starts the MIDlet's receiving thread, and then asks the push
     * registry whether input waits; told from the caller's thread, any switch in between let
     * that receiving thread take the message first, and the MIDlet showed it had none.
     */
    private void notifyLater(final MessageListener l, final int count) {
        new Thread() {
            public void run() {
                for (int i = 0; i < count; i++) {
                    notifyListener(l);
                }
            }
        }.start();
    }

    /** Messages waiting in the inbox (0 for a client). */
    public int waitingMessages() {
        if (inbox == null) {
            return 0;
        }
        synchronized (inbox) {
            return written - read;
        }
    }

    /** Tells the listener of a message; what it throws is dropped. */
    private void notifyListener(MessageListener l) {
        try {
            l.notifyIncomingMessage(this);
        } catch (Throwable t) {
            // the application's failure does not stop delivery
        }
    }

    /** A message from the receive thread: kept unless the inbox is full or the connection closed. */
    void deliver(MessageBase m) {
        MessageListener l;
        synchronized (inbox) {
            if (!open || !server || written - read >= INBOX_SIZE) {
                return;
            }
            inbox[written % INBOX_SIZE] = m;
            written++;
            l = listener;
            inbox.notifyAll();
        }
        if (l != null) {
            notifyListener(l);
        }
    }

    public void close() throws IOException {
        if (!open) {
            return;
        }
        open = false;
        if (server) {
            SmsReceiveThread.unregister(this);
            synchronized (inbox) {
                inbox.notifyAll();
            }
        }
    }

    /** 1 sent, 0 a later segment failed, -1 refused. */
    private static native int sendText0(String number, int localPort, int destinationPort, int type, String text);

    /** 1 sent, -1 failed. */
    private static native int sendBinary0(String number, int localPort, int destinationPort, byte[] data);
}

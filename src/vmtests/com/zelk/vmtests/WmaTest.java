/*
 * SMS connections and the push registry's Java side in compiled code: connection names,
 * segment counts, message types, push filters and refused connections, a receive ended by
 * close, a listener set over waiting messages, and texts and bytes sent to this instance's
 * own number (a long one, so a sender cut to a fixed buffer would show) and received whole.
 * Runs in a Java side of its own: it opens SMS ports and push entries for the whole run.
 */
package com.zelk.vmtests;

import java.io.IOException;
import java.io.InterruptedIOException;

import javax.microedition.io.ConnectionNotFoundException;
import javax.microedition.io.Connector;
import javax.microedition.io.PushRegistry;
import javax.wireless.messaging.BinaryMessage;
import javax.wireless.messaging.Message;
import javax.wireless.messaging.MessageConnection;
import javax.wireless.messaging.MessageListener;
import javax.wireless.messaging.TextMessage;

import com.zelk.ams.PushRegistryImpl;
import com.zelk.wma.SmsConnection;

public final class WmaTest implements VmTest {
    /** The own number the run sets (ZELK_SMS_NUMBER, mirrored as a property). */
    private String own;

    public void run(Check c) throws Throwable {
        own = System.getProperty("com.zelk.vmtests.smsNumber");
        c.that(own != null && own.length() > 16, "the run names a long own number");
        names(c);
        segments(c);
        messageTypes(c);
        pushFilters(c);
        receiveEndedByClose(c);
        listenerOverWaiting(c);
        pushedInputStaysAvailable(c);
        roundTrips(c);
    }

    /** Connection names: what opens and what is refused with which exception and message. */
    private void names(Check c) throws IOException {
        String digits33 = "123456789012345678901234567890123";
        Object[][] cases = {
            {"sms://+", "IllegalArgumentException", null},
            {"sms://" + digits33, "IllegalArgumentException", null},
            {"sms://" + digits33.substring(1), null, null},
            {"sms://+12345", null, null},
            {"sms://12345:16000", null, null},
            {"sms://1+2", "IllegalArgumentException", null},
            {"sms://12345:70000", "IllegalArgumentException", null},
            {"sms://:5502", "SecurityException", "Illegal SMS destination"},
            {"sms://:49999", "SecurityException", "Illegal SMS destination"},
            {"sms://:", "IllegalArgumentException", null},
            {"sms:12345", "IllegalArgumentException", null},
        };
        for (int i = 0; i < cases.length; i++) {
            String name = (String) cases[i][0];
            String[] got = open(name, Connector.READ_WRITE);
            c.equal(cases[i][1], got[0], "open " + name);
            if (cases[i][2] != null) {
                c.equal(cases[i][2], got[1], "message of " + name);
            }
        }
        c.equal("Cannot only read", open("sms://12345", Connector.READ)[1], "a client opened to read only");
        MessageConnection first = (MessageConnection) Connector.open("sms://:5000");
        String[] second = open("sms://:5000", Connector.READ_WRITE);
        c.equal("IOException", second[0], "a second server on one port");
        first.close();
    }

    /** {simple exception class name or null, message} of opening name (closed again when it opens). */
    private static String[] open(String name, int mode) {
        try {
            Connector.open(name, mode).close();
            return new String[] {null, null};
        } catch (Throwable t) {
            String n = t.getClass().getName();
            return new String[] {n.substring(n.lastIndexOf('.') + 1), t.getMessage()};
        }
    }

    /** Segment counts: the alphabet, the port and the payload decide. */
    private void segments(Check c) throws IOException {
        MessageConnection m = (MessageConnection) Connector.open("sms://5550123");
        String a160 = repeat('a', 160);
        Object[][] texts = {
            {a160, "sms://5550123", new Integer(1)},
            {a160 + "a", "sms://5550123", new Integer(2)},
            {repeat('a', 304), "sms://5550123", new Integer(2)},
            {repeat('a', 305), "sms://5550123", new Integer(3)},
            {repeat('a', 152), "sms://5550123:5000", new Integer(1)},
            {repeat('a', 153), "sms://5550123:5000", new Integer(2)},
            {"\u20AC" + repeat('a', 159), "sms://5550123", new Integer(2)},
            {"\u20AC" + repeat('a', 158), "sms://5550123", new Integer(1)},
            {"\u0141" + repeat('a', 69), "sms://5550123", new Integer(1)},
            {"\u0141" + repeat('a', 70), "sms://5550123", new Integer(2)},
            {"\u0141" + repeat('a', 65), "sms://5550123:5000", new Integer(1)},
            {"\u0141" + repeat('a', 66), "sms://5550123:5000", new Integer(2)},
            {"\f", "sms://5550123", new Integer(1)},
            {repeat('b', 100), "mailto://5550123", new Integer(0)},
            {repeat('a', 256 * 152), "sms://5550123", new Integer(0)},
        };
        for (int i = 0; i < texts.length; i++) {
            TextMessage t = (TextMessage) m.newMessage(MessageConnection.TEXT_MESSAGE, (String) texts[i][1]);
            t.setPayloadText((String) texts[i][0]);
            c.equal(((Integer) texts[i][2]).intValue(), m.numberOfSegments(t),
                "segments of text " + i + " to " + texts[i][1]);
        }
        int[][] bytes = {{140, -1, 1}, {141, -1, 2}, {133, 5000, 1}, {134, 5000, 2}, {300, 5000, 3}};
        for (int i = 0; i < bytes.length; i++) {
            BinaryMessage b = (BinaryMessage) m.newMessage(MessageConnection.BINARY_MESSAGE,
                bytes[i][1] < 0 ? "sms://5550123" : "sms://5550123:" + bytes[i][1]);
            b.setPayloadData(new byte[bytes[i][0]]);
            c.equal(bytes[i][2], m.numberOfSegments(b), "segments of " + bytes[i][0] + " bytes");
        }
        TextMessage empty = (TextMessage) m.newMessage(MessageConnection.TEXT_MESSAGE);
        boolean npe = false;
        try {
            m.numberOfSegments(empty);
        } catch (NullPointerException e) {
            npe = true;
        }
        c.that(npe, "a text never set has no segment count");
        TextMessage foreign = (TextMessage) m.newMessage(MessageConnection.TEXT_MESSAGE, "mailto://1");
        foreign.setPayloadText("x");
        String sent = "none";
        try {
            m.send(foreign);
        } catch (IllegalArgumentException e) {
            sent = "IllegalArgumentException";
        }
        c.equal("IllegalArgumentException", sent, "sending to a foreign address");
        m.close();
    }

    /** n copies of ch. */
    private static String repeat(char ch, int n) {
        StringBuffer b = new StringBuffer(n);
        for (int i = 0; i < n; i++) {
            b.append(ch);
        }
        return b.toString();
    }

    /** newMessage knows "text" and "binary" exactly; a client's message carries its address. */
    private void messageTypes(Check c) throws IOException {
        MessageConnection m = (MessageConnection) Connector.open("sms://+4477123:6000");
        c.that(m.newMessage("text") instanceof TextMessage, "text makes a text message");
        c.that(m.newMessage("binary") instanceof BinaryMessage, "binary makes a binary message");
        c.equal("sms://+4477123:6000", m.newMessage("text").getAddress(), "a client's message address");
        String[] refused = {"TEXT", "Binary", "multipart", ""};
        for (int i = 0; i < refused.length; i++) {
            boolean iae = false;
            try {
                m.newMessage(refused[i]);
            } catch (IllegalArgumentException e) {
                iae = true;
            }
            c.that(iae, "type " + refused[i] + " refused");
        }
        m.close();
    }

    /**
     * Push registrations: filter syntax, schemes without a listener, injected fields,
     * duplicates; a run that is no installed suite lists none.
     */
    private void pushFilters(Check c) {
        String suite = "wmatest_";
        Object[][] cases = {
            {"sms://:5000", "+4477*", null},
            {"sms://:5001", "+44+77", "IllegalArgumentException"},
            {"sms://:5002", "44a", "IllegalArgumentException"},
            {"socket://:5003", "192.168.0.*", null},
            {"socket://:5004", "192.168.0.a", "IllegalArgumentException"},
            {"socket://:5005", "", "IllegalArgumentException"},
            {"datagram://:5006", "*", "ConnectionNotFoundException"},
            {"cbs://:5007", "*", "ConnectionNotFoundException"},
            {"socket://:0", "*", "IllegalArgumentException"},
            {"sms5008", "*", "IllegalArgumentException"},
            {"sms://:5009,*,evil.Midlet,other_", "*", "ConnectionNotFoundException"},
            {"sms://:5010\nPsocket://:6000", "*", "ConnectionNotFoundException"},
            {"sms://:5000", "*", "IOException"},
        };
        for (int i = 0; i < cases.length; i++) {
            String connection = (String) cases[i][0];
            String got = null;
            try {
                PushRegistryImpl.addEntry(connection, (String) cases[i][1], "com.zelk.Some", suite, 0, true);
            } catch (Throwable t) {
                String n = t.getClass().getName();
                got = n.substring(n.lastIndexOf('.') + 1);
            }
            c.equal(cases[i][2], got, "register " + connection + " with " + cases[i][1]);
        }
        String[] listed = PushRegistryImpl.listConnections(false, suite);
        c.equal(2, listed.length, "only the accepted registrations stay");
        String all = listed.length == 2 ? listed[0] + " " + listed[1] : "";
        c.that(all.indexOf("sms://:5000") >= 0 && all.indexOf("socket://:5003") >= 0, "the accepted ones: " + all);
        c.equal(0, PushRegistryImpl.listConnections(true, suite).length, "nothing has input waiting");
        // This run is no installed suite (as a suite run from a JAR is not): whatever other
        // suites registered, it has registered nothing, which is no error.
        for (int i = 0; i < 2; i++) {
            String[] own = null;
            String error = null;
            try {
                own = PushRegistry.listConnections(i == 1);
            } catch (RuntimeException e) {
                error = e.toString();
            }
            c.equal(null, error, "a suite that is not installed lists its connections (available " + (i == 1) + ")");
            c.equal(0, own == null ? -1 : own.length, "and has none");
        }
        c.equal(null, PushRegistry.getMIDlet("sms://:5000"), "nor sees another suite's MIDlet");
        PushRegistryImpl.markSuiteEntries(suite, false);
        c.equal(0, PushRegistryImpl.listConnections(false, suite).length, "the suite's removal clears them");
    }

    /** A receive blocked on a server connection ends with InterruptedIOException when it closes. */
    private void receiveEndedByClose(Check c) throws Exception {
        final MessageConnection m = (MessageConnection) Connector.open("sms://:5100");
        final String[] outcome = {"still waiting"};
        Thread t = new Thread() {
            public void run() {
                try {
                    m.receive();
                    outcome[0] = "received";
                } catch (InterruptedIOException e) {
                    outcome[0] = "interrupted";
                } catch (Throwable e) {
                    outcome[0] = e.toString();
                }
            }
        };
        t.start();
        Thread.sleep(300);
        c.equal("still waiting", outcome[0], "receive blocks while nothing arrives");
        m.close();
        for (int i = 0; i < 50 && outcome[0].equals("still waiting"); i++) {
            Thread.sleep(100);
        }
        c.equal("interrupted", outcome[0], "close ends the receive");
        String after = "none";
        try {
            m.receive();
        } catch (IOException e) {
            after = e.getClass().getName();
        }
        c.equal("java.io.IOException", after, "receive on a closed connection");
    }

    /**
     * Three messages wait; setting a listener has it called three times, soon and not from
     * the setting thread (which a pushed MIDlet goes on using before its receiver may run).
     */
    private void listenerOverWaiting(Check c) throws Exception {
        SmsConnection server = (SmsConnection) Connector.open("sms://:5200");
        MessageConnection client = (MessageConnection) Connector.open("sms://" + own + ":5200");
        for (int i = 0; i < 3; i++) {
            TextMessage t = (TextMessage) client.newMessage(MessageConnection.TEXT_MESSAGE);
            t.setPayloadText("waiting " + i);
            client.send(t);
        }
        for (int i = 0; i < 100 && server.waitingMessages() < 3; i++) {
            Thread.sleep(200);
        }
        c.equal(3, server.waitingMessages(), "three messages arrived");
        final int[] calls = {0};
        final Thread[] caller = {null};
        server.setMessageListener(new MessageListener() {
            public void notifyIncomingMessage(MessageConnection conn) {
                calls[0]++;
                caller[0] = Thread.currentThread();
            }
        });
        for (int i = 0; i < 50 && calls[0] < 3; i++) {
            Thread.sleep(100);
        }
        Thread.sleep(200);
        c.equal(3, calls[0], "the listener heard of every waiting message, once each");
        c.that(caller[0] != null && caller[0] != Thread.currentThread(), "told from a thread other than the one setting it");
        for (int i = 0; i < 3; i++) {
            Message got = server.receive();
            c.equal("waiting " + i, ((TextMessage) got).getPayloadText(), "message " + i + " in order");
        }
        server.setMessageListener(null);
        client.close();
        server.close();
    }

    /**
     * A pushed message the suite's own connection has taken in is still input available until
     * the application receives it: a pushed MIDlet asks for such connections right after
     * opening its own, while the receive thread may already have moved the message over.
     */
    private void pushedInputStaysAvailable(Check c) throws Exception {
        String suite = "wmapush_";
        String connection = "sms://:5400";
        PushRegistryImpl.addEntry(connection, "*", "com.zelk.Some", suite, 0, true);
        PushRegistryImpl.setRunningSuite(suite);
        try {
            SmsConnection server = (SmsConnection) Connector.open(connection);
            MessageConnection client = (MessageConnection) Connector.open("sms://" + own + ":5400");
            TextMessage t = (TextMessage) client.newMessage(MessageConnection.TEXT_MESSAGE);
            t.setPayloadText("pushed");
            client.send(t);
            for (int i = 0; i < 100 && server.waitingMessages() < 1; i++) {
                Thread.sleep(100);
            }
            c.equal(1, server.waitingMessages(), "the connection took the pushed message in");
            String[] listed = PushRegistryImpl.listConnections(true, suite);
            c.equal(1, listed.length, "the taken-in message is input available");
            c.equal(connection, listed.length == 1 ? listed[0] : null, "on its connection");
            c.equal("pushed", ((TextMessage) server.receive()).getPayloadText(), "the application receives it");
            c.equal(0, PushRegistryImpl.listConnections(true, suite).length, "nothing waits once received");
            c.equal(1, PushRegistryImpl.listConnections(false, suite).length, "the registration stays");
            client.close();
            server.close();
        } finally {
            PushRegistryImpl.setRunningSuite(null);
            PushRegistryImpl.markSuiteEntries(suite, false);
        }
    }

    /** GSM, UCS-2, a three-segment text and bytes to a port come back whole with the sender. */
    private void roundTrips(Check c) throws Exception {
        MessageConnection server = (MessageConnection) Connector.open("sms://:5300");
        MessageConnection client = (MessageConnection) Connector.open("sms://" + own + ":5300");
        String[] texts = {"plain GSM text @ 5 \u00A3", "\u0141\u00F3d\u017A \u4E2D\u6587", repeat('x', 400)};
        for (int i = 0; i < texts.length; i++) {
            TextMessage t = (TextMessage) client.newMessage(MessageConnection.TEXT_MESSAGE);
            t.setPayloadText(texts[i]);
            client.send(t);
            c.that(t.getTimestamp() != null, "a sent message has its time");
            Message got = server.receive();
            c.that(got instanceof TextMessage, "text " + i + " arrives as text");
            if (got instanceof TextMessage) {
                c.equal(texts[i], ((TextMessage) got).getPayloadText(), "text " + i + " whole");
            }
            c.equal("sms://" + own, got.getAddress(), "sender of text " + i + " (no port of its own)");
            c.that(got.getTimestamp() != null, "a received message has its time");
        }
        byte[] data = new byte[300];
        for (int i = 0; i < data.length; i++) {
            data[i] = (byte) (i * 7 + 3);
        }
        BinaryMessage b = (BinaryMessage) client.newMessage(MessageConnection.BINARY_MESSAGE);
        b.setPayloadData(data);
        client.send(b);
        Message got = server.receive();
        c.that(got instanceof BinaryMessage, "bytes arrive as a binary message");
        byte[] back = got instanceof BinaryMessage ? ((BinaryMessage) got).getPayloadData() : new byte[0];
        boolean same = back.length == data.length;
        for (int i = 0; same && i < data.length; i++) {
            same = back[i] == data[i];
        }
        c.that(same, "300 bytes come back whole (" + back.length + ")");
        c.equal("sms://" + own, got.getAddress(), "sender of the bytes (no port of its own)");
        client.close();
        server.close();
    }
}

/*
 * The connections' checks that need no network: Connector names to exceptions and messages,
 * the host check, ParsedUrl, the socket result codes, writeUTF of the connection base, the
 * HTTP date parser, certificate reasons, and the request property checks that keep header
 * lines from being injected.
 */
package com.zelk.vmtests;

import java.io.IOException;
import java.io.InputStream;
import java.io.InterruptedIOException;
import java.io.OutputStream;
import java.io.UTFDataFormatException;

import javax.microedition.io.ConnectionNotFoundException;
import javax.microedition.io.Connector;
import javax.microedition.io.HttpConnection;
import javax.microedition.io.ServerSocketConnection;
import javax.microedition.io.SocketConnection;
import javax.microedition.pki.CertificateException;

import com.zelk.net.ConnectionOpener;
import com.zelk.net.HttpDateParser;
import com.zelk.net.ParsedUrl;
import com.zelk.net.SocketConnectionImpl;

public final class NetTest implements VmTest {
    public void run(Check c) throws Throwable {
        connectorNames(c);
        serverSockets(c);
        hostCheck(c);
        parsedUrls(c);
        nativeResults(c);
        connectionBase(c);
        dates(c);
        certificateReasons(c);
        requestProperties(c);
    }

    /** "class: message" of what opening name throws, or "opened". */
    static String openOutcome(String name, int mode) {
        try {
            Connector.open(name, mode).close();
            return "opened";
        } catch (Throwable t) {
            return t.getClass().getName() + ": " + t.getMessage();
        }
    }

    /** Connector names, each with the exception class and message it gives. */
    private void connectorNames(Check c) throws IOException {
        String[][] cases = {
            {"nocolon", "java.lang.IllegalArgumentException: nocolon"},
            {":http", "java.lang.IllegalArgumentException: :http"},
            {"1http://a", "java.lang.IllegalArgumentException: 1http://a"},
            {"ht_tp://a", "java.lang.IllegalArgumentException: ht_tp://a"},
            {"http:", "javax.microedition.io.ConnectionNotFoundException: Cannot create http,"},
            {"datagram://1.2.3.4:5", "javax.microedition.io.ConnectionNotFoundException: Cannot create datagram,//1.2.3.4:5"},
            {"datagram://:5000", "javax.microedition.io.ConnectionNotFoundException: Cannot create datagram,//:5000"},
            {"socket://:99999", "java.lang.IllegalArgumentException: port 99999"},
            {"socket://:x", "java.lang.IllegalArgumentException: null"},
            {"serversocket://:5000", "javax.microedition.io.ConnectionNotFoundException: Cannot create serversocket,//:5000"},
            {"comm:0", "javax.microedition.io.ConnectionNotFoundException: Cannot create comm,0"},
            {"socket://a.b", "java.lang.IllegalArgumentException: null"},
            {"socket://a.b:", "java.lang.IllegalArgumentException: null"},
            {"socket://a..b:5", "java.lang.IllegalArgumentException: null"},
            {"http://a..b/", "java.lang.IllegalArgumentException: null"},
            {"http://1.2.3.300/", "java.lang.IllegalArgumentException: null"},
            {"http://10.0.0.1x/", "java.lang.IllegalArgumentException: null"},
            {"http://a.b:70000/", "java.lang.IllegalArgumentException: port 70000"},
            {"socket://127.0.0.1:80", "java.lang.SecurityException: port 80"},
            {"socket://127.0.0.1:8080", "java.lang.SecurityException: port 8080"},
            {"socket://127.0.0.1:443", "java.lang.SecurityException: port 443"},
            {"ssl://127.0.0.1:443", "java.lang.SecurityException: port 443"},
            {"ssl://127.0.0.1:99999", "java.lang.IllegalArgumentException: port 99999"},
            {"ssl:127.0.0.1", "java.lang.IllegalArgumentException: Protocol must start with \"//\""},
            {"http://", "java.lang.IllegalArgumentException: missing host in URL"},
        };
        for (int i = 0; i < cases.length; i++) {
            c.equal(cases[i][1], openOutcome(cases[i][0], Connector.READ_WRITE), "open " + cases[i][0]);
        }
        c.equal("java.lang.IllegalArgumentException: null", openOutcome("http://a.b/", 0), "mode 0");
        c.equal("java.lang.IllegalArgumentException: null", openOutcome("http://a.b/", 4), "mode 4");
        c.equal("opened", openOutcome("HTTP://a.b/x", Connector.READ), "a scheme in capitals opens http");
        try {
            Connector.openInputStream("nosuch:///x");
            c.that(false, "an unknown scheme has no handler");
        } catch (ConnectionNotFoundException e) {
            c.equal("Cannot create nosuch,///x", e.getMessage(), "an unknown scheme has no handler");
        }
        String[] split = ConnectionOpener.splitConnectorName("HTTP://Host/Path");
        c.equal("http", split[0], "split scheme");
        c.equal("//Host/Path", split[1], "split target");
    }

    /**
     * Server sockets on loopback: "socket://:" takes a free port, a client's bytes reach the
     * accepted connection and back, a second server on a taken port fails, and a close ends a
     * waiting acceptAndOpen.
     */
    private void serverSockets(Check c) throws Throwable {
        final ServerSocketConnection server = (ServerSocketConnection) Connector.open("socket://:");
        int port = server.getLocalPort();
        c.that(port > 0 && port <= 65535, "socket://: listens on a free port: " + port);
        c.that(!"0.0.0.0".equals(server.getLocalAddress()), "the local address is the device's: " + server.getLocalAddress());
        SocketConnection client = (SocketConnection) Connector.open("socket://127.0.0.1:" + port);
        OutputStream toServer = client.openOutputStream();
        toServer.write("ping\n".getBytes());
        toServer.flush();
        SocketConnection accepted = (SocketConnection) server.acceptAndOpen();
        c.equal("127.0.0.1", accepted.getAddress(), "the accepted connection's peer");
        c.equal(client.getLocalPort(), accepted.getPort(), "the accepted connection's peer port is the client's");
        InputStream fromClient = accepted.openInputStream();
        byte[] got = new byte[5];
        int n = 0;
        while (n < got.length) {
            int r = fromClient.read(got, n, got.length - n);
            if (r < 0) {
                break;
            }
            n += r;
        }
        c.equal("ping\n", new String(got, 0, n), "the client's bytes reach the accepted connection");
        OutputStream back = accepted.openOutputStream();
        back.write('!');
        back.flush();
        InputStream fromServer = client.openInputStream();
        c.equal(33, fromServer.read(), "and its answer reaches the client");
        c.equal("java.io.IOException: cannot listen on port " + port, openOutcome("socket://:" + port, Connector.READ_WRITE),
            "a second server on the same port");
        fromServer.close();
        toServer.close();
        client.close();
        back.close();
        fromClient.close();
        accepted.close();

        final String[] outcome = new String[1];
        Thread waiter = new Thread() {
            public void run() {
                try {
                    server.acceptAndOpen().close();
                    outcome[0] = "accepted";
                } catch (Throwable t) {
                    outcome[0] = t.getClass().getName();
                }
            }
        };
        waiter.start();
        Thread.sleep(500);
        c.that(outcome[0] == null, "acceptAndOpen waits without a client");
        server.close();
        for (int i = 0; i < 100 && outcome[0] == null; i++) {
            Thread.sleep(100);
        }
        c.equal("java.io.InterruptedIOException", outcome[0], "close ends the waiting acceptAndOpen");
        try {
            server.acceptAndOpen();
            c.that(false, "acceptAndOpen after close fails");
        } catch (IOException e) {
            c.that(!(e instanceof InterruptedIOException), "acceptAndOpen after close fails: " + e);
        }
        ServerSocketConnection again = (ServerSocketConnection) Connector.open("socket://:" + port);
        c.equal(port, again.getLocalPort(), "the closed server's port is free again");
        again.close();
    }

    /** isValidHostPort over a table of authorities. */
    private void hostCheck(Check c) {
        Object[][] cases = {
            {"", Boolean.FALSE, Boolean.TRUE},
            {"a.b", Boolean.FALSE, Boolean.TRUE},
            {"a.b", Boolean.TRUE, Boolean.FALSE},
            {"a.b:80", Boolean.TRUE, Boolean.TRUE},
            {"a.b:", Boolean.FALSE, Boolean.TRUE},
            {"a.b:", Boolean.TRUE, Boolean.FALSE},
            {"a.b:x", Boolean.FALSE, Boolean.FALSE},
            {":80", Boolean.TRUE, Boolean.TRUE},
            {"1.2.3.4.5", Boolean.FALSE, Boolean.TRUE},
            {"1.2", Boolean.FALSE, Boolean.TRUE},
            {"a..b", Boolean.FALSE, Boolean.FALSE},
            {".a", Boolean.FALSE, Boolean.FALSE},
            {"a.", Boolean.FALSE, Boolean.FALSE},
            {"1.2.3.300", Boolean.FALSE, Boolean.FALSE},
            {"10.0.0.1x", Boolean.FALSE, Boolean.FALSE},
            {"a-b.c-d", Boolean.FALSE, Boolean.TRUE},
            {"-a.b", Boolean.FALSE, Boolean.FALSE},
            {"a.b-", Boolean.FALSE, Boolean.FALSE},
            {"a_b.c", Boolean.FALSE, Boolean.FALSE},
            {"www.example.com", Boolean.FALSE, Boolean.TRUE},
        };
        for (int i = 0; i < cases.length; i++) {
            String a = (String) cases[i][0];
            boolean required = ((Boolean) cases[i][1]).booleanValue();
            boolean expected = ((Boolean) cases[i][2]).booleanValue();
            c.that(ConnectionOpener.isValidHostPort(a, required) == expected, "host check " + a + " " + required);
        }
        c.that(!ConnectionOpener.isValidHostPort(null, false), "null authority");
        try {
            ConnectionOpener.isValidHostPort("a:65536", false);
            c.that(false, "port above 65535");
        } catch (IllegalArgumentException e) {
            c.equal("port 65536", e.getMessage(), "port above 65535");
        }
    }

    /** Every field of a parsed URL, joined. */
    static String fields(ParsedUrl u) {
        return u.scheme + "|" + u.authority + "|" + u.path + "|" + u.query + "|" + u.fragment + "|" + u.host + "|"
            + u.port + "|" + u.domain;
    }

    /** ParsedUrl over a table of URLs. */
    private void parsedUrls(Check c) {
        String[][] cases = {
            {"http://a.b.c:8080/p/q?x=1#f", "http|a.b.c:8080|/p/q|x=1|f|a.b.c|8080|b.c"},
            {"http://host/", "http|host|null|null|null|host|-1|null"},
            {"http://[::1]:8080/x", "http|[::1]:8080|/x|null|null|[::1]|8080|null"},
            {"http://[::1]/x", "http|[::1]|/x|null|null|[::1]|-1|null"},
            {"http://1.2.3.4:80", "http|1.2.3.4:80|null|null|null|1.2.3.4|80|null"},
            {"http:", "http|null|null|null|null|null|-1|null"},
            {"/rel/x?q#", "null|null|/rel/x|q|null|null|-1|null"},
            {"http://:80/x", "http|:80|/x|null|null||80|null"},
            {"http://h:/x", "http|h:|/x|null|null|h|-1|null"},
            {"http://a.b?q", "http|a.b|null|q|null|a.b|-1|b"},
        };
        for (int i = 0; i < cases.length; i++) {
            c.equal(cases[i][1], fields(new ParsedUrl(cases[i][0])), "ParsedUrl " + cases[i][0]);
        }
        String[] bad = {"http://h:8x/", "http://a b/", "http://a<b/", "http://a\u0100/"};
        for (int i = 0; i < bad.length; i++) {
            try {
                new ParsedUrl(bad[i]);
                c.that(false, "refused " + bad[i]);
            } catch (IllegalArgumentException e) {
                c.that(i != 0 || "invalid port".equals(e.getMessage()), "refused " + bad[i]);
            }
        }
        ParsedUrl rel = new ParsedUrl("x/y.jar");
        ParsedUrl.resolve(rel, "http://h:1/dir/app.jad");
        c.equal("http://h:1/dir/x/y.jar", rel.toString(), "relative resolved");
        ParsedUrl abs = new ParsedUrl("/top.jar");
        ParsedUrl.resolve(abs, "http://h/dir/app.jad");
        c.equal("http://h/top.jar", abs.toString(), "absolute path resolved");
        ParsedUrl full = new ParsedUrl("http://o/x");
        ParsedUrl.resolve(full, "http://h/dir/app.jad");
        c.equal("http://o/x", full.toString(), "a URL with authority stays");
    }

    /** checkNativeResult: the exception class of each code. */
    private void nativeResults(Check c) {
        int[] codes = {-1, 0, 7, -100, -256, -257, -258, -259, -260, -261, -262};
        String[] expected = {"none", "none", "none", "none", "java.lang.IllegalArgumentException",
            "java.lang.NullPointerException", "java.lang.IndexOutOfBoundsException", "java.io.IOException",
            "java.io.InterruptedIOException", "javax.microedition.io.ConnectionNotFoundException", "none"};
        for (int i = 0; i < codes.length; i++) {
            String got = "none";
            try {
                SocketConnectionImpl.checkNativeResult(codes[i]);
            } catch (Throwable t) {
                got = t.getClass().getName() + (t.getMessage() == null ? "" : ": " + t.getMessage());
            }
            c.equal(expected[i], got, "checkNativeResult " + codes[i]);
        }
    }

    /** The DataInput and DataOutput operations of a connection object that was never opened: empty writes pass, the rest fail. */
    private void connectionBase(Check c) throws IOException {
        SocketConnectionImpl s = new SocketConnectionImpl();
        s.writeChars("");
        s.write(new byte[4], 2, 0);
        c.that(true, "empty writes succeed");
        try {
            s.writeInt(1);
            c.that(false, "writeInt fails");
        } catch (RuntimeException e) {
            c.equal("No write()", e.getMessage(), "writeInt fails");
        }
        StringBuffer sb = new StringBuffer();
        for (int i = 0; i < 70000; i++) {
            sb.append('a');
        }
        try {
            s.writeUTF(sb.toString());
            c.that(false, "long writeUTF");
        } catch (UTFDataFormatException e) {
            c.that(true, "long writeUTF");
        }
        try {
            s.writeUTF("x");
            c.that(false, "writeUTF fails");
        } catch (RuntimeException e) {
            c.equal("No write()", e.getMessage(), "writeUTF fails");
        }
        try {
            s.readFully(new byte[2], 0, -1);
            c.that(false, "negative readFully");
        } catch (IndexOutOfBoundsException e) {
            c.that(true, "negative readFully");
        }
        s.readFully(new byte[2], 0, 0);
        c.equal(0, s.skipBytes(0), "skipBytes 0");
        try {
            s.openInputStream();
            c.that(false, "stream of an unopened socket");
        } catch (IOException e) {
            c.equal("Connection closed", e.getMessage(), "stream of an unopened socket");
        }
        try {
            s.getSocketOption((byte) 9);
            c.that(false, "option of an unopened socket");
        } catch (IOException e) {
            c.that(true, "option of an unopened socket");
        }
    }

    /** HttpDateParser over the three forms and the refusals. */
    private void dates(Check c) {
        String[] same = {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994",
            "Sun, 06 Nov 1994 09:49:37 +0100", "Sun, 06 Nov 1994 03:49:37 EST", "6 Nov 1994 8:49:37 AM (comment (nested))"};
        for (int i = 0; i < same.length; i++) {
            long got = -1;
            try {
                got = HttpDateParser.parse(same[i]);
            } catch (IllegalArgumentException e) {
                got = -2;
            }
            c.equal(784111777000L, got, "date " + same[i]);
        }
        c.equal(Long.parseLong("951782400000"), HttpDateParser.parse("Tue, 29 Feb 2000 00:00:00 GMT"), "leap day");
        c.equal(0L, HttpDateParser.parse("Thu, 01 Jan 1970 00:00:00 GMT"), "epoch");
        c.equal(HttpDateParser.parse("1 May 2001"), HttpDateParser.parse("1 Ma 2001"), "Ma is May");
        String[] bad = {"", "Sun, 06 Nov 1500 08:49:37 GMT", "06 Foo 1994", "Nov 1994", "06 Nov 1994 13:00 PM",
            "1994 1995 Nov 6", "06 Nov 1994 1:2:3:4", "999999999999999999 Nov 1994"};
        for (int i = 0; i < bad.length; i++) {
            try {
                HttpDateParser.parse(bad[i]);
                c.that(false, "refused date " + bad[i]);
            } catch (IllegalArgumentException e) {
                c.that(true, "refused date " + bad[i]);
            }
        }
    }

    /** CertificateException texts. */
    private void certificateReasons(Check c) {
        c.equal("Certificate is expired", new CertificateException(null, (byte) 3).getMessage(), "reason 3");
        c.equal("Unknown reason (20)", new CertificateException(null, (byte) 20).getMessage(), "reason 20");
        CertificateException e = new CertificateException("m", null, CertificateException.SITENAME_MISMATCH);
        c.equal(7, e.getReason(), "reason kept");
        c.equal("m", e.getMessage(), "message kept");
    }

    /** Request properties that could inject header lines are refused; folding is accepted. */
    private void requestProperties(Check c) throws IOException {
        HttpConnection h = (HttpConnection) Connector.open("http://127.0.0.1:1/p");
        String[][] values = {
            {"ok", "plain"}, {"ok", "folded\r\n\tline"}, {"ok", "folded\r\n line"},
            {"bad", "a\r\nX-Injected: 1"}, {"bad", "a\rb"}, {"bad", "a\nb"}, {"bad", "end\r\n"}, {"bad", "nul\u0000"},
        };
        for (int i = 0; i < values.length; i++) {
            String got;
            try {
                h.setRequestProperty("X-Test", values[i][1]);
                got = "ok";
            } catch (IllegalArgumentException e) {
                got = "bad";
            }
            c.equal(values[i][0], got, "value " + i);
        }
        String[] keys = {"X-Good", "Bad Key", "Bad:Key", "Bad\r\nKey", "", "Bad\u00e9"};
        for (int i = 0; i < keys.length; i++) {
            boolean accepted;
            try {
                h.setRequestProperty(keys[i], "v");
                accepted = true;
            } catch (IllegalArgumentException e) {
                accepted = false;
            }
            c.that(accepted == (i == 0), "key " + i);
        }
        try {
            h.setRequestMethod("PUT");
            c.that(false, "PUT refused");
        } catch (IOException e) {
            c.equal("unsupported method: PUT", e.getMessage(), "PUT refused");
        }
        c.equal("http://127.0.0.1:1/p", h.getURL(), "getURL");
        c.equal(1, h.getPort(), "getPort");
        c.equal("/p", h.getFile(), "getFile");
        h.close();
        try {
            h.getResponseCode();
            c.that(false, "closed connection");
        } catch (IOException e) {
            c.that(!(e instanceof InterruptedIOException) && "Connection closed".equals(e.getMessage()), "closed connection");
        }
    }
}

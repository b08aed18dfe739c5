/*
 * The start class of the connection tests against the loopback servers that
 * src/net/tests/net_vm_test.py starts: sockets against an echo server, HTTP requests whose
 * exact bytes a scripted server sends back, response framings and refusals, https and ssl with
 * good and bad certificates, and (in the proxy run) proxied requests and CONNECT tunnels.
 * Arguments: the mode ("direct", "proxy" or "bench") and name=port pairs.
 */
package com.zelk.vmtests;

import java.io.IOException;
import java.io.InputStream;
import java.io.InterruptedIOException;
import java.io.OutputStream;
import java.util.Hashtable;

import javax.microedition.io.ConnectionNotFoundException;
import javax.microedition.io.Connector;
import javax.microedition.io.HttpConnection;
import javax.microedition.io.HttpsConnection;
import javax.microedition.io.SecureConnection;
import javax.microedition.io.SecurityInfo;
import javax.microedition.io.SocketConnection;
import javax.microedition.pki.CertificateException;

import com.zelk.net.ConnectionOpener;
import com.zelk.net.HttpConnectionBase;
import com.zelk.net.PlatformRequests;

public final class NetMain {
    private static final Hashtable PORTS = new Hashtable();

    /** No instances. */
    private NetMain() {
    }

    public static void main(String[] args) {
        for (int i = 1; i < args.length; i++) {
            int eq = args[i].indexOf('=');
            PORTS.put(args[i].substring(0, eq), args[i].substring(eq + 1));
        }
        if (args[0].equals("bench")) {
            bench();
            return;
        }
        if (args[0].equals("trust")) {
            // The reason an https request to the good server fails with under this run's
            // certificate stores: 0 when the test CA anchors its chain.
            System.out.println("trust: " + httpsReason("https://localhost:" + port("good") + "/echo", null));
            return;
        }
        Check c = new Check();
        String[] groups = args[0].equals("proxy") ? new String[] {"proxied"} : new String[] {"sockets", "http", "tls"};
        for (int i = 0; i < groups.length; i++) {
            c.group(groups[i]);
            try {
                if (groups[i].equals("sockets")) {
                    sockets(c);
                } else if (groups[i].equals("http")) {
                    http(c);
                } else if (groups[i].equals("tls")) {
                    tls(c);
                } else {
                    proxied(c);
                }
            } catch (Throwable t) {
                c.escaped(t);
            }
            c.endGroup();
        }
        System.out.println(c.summary());
    }

    /** The port of a server. */
    static String port(String name) {
        return (String) PORTS.get(name);
    }

    /** Reads a stream to its end. */
    static byte[] readAll(InputStream in) throws IOException {
        byte[] buf = new byte[1024];
        java.io.ByteArrayOutputStream out = new java.io.ByteArrayOutputStream();
        int n;
        while ((n = in.read(buf, 0, buf.length)) > 0) {
            out.write(buf, 0, n);
        }
        return out.toByteArray();
    }

    /** Reads exactly n bytes. */
    static byte[] readN(InputStream in, int n) throws IOException {
        byte[] b = new byte[n];
        int got = 0;
        while (got < n) {
            int r = in.read(b, got, n - got);
            if (r < 0) {
                break;
            }
            got += r;
        }
        return b;
    }

    /** Text of bytes, one char per byte. */
    static String latin1(byte[] b) {
        StringBuffer sb = new StringBuffer(b.length);
        for (int i = 0; i < b.length; i++) {
            sb.append((char) (b[i] & 0xFF));
        }
        return sb.toString();
    }

    // ---- Sockets ----

    private static void sockets(Check c) throws Throwable {
        String echo = "socket://127.0.0.1:" + port("echo");
        SocketConnection s = (SocketConnection) Connector.open(echo);
        c.equal("127.0.0.1", s.getAddress(), "remote address");
        c.equal(Integer.parseInt(port("echo")), s.getPort(), "remote port");
        c.equal("127.0.0.1", s.getLocalAddress(), "local address");
        c.that(s.getLocalPort() > 0, "local port");
        c.equal(-1, s.getSocketOption(SocketConnection.LINGER), "fresh linger");
        s.setSocketOption(SocketConnection.KEEPALIVE, 1);
        c.equal(1, s.getSocketOption(SocketConnection.KEEPALIVE), "keepalive");
        try {
            s.getSocketOption((byte) 9);
            c.that(false, "option 9");
        } catch (IllegalArgumentException e) {
            c.that(true, "option 9");
        }
        try {
            s.setSocketOption(SocketConnection.DELAY, -1);
            c.that(false, "negative option value");
        } catch (IllegalArgumentException e) {
            c.that(true, "negative option value");
        }
        InputStream in = s.openInputStream();
        OutputStream out = s.openOutputStream();
        try {
            s.openInputStream();
            c.that(false, "second input stream");
        } catch (IOException e) {
            c.that(true, "second input stream");
        }
        out.write("hello".getBytes());
        c.equal("hello", new String(readN(in, 5)), "echo");
        // The connection closed first: the streams go on, the socket closes with the last one.
        s.close();
        out.write("again".getBytes());
        c.equal("again", new String(readN(in, 5)), "streams outlive the connection");
        in.close();
        out.write("x".getBytes());
        out.close();
        try {
            in.read();
            c.that(false, "closed stream");
        } catch (IOException e) {
            c.equal("Stream closed", e.getMessage(), "closed stream");
        }
        try {
            s.openOutputStream();
            c.that(false, "closed connection");
        } catch (IOException e) {
            c.equal("Connection closed", e.getMessage(), "closed connection");
        }
        // The streams closed first, the connection last.
        SocketConnection s2 = (SocketConnection) Connector.open("socket://localhost:" + port("echo"));
        InputStream in2 = s2.openInputStream();
        OutputStream out2 = s2.openOutputStream();
        out2.write(7);
        c.equal(7, in2.read(), "looked-up host echoes");
        in2.close();
        out2.close();
        // The peer may already have closed its end, so only the local end is asked.
        c.that(s2.getLocalPort() > 0, "connection open after its streams closed");
        s2.close();
        readAhead(c, echo);
        interruptedRead(c, echo);
        refusals(c);
        c.equal(9, PlatformRequests.platformRequest("tel:+15551234"), "tel: goes to the platform");
        c.equal(0, PlatformRequests.platformRequest("TEL:1"), "TEL: in capitals is not a platform request");
        c.equal(0, PlatformRequests.platformRequest("ftp://x/"), "ftp: is not a platform request");
        c.equal(0, PlatformRequests.nativeRequest(11, 0, "tel:1"), "other codes do nothing");
    }

    /** The read-ahead of 512 bytes: a small read fills the buffer, a large one bypasses it. */
    private static void readAhead(Check c, String echo) throws Throwable {
        SocketConnection s = (SocketConnection) Connector.open(echo);
        InputStream in = s.openInputStream();
        OutputStream out = s.openOutputStream();
        out.write("BULK 1000\n".getBytes());
        Thread.sleep(500);
        byte[] first = new byte[10];
        c.equal(10, in.read(first, 0, 10), "small read");
        c.equal(990, in.available(), "buffered plus socket bytes");
        byte[] rest = readN(in, 990);
        boolean same = true;
        for (int i = 0; i < 1000; i++) {
            int b = i < 10 ? first[i] & 0xFF : rest[i - 10] & 0xFF;
            same &= b == ((i * 3) & 0xFF);
        }
        c.that(same, "read-ahead keeps the byte order");
        in.close();
        out.close();
        s.close();
    }

    /** A stream closed under a blocked read ends the read with InterruptedIOException. */
    private static void interruptedRead(Check c, String echo) throws Throwable {
        SocketConnection s = (SocketConnection) Connector.open(echo);
        final InputStream in = s.openInputStream();
        final String[] outcome = {"none"};
        Thread reader = new Thread() {
            public void run() {
                try {
                    outcome[0] = "read " + in.read();
                } catch (InterruptedIOException e) {
                    outcome[0] = "interrupted";
                } catch (Throwable t) {
                    outcome[0] = t.toString();
                }
            }
        };
        reader.start();
        Thread.sleep(300);
        in.close();
        reader.join();
        c.equal("interrupted", outcome[0], "close under a blocked read");
        s.close();
    }

    /** Refused and unknown hosts. */
    private static void refusals(Check c) {
        c.equal("javax.microedition.io.ConnectionNotFoundException: null",
            NetTest.openOutcome("socket://127.0.0.1:" + port("closed"), Connector.READ_WRITE), "refused connect");
        c.equal("javax.microedition.io.ConnectionNotFoundException: no.such.host.invalid",
            NetTest.openOutcome("socket://no.such.host.invalid:5", Connector.READ_WRITE), "unknown host");
    }

    // ---- HTTP ----

    /** The User-Agent line an unsigned request carries by default. */
    static String agent() {
        return "User-Agent: " + HttpConnectionBase.getUserAgent() + " UNTRUSTED/1.0\r\n";
    }

    /** Opens an http connection to the scripted server. */
    static HttpConnection open(String path) throws IOException {
        return (HttpConnection) Connector.open("http://127.0.0.1:" + port("http") + path);
    }

    /** The body of a connection's response as text. */
    static String body(HttpConnection h) throws IOException {
        InputStream in = h.openInputStream();
        String s = latin1(readAll(in));
        in.close();
        h.close();
        return s;
    }

    /** The bytes of n pattern bytes. */
    static byte[] pattern(int n) {
        byte[] b = new byte[n];
        for (int i = 0; i < n; i++) {
            b[i] = (byte) ('a' + i % 26);
        }
        return b;
    }

    private static void http(Check c) throws Throwable {
        String host = "Host: 127.0.0.1:" + port("http") + "\r\n";
        HttpConnection h = open("/echo");
        c.equal(200, h.getResponseCode(), "GET code");
        c.equal("OK", h.getResponseMessage(), "GET message");
        c.equal("text/plain", h.getType(), "GET type");
        String expected = "GET /echo HTTP/1.1\r\nContent-Length: 0\r\n" + host + agent() + "\r\n";
        c.equal((long) expected.length(), h.getLength(), "GET length");
        c.equal(expected, body(h), "GET bytes");

        h = open("/echo");
        h.setRequestMethod(HttpConnection.POST);
        OutputStream out = h.openOutputStream();
        out.write(pattern(100));
        out.close();
        c.equal("POST /echo HTTP/1.1\r\nContent-Length: 100\r\n" + host + agent() + "\r\n" + latin1(pattern(100)),
            body(h), "POST of 100");

        h = open("/echo");
        h.setRequestMethod(HttpConnection.POST);
        out = h.openOutputStream();
        out.write(pattern(5000));
        out.close();
        byte[] p = pattern(5000);
        String chunks = "7e0\r\n" + latin1(sub(p, 0, 2016)) + "\r\n7e0\r\n" + latin1(sub(p, 2016, 2016)) + "\r\n3c8\r\n"
            + latin1(sub(p, 4032, 968)) + "\r\n0\r\n\r\n";
        c.equal("POST /echo HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n" + agent() + "\r\n" + chunks, body(h),
            "POST of 5000 in chunks");

        h = open("/echo");
        h.setRequestMethod(HttpConnection.POST);
        h.setRequestProperty("X-Folded", "a\r\n\tb");
        out = h.openOutputStream();
        out.write(pattern(10));
        out.flush();
        out.close();
        c.equal("POST /echo HTTP/1.1\r\nX-Folded: a\r\n\tb\r\n" + host + "Transfer-Encoding: chunked\r\n" + agent() + "\r\n"
            + "a\r\n" + latin1(pattern(10)) + "\r\n0\r\n\r\n", body(h), "flush after 10 bytes");

        h = open("/echo");
        h.setRequestProperty("User-Agent", "Mine");
        c.equal("GET /echo HTTP/1.1\r\nUser-Agent: Mine UNTRUSTED/1.0\r\nContent-Length: 0\r\n" + host + "\r\n", body(h),
            "application's User-Agent");

        h = (HttpConnection) Connector.open("http://127.0.0.1:" + port("http") + "/echo/a b\u00e9?q=x y\r\nInjected: 1");
        String line = body(h);
        c.equal("GET /echo/a%20b%C3%A9?q=x%20y%0D%0AInjected:%201 HTTP/1.1\r\n", line.substring(0, line.indexOf('\n') + 1),
            "request target encoded");

        h = open("/chunked");
        c.equal("hello world", body(h), "chunked body with an extension");
        h = open("/badchunk");
        c.equal("IOException: bad chunk terminator", failure(h), "bad chunk terminator");
        h = open("/eof");
        c.equal("a\r\n\tb", h.getHeaderField("x-folded"), "folded header");
        c.equal(null, h.getHeaderField("content-type"), "key with a blank before the colon");
        c.equal("content-type ", h.getHeaderFieldKey(1), "key kept with its blank");
        c.equal(null, h.getHeaderFieldKey(2), "key past the end");
        c.equal(-1L, h.getLength(), "no length");
        c.equal("until the end", body(h), "body up to the end of the stream");
        h = open("/continue");
        c.equal(200, h.getResponseCode(), "100 then 200");
        c.equal("Fine", h.getResponseMessage(), "final message");
        c.equal("x-first", h.getHeaderFieldKey(0), "headers of the 100 response stay");
        c.equal("ok", body(h), "body after 100");
        h = open("/keepalive");
        c.equal("abcd", body(h), "read ends at the length on an open socket");
        h = open("/short");
        InputStream in = h.openInputStream();
        byte[] b = new byte[10];
        c.equal(5, in.read(b, 0, 10), "first read of a short body");
        try {
            in.read(b, 0, 10);
            c.that(false, "body cut short");
        } catch (IOException e) {
            c.equal("unexpected end of stream", e.getMessage(), "body cut short");
        }
        in.close();
        h.close();
        c.that(failure(open("/longline")).startsWith("IOException"), "long header line refused");
        c.that(failure(open("/manyheaders")).startsWith("IOException"), "too many header bytes refused");
        c.that(failure(open("/badlength")).startsWith("IOException"), "Content-Length of non-digits refused");
        c.equal("IOException: cannot find reason phrase in response", failure(open("/noreason")), "no reason phrase");
        h = open("/redirect");
        c.equal(302, h.getResponseCode(), "redirect reaches the caller");
        c.equal("http://127.0.0.1/elsewhere", h.getHeaderField("Location"), "location");
        h.close();
        h = open("/date");
        c.equal(784111777000L, h.getDate(), "date header");
        c.equal(0L, h.getExpiration(), "unparsable expires");
        c.equal(42, h.getHeaderFieldInt("X-Int", 0), "int header");
        c.equal(0L, h.getLastModified(), "missing last-modified");
        h.close();
        h = open("/big");
        h.setRequestMethod(HttpConnection.HEAD);
        c.equal("", body(h), "HEAD has no body");
        InputStream kept = Connector.openInputStream("http://127.0.0.1:" + port("http") + "/chunked");
        c.equal("hello world", latin1(readAll(kept)), "stream works after the connection closed");
        kept.close();
        h = open("/echo");
        h.getResponseCode();
        try {
            h.setRequestProperty("X-Late", "1");
            c.that(false, "property after the request");
        } catch (IOException e) {
            c.equal("connection already open", e.getMessage(), "property after the request");
        }
        h.close();
    }

    /** "Class: message" of what reading the response throws. */
    static String failure(HttpConnection h) {
        try {
            h.getResponseCode();
            InputStream in = h.openInputStream();
            readAll(in);
            in.close();
            return "no failure";
        } catch (Throwable t) {
            String n = t.getClass().getName();
            return n.substring(n.lastIndexOf('.') + 1) + ": " + t.getMessage();
        } finally {
            try {
                h.close();
            } catch (IOException e) {
                // already failed
            }
        }
    }

    /** n bytes of b from off. */
    static byte[] sub(byte[] b, int off, int n) {
        byte[] r = new byte[n];
        System.arraycopy(b, off, r, 0, n);
        return r;
    }

    // ---- TLS ----

    /** The reason of the CertificateException that opening an https URL gives, 0 when it opens. */
    static int httpsReason(String url, String[] message) {
        try {
            HttpConnection h = (HttpConnection) Connector.open(url);
            try {
                h.getResponseCode();
            } finally {
                h.close();
            }
            return 0;
        } catch (CertificateException e) {
            if (message != null) {
                message[0] = e.getMessage();
            }
            return e.getReason();
        } catch (Throwable t) {
            if (message != null) {
                message[0] = t.toString();
            }
            return -1;
        }
    }

    private static void tls(Check c) throws Throwable {
        HttpsConnection h = (HttpsConnection) Connector.open("https://localhost:" + port("good") + "/echo");
        c.equal(200, h.getResponseCode(), "https GET");
        SecurityInfo info = h.getSecurityInfo();
        c.equal("TLS", info.getProtocolName(), "protocol name");
        String v = info.getProtocolVersion();
        c.that(v.equals("3.3") || v.equals("3.4"), "protocol version " + v);
        c.that(info.getCipherSuite().length() > 0, "cipher suite");
        c.that(info.getServerCertificate().getSubject().indexOf("CN=localhost") >= 0, "server subject");
        c.that(info.getServerCertificate().getIssuer().indexOf("Zelk Test Root") >= 0, "server issuer");
        c.that(info.getServerCertificate().getNotAfter() > System.currentTimeMillis(), "not after");
        String b = body(h);
        c.that(b.startsWith("GET /echo HTTP/1.1\r\n"), "https request line");
        String[] m = new String[1];
        c.equal(3, httpsReason("https://localhost:" + port("expired") + "/", null), "expired");
        c.equal(8, httpsReason("https://localhost:" + port("unknown") + "/", null), "unknown CA");
        c.equal(7, httpsReason("https://127.0.0.1:" + port("good") + "/", m), "wrong host");
        c.equal("Subject alternative names did not match site name:127.0.0.1", m[0], "wrong host message");
        c.equal(14, httpsReason("https://localhost:" + port("tls10") + "/", null), "TLS 1.0 only");
        c.equal(0, httpsReason("https://localhost:" + port("ipsan") + "/echo", m), "IP-only names fall back to the CN");
        c.equal(7, httpsReason("https://localhost:" + port("fakecn") + "/", null), "a CN containing CN= is one name");
        SecureConnection s = (SecureConnection) Connector.open("ssl://localhost:" + port("good"));
        c.equal("127.0.0.1", s.getAddress(), "ssl address");
        c.that(s.getSecurityInfo().getServerCertificate() != null, "ssl certificate");
        OutputStream out = s.openOutputStream();
        InputStream in = s.openInputStream();
        try {
            s.openInputStream();
            c.that(false, "second ssl input");
        } catch (IOException e) {
            c.equal("Input stream already opened", e.getMessage(), "second ssl input");
        }
        out.write("GET /chunked HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n".getBytes());
        String answer = latin1(readAll(in));
        c.that(answer.startsWith("HTTP/1.1 200 OK\r\n") && answer.endsWith("0\r\n\r\n"), "ssl request and answer");
        s.close();
        try {
            Connector.open("ssl://127.0.0.1:" + port("good"));
            c.that(false, "ssl checks the host");
        } catch (CertificateException e) {
            c.equal(7, e.getReason(), "ssl checks the host");
        }
        try {
            ConnectionOpener.openInternal("ssl://localhost:" + port("good") + "/x", Connector.READ_WRITE, false, true);
            c.that(false, "ssl path");
        } catch (IllegalArgumentException e) {
            c.equal("Malformed address", e.getMessage(), "ssl path");
        }
        try {
            Connector.open("ssl://localhost:" + port("good") + "/x");
            c.that(false, "ssl path, unsigned");
        } catch (IllegalArgumentException e) {
            c.that(true, "ssl path, unsigned: the port text is not a number");
        }
        try {
            HttpsConnection f = (HttpsConnection) Connector.open("https://127.0.0.1:" + port("good") + "/");
            f.getResponseCode();
            c.that(false, "failed certificate");
        } catch (CertificateException e) {
            c.that(e.getCertificate() != null && e.getCertificate().getSubject().indexOf("CN=localhost") >= 0,
                "a failed check names the certificate");
        }
    }

    // ---- Through the proxy ----

    private static void proxied(Check c) throws Throwable {
        c.equal(null, System.getProperty("com.sun.midp.io.http.proxy.login"), "login hidden");
        c.equal(null, System.getProperty("com.sun.midp.io.http.proxy.password"), "password hidden");
        HttpConnection h = open("/echo");
        // Checked after the first connection: its network attach publishes a proxy that only
        // the host's environment names.
        c.equal("127.0.0.1:" + port("proxy"), System.getProperty("com.sun.midp.io.http.proxy"), "proxy visible");
        c.equal("GET http://127.0.0.1:" + port("http") + "/echo HTTP/1.1\r\nContent-Length: 0\r\nHost: 127.0.0.1:"
            + port("http") + "\r\nProxy-Authorization: Basic dXNlcjpzZWNyZXQ=\r\nCache-Control: no-store\r\n"
            + "Pragma: no-cache\r\n" + agent() + "\r\n", body(h), "absolute form with Basic credentials");
        HttpConnection t = (HttpConnection) Connector.open("https://a.b.c/echo");
        t.setRequestProperty("Proxy-X", "1");
        c.equal("1", t.getRequestProperty("Proxy-X"), "proxy header read back");
        c.equal(200, t.getResponseCode(), "tunnel to a.b.c under *.b.c");
        String inner = body(t);
        c.that(inner.startsWith("GET /echo HTTP/1.1\r\n") && inner.indexOf("Proxy-") < 0, "proxy headers stay out of the request");
        c.equal("CONNECT a.b.c:443 HTTP/1.1\r\nProxy-Authorization: Basic dXNlcjpzZWNyZXQ=\r\nCache-Control: no-cache\r\n"
            + "Pragma: no-cache\r\nCache-Control: no-store\r\nProxy-X: 1\r\n\r\n", body(open("/lastconnect")), "CONNECT bytes");
        c.equal(7, httpsReason("https://b.c/", null), "*.b.c does not cover b.c");
        c.equal(7, httpsReason("https://x.a.b.c/", null), "*.b.c does not cover x.a.b.c");
        c.equal(0, httpsReason("https://localhost/echo", null), "tunnel to localhost");
        String[] m = new String[1];
        httpsReason("https://deny407.test/", m);
        c.that(m[0] != null && m[0].startsWith("java.io.IOException: Error initializing HTTP tunnel connection: \nHTTP/1.1 407"),
            "407 answer quoted: " + m[0]);
        httpsReason("https://fail500.test/", m);
        c.that(m[0] != null && m[0].startsWith("javax.microedition.io.ConnectionNotFoundException"), "500 answer: " + m[0]);
    }

    // ---- Download rates ----

    private static void bench() {
        String[] urls = {"http://127.0.0.1:" + port("http") + "/big", "http://127.0.0.1:" + port("http") + "/bigchunked",
            "https://localhost:" + port("good") + "/big"};
        for (int u = 0; u < urls.length; u++) {
            try {
                long bytes = 0;
                long start = System.currentTimeMillis();
                for (int i = 0; i < 4; i++) {
                    HttpConnection h = (HttpConnection) Connector.open(urls[u]);
                    InputStream in = h.openInputStream();
                    byte[] buf = new byte[4096];
                    int n;
                    while ((n = in.read(buf, 0, buf.length)) > 0) {
                        bytes += n;
                    }
                    in.close();
                    h.close();
                }
                long ms = Math.max(1, System.currentTimeMillis() - start);
                System.out.println("bench " + urls[u].substring(0, urls[u].indexOf(':')) + " " + urls[u].substring(urls[u].lastIndexOf('/'))
                    + ": " + bytes + " bytes in " + ms + " ms, " + (bytes * 1000 / ms / 1024) + " KB/s");
            } catch (Throwable t) {
                System.out.println("bench failed: " + t);
            }
        }
        System.out.println("bench done");
    }
}

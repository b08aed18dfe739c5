/*
 * The HTTP response reader, the date parser and the URL parser of the library, run on the JDK
 * (library copies) over fixed cases and then over mutants of seed inputs for a bounded time
 * (ZELK_NET_FUZZ_SECONDS, 10 by default): a mutant may only be read or refused with the
 * parsers' own exceptions (IOException, IllegalArgumentException), never anything else and
 * never without end.
 */
package com.zelk.library;

import static com.zelk.library.LibraryCopies.call;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.fail;

import java.nio.charset.StandardCharsets;
import java.util.Random;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.TimeoutException;

import org.junit.jupiter.api.Test;

class HttpParsersFuzzTest {
    static final String[] RESPONSES = {
        "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=1\r\nhello\r\n6\r\n world\r\n0\r\n\r\n",
        "HTTP/1.1 100 Continue\r\nA: 1\r\n\r\nHTTP/1.0 404 Not Found\r\nB:\r\n  folded\r\n\r\nbody to the end",
        "\r\nHTTP/1.1 302 Found\r\nLocation: http://x/\r\nContent-Length: 0\r\n\r\n",
    };
    static final String[] DATES = {
        "Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994",
        "Tue, 29 Feb 2000 12:00:00 +0130 (comment (nested))", "1/2/2003 4:05 PM PDT",
    };
    static final String[] URLS = {
        "http://a.b.c:8080/p/q?x=1#f", "https://[::1]:443/x", "rel/x.jar?q", "//h:/p", "socket://:80", "x:",
    };

    /** A response of text. */
    static String response(String text, boolean head) throws Throwable {
        return (String) call("NetProbe", "response", new Class<?>[] {byte[].class, boolean.class},
            text.getBytes(StandardCharsets.ISO_8859_1), head);
    }

    @Test
    void fixedResponses() throws Throwable {
        String[][] cases = {
            {RESPONSES[0], "200 OK|1|hello"},
            {RESPONSES[1], "200 OK|1|hello world"},
            {RESPONSES[2], "404 Not Found|2|body to the end"},
            {RESPONSES[3], "302 Found|2|"},
            {"HTTP/1.0 204\r\n\r\n", "IOException: cannot find reason phrase in response"},
            {"", "IOException: response empty"},
            {"FTP/1.0 200 OK\r\n\r\n", "IOException: response does not start with HTTP it starts with: FTP/1.0"},
            {"HTTP/1.1 2x0 OK\r\n\r\n", "IOException: status code in response is not a number"},
            {"HTTP/1.1 200 OK\r\nbad line\r\n\r\n", "IOException: malformed header field bad line"},
            {"HTTP/1.1 200 OK\r\n: v\r\n\r\n", "IOException: malformed header field, no key : v"},
            {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello", "IOException: unexpected end of stream"},
            {"HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\nx", "IOException: bad content length: -1"},
            {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\nx", "IOException: bad content length: 9999999999"},
            {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhelloXX", "IOException: bad chunk terminator"},
            {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", "IOException: invalid chunk size number format"},
            {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nfffffffff\r\n", "IOException: invalid chunk size number format"},
            {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "IOException: No Chunk Size"},
            {"HTTP/1.1 200 OK\r\nX: " + "a".repeat(9000) + "\r\n\r\n", "IOException: response line too long"},
            {"HTTP/1.1 200 OK\r\n" + ("X: " + "b".repeat(1000) + "\r\n").repeat(70) + "\r\n", "IOException: response headers too long"},
        };
        for (String[] c : cases) {
            assertEquals(c[1], response(c[0], false), c[0].length() > 60 ? c[0].substring(0, 60) : c[0]);
        }
        assertEquals("200 OK|1|", response(RESPONSES[0], true), "HEAD reads no body");
        for (String d : DATES.length > 0 ? new String[] {DATES[0], DATES[1], DATES[2]} : DATES) {
            assertEquals("784111777000", call("NetProbe", "date", new Class<?>[] {String.class}, d), d);
        }
    }

    /** One mutant of a seed: bytes flipped, dropped, duplicated or inserted. */
    static byte[] mutate(byte[] seed, Random r) {
        byte[] b = seed.clone();
        int edits = 1 + r.nextInt(4);
        for (int e = 0; e < edits; e++) {
            int at = b.length == 0 ? 0 : r.nextInt(b.length);
            switch (r.nextInt(4)) {
                case 0:
                    if (b.length > 0) {
                        b[at] = (byte) r.nextInt(256);
                    }
                    break;
                case 1:
                    if (b.length > 0) {
                        byte[] c = new byte[b.length - 1];
                        System.arraycopy(b, 0, c, 0, at);
                        System.arraycopy(b, at + 1, c, at, b.length - at - 1);
                        b = c;
                    }
                    break;
                case 2: {
                    int n = Math.min(b.length - at, 1 + r.nextInt(16));
                    byte[] c = new byte[b.length + n];
                    System.arraycopy(b, 0, c, 0, at + n);
                    System.arraycopy(b, at, c, at + n, b.length - at);
                    b = c;
                    break;
                }
                default: {
                    byte[] pick = {'\r', '\n', ' ', ':', '0', 'f', ';', '-', '/', '?', '#', '[', ']', '@', (byte) 0xE9};
                    byte[] c = new byte[b.length + 1];
                    System.arraycopy(b, 0, c, 0, at);
                    c[at] = pick[r.nextInt(pick.length)];
                    System.arraycopy(b, at, c, at + 1, b.length - at);
                    b = c;
                }
            }
        }
        return b;
    }

    @Test
    void mutantsEndInTheParsersOwnRefusals() throws Throwable {
        long seconds = Long.parseLong(System.getenv().getOrDefault("ZELK_NET_FUZZ_SECONDS", "10"));
        Random r = new Random(20261214);
        response(RESPONSES[0], false);  // compiles the copies before the clock matters
        long end = System.currentTimeMillis() + seconds * 1000;
        ExecutorService worker = Executors.newSingleThreadExecutor();
        long runs = 0;
        try {
            while (System.currentTimeMillis() < end) {
                int kind = r.nextInt(3);
                String[] seeds = kind == 0 ? RESPONSES : kind == 1 ? DATES : URLS;
                byte[] m = mutate(seeds[r.nextInt(seeds.length)].getBytes(StandardCharsets.ISO_8859_1), r);
                String text = new String(m, StandardCharsets.ISO_8859_1);
                Future<Object> f = worker.submit(() -> {
                    try {
                        if (kind == 0) {
                            return call("NetProbe", "response", new Class<?>[] {byte[].class, boolean.class}, m, r.nextBoolean());
                        }
                        return call("NetProbe", kind == 1 ? "date" : "url", new Class<?>[] {String.class}, text);
                    } catch (Throwable t) {
                        throw new AssertionError("kind " + kind + " input " + escape(text), t);
                    }
                });
                try {
                    f.get(5, TimeUnit.SECONDS);
                } catch (TimeoutException e) {
                    fail("no end for kind " + kind + " input " + escape(text));
                } catch (java.util.concurrent.ExecutionException e) {
                    throw e.getCause();
                }
                runs++;
            }
        } finally {
            worker.shutdownNow();
        }
        System.out.println("HTTP parsers fuzz: " + runs + " mutants");
    }

    /** The input with control and high characters escaped. */
    static String escape(String s) {
        StringBuilder sb = new StringBuilder();
        for (char c : s.toCharArray()) {
            sb.append(c >= ' ' && c < 0x7F ? String.valueOf(c) : String.format("\\x%02x", (int) c));
        }
        return sb.toString();
    }
}

/*
 * The Java converters and the readers and writers in the VM (so far checked only on host
 * copies): converter lookup by name, UTF-8 byte-array and stream decoding with surrogates,
 * truncated and malformed input, ISO-8859-1's C1 bytes, reader skip and read() of surrogate
 * pairs, writers that write at once, the '?' a dangling high surrogate leaves at close, and
 * the messages of closed streams.
 */
package com.zelk.vmtests;

import com.zelk.io.CharConv;
import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStreamReader;
import java.io.OutputStreamWriter;

public final class ReaderWriterTest implements VmTest {
    public void run(Check c) throws Throwable {
        converters(c);
        readers(c);
        writers(c);
    }

    /** Lookup and the UTF-8 and ISO-8859-1 converters. */
    private void converters(Check c) throws IOException {
        CharConv utf8 = CharConv.getConverter("utf-8");
        c.that(utf8 == CharConv.getConverter("UTF_8") && utf8 == CharConv.getConverter("UTF8"),
            "one UTF-8 converter for its names");
        c.that(CharConv.getConverter("us-ascii") == CharConv.getConverter("ISO-8859-1"), "US-ASCII is ISO-8859-1");
        c.that(CharConv.getConverter("iso8859_2") == CharConv.getConverter("ISO-8859-2"), "one ISO-8859-2 converter");
        c.equal("A", new String(utf8.decode(bytes(0x41, 0xC3, 0x28, 0x42), 0, 4)), "decoding stops at malformed input");
        c.equal("\ud83d\ude00", new String(utf8.decode(bytes(0xF0, 0x9F, 0x98, 0x80), 0, 4)), "a four-byte sequence");
        byte[] e = utf8.encode(new char[] {'\ud83d', '\ude00'}, 0, 2, false);
        c.that(e.length == 4 && (e[0] & 0xff) == 0xF0 && (e[3] & 0xff) == 0x80, "a pair encodes to four bytes");
        e = utf8.encode(new char[] {'\ud800', 'x'}, 0, 2, false);
        c.that(e.length == 2 && e[0] == '?' && e[1] == 'x', "an unpaired high surrogate is '?'");
        c.equal(1, utf8.encode(new char[] {'y', '\ud800'}, 0, 2, false).length, "a high surrogate at the end is dropped");
        c.equal("\u0085", new String(CharConv.getConverter("ISO-8859-1").decode(bytes(0x85), 0, 1)), "ISO-8859-1 C1 byte");
        char[] one = new char[1];
        byte[] work = new byte[64];
        ByteArrayInputStream in = new ByteArrayInputStream(bytes(0xF0, 0x9F, 0x98, 0x80));
        c.equal(1, utf8.readChars(one, 0, 1, in, null, work), "one char of a pair");
        c.equal(0xd83d, one[0], "the high surrogate first");
        c.equal(1, utf8.readChars(one, 0, 1, in, null, work), "then the waiting low surrogate");
        c.equal(0xde00, one[0], "the low surrogate");
        String thrown = "nothing";
        try {
            utf8.readChars(new char[4], 0, 4, new ByteArrayInputStream(bytes(0xE2, 0x82)), null, new byte[64]);
        } catch (IOException x) {
            thrown = "io";
        }
        c.equal("io", thrown, "a sequence cut by the end of the stream");
    }

    /** Readers: short streams, read() of a pair, skip, closed readers. */
    private void readers(Check c) throws IOException {
        InputStreamReader r = new InputStreamReader(new ByteArrayInputStream(bytes(0x61, 0xC3, 0xA9)), "UTF-8");
        char[] ten = new char[10];
        c.equal(2, r.read(ten, 0, 10), "ten asked, two there");
        c.equal("a\u00e9", new String(ten, 0, 2), "the chars of three bytes");
        c.equal(-1, r.read(ten, 0, 10), "then the end");
        r = new InputStreamReader(new ByteArrayInputStream(bytes(0xF0, 0x9F, 0x98, 0x80)), "UTF-8");
        c.equal(0xd83d, r.read(), "read() gives the high surrogate");
        c.equal(0xde00, r.read(), "and then the low one");
        ByteArrayInputStream latin = new ByteArrayInputStream("0123456789".getBytes("ISO-8859-1"));
        r = new InputStreamReader(latin, "ISO-8859-1");
        c.equal(5L, r.skip(5), "ISO-8859-1 skips bytes");
        c.equal(5, latin.available(), "five bytes left");
        r = new InputStreamReader(new ByteArrayInputStream(bytes(0xC3, 0xA9, 0xC3, 0xA9, 0x61, 0x62, 0x63, 0x64)), "UTF-8");
        c.equal(5L, r.skip(5), "UTF-8 skips chars");
        c.equal('d', r.read(), "the char after five");
        String thrown = "nothing";
        try {
            r.skip(-1);
        } catch (IllegalArgumentException x) {
            thrown = x.getMessage();
        }
        c.equal("skip value is negative", thrown, "negative skip");
        r.close();
        r.close();
        thrown = "nothing";
        try {
            r.read();
        } catch (IOException x) {
            thrown = x.getMessage();
        }
        c.equal("Stream closed", thrown, "read after close");
        thrown = "nothing";
        try {
            r.read(new char[2], 1, 2);
        } catch (IndexOutOfBoundsException x) {
            thrown = "range";
        }
        c.equal("range", thrown, "the range is checked first");
    }

    /** Writers write at once; close ends a dangling surrogate with '?'; closed writers refuse. */
    private void writers(Check c) throws IOException {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        OutputStreamWriter w = new OutputStreamWriter(out, "UTF-8");
        w.write("abc");
        c.equal("abc", new String(out.toByteArray(), "ISO-8859-1"), "written without flush");
        w.write('\ud800');
        c.equal(3, out.size(), "a high surrogate waits for its partner");
        w.close();
        c.equal("abc?", new String(out.toByteArray(), "ISO-8859-1"), "close writes '?' for it");
        String thrown = "nothing";
        try {
            w.write("x");
        } catch (IOException x) {
            thrown = x.getMessage();
        }
        c.equal("Closed.", thrown, "write after close");
    }

    /** A byte array of the given values. */
    private static byte[] bytes(int a) {
        return new byte[] {(byte) a};
    }

    private static byte[] bytes(int a, int b) {
        return new byte[] {(byte) a, (byte) b};
    }

    private static byte[] bytes(int a, int b, int c) {
        return new byte[] {(byte) a, (byte) b, (byte) c};
    }

    private static byte[] bytes(int a, int b, int c, int d) {
        return new byte[] {(byte) a, (byte) b, (byte) c, (byte) d};
    }

    private static byte[] bytes(int a, int b, int c, int d, int e, int f, int g, int h) {
        return new byte[] {(byte) a, (byte) b, (byte) c, (byte) d, (byte) e, (byte) f, (byte) g, (byte) h};
    }
}

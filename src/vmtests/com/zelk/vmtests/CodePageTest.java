/*
 * The code-page converters in the VM against what the host's codecs give: every byte of
 * every single-byte code page and every cell of GB 2312 and Big5 decodes, and every char
 * encodes, exactly as the expectations say (generated from the codecs at build time). Stream
 * decoding carries a lead byte whose trail comes with a later read, including reads of one
 * byte and leads followed by bytes that are no trail; readers and writers round-trip a text
 * of each script; the installer's JAD fixtures decode to the host's text in every encoding
 * the runtime supports, and the others are refused.
 */
package com.zelk.vmtests;

import com.zelk.io.CharConv;
import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.DataInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.OutputStreamWriter;
import java.io.UnsupportedEncodingException;

public final class CodePageTest implements VmTest {
    /** Fixture 0: the converter expectations; 1: the JAD fixtures with their host text. */
    private static native int fixtureLength(int which);

    /** Copies fixture which into dst (of its length). */
    private static native void fixtureCopy(int which, byte[] dst);

    /** The converters' decoding native itself, bound here to check its own argument checks. */
    private static native int rawDecode(int codePage, byte[] src, int off, int len, char[] dst, int dstOff,
                                        int dstLen, int[] consumed);

    /** The converters' encoding native itself. */
    private static native int rawEncode(int codePage, char[] src, int off, int len, byte[] dst, int dstOff);

    public void run(Check c) throws Throwable {
        DataInputStream in = fixture(0);
        c.equal(0x43504558, in.readInt(), "expectations magic");
        int count = in.readInt();
        c.equal(16, count, "code pages in the expectations");
        char[] every = new char[0x10000];
        for (int i = 0; i < every.length; i++) {
            every[i] = (char) i;
        }
        for (int k = 0; k < count; k++) {
            String name = in.readUTF();
            in.readInt();
            int kind = in.readUnsignedByte();
            CharConv conv = CharConv.getConverter(name);
            if (kind == 1) {
                singleByte(c, name, conv, in, every);
            } else {
                doubleByte(c, name, conv, in, every);
            }
        }
        edges(c);
        nativeChecks(c);
        streams(c);
        roundTrips(c);
        jads(c);
    }

    /** The whole fixture as a data stream. */
    private static DataInputStream fixture(int which) {
        byte[] b = new byte[fixtureLength(which)];
        fixtureCopy(which, b);
        return new DataInputStream(new ByteArrayInputStream(b));
    }

    /** Every byte decodes and every char encodes as expected. */
    private void singleByte(Check c, String name, CharConv conv, DataInputStream in, char[] every)
            throws IOException {
        byte[] bytes = new byte[256];
        for (int b = 0; b < 256; b++) {
            bytes[b] = (byte) b;
        }
        char[] got = conv.decode(bytes, 0, 256);
        c.equal(256, got.length, name + " decodes one char per byte");
        int wrong = 0;
        int first = -1;
        for (int b = 0; b < 256; b++) {
            char want = in.readChar();
            if (b < got.length && got[b] != want) {
                wrong++;
                first = first < 0 ? b : first;
            }
        }
        c.equal(0, wrong, name + " bytes decoding differently from the codec (first " + first + ")");
        byte[] want = new byte[0x10000];
        for (int ch = 0; ch < want.length; ch++) {
            want[ch] = ch < 0x80 ? (byte) ch : (byte) '?';
        }
        int pairs = in.readInt();
        for (int i = 0; i < pairs; i++) {
            int ch = in.readChar();
            want[ch] = in.readByte();
        }
        byte[] enc = conv.encode(every, 0, every.length, false);
        c.equal(0x10000, enc.length, name + " encodes one byte per char");
        compare(c, name + " encoding", want, enc);
    }

    /** Every cell decodes and every char encodes as expected. */
    private void doubleByte(Check c, String name, CharConv conv, DataInputStream in, char[] every)
            throws IOException {
        int cells = in.readInt();
        byte[] bytes = new byte[2 * cells];
        char[] want = new char[cells];
        for (int i = 0; i < cells; i++) {
            int code = in.readChar();
            bytes[2 * i] = (byte) (code >> 8);
            bytes[2 * i + 1] = (byte) code;
            want[i] = in.readChar();
        }
        char[] got = conv.decode(bytes, 0, bytes.length);
        c.equal(cells, got.length, name + " decodes one char per cell");
        int wrong = 0;
        int first = -1;
        for (int i = 0; i < cells && i < got.length; i++) {
            if (got[i] != want[i]) {
                wrong++;
                first = first < 0 ? i : first;
            }
        }
        c.equal(0, wrong, name + " cells decoding differently from the codec (first " + first + ")");
        char[] codes = new char[0x10000];
        int n = in.readInt();
        for (int i = 0; i < n; i++) {
            int ch = in.readChar();
            codes[ch] = in.readChar();
        }
        ByteArrayOutputStream expected = new ByteArrayOutputStream(0x10000 + 2 * n);
        for (int ch = 0; ch < 0x10000; ch++) {
            if (codes[ch] != 0) {
                expected.write(codes[ch] >> 8);
                expected.write(codes[ch] & 0xff);
            } else {
                expected.write(ch < 0x80 ? ch : '?');
            }
        }
        compare(c, name + " encoding", expected.toByteArray(), conv.encode(every, 0, every.length, false));
    }

    /** Checks two byte arrays for equality, naming the first difference. */
    private static void compare(Check c, String what, byte[] want, byte[] got) {
        int first = -1;
        int n = Math.min(want.length, got.length);
        for (int i = 0; i < n && first < 0; i++) {
            if (want[i] != got[i]) {
                first = i;
            }
        }
        c.that(first < 0 && want.length == got.length, what + ": first difference at " + first
            + ", lengths " + want.length + "/" + got.length);
    }

    /** The byte-array edges: cut leads, rows without cells, unmappable chars, the terminator. */
    private void edges(Check c) throws IOException {
        CharConv gb = CharConv.getConverter("GB2312");
        CharConv big5 = CharConv.getConverter("big-5");
        c.equal("\u4e00", new String(gb.decode(bytes(0xD2, 0xBB), 0, 2)), "GB 2312 D2 BB");
        c.equal("\ufffd", new String(gb.decode(bytes(0xD2), 0, 1)), "a lead alone");
        c.equal("\ufffd", new String(gb.decode(bytes(0xAA, 0xA1), 0, 2)), "row AA has no cells");
        c.equal("\ufffdA", new String(gb.decode(bytes(0xD2, 0x41), 0, 2)), "a lead before a non-trail");
        c.equal("\u4e00", new String(big5.decode(bytes(0xA4, 0x40), 0, 2)), "Big5 A4 40");
        byte[] e = gb.encode(new char[] {'x', '\u4e00', '\u00c0'}, 0, 3, true);
        c.equal(5, e.length, "GB 2312 encoding with a terminator");
        c.that(e[0] == 'x' && (e[1] & 0xff) == 0xD2 && (e[2] & 0xff) == 0xBB && e[3] == '?' && e[4] == 0,
            "x, D2 BB, '?' for U+00C0, 0");
        byte[] euro = CharConv.getConverter("ISO-8859-15").encode(new char[] {'\u20ac'}, 0, 1, false);
        c.that(euro.length == 1 && (euro[0] & 0xff) == 0xA4, "ISO-8859-15 euro is A4");
        byte[] latin1 = CharConv.getConverter("ISO-8859-1").encode(new char[] {'\u20ac'}, 0, 1, false);
        c.that(latin1.length == 1 && latin1[0] == '?', "ISO-8859-1 has no euro");
        c.equal("\ufffd", new String(CharConv.getConverter("ISO-8859-2").decode(bytes(0x85), 0, 1)),
            "ISO-8859-2 C1 byte");
        c.equal("\u0085", new String(CharConv.getConverter("ISO-8859-1").decode(bytes(0x85), 0, 1)),
            "ISO-8859-1 C1 byte");
        String thrown = "nothing";
        try {
            gb.decode(new byte[2], 1, 2);
        } catch (ArrayIndexOutOfBoundsException x) {
            thrown = "range";
        }
        c.equal("range", thrown, "decode range check");
        thrown = "nothing";
        try {
            gb.readChars(new char[2], 1, 2, new ByteArrayInputStream(new byte[0]), null, new byte[8]);
        } catch (ArrayIndexOutOfBoundsException x) {
            thrown = "range";
        }
        c.equal("range", thrown, "readChars range check");
        String unsupported = "nothing";
        try {
            CharConv.getConverter("EBCDIC");
        } catch (UnsupportedEncodingException x) {
            unsupported = x.getMessage();
        }
        c.that(unsupported != null && unsupported.endsWith("/EBCDIC"), "unknown encoding: " + unsupported);
    }

    /** The natives check every range themselves and write nowhere outside it. */
    private void nativeChecks(Check c) {
        byte[] src = bytes(0x41, 0x42, 0x43, 0x44, 0x45, 0x46);
        char[] dst = new char[4];
        int[] consumed = new int[1];
        int[][] decodeCases = {
            // off, len, dstOff, dstLen, consumed length
            {-1, 2, 0, 4, 1}, {5, 2, 0, 4, 1}, {0, -1, 0, 4, 1}, {0, 2, 3, 2, 1}, {0, 2, -1, 2, 1},
            {0, 2, 0, 5, 1}, {0, 2, 0, 4, 0},
        };
        for (int i = 0; i < decodeCases.length; i++) {
            int[] k = decodeCases[i];
            String thrown = "nothing";
            try {
                rawDecode(28592, src, k[0], k[1], dst, k[2], k[3], new int[k[4]]);
            } catch (ArrayIndexOutOfBoundsException e) {
                thrown = "range";
            }
            c.equal("range", thrown, "decoding range case " + i);
        }
        String thrown = "nothing";
        try {
            rawDecode(28592, null, 0, 0, dst, 0, 0, consumed);
        } catch (NullPointerException e) {
            thrown = "npe";
        }
        c.equal("npe", thrown, "a null source");
        c.equal(2, rawDecode(20936, src, 0, 6, dst, 1, 2, consumed), "decoding stops at the room given");
        c.that(dst[0] == 0 && dst[1] == 'A' && dst[2] == 'B' && dst[3] == 0, "and writes only there");
        c.equal(-1, rawDecode(1234, src, 0, 6, dst, 0, 4, consumed), "an unknown key");
        char[] chars = {'a', 'b', 'c'};
        byte[] out = new byte[4];
        int[][] encodeCases = {{-1, 1, 0}, {2, 2, 0}, {0, 1, 5}, {0, 1, -1}};
        for (int i = 0; i < encodeCases.length; i++) {
            int[] k = encodeCases[i];
            thrown = "nothing";
            try {
                rawEncode(28592, chars, k[0], k[1], out, k[2]);
            } catch (ArrayIndexOutOfBoundsException e) {
                thrown = "range";
            }
            c.equal("range", thrown, "encoding range case " + i);
        }
        c.equal(1, rawEncode(28592, chars, 0, 3, out, 3), "encoding stops at the array's end");
        c.that(out[0] == 0 && out[3] == 'a', "and writes only there");
    }

    /** Stream decoding over reads of one byte, leads at the end, and leads before non-trails. */
    private void streams(Check c) throws IOException {
        CharConv gb = CharConv.getConverter("GB2312");
        char[] one = new char[1];
        byte[] work = new byte[16];
        InputStream s = new Trickle(bytes(0xD2, 0xBB), 1);
        c.equal(1, gb.readChars(one, 0, 1, s, null, work), "one char over D2 BB");
        c.equal(0x4e00, one[0], "the lead was carried to its trail");
        c.equal(-1, gb.readChars(one, 0, 1, s, null, work), "then the end");
        work = new byte[16];
        s = new Trickle(bytes('a', 0xD2), 1);
        char[] two = new char[4];
        c.equal(2, gb.readChars(two, 0, 4, s, null, work), "a lead at the end of the stream");
        c.equal("a\ufffd", new String(two, 0, 2), "becomes U+FFFD");
        // A lead before a byte that is no trail, one char wanted at a time: nothing is lost
        // and nothing lands beyond the char asked for.
        byte[] mixed = bytes(0xD2, 'A', 0xD2, 0xBB, 'B', 0xB0);
        for (int step = 1; step <= 3; step++) {
            work = new byte[16];
            s = new Trickle(mixed, step);
            StringBuffer text = new StringBuffer();
            char[] buf = {'#', '#'};
            int n;
            while ((n = gb.readChars(buf, 0, 1, s, null, work)) > 0) {
                text.append(buf[0]);
                c.equal('#', buf[1], "nothing beyond the one char asked for");
            }
            c.equal("\ufffdA\u4e00B\ufffd", text.toString(), "reads of " + step + " byte(s)");
        }
        // Big5 over a reader in chunks of three chars.
        byte[] big5 = bytes(0xA4, 0x40, 'x', 0xA4, 0x40, 0xA4, 0x40, 'y');
        InputStreamReader r = new InputStreamReader(new Trickle(big5, 1), "Big5");
        char[] three = new char[3];
        StringBuffer got = new StringBuffer();
        int n;
        while ((n = r.read(three, 0, 3)) > 0) {
            got.append(three, 0, n);
        }
        c.equal("\u4e00x\u4e00\u4e00y", got.toString(), "Big5 reader over one-byte reads");
    }

    /** Writers and readers of each encoding round-trip a text of its script. */
    private void roundTrips(Check c) throws IOException {
        String[][] texts = {
            {"ISO-8859-2", "Za\u017c\u00f3\u0142\u0107 g\u0119\u015bl\u0105 ja\u017a\u0144"},
            {"ISO-8859-3", "\u0124\u0125 \u011c\u011d \u0134\u0135 \u016c\u016d"},
            {"ISO-8859-4", "\u0100\u0101 \u012a\u012b \u0136\u0137"},
            {"ISO-8859-5", "\u0421\u044a\u0435\u0448\u044c \u0436\u0435 \u2116 \u00a7"},
            {"ISO-8859-6", "\u0645\u0631\u062d\u0628\u0627 \u060c"},
            {"ISO-8859-7", "\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1"},
            {"ISO-8859-8", "\u05e9\u05dc\u05d5\u05dd \u00d7 \u203e \u2017"},
            {"ISO-8859-9", "\u011e\u011f \u0130\u0131 \u015e\u015f"},
            {"ISO-8859-10", "\u0100\u0112\u0122\u012a \u0138"},
            {"ISO-8859-11", "\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35"},
            {"ISO-8859-13", "\u0104\u012e\u0100 \u201d\u201e"},
            {"ISO-8859-14", "\u1e02\u1e03 \u0174\u0175 \u1ef2"},
            {"ISO-8859-15", "\u20ac \u0160\u0161 \u017d\u017e \u0152\u0153\u0178"},
            {"ISO-8859-16", "\u0218\u0219 \u021a\u021b \u20ac"},
            {"GB2312", "\u4e2d\u6587\u6d4b\u8bd5 abc \u3002"},
            {"Big5", "\u4e2d\u6587\u6e2c\u8a66 abc \u3002"},
            {"UTF-8", "\u00e9\u4e2d\ud83d\ude00"},
        };
        for (int i = 0; i < texts.length; i++) {
            String enc = texts[i][0];
            String text = texts[i][1];
            ByteArrayOutputStream bytes = new ByteArrayOutputStream();
            OutputStreamWriter w = new OutputStreamWriter(bytes, enc);
            w.write(text);
            w.close();
            InputStreamReader r = new InputStreamReader(new Trickle(bytes.toByteArray(), 2), enc);
            StringBuffer back = new StringBuffer();
            char[] buf = new char[5];
            int n;
            while ((n = r.read(buf, 0, buf.length)) > 0) {
                back.append(buf, 0, n);
            }
            r.close();
            c.equal(text, back.toString(), enc + " round trip");
            c.equal(text, new String(text.getBytes(enc), enc), enc + " String round trip");
        }
    }

    /** The installer's JADs decode as the host decodes them, or are refused. */
    private void jads(Check c) throws IOException {
        DataInputStream in = fixture(1);
        c.equal(0x43504658, in.readInt(), "fixtures magic");
        int count = in.readInt();
        int decoded = 0;
        for (int k = 0; k < count; k++) {
            String file = in.readUTF();
            String encoding = in.readUTF();
            byte[] data = new byte[in.readInt()];
            in.readFully(data);
            int chars = in.readInt();
            if (chars < 0) {
                String thrown = "nothing";
                try {
                    new InputStreamReader(new ByteArrayInputStream(data), encoding);
                } catch (UnsupportedEncodingException e) {
                    thrown = "unsupported";
                }
                c.equal("unsupported", thrown, file + " in " + encoding);
                continue;
            }
            char[] want = new char[chars];
            for (int i = 0; i < chars; i++) {
                want[i] = in.readChar();
            }
            c.equal(new String(want), new String(data, encoding), file + " as a String in " + encoding);
            InputStreamReader r = new InputStreamReader(new Trickle(data, 3), encoding);
            StringBuffer text = new StringBuffer();
            int ch;
            while ((ch = r.read()) >= 0) {
                text.append((char) ch);
            }
            c.equal(new String(want), text.toString(), file + " through a reader in " + encoding);
            decoded++;
        }
        c.equal(6, decoded, "supported fixtures");
    }

    /** A byte array of the given values. */
    private static byte[] bytes(int a) {
        return new byte[] {(byte) a};
    }

    private static byte[] bytes(int a, int b) {
        return new byte[] {(byte) a, (byte) b};
    }

    private static byte[] bytes(int a, int b, int c, int d, int e, int f) {
        return new byte[] {(byte) a, (byte) b, (byte) c, (byte) d, (byte) e, (byte) f};
    }

    private static byte[] bytes(int a, int b, int c, int d, int e, int f, int g, int h) {
        return new byte[] {(byte) a, (byte) b, (byte) c, (byte) d, (byte) e, (byte) f, (byte) g, (byte) h};
    }

    /** A stream that delivers at most step bytes per read. */
    static final class Trickle extends InputStream {
        private final byte[] data;
        private final int step;
        private int at;

        Trickle(byte[] data, int step) {
            this.data = data;
            this.step = step;
        }

        public int read() {
            return at < data.length ? data[at++] & 0xff : -1;
        }

        public int read(byte[] b, int off, int len) {
            if (at >= data.length) {
                return -1;
            }
            int n = Math.min(Math.min(len, step), data.length - at);
            System.arraycopy(data, at, b, off, n);
            at += n;
            return n;
        }
    }
}

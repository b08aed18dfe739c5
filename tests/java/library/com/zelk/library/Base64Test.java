/*
 * The two Base64 codecs of the library (compiled from their sources on the host): encodings
 * and round trips against java.util.Base64 over random data of every remainder and line
 * boundary, and a table of padding, white space and damaged input, with the error messages,
 * where the codecs' behaviour is their own.
 */
package com.zelk.library;

import static com.zelk.library.LibraryCopies.ioCopy;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.io.IOException;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;
import java.util.Base64;
import java.util.Random;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

class Base64Test {
    /** Calls a static method of a codec copy, unwrapping what it throws. */
    static Object call(String cls, String name, Class<?>[] types, Object... args) throws Throwable {
        Method m = ioCopy(cls).getMethod(name, types);
        try {
            return m.invoke(null, args);
        } catch (InvocationTargetException e) {
            throw e.getCause();
        }
    }

    static String encode(byte[] b, int off, int len) throws Throwable {
        return (String) call("Base64Codec", "encode", new Class<?>[] {byte[].class, int.class, int.class}, b, off, len);
    }

    static byte[] decode(String s) throws Throwable {
        return (byte[]) call("Base64Codec", "decode", new Class<?>[] {String.class}, s);
    }

    static String lineEncode(byte[] b) throws Throwable {
        return (String) call("Base64LineCodec", "encode", new Class<?>[] {byte[].class}, (Object) b);
    }

    static byte[] lineDecode(String s) throws Throwable {
        return (byte[]) call("Base64LineCodec", "decode", new Class<?>[] {String.class}, s);
    }

    static byte[] ascii(String s) {
        return s.getBytes(StandardCharsets.ISO_8859_1);
    }

    /** Lengths around every remainder and the 54-byte line boundary. */
    static final int[] LENGTHS = {0, 1, 2, 3, 4, 5, 53, 54, 55, 56, 57, 58, 107, 108, 109, 110, 111, 1000, 4099};

    @Test
    void wholeStringCodecMatchesTheJdk() throws Throwable {
        Random r = new Random(136);
        for (int n : LENGTHS) {
            byte[] data = new byte[n + 7];
            r.nextBytes(data);
            int off = r.nextInt(8);
            byte[] slice = Arrays.copyOfRange(data, off, off + n);
            String text = encode(data, off, n);
            assertEquals(Base64.getEncoder().encodeToString(slice), text, "encode of " + n);
            assertEquals((n + 2) / 3 * 4, text.length(), "length for " + n);
            assertArrayEquals(slice, decode(text), "round trip of " + n);
        }
    }

    @Test
    void lineCodecMatchesTheJdkMimeCodecPlusTheEndMark() throws Throwable {
        Random r = new Random(2136);
        Base64.Encoder mime = Base64.getMimeEncoder(72, new byte[] {'\r', '\n'});
        for (int n : LENGTHS) {
            byte[] data = new byte[n];
            r.nextBytes(data);
            String text = lineEncode(data);
            assertEquals(mime.encodeToString(data) + "\r\n", text, "encode of " + n);
            assertArrayEquals(data, lineDecode(text), "round trip of " + n);
            // Text the JDK wrote with other line lengths and no end mark reads the same.
            assertArrayEquals(data, lineDecode(Base64.getMimeEncoder(4, new byte[] {' ', '\t', '\n'}).encodeToString(data)),
                    "JDK text of " + n);
        }
    }

    /** Decoding by the whole-string codec: input, the bytes in ISO-8859-1, or the error message. */
    @ParameterizedTest
    @CsvSource(delimiter = '|', value = {
        "''           | ''",
        "QQ==         | A",
        "QUI=         | AB",
        "QUJD         | ABC",
        "QUJDRA==     | ABCD",
        // Characters above 0x7F are read by their low 7 bits: U+00D1 is read as 'Q'.
        "\u00d1UJD     | ABC",
        "QUJ          | !Base64 string length is not multiple of 4",
        "QUJDR        | !Base64 string length is not multiple of 4",
        "Q=JD         | !Invalid character in Base64 string",
        "=QJD         | !Invalid character in Base64 string",
        "QU=D         | !Invalid character in Base64 string",
        "Q===         | !Invalid character in Base64 string",
        "QUJ*         | !Invalid character in Base64 string",
        "'QU\tD'      | !Invalid character in Base64 string",
        // A padded group before the last would leave a hole and overrun the output length.
        "QQ==QUJD     | !Invalid character in Base64 string",
        "QUI=QUI=     | !Invalid character in Base64 string",
        "QQ==QQ==     | !Invalid character in Base64 string",
    })
    void wholeStringDecodeTable(String in, String expected) throws Throwable {
        checkDecode(false, in, expected);
    }

    /** Decoding by the line codec: input, the bytes in ISO-8859-1, or the error message. */
    @ParameterizedTest
    @CsvSource(delimiter = '|', value = {
        "''                 | ''",
        "'\r\n \t'          | ''",
        "'QU\r\nJD'         | ABC",
        "Q U J D            | ABC",
        "'QUJD\r\nQQ==\r\n' | ABCA",
        "QQ==*garbage       | A",
        "QUI=QUJD           | AB",
        "QUJ                | !Invalid Base64 encoding: unexpected EOF",
        "QUJDQ              | !Invalid Base64 encoding: unexpected EOF",
        "QUJ*               | !Invalid Base64 encoding: 42",
        "QUJ\u00e9          | !Invalid Base64 encoding: 233",
        "QUJ\u0141          | !Invalid Base64 encoding: 321",
        "QU-_               | !Invalid Base64 encoding: 45",
        "Q=JD               | !Invalid Base64 encoding: invalid padding",
        "=QUJ               | !Invalid Base64 encoding: invalid padding",
        "Q===               | !Invalid Base64 encoding: invalid padding",
        "====               | !Invalid Base64 encoding: invalid padding",
    })
    void lineDecodeTable(String in, String expected) throws Throwable {
        checkDecode(true, in, expected);
    }

    /** Decodes in with one codec and checks the bytes or the IOException message ("!" first). */
    static void checkDecode(boolean lines, String in, String expected) throws Throwable {
        if (expected.startsWith("!")) {
            IOException e = assertThrows(IOException.class, () -> {
                if (lines) {
                    lineDecode(in);
                } else {
                    decode(in);
                }
            });
            assertEquals(expected.substring(1), e.getMessage(), "message for " + in);
        } else {
            assertArrayEquals(ascii(expected), lines ? lineDecode(in) : decode(in), "bytes of " + in);
        }
    }

    @Test
    void encodedShapesAndLineBreaks() throws Throwable {
        assertEquals("QQ==", encode(ascii("A"), 0, 1));
        assertEquals("QUI=", encode(ascii("AB"), 0, 2));
        assertEquals("QUJD", encode(ascii("ABC"), 0, 3));
        assertEquals("", encode(new byte[0], 0, 0));
        assertEquals("\r\n", lineEncode(new byte[0]));
        assertEquals("QQ==\r\n", lineEncode(ascii("A")));
        assertEquals("QUI=\r\n", lineEncode(ascii("AB")));
        String one = lineEncode(new byte[54]);
        assertEquals(74, one.length());
        assertEquals("A".repeat(72) + "\r\n", one);
        assertEquals("A".repeat(72) + "\r\nAAAA\r\n", lineEncode(new byte[57]));
    }

    @Test
    void nullAndOutOfRangeArguments() {
        assertThrows(NullPointerException.class, () -> encode(null, 0, 0));
        assertThrows(NullPointerException.class, () -> decode(null));
        assertThrows(NullPointerException.class, () -> lineEncode(null));
        assertThrows(NullPointerException.class, () -> lineDecode(null));
        assertThrows(ArrayIndexOutOfBoundsException.class, () -> encode(new byte[4], 2, 3));
        assertThrows(ArrayIndexOutOfBoundsException.class, () -> encode(new byte[4], -1, 2));
        assertThrows(ArrayIndexOutOfBoundsException.class, () -> encode(new byte[4], 1, -1));
        assertThrows(ArrayIndexOutOfBoundsException.class, () -> encode(new byte[4], 1, Integer.MAX_VALUE));
    }
}

/*
 * The one modified UTF-8 writer of the Java side against the JDK's DataOutputStream.writeUTF,
 * which writes the same form: character 0 as two bytes, a surrogate as three bytes of its own,
 * the boundaries of one, two and three bytes, and the offset form used behind a length.
 */
package com.zelk.compiler;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;

import com.zelk.vm.ModifiedUtf8;
import com.zelk.vm.NameTable;
import java.io.ByteArrayOutputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.util.Arrays;
import java.util.Random;
import org.junit.jupiter.api.Test;

class ModifiedUtf8Test {
    /** The JDK's modified UTF-8 of s, without writeUTF's length prefix. */
    private static byte[] jdk(String s) throws IOException {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        new DataOutputStream(bytes).writeUTF(s);
        byte[] b = bytes.toByteArray();
        return Arrays.copyOfRange(b, 2, b.length);
    }

    @Test
    void boundariesAndSpecialCharactersEncodeAsTheJdkDoes() throws IOException {
        String[] cases = {"", "A", "\u0000", "\u007f", "\u0080", "\u07ff", "\u0800", "\uffff",
            "\ud83d\ude00", "\udc00x\ud800", "\u0000\u20acA\u00e9"};
        for (String s : cases) {
            assertArrayEquals(jdk(s), ModifiedUtf8.encode(s), "text of " + s.length() + " characters");
            assertEquals(jdk(s).length, ModifiedUtf8.length(s));
            assertArrayEquals(jdk(s), NameTable.utf8(s), "the name tables write the same bytes");
        }
        assertArrayEquals(new byte[] {(byte) 0xc0, (byte) 0x80, (byte) 0xe2, (byte) 0x82, (byte) 0xac, 0x41,
            (byte) 0xc3, (byte) 0xa9}, ModifiedUtf8.encode("\u0000\u20acA\u00e9"));
    }

    @Test
    void randomTextsEncodeAsTheJdkDoesAtAnOffset() throws IOException {
        Random random = new Random(7);
        for (int round = 0; round < 200; round++) {
            char[] chars = new char[random.nextInt(40)];
            for (int i = 0; i < chars.length; i++) {
                int range = random.nextInt(3);
                chars[i] = (char) (range == 0 ? random.nextInt(0x80) : range == 1 ? random.nextInt(0x800) : random.nextInt(0x10000));
            }
            String s = new String(chars);
            byte[] expected = jdk(s);
            byte[] b = new byte[expected.length + 5];
            assertEquals(3 + expected.length, ModifiedUtf8.encode(s, b, 3));
            assertArrayEquals(expected, Arrays.copyOfRange(b, 3, 3 + expected.length));
            assertEquals(0, b[2] | b[b.length - 1] | b[b.length - 2], "nothing written outside the text");
        }
    }
}

/*
 * The Base64 codecs in compiled code: round trips of both codecs over every remainder and a
 * line boundary, a known text, and the error messages of a misplaced pad and a stray character.
 */
package com.zelk.vmtests;

import com.zelk.io.Base64Codec;
import com.zelk.io.Base64LineCodec;
import java.io.IOException;

public final class Base64Test implements VmTest {
    public void run(Check c) throws Throwable {
        byte[] data = new byte[130];
        for (int i = 0; i < data.length; i++) {
            data[i] = (byte) (i * 37 + 11);
        }
        int[] lengths = {0, 1, 2, 3, 54, 55, 57, 130};
        for (int k = 0; k < lengths.length; k++) {
            int n = lengths[k];
            String text = Base64Codec.encode(data, 0, n);
            c.equal((n + 2) / 3 * 4, text.length(), "whole-string length for " + n);
            c.that(same(data, n, Base64Codec.decode(text)), "whole-string round trip of " + n);
            String lines = Base64LineCodec.encode(data);
            c.that(lines.endsWith("\r\n"), "line text ends with CR LF");
            c.that(same(data, data.length, Base64LineCodec.decode(lines)), "line round trip");
            byte[] part = new byte[n];
            System.arraycopy(data, 0, part, 0, n);
            c.that(same(part, n, Base64LineCodec.decode(Base64LineCodec.encode(part))), "line round trip of " + n);
        }
        byte[] abc = {(byte) 'A', (byte) 'B', (byte) 'C', (byte) 0xFF};
        c.equal("QUJD/w==", Base64Codec.encode(abc, 0, 4), "known text");
        c.equal("QUJD/w==\r\n", Base64LineCodec.encode(abc), "known line text");
        c.equal(66, Base64LineCodec.decode("QU\r\n JD")[1], "white space inside a group");
        c.equal("Invalid character in Base64 string", error("QQ==QUJD", false), "pad before the last group");
        c.equal("Invalid Base64 encoding: 42", error("QU*D", true), "stray character");
        c.equal("Base64 string length is not multiple of 4", error("QUJ", false), "short string");
    }

    /** Whether b holds exactly the first n bytes of data. */
    private static boolean same(byte[] data, int n, byte[] b) {
        if (b.length != n) {
            return false;
        }
        for (int i = 0; i < n; i++) {
            if (b[i] != data[i]) {
                return false;
            }
        }
        return true;
    }

    /** The message of the IOException that decoding s throws, or a note that it did not throw. */
    private static String error(String s, boolean lines) {
        try {
            if (lines) {
                Base64LineCodec.decode(s);
            } else {
                Base64Codec.decode(s);
            }
            return "no exception";
        } catch (IOException e) {
            return e.getMessage();
        }
    }
}

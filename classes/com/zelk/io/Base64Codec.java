/*
 * Base64 over whole strings without line breaks (standard alphabet, "=" padding): descriptor
 * certificate attributes are decoded with it and credential headers encoded. Decoding is
 * strict about length and padding but reads each character by its low 7 bits.
 */
package com.zelk.io;

import java.io.IOException;

public final class Base64Codec {
    /** The 64 digit characters in value order. */
    private static final String ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    private static final char PAD = '=';
    private static final String LENGTH_ERROR = "Base64 string length is not multiple of 4";
    private static final String CHARACTER_ERROR = "Invalid character in Base64 string";

    /** Digit value to character. */
    private static final char[] alphabet;
    /** 7-bit character to digit value, -1 for characters that are no digit (the pad among them). */
    private static final int[] table;

    static {
        alphabet = ALPHABET.toCharArray();
        table = new int[128];
        for (int i = 0; i < table.length; i++) {
            table[i] = -1;
        }
        for (int i = 0; i < alphabet.length; i++) {
            table[alphabet[i]] = i;
        }
    }

    /** No instances. */
    private Base64Codec() {
    }

    /** The Base64 text of len bytes of data from off: ((len + 2) / 3) * 4 characters, padded. */
    public static String encode(byte[] data, int off, int len) {
        if (off < 0 || len < 0 || off > data.length - len) {
            throw new ArrayIndexOutOfBoundsException();
        }
        char[] out = new char[(len + 2) / 3 * 4];
        int o = 0;
        int end = off + len;
        int i = off;
        for (; end - i >= 3; i += 3) {
            int bits = (data[i] & 0xFF) << 16 | (data[i + 1] & 0xFF) << 8 | (data[i + 2] & 0xFF);
            o = putDigits(out, o, bits, 4);
        }
        int rest = end - i;
        if (rest > 0) {
            int bits = (data[i] & 0xFF) << 16;
            if (rest == 2) {
                bits |= (data[i + 1] & 0xFF) << 8;
            }
            o = putDigits(out, o, bits, rest + 1);
            while (o < out.length) {
                out[o++] = PAD;
            }
        }
        return new String(out);
    }

    /** Writes the first count 6-bit digits of the 24-bit group bits at o; returns the next index. */
    private static int putDigits(char[] out, int o, int bits, int count) {
        for (int k = 0; k < count; k++) {
            out[o++] = alphabet[(bits >> (18 - 6 * k)) & 0x3F];
        }
        return o;
    }

    /**
     * The bytes of the Base64 text s. Only the last group may carry padding: a padded group
     * further on would leave a hole in the output and is refused like any misplaced character.
     */
    public static byte[] decode(String s) throws IOException {
        int n = s.length();
        if (n % 4 != 0) {
            throw new IOException(LENGTH_ERROR);
        }
        if (n == 0) {
            return new byte[0];
        }
        int size = n / 4 * 3;
        if (charAt(s, n - 1) == PAD) {
            size -= charAt(s, n - 2) == PAD ? 2 : 1;
        }
        byte[] out = new byte[size];
        int o = 0;
        for (int i = 0; i < n; i += 4) {
            boolean last = i + 4 == n;
            int count = 4;
            if (charAt(s, i + 3) == PAD) {
                count = charAt(s, i + 2) == PAD ? 2 : 3;
            }
            if (count < 4 && !last) {
                throw new IOException(CHARACTER_ERROR);
            }
            int bits = 0;
            for (int k = 0; k < 4; k++) {
                int v = 0;
                if (k < count) {
                    v = table[charAt(s, i + k)];
                    if (v < 0) {
                        throw new IOException(CHARACTER_ERROR);
                    }
                }
                bits = bits << 6 | v;
            }
            out[o++] = (byte) (bits >> 16);
            if (count > 2) {
                out[o++] = (byte) (bits >> 8);
            }
            if (count > 3) {
                out[o++] = (byte) bits;
            }
        }
        return out;
    }

    /** The character at i reduced to its low 7 bits. */
    private static int charAt(String s, int i) {
        return s.charAt(i) & 0x7F;
    }
}

/*
 * Base64 in lines of 72 characters ended by CR LF (standard alphabet, "=" padding), as signed
 * suites, the certificate store and the TLS kit exchange it. Decoding skips white space,
 * stops after the first padded group and names the offending character in its errors.
 */
package com.zelk.io;

import java.io.ByteArrayOutputStream;
import java.io.IOException;

public final class Base64LineCodec {
    /** The 64 digit characters in value order. */
    private static final String ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    /** Table value of a character that is no part of the encoding. */
    private static final int INVALID = -1;
    /** Table value of the pad character "=". */
    private static final int PADDING = -2;
    /** Table value of the white space skipped between digits. */
    private static final int SKIP = -3;
    /** Three-byte groups per output line. */
    private static final int GROUPS_PER_LINE = 18;
    private static final String ERROR = "Invalid Base64 encoding: ";
    private static final String PADDING_ERROR = ERROR + "invalid padding";
    private static final String EOF_ERROR = ERROR + "unexpected EOF";

    /** Character (0-255) to digit value or one of INVALID, PADDING, SKIP. */
    private static final int[] table;

    static {
        table = new int[256];
        for (int i = 0; i < table.length; i++) {
            table[i] = INVALID;
        }
        for (int i = 0; i < ALPHABET.length(); i++) {
            table[ALPHABET.charAt(i)] = i;
        }
        table['\r'] = SKIP;
        table['\n'] = SKIP;
        table['\t'] = SKIP;
        table[' '] = SKIP;
        table['='] = PADDING;
    }

    /** No instances. */
    private Base64LineCodec() {
    }

    /** The Base64 text of data in CR LF-ended lines of 72 characters; always ends with CR LF. */
    public static String encode(byte[] data) {
        int n = data.length;
        int groups = (n + 2) / 3;
        StringBuffer out = new StringBuffer(groups * 4 + (groups / GROUPS_PER_LINE + 1) * 2);
        int i = 0;
        int inLine = 0;
        for (; n - i >= 3; i += 3) {
            putDigits(out, (data[i] & 0xFF) << 16 | (data[i + 1] & 0xFF) << 8 | (data[i + 2] & 0xFF), 4);
            if (++inLine == GROUPS_PER_LINE && i + 3 < n) {
                out.append("\r\n");
                inLine = 0;
            }
        }
        int rest = n - i;
        if (rest == 1) {
            putDigits(out, (data[i] & 0xFF) << 16, 2);
            out.append("==");
        } else if (rest == 2) {
            putDigits(out, (data[i] & 0xFF) << 16 | (data[i + 1] & 0xFF) << 8, 3);
            out.append('=');
        }
        out.append("\r\n");
        return out.toString();
    }

    /** Appends the first count 6-bit digits of the 24-bit group bits. */
    private static void putDigits(StringBuffer out, int bits, int count) {
        for (int k = 0; k < count; k++) {
            out.append(ALPHABET.charAt((bits >> (18 - 6 * k)) & 0x3F));
        }
    }

    /** The bytes of the Base64 text s; white space is skipped and text after a padded group ignored. */
    public static byte[] decode(String s) throws IOException {
        ByteArrayOutputStream out = new ByteArrayOutputStream(32);
        int n = s.length();
        int i = 0;
        while (true) {
            int count = 0;
            int pads = 0;
            int bits = 0;
            while (count < 4) {
                if (i == n) {
                    if (count == 0) {
                        return out.toByteArray();
                    }
                    throw new IOException(EOF_ERROR);
                }
                char ch = s.charAt(i++);
                int v = ch > 0xFF ? INVALID : table[ch];
                if (v == SKIP) {
                    continue;
                }
                if (v == INVALID) {
                    throw new IOException(ERROR + (int) ch);
                }
                if (v == PADDING) {
                    pads++;
                    v = 0;
                } else if (pads > 0) {
                    throw new IOException(PADDING_ERROR);
                }
                bits = bits << 6 | v;
                count++;
            }
            if (pads > 2) {
                throw new IOException(PADDING_ERROR);
            }
            out.write(bits >> 16);
            if (pads <= 1) {
                out.write(bits >> 8);
            }
            if (pads == 0) {
                out.write(bits);
                continue;
            }
            return out.toByteArray();
        }
    }
}

/*
 * The value encodings of vCard and vCalendar text: Base64 both ways, quoted-printable
 * decoding (one character per escaped byte) and the quoted-printable form the writers use for
 * values that cannot stand on one line (UTF-8 bytes, escapes in capitals, soft line breaks).
 */
package com.zelk.pim;

import java.io.ByteArrayOutputStream;
import java.io.UnsupportedEncodingException;

public final class PimValueCodec {
    static final String ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
    static final byte[] DECODE = new byte[123];
    private static final String HEX = "0123456789ABCDEF";

    static {
        for (int i = 0; i < DECODE.length; i++) {
            DECODE[i] = -1;
        }
        for (int i = 0; i < 64; i++) {
            DECODE[ALPHABET.charAt(i)] = (byte) i;
        }
    }

    private PimValueCodec() {
    }

    /** Base64 of bytes, without line breaks. */
    public static String encodeBase64(byte[] data) {
        ByteArrayOutputStream out = new ByteArrayOutputStream(32);
        int i = 0;
        for (; i + 2 < data.length; i += 3) {
            int v = ((data[i] & 0xff) << 16) | ((data[i + 1] & 0xff) << 8) | (data[i + 2] & 0xff);
            out.write(ALPHABET.charAt(v >> 18));
            out.write(ALPHABET.charAt((v >> 12) & 63));
            out.write(ALPHABET.charAt((v >> 6) & 63));
            out.write(ALPHABET.charAt(v & 63));
        }
        int left = data.length - i;
        if (left > 0) {
            int v = (data[i] & 0xff) << 16;
            if (left == 2) {
                v |= (data[i + 1] & 0xff) << 8;
            }
            out.write(ALPHABET.charAt(v >> 18));
            out.write(ALPHABET.charAt((v >> 12) & 63));
            out.write(left == 2 ? ALPHABET.charAt((v >> 6) & 63) : '=');
            out.write('=');
        }
        return out.toString();
    }

    /** Base64 of a String's bytes in the default encoding. */
    public static String encodeBase64(String text) {
        return encodeBase64(text.getBytes());
    }

    /** The 6-bit value of a Base64 character; IllegalArgumentException for any other. */
    private static int sextet(char c) {
        if (c >= DECODE.length || DECODE[c] < 0) {
            throw new IllegalArgumentException("Illegal character " + c);
        }
        return DECODE[c];
    }

    /** Decodes Base64 text (no white space) into a String of the default encoding. */
    public static String decodeBase64(String text) {
        int length = text.length();
        if (length % 4 != 0) {
            throw new IllegalArgumentException("String length must be a multiple of four.");
        }
        int groups = length / 4;
        int pad = 0;
        boolean paddedLast = false;
        if (length > 0 && text.charAt(length - 1) == '=') {
            paddedLast = true;
            pad = text.charAt(length - 2) == '=' ? 2 : 1;
        } else if (length > 1 && text.charAt(length - 2) == '=') {
            pad = 1;
        }
        byte[] out = new byte[Math.max(0, 3 * groups - pad)];
        int o = 0;
        int full = paddedLast ? groups - 1 : groups;
        for (int g = 0; g < full; g++) {
            int a = sextet(text.charAt(4 * g));
            int b = sextet(text.charAt(4 * g + 1));
            int c = sextet(text.charAt(4 * g + 2));
            int d = sextet(text.charAt(4 * g + 3));
            byte[] three = {(byte) (a << 2 | b >> 4), (byte) (b << 4 | c >> 2), (byte) (c << 6 | d)};
            for (int k = 0; k < 3 && o < out.length; k++) {
                out[o++] = three[k];
            }
        }
        if (paddedLast) {
            int base = 4 * (groups - 1);
            int a = sextet(text.charAt(base));
            int b = sextet(text.charAt(base + 1));
            if (o < out.length) {
                out[o++] = (byte) (a << 2 | b >> 4);
            }
            if (pad == 1) {
                int c = sextet(text.charAt(base + 2));
                if (o < out.length) {
                    out[o++] = (byte) (b << 4 | c >> 2);
                }
            }
        }
        return new String(out, 0, o);
    }

    /** The value of a capital hexadecimal digit, -1 for any other character. */
    private static int hexValue(char c) {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    }

    /** Quoted-printable text to one character per byte; null for a malformed escape. */
    public static String decodeQuotedPrintable(String text) {
        if (text == null || text.length() == 0) {
            return "";
        }
        StringBuffer sb = new StringBuffer(text.length());
        int n = text.length();
        for (int i = 0; i < n; i++) {
            char c = text.charAt(i);
            if (c != '=') {
                sb.append(c);
                continue;
            }
            if (i + 1 >= n) {
                return null;
            }
            if (text.charAt(i + 1) == '\r') {
                if (i + 2 >= n || text.charAt(i + 2) != '\n') {
                    return null;
                }
                i += 2;
                continue;
            }
            if (i + 2 >= n) {
                return null;
            }
            int hi = hexValue(text.charAt(i + 1));
            int lo = hexValue(text.charAt(i + 2));
            if (hi < 0 || lo < 0) {
                // only capital hexadecimal digits are escapes
                return null;
            }
            sb.append((char) (hi * 16 + lo));
            i += 2;
        }
        return sb.toString();
    }

    /**
     * The characters of a decoded quoted-printable value read as bytes in a charset: UTF-8 when
     * the charset is null or UTF-8 and the bytes are well-formed UTF-8; the text unchanged when
     * it holds a character above 255 or cannot be read in the charset.
     */
    public static String bytesAsCharset(String text, String charset) {
        byte[] b = new byte[text.length()];
        for (int i = 0; i < b.length; i++) {
            char c = text.charAt(i);
            if (c > 255) {
                return text;
            }
            b[i] = (byte) c;
        }
        String cs = charset == null ? "UTF-8" : charset;
        if (cs.equalsIgnoreCase("UTF-8") && !wellFormedUtf8(b)) {
            return text;
        }
        try {
            return new String(b, cs);
        } catch (UnsupportedEncodingException e) {
            return text;
        } catch (RuntimeException e) {
            return text;
        }
    }

    /** Whether b is well-formed UTF-8 (shortest forms, no surrogates, up to U+10FFFF). */
    static boolean wellFormedUtf8(byte[] b) {
        int i = 0;
        while (i < b.length) {
            int c = b[i] & 0xff;
            int more;
            int min;
            if (c < 0x80) {
                i++;
                continue;
            } else if (c >= 0xc2 && c <= 0xdf) {
                more = 1;
                min = 0x80;
            } else if (c >= 0xe0 && c <= 0xef) {
                more = 2;
                min = 0x800;
            } else if (c >= 0xf0 && c <= 0xf4) {
                more = 3;
                min = 0x10000;
            } else {
                return false;
            }
            if (i + more >= b.length) {
                return false;
            }
            int v = c & (0x3f >> more);
            for (int k = 1; k <= more; k++) {
                int t = b[i + k] & 0xff;
                if ((t & 0xc0) != 0x80) {
                    return false;
                }
                v = (v << 6) | (t & 0x3f);
            }
            if (v < min || v > 0x10ffff || (v >= 0xd800 && v <= 0xdfff)) {
                return false;
            }
            i += more + 1;
        }
        return true;
    }

    /** Whether a value needs quoting to stay on its property line: CR, LF or another control. */
    public static boolean needsQuoting(String value) {
        for (int i = 0; i < value.length(); i++) {
            char c = value.charAt(i);
            if (c < 0x20 || c == 0x7f) {
                return true;
            }
        }
        return false;
    }

    /**
     * Quoted-printable of a value's UTF-8 bytes: printable ASCII but "=" copied, blanks and tabs
     * copied only inside a line (not first on a line, not last in the value, not past column
     * 63), everything else escaped, and a soft line break once a line passes 64 columns.
     */
    public static String encodeQuotedPrintable(String value) {
        byte[] b;
        try {
            b = value.getBytes("UTF-8");
        } catch (UnsupportedEncodingException e) {
            b = value.getBytes();
        }
        StringBuffer sb = new StringBuffer(b.length * 3 + 8);
        int column = 0;
        for (int i = 0; i < b.length; i++) {
            int c = b[i] & 0xff;
            boolean blank = c == ' ' || c == '\t';
            if ((c >= '!' && c <= '~' && c != '=') || (blank && column > 0 && column < 64 && i + 1 < b.length)) {
                sb.append((char) c);
                column++;
            } else {
                sb.append('=').append(HEX.charAt(c >> 4)).append(HEX.charAt(c & 15));
                column += 3;
            }
            if (column > 64 && i + 1 < b.length) {
                sb.append("=\r\n");
                column = 0;
            }
        }
        return sb.toString();
    }
}

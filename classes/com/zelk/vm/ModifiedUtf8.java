/*
 * The one writer of modified UTF-8 on the Java side: one to three bytes per character, and
 * character 0 as the two bytes c0 80 so that no encoded text holds a zero byte. The name
 * tables, the data streams and the compiler (on the device and in the image builder) write
 * their texts through it.
 */
package com.zelk.vm;

public final class ModifiedUtf8 {
    /** Static operations only. */
    private ModifiedUtf8() {
    }

    /** The number of bytes s takes in modified UTF-8. */
    public static int length(String s) {
        int n = s.length();
        int size = 0;
        for (int i = 0; i < n; i++) {
            char c = s.charAt(i);
            size += (c >= 0x0001 && c <= 0x007f) ? 1 : (c <= 0x07ff ? 2 : 3);
        }
        return size;
    }

    /** Writes s in modified UTF-8 into b from offset (room for length(s) bytes); returns the offset after it. */
    public static int encode(String s, byte[] b, int offset) {
        int n = s.length();
        int k = offset;
        for (int i = 0; i < n; i++) {
            char c = s.charAt(i);
            if (c >= 0x0001 && c <= 0x007f) {
                b[k++] = (byte) c;
            } else if (c <= 0x07ff) {
                b[k++] = (byte) (0xc0 | (c >> 6));
                b[k++] = (byte) (0x80 | (c & 0x3f));
            } else {
                b[k++] = (byte) (0xe0 | (c >> 12));
                b[k++] = (byte) (0x80 | ((c >> 6) & 0x3f));
                b[k++] = (byte) (0x80 | (c & 0x3f));
            }
        }
        return k;
    }

    /** s in modified UTF-8, in an array of exactly its length. */
    public static byte[] encode(String s) {
        byte[] b = new byte[length(s)];
        encode(s, b, 0);
        return b;
    }
}

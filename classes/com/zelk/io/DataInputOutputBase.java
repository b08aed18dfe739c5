/*
 * The modified UTF-8 writer shared by the data streams of the library and of the connections.
 */
package com.zelk.io;

import java.io.DataOutput;
import java.io.IOException;
import java.io.UTFDataFormatException;

public class DataInputOutputBase {
    /** Writes str as a two-byte big-endian length and its modified UTF-8 bytes, in one write. */
    public static void writeUTF(String str, DataOutput out) throws IOException {
        int n = str.length();
        int utflen = 0;
        for (int i = 0; i < n; i++) {
            char c = str.charAt(i);
            utflen += (c >= 0x0001 && c <= 0x007f) ? 1 : (c <= 0x07ff ? 2 : 3);
        }
        if (utflen > 65535) {
            throw new UTFDataFormatException();
        }
        byte[] b = new byte[utflen + 2];
        b[0] = (byte) (utflen >>> 8);
        b[1] = (byte) utflen;
        int k = 2;
        for (int i = 0; i < n; i++) {
            char c = str.charAt(i);
            if (c >= 0x0001 && c <= 0x007f) {
                b[k++] = (byte) c;
            } else if (c <= 0x07ff) {
                b[k++] = (byte) (0xc0 | ((c >> 6) & 0x1f));
                b[k++] = (byte) (0x80 | (c & 0x3f));
            } else {
                b[k++] = (byte) (0xe0 | (c >> 12));
                b[k++] = (byte) (0x80 | ((c >> 6) & 0x3f));
                b[k++] = (byte) (0x80 | (c & 0x3f));
            }
        }
        out.write(b);
    }
}

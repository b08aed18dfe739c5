/*
 * The writeUTF shared by the data streams of the library and of the connections, over the
 * one modified UTF-8 writer (com.zelk.vm.ModifiedUtf8).
 */
package com.zelk.io;

import com.zelk.vm.ModifiedUtf8;
import java.io.DataOutput;
import java.io.IOException;
import java.io.UTFDataFormatException;

public class DataInputOutputBase {
    /** Writes str as a two-byte big-endian length and its modified UTF-8 bytes, in one write. */
    public static void writeUTF(String str, DataOutput out) throws IOException {
        int utflen = ModifiedUtf8.length(str);
        if (utflen > 65535) {
            throw new UTFDataFormatException();
        }
        byte[] b = new byte[utflen + 2];
        b[0] = (byte) (utflen >>> 8);
        b[1] = (byte) utflen;
        ModifiedUtf8.encode(str, b, 2);
        out.write(b);
    }
}

/*
 * Where a compile that ran short of heap keeps the class data it does not need at the moment:
 * records are appended and read back by their position. The driver supplies it over a file;
 * the compiler itself knows nothing of files.
 */
package com.zelk.compiler;

import java.io.IOException;

public interface SwapStore {
    /** Appends len bytes of b and answers the position they start at (never 0). */
    int append(byte[] b, int len) throws IOException;

    /** The number of bytes the store holds (positions included). */
    int length();

    /** Reads exactly len bytes at position into b; IOException when fewer are there. */
    void readAt(int position, byte[] b, int len) throws IOException;
}

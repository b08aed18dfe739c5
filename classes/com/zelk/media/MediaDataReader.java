/* A positioned producer of media bytes other than a stream (a DataSource, the tone synthesizer). */
package com.zelk.media;

import java.io.IOException;

public interface MediaDataReader {
    /** Back to offset 0. */
    void reset() throws IOException;

    /** Reads up to len bytes; the count or -1 at the end. */
    int read(byte[] b, int off, int len) throws IOException;

    /** Bytes per read that suit this reader. */
    int preferredSize();

    /** Moves to byte pos. */
    void seek(int pos) throws IOException;
}

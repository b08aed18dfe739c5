/* Reads the single stream of an application's DataSource. */
package com.zelk.media;

import java.io.IOException;
import javax.microedition.media.protocol.DataSource;
import javax.microedition.media.protocol.SourceStream;

public final class DataSourceStreamReader implements MediaDataReader {
    private final SourceStream stream;

    /** A reader over ds's one stream; ds is started. */
    public DataSourceStreamReader(DataSource ds) {
        SourceStream[] s = ds.getStreams();
        if (s == null || s.length != 1 || s[0] == null) {
            throw new IllegalArgumentException("multiple stream data source");
        }
        stream = s[0];
        try {
            ds.start();
        } catch (IOException e) {
            // a source that cannot start fails on its first read instead
        }
    }

    public void reset() throws IOException {
        if (stream.tell() != 0) {
            if (stream.getSeekType() == SourceStream.NOT_SEEKABLE) {
                throw new IOException("Not seekable");
            }
            stream.seek(0);
        }
    }

    public int read(byte[] b, int off, int len) throws IOException {
        return stream.read(b, off, len);
    }

    public int preferredSize() {
        return stream.getTransferSize();
    }

    public void seek(int pos) throws IOException {
        int type = stream.getSeekType();
        if (type == SourceStream.NOT_SEEKABLE) {
            throw new IOException("Not seekable");
        }
        if (type == SourceStream.RANDOM_ACCESSIBLE) {
            stream.seek(pos);
            return;
        }
        if (pos < stream.tell()) {
            stream.seek(0);
        }
        byte[] skip = new byte[1024];
        while (stream.tell() < pos) {
            long left = pos - stream.tell();
            int n = stream.read(skip, 0, left > 1024 ? 1024 : (int) left);
            if (n <= 0) {
                throw new IOException("bad position");
            }
        }
    }
}

/*
 * The input stream of a NativeFile: reads from the file's read position, seekable within the
 * file's length. Closing it tells the file, which closes its handle once nothing uses it.
 */
package com.zelk.io;

import java.io.IOException;

public class NativeFileInputStream extends InputStreamBase {
    /** The file read from. */
    private final NativeFile file;
    /** Set by close. */
    private boolean closed;

    /** A stream over an open file. */
    NativeFileInputStream(NativeFile file) {
        this.file = file;
    }

    /** Reads at most len bytes into b[off..]; -1 at the end of the file. */
    public int read(byte[] b, int off, int len) throws IOException {
        requireUsable();
        return file.read(b, off, len);
    }

    /** Skips at most n bytes (never beyond the end); the number skipped. */
    public long skip(long n) throws IOException {
        requireUsable();
        synchronized (file) {
            if (n <= 0) {
                return 0;
            }
            int left = file.cachedLength() - file.readPosition();
            int k = left <= 0 ? 0 : (n < left ? (int) n : left);
            file.setReadPosition(file.readPosition() + k);
            return k;
        }
    }

    /** The bytes between the read position and the end of the file. */
    public int available() throws IOException {
        requireUsable();
        int left = file.cachedLength() - file.readPosition();
        return left < 0 ? 0 : left;
    }

    /** Ends the stream; the file closes when nothing else uses it. */
    public void close() throws IOException {
        if (closed) {
            return;
        }
        closed = true;
        file.streamClosed(this);
    }

    /** The length of the file. */
    public int length() throws IOException {
        requireUsable();
        return file.cachedLength();
    }

    /** Moves the read position to offset (0..length). */
    public void seek(int offset) throws IOException {
        requireUsable();
        file.setReadPosition(offset);
    }

    /** True: the stream is seekable. */
    public boolean isSeekable() {
        return true;
    }

    /** The read position. */
    public int position() throws IOException {
        return file.readPosition();
    }

    /** IOException once the stream, or the file under it, is closed. */
    private void requireUsable() throws IOException {
        if (closed || !file.usable(this)) {
            throw new IOException(file.getPath());
        }
    }
}

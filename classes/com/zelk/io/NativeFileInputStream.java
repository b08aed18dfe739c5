/*
 * An input stream over a range of a NativeFile: it reads from its own position between start
 * and end (-1: the end of the file), can seek and skip within the range and open a further
 * range stream inside it. Closing it tells the file, which closes its handle once nothing
 * uses it; a closed stream, or one whose file was closed under it, fails with the path.
 */
package com.zelk.io;

import java.io.IOException;

public class NativeFileInputStream extends InputStreamBase {
    /** The file read from. */
    private final NativeFile file;
    /** The first byte of the range. */
    private final int start;
    /** The end of the range, -1 for the end of the file. */
    private final int end;
    /** The next byte read, -1 once closed. */
    private int position;
    /** The file's handle generation when the stream was made. */
    private final int generation;

    /** A stream over [start, end) of an open file. */
    NativeFileInputStream(NativeFile file, int start, int end, int generation) {
        this.file = file;
        this.start = start;
        this.end = end;
        this.position = start;
        this.generation = generation;
    }

    /** Reads at most len bytes into b[off..]; -1 at the end of the range. */
    public int read(byte[] b, int off, int len) throws IOException {
        requireUsable();
        if (off < 0 || len < 0 || off > b.length - len) {
            throw new ArrayIndexOutOfBoundsException();
        }
        if (len == 0) {
            return 0;
        }
        synchronized (file) {
            int limit = limit();
            if (position >= limit) {
                return -1;
            }
            int n = file.readAt(position, b, off, Math.min(len, limit - position));
            if (n > 0) {
                position += n;
            }
            return n;
        }
    }

    /** Skips at most n bytes (never beyond the end of the range); the number skipped. */
    public long skip(long n) throws IOException {
        requireUsable();
        synchronized (file) {
            if (n <= 0) {
                return 0;
            }
            int left = limit() - position;
            int k = left <= 0 ? 0 : (n < left ? (int) n : left);
            position += k;
            return k;
        }
    }

    /** The bytes between the position and the end of the range. */
    public int available() throws IOException {
        requireUsable();
        int left = limit() - position;
        return left < 0 ? 0 : left;
    }

    /** Ends the stream; the file closes when nothing else uses it. */
    public void close() throws IOException {
        if (position == -1) {
            return;
        }
        position = -1;
        file.streamClosed(this);
    }

    /** The length of the range. */
    public int length() throws IOException {
        requireUsable();
        return limit() - start;
    }

    /** Moves to offset bytes after the start of the range (0..length). */
    public void seek(int offset) throws IOException {
        requireUsable();
        if (offset < 0 || offset > limit() - start) {
            throw new IOException(file.nativePath());
        }
        position = start + offset;
    }

    /** True: the stream is seekable. */
    public boolean isSeekable() {
        return true;
    }

    /** The position from the start of the range; -1 once closed. */
    public int position() throws IOException {
        return position == -1 ? -1 : position - start;
    }

    /** A stream over length bytes of this range from offset; the file stays open for it. */
    public InputStreamBase openRegion(int offset, int length) throws IOException {
        requireUsable();
        if (offset < 0 || length < 0 || offset > limit() - start - length) {
            throw new IOException(file.nativePath());
        }
        return file.openRangeStream(start + offset, start + offset + length);
    }

    /** Whether the stream was made while the file's handle had generation g. */
    boolean isOfGeneration(int g) {
        return generation == g;
    }

    /** The end of the range as an offset in the file. */
    private int limit() {
        return end == -1 ? file.cachedLength() : end;
    }

    /** IOException once the stream, or the file under it, is closed. */
    private void requireUsable() throws IOException {
        if (position == -1 || !file.usable(this)) {
            throw new IOException(file.nativePath());
        }
    }
}

/*
 * The output stream of a NativeFile: writes at the file's write position, can seek (growing
 * the file) and set the file's length. Closing it flushes and tells the file, which closes
 * its handle once nothing uses it.
 */
package com.zelk.io;

import java.io.IOException;

public class NativeFileOutputStream extends OutputStreamBase {
    /** The file written to. */
    private final NativeFile file;
    /** Set by close. */
    private boolean closed;

    /** A stream over an open file. */
    NativeFileOutputStream(NativeFile file) {
        this.file = file;
    }

    /** Writes len bytes of b[off..]. */
    public void write(byte[] b, int off, int len) throws IOException {
        requireUsable();
        file.write(b, off, len);
    }

    /** Writes the platform's buffers. */
    public void flush() throws IOException {
        requireUsable();
        file.flush();
    }

    /** Flushes and ends the stream; the file closes when nothing else uses it. */
    public void close() throws IOException {
        if (closed) {
            return;
        }
        closed = true;
        file.closeOutput();
    }

    /** The file's length. */
    public int size() throws IOException {
        requireUsable();
        return file.cachedLength();
    }

    /** The write position. */
    public int position() throws IOException {
        return file.writePosition();
    }

    /** Moves the write position to offset, growing the file when it lies beyond the end. */
    public void seek(int offset) throws IOException {
        requireUsable();
        file.setWritePosition(offset);
    }

    /** Extends or cuts the file to length bytes. */
    public void setLength(int length) throws IOException {
        requireUsable();
        file.setLength(length);
    }

    /** IOException once the stream, or the file under it, is closed. */
    private void requireUsable() throws IOException {
        if (closed || !file.usable(this)) {
            throw new IOException(file.nativePath());
        }
    }
}

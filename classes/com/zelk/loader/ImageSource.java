/*
 * Random access to the bytes of a code image file, so that the loader reads it in pieces:
 * the header and the tail where they lie, the body as a stream of a small buffer. A file is
 * read through its seekable stream; a byte[] (tests, forged images) stands for one as well.
 */
package com.zelk.loader;

import com.zelk.io.NativeFileInputStream;
import java.io.EOFException;
import java.io.IOException;
import java.io.InputStream;

abstract class ImageSource {
    /** Bytes of the file. */
    abstract int length() throws IOException;

    /** Reads exactly len bytes at position into b[off..]; EOFException past the end. */
    abstract void read(int position, byte[] b, int off, int len) throws IOException;

    /** The bytes of [start, end) as a stream, read a buffer at a time. */
    InputStream range(int start, int end) {
        return new RangeStream(this, start, end);
    }

    /** A source over a byte[]. */
    static ImageSource of(final byte[] data) {
        return new ImageSource() {
            int length() {
                return data.length;
            }

            void read(int position, byte[] b, int off, int len) throws IOException {
                if (position < 0 || len < 0 || position > data.length - len) {
                    throw new EOFException();
                }
                System.arraycopy(data, position, b, off, len);
            }
        };
    }

    /** A source over a file's seekable stream. */
    static ImageSource of(final NativeFileInputStream in) {
        return new ImageSource() {
            int length() throws IOException {
                return in.length();
            }

            void read(int position, byte[] b, int off, int len) throws IOException {
                if (position < 0 || len < 0 || position > in.length() - len) {
                    throw new EOFException();
                }
                in.seek(position);
                while (len > 0) {
                    int n = in.read(b, off, len);
                    if (n <= 0) {
                        throw new EOFException();
                    }
                    off += n;
                    len -= n;
                }
            }
        };
    }

    /** The stream of a range of a source. */
    private static final class RangeStream extends InputStream {
        private final ImageSource source;
        private final byte[] buffer = new byte[4096];
        private int next;
        private final int end;
        private int at;
        private int filled;

        RangeStream(ImageSource source, int start, int end) {
            this.source = source;
            this.next = start;
            this.end = end;
        }

        /** Refills the buffer; false at the end of the range. */
        private boolean fill() throws IOException {
            if (at < filled) {
                return true;
            }
            int n = end - next < buffer.length ? end - next : buffer.length;
            if (n <= 0) {
                return false;
            }
            source.read(next, buffer, 0, n);
            next += n;
            at = 0;
            filled = n;
            return true;
        }

        /** One byte, -1 at the end. */
        public int read() throws IOException {
            return fill() ? buffer[at++] & 0xFF : -1;
        }

        /** At most len bytes, -1 at the end. */
        public int read(byte[] b, int off, int len) throws IOException {
            if (len == 0) {
                return 0;
            }
            if (!fill()) {
                return -1;
            }
            int n = filled - at < len ? filled - at : len;
            System.arraycopy(buffer, at, b, off, n);
            at += n;
            return n;
        }
    }
}

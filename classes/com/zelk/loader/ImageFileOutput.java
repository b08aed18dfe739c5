/*
 * The stream a code image file is written through: bytes go to the file in pieces of a
 * small buffer and, from the end of the header on, into the file's digest as they pass; the
 * header is written first with its tail offset 0 and patched at the end, and only then goes
 * into the digest, after everything else (the seal is the SHA-256 of the file's bytes from
 * offset 28 up to the seal, followed by the 28 header bytes).
 */
package com.zelk.loader;

import com.zelk.io.NativeFileOutputStream;
import java.io.IOException;
import java.io.OutputStream;

final class ImageFileOutput extends OutputStream {
    private final NativeFileOutputStream file;
    private final ImageDigest digest = new ImageDigest();
    private final byte[] buffer = new byte[4096];
    private int buffered;
    /** Bytes written to the file so far (the buffer included). */
    private int count;

    /** A stream that writes the file from its start (whatever it held is cut away). */
    ImageFileOutput(NativeFileOutputStream file) throws IOException {
        this.file = file;
        file.seek(0);
        file.setLength(0);
    }

    /** Writes one byte. */
    public void write(int b) throws IOException {
        if (buffered == buffer.length) {
            drain();
        }
        buffer[buffered++] = (byte) b;
        count++;
    }

    /** Writes len bytes of b from off. */
    public void write(byte[] b, int off, int len) throws IOException {
        if (off < 0 || len < 0 || off > b.length - len) {
            throw new ArrayIndexOutOfBoundsException();
        }
        while (len > 0) {
            if (buffered == buffer.length) {
                drain();
            }
            int n = buffer.length - buffered < len ? buffer.length - buffered : len;
            System.arraycopy(b, off, buffer, buffered, n);
            buffered += n;
            off += n;
            len -= n;
            count += n;
        }
    }

    /** Bytes written so far: the offset of the next byte in the file. */
    int position() {
        return count;
    }

    /** Moves the buffered bytes to the file, digesting those past the header. */
    private void drain() throws IOException {
        int start = count - buffered;
        int skip = ImageChecks.HEADER_BYTES - start;
        if (skip < 0) {
            skip = 0;
        }
        if (skip < buffered) {
            digest.update(buffer, skip, buffered - skip);
        }
        file.write(buffer, 0, buffered);
        buffered = 0;
    }

    /**
     * Ends the file: the header is patched with header (its 28 final bytes), the digest of the
     * body, the tail and the header is appended, and everything is pushed to the file.
     */
    void seal(byte[] header) throws IOException {
        drain();
        int end = count;
        file.seek(0);
        file.write(header, 0, ImageChecks.HEADER_BYTES);
        file.seek(end);
        digest.update(header, 0, ImageChecks.HEADER_BYTES);
        byte[] d = digest.finish();
        file.write(d, 0, d.length);
        count += d.length;
        file.flush();
    }
}

/*
 * The content of one player, whatever its origin (a stream, a byte array or a reader), offered
 * to the parsers as a positioned reader with a read-ahead window, typed reads, seeking and
 * replay. A stream is copied as it is read, so once read to its end it is held in memory and
 * later rewinds and seeks run on the copy.
 */
package com.zelk.media;

import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;

public class MediaSource extends MediaComponent {
    static final int WINDOW = 1024;

    InputStream stream;
    /** Total content length in bytes, -1 unknown. */
    int length = -1;
    /** The whole content when it is held in memory. */
    byte[] buffer;
    MediaDataReader reader;
    byte[] window;
    int filled;
    int index;
    /** Absolute offset of the next byte to read. */
    int position;
    boolean eof;
    ByteArrayOutputStream copy;
    boolean keepCopy = true;
    /** Absolute offset of window[0]. */
    private int windowStart;
    /** Absolute offset of the next raw input byte. */
    private int rawPos;

    /** Takes a stream of type with its length (-1 unknown). */
    public void setStream(InputStream s, String type, int len) throws IOException {
        clearInputs();
        if (s == null) {
            throw new IllegalArgumentException("stream: null");
        }
        checkType(type);
        stream = s;
        length = len;
        if (keepCopy) {
            copy = new ByteArrayOutputStream(32);
        }
        if (len == -1 && s.getClass().getName().equals("java.io.ByteArrayInputStream")) {
            length = s.available();
        }
    }

    /** Takes a reader of type. */
    public void setReader(MediaDataReader r, String type) {
        clearInputs();
        if (r == null) {
            throw new IllegalArgumentException("helper: null");
        }
        checkType(type);
        reader = r;
        length = -1;
    }

    /** Takes the whole content of type in memory. */
    public void setBuffer(byte[] bytes, String type) {
        clearInputs();
        if (bytes == null) {
            throw new IllegalArgumentException("buffer: null");
        }
        checkType(type);
        buffer = bytes;
        length = bytes.length;
        stream = new ByteArrayInputStream(bytes);
    }

    /** Refuses a type other than the source's own. */
    private void checkType(String type) {
        if (contentType == null ? type != null : !contentType.equals(type)) {
            throw new IllegalArgumentException("media type mismatch");
        }
    }

    /** Forgets every input. */
    private void clearInputs() {
        stream = null;
        buffer = null;
        reader = null;
        window = null;
        copy = null;
        filled = 0;
        index = 0;
        eof = false;
        position = 0;
        rawPos = 0;
        windowStart = 0;
    }

    /** Throws the format error with message. */
    public static void fail(String message) {
        throw new IllegalArgumentException("Media format Error: " + message);
    }

    /** The content when it is held in memory, else null. */
    public byte[] contentBuffer() {
        return buffer;
    }

    /** The content length, -1 unknown. */
    public int getLength() {
        return length;
    }

    /** The next byte's offset. */
    public int getPosition() {
        return position;
    }

    /** Closes the input and drops the buffers; never throws. */
    public void close() {
        if (stream != null) {
            try {
                stream.close();
            } catch (IOException e) {
                // closing is best effort
            }
        }
        stream = null;
        reader = null;
        window = null;
        buffer = null;
        copy = null;
        filled = 0;
        index = 0;
    }

    /** Back to offset 0. */
    public void rewind() throws IOException {
        if (position != 0) {
            if (buffer != null) {
                rawPos = 0;
            } else if (stream != null && copy != null) {
                // The stream cannot go back: the rest joins the copy, which is replayed.
                drainCopy();
                rawPos = 0;
            } else if (stream != null) {
                stream.reset();
                rawPos = 0;
            } else if (reader != null) {
                reader.reset();
                rawPos = 0;
            }
        }
        window = null;
        filled = 0;
        index = 0;
        eof = false;
        position = 0;
    }

    /** Bytes per read that suit the input. */
    public int preferredChunk() {
        return reader != null ? reader.preferredSize() : WINDOW;
    }

    /** Seeks to media time ms; the time reached, -1 when the source cannot. */
    public int seekTime(int ms) throws IOException {
        return -1;
    }

    /** Reads raw input at rawPos; -1 at the end, which turns a kept copy into the buffer. */
    int rawRead(byte[] b, int off, int len) throws IOException {
        if (len <= 0) {
            return 0;
        }
        int n;
        if (buffer != null) {
            int left = buffer.length - rawPos;
            n = left <= 0 ? -1 : (left < len ? left : len);
            if (n > 0) {
                System.arraycopy(buffer, rawPos, b, off, n);
            }
        } else if (stream != null) {
            n = stream.read(b, off, len);
        } else if (reader != null) {
            n = reader.read(b, off, len);
        } else {
            n = -1;
        }
        if (n < 0) {
            eof = true;
            if (copy != null && buffer == null) {
                buffer = copy.toByteArray();
                copy = null;
                try {
                    stream.close();
                } catch (IOException e) {
                    // the copy replaces it
                }
                stream = new ByteArrayInputStream(buffer);
                length = buffer.length;
            }
            return -1;
        }
        if (copy != null && buffer == null && n > 0) {
            copy.write(b, off, n);
        }
        rawPos += n;
        return n;
    }

    /** Moves the raw input to pos. */
    private void seekInput(int pos) throws IOException {
        if (pos == rawPos) {
            return;
        }
        if (buffer != null) {
            rawPos = pos;
            return;
        }
        if (reader != null) {
            reader.seek(pos);
            rawPos = pos;
            return;
        }
        if (stream == null) {
            throw new IOException("seek past end of stream");
        }
        if (pos < rawPos && copy != null) {
            // Network and file streams cannot go back; the copy holds every byte read so far,
            // so the rest is read into it and the seek runs on the whole content in memory.
            drainCopy();
            rawPos = pos;
            return;
        }
        if (pos < rawPos) {
            stream.reset();
            rawPos = 0;
        }
        byte[] scratch = new byte[512];
        while (rawPos < pos && buffer == null) {
            int want = pos - rawPos;
            int n = rawRead(scratch, 0, want < 512 ? want : 512);
            if (n <= 0) {
                throw new IOException("seek past end of stream");
            }
        }
        if (rawPos != pos) {
            if (buffer == null || pos > buffer.length) {
                throw new IOException("seek past end of stream");
            }
            rawPos = pos;
        }
    }

    /** Reads the rest of a copied stream so that the copy becomes the buffer. */
    private void drainCopy() throws IOException {
        if (copy == null || buffer != null) {
            return;
        }
        byte[] scratch = new byte[512];
        while (rawRead(scratch, 0, 512) >= 0) {
            // the copy collects every byte
        }
    }

    /** Makes pos the next byte and loads the window there. */
    public void positionAt(int pos) throws IOException {
        if (pos < 0) {
            throw new IOException("bad position");
        }
        if (window != null) {
            window = null;
            drainCopy();
        }
        eof = false;
        position = pos;
        if (buffer != null) {
            window = buffer;
            windowStart = 0;
            filled = buffer.length;
            index = pos < filled ? pos : filled;
            return;
        }
        window = new byte[WINDOW];
        seekInput(pos);
        windowStart = pos;
        filled = 0;
        index = 0;
        fillWindow(WINDOW);
    }

    /** Reads raw input into the window until it holds want bytes; false at the end first. */
    private boolean fillWindow(int want) throws IOException {
        while (filled < want) {
            int n = rawRead(window, filled, window.length - filled);
            if (n < 0) {
                return false;
            }
            filled += n;
        }
        return true;
    }

    /** Whether n bytes can be read from the window at the position. */
    public boolean ensure(int n) throws IOException {
        if (window == null) {
            positionAt(position);
        }
        if (filled - index >= n) {
            return true;
        }
        if (window == buffer || n > window.length) {
            return false;
        }
        System.arraycopy(window, index, window, 0, filled - index);
        windowStart += index;
        filled -= index;
        index = 0;
        return fillWindow(n);
    }

    /** Reads up to len bytes at the position: the count, or -1 when none. */
    public int read(byte[] b, int off, int len) throws IOException {
        if (len <= 0) {
            return 0;
        }
        int total = 0;
        if (window != null) {
            int k = filled - index;
            if (k > len) {
                k = len;
            }
            if (k > 0) {
                System.arraycopy(window, index, b, off, k);
                index += k;
                position += k;
                total = k;
            }
            if (total == len) {
                return total;
            }
            if (window == buffer) {
                if (total == 0) {
                    eof = true;
                }
                return total > 0 ? total : -1;
            }
            window = null;
            filled = 0;
            index = 0;
        }
        seekInput(position);
        int n = rawRead(b, off + total, len - total);
        if (n > 0) {
            total += n;
            position += n;
        }
        return total > 0 ? total : -1;
    }

    /** Moves the position to pos. */
    public void seek(int pos) throws IOException {
        if (pos < 0) {
            throw new IOException("bad position");
        }
        if (window != null) {
            if (pos >= windowStart && pos <= windowStart + filled) {
                index = pos - windowStart;
                position = pos;
                return;
            }
            if (window == buffer) {
                index = filled;
                position = pos;
                return;
            }
            window = null;
            filled = 0;
            index = 0;
        }
        seekInput(pos);
        position = pos;
    }

    /** Advances n bytes; false when the input ended first (the position is then its end). */
    public boolean skip(int n) throws IOException {
        if (n < 0) {
            return false;
        }
        long target = (long) position + n;
        while (position < target) {
            if (window == null) {
                positionAt(position);
            }
            int avail = filled - index;
            if (avail <= 0) {
                if (window == buffer) {
                    return false;
                }
                window = null;
                positionAt(position);
                if (filled - index <= 0) {
                    return false;
                }
                continue;
            }
            long want = target - position;
            int step = want < avail ? (int) want : avail;
            index += step;
            position += step;
        }
        return true;
    }

    /** One byte from the window, or -1. */
    int readByte() throws IOException {
        if (!ensure(1)) {
            return -1;
        }
        position++;
        return window[index++] & 0xFF;
    }

    /** A 4-byte int in the given byte order. */
    public int readInt(boolean bigEndian) throws IOException {
        if (!ensure(4)) {
            throw new IOException("expected 4 byte int");
        }
        int v = 0;
        for (int i = 0; i < 4; i++) {
            int b = window[index + i] & 0xFF;
            v = bigEndian ? (v << 8) | b : v | (b << (8 * i));
        }
        index += 4;
        position += 4;
        return v;
    }

    /** A 2-byte unsigned short in the given byte order. */
    public int readShort(boolean bigEndian) throws IOException {
        if (!ensure(2)) {
            throw new IOException("expected 2 byte short");
        }
        int a = window[index] & 0xFF;
        int b = window[index + 1] & 0xFF;
        index += 2;
        position += 2;
        return bigEndian ? (a << 8) | b : a | (b << 8);
    }

    /** Four bytes as a four-character tag. */
    public String readTag() throws IOException {
        if (!ensure(4)) {
            throw new IOException("expected 4 chars");
        }
        char[] c = new char[4];
        for (int i = 0; i < 4; i++) {
            c[i] = (char) window[index + i];
        }
        index += 4;
        position += 4;
        return new String(c);
    }

    /** Copies n window bytes out and advances (ensure(n) must have held). */
    byte[] takeWindow(int n) {
        byte[] out = new byte[n];
        System.arraycopy(window, index, out, 0, n);
        index += n;
        position += n;
        return out;
    }

    /** Drops the read window; a copied stream is read to its end first so it can be replayed. */
    void dropWindow() throws IOException {
        boolean own = window != null && window != buffer;
        window = null;
        filled = 0;
        index = 0;
        if (own) {
            drainCopy();
        }
    }
}

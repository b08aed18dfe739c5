/*
 * The response side of an HTTP connection: the status line, the headers (a line past 8 KiB or
 * headers past 64 KiB are refused, so a hostile server cannot exhaust the heap; Content-Length
 * must be digits), and the body in its three framings (Content-Length, chunked, up to the end
 * of the stream), read through one input buffer.
 */
package com.zelk.net;

import java.io.IOException;
import java.io.InterruptedIOException;
import java.io.InputStream;

import com.zelk.system.AttributeList;

final class HttpResponseReader {
    /** The longest status or header line accepted. */
    static final int MAX_LINE = 8192;
    /** The most header bytes accepted in one response (100 responses included). */
    static final int MAX_HEADERS = 65536;

    private final InputStream in;
    private final byte[] buffer;
    private int count;
    private int pos;
    private final StringBuffer line = new StringBuffer(32);
    private int headerBytes;
    private boolean head;
    /** The status code, -1 until read. */
    int code = -1;
    String message;
    /** Lower-case keys, trimmed values, in arrival order. */
    final AttributeList headers = new AttributeList();
    /** The Content-Length, -1 when none was sent. */
    int contentLength = -1;
    /** -1: up to the end of the stream; else the rest of the current chunk or body. */
    int bodySize;
    int bytesRead;
    boolean chunked;
    boolean endOfBody;

    /** A reader over the transport's input, with the connection's input buffer. */
    HttpResponseReader(InputStream in, byte[] buffer) {
        this.in = in;
        this.buffer = buffer;
    }

    /** Reads the status line, headers and body framing (again after a 100 response). */
    void readResponse(boolean head) throws IOException {
        this.head = head;
        headerBytes = 0;
        readStatusAndHeaders();
        if (code == 100) {
            readStatusAndHeaders();
        }
    }

    /** One status line and its headers, then the body size. */
    private void readStatusAndHeaders() throws IOException {
        String text = readLine();
        if (text != null && text.length() == 0) {
            text = readLine();
        }
        if (text == null) {
            throw new IOException("response empty");
        }
        int space = text.indexOf(' ');
        if (space < 0) {
            throw new IOException("cannot find status code in response: " + first10(text));
        }
        String version = text.substring(0, space);
        if (!version.startsWith("HTTP")) {
            throw new IOException("response does not start with HTTP it starts with: " + first10(version));
        }
        int second = text.indexOf(' ', space + 1);
        if (second < 0) {
            throw new IOException("cannot find reason phrase in response");
        }
        String codeText = text.substring(space + 1, second);
        if (!isDigits(codeText) || codeText.length() > 3) {
            throw new IOException("status code in response is not a number");
        }
        this.code = Integer.parseInt(codeText);
        message = text.substring(second + 1);
        readHeaders();
        if (chunked) {
            bodySize = readChunkSize();
        } else if (head) {
            bodySize = 0;
        } else {
            bodySize = contentLength;
        }
        bytesRead = 0;
        endOfBody = bodySize == 0;
    }

    /** The header lines up to the empty line. */
    private void readHeaders() throws IOException {
        while (true) {
            String text = readLine();
            if (text == null || text.length() == 0) {
                return;
            }
            char c = text.charAt(0);
            int n = headers.size();
            if ((c == ' ' || c == '\t') && n > 0) {
                headers.setValueAt(n - 1, headers.getValueAt(n - 1) + "\r\n" + text);
                continue;
            }
            int colon = text.indexOf(':');
            if (colon < 0) {
                throw new IOException("malformed header field " + text);
            }
            if (colon == 0) {
                throw new IOException("malformed header field, no key " + text);
            }
            String key = text.substring(0, colon).toLowerCase();
            String value = text.substring(colon + 1).trim();
            if (key.equals("content-length")) {
                if (!isDigits(value) || value.length() > 9) {
                    throw new IOException("bad content length: " + first10(value));
                }
                contentLength = Integer.parseInt(value);
            } else if (key.equals("transfer-encoding") && value.toLowerCase().equals("chunked")) {
                chunked = true;
            }
            headers.add(key, value);
        }
    }

    /** Whether s is one or more decimal digits. */
    private static boolean isDigits(String s) {
        if (s.length() == 0) {
            return false;
        }
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            if (c < '0' || c > '9') {
                return false;
            }
        }
        return true;
    }

    /** The first 10 characters of s. */
    private static String first10(String s) {
        return s.length() > 10 ? s.substring(0, 10) : s;
    }

    /**
     * One line without its CR and LF; null at the end of the stream (a partial line is
     * dropped). IOException past 8 KiB, or past 64 KiB of headers in this response.
     */
    String readLine() throws IOException {
        line.setLength(0);
        while (true) {
            int b = readByte();
            if (b < 0) {
                return null;
            }
            if (++headerBytes > MAX_HEADERS) {
                throw new IOException("response headers too long");
            }
            if (b == '\r') {
                continue;
            }
            if (b == '\n') {
                return line.toString();
            }
            if (line.length() >= MAX_LINE) {
                throw new IOException("response line too long");
            }
            line.append((char) b);
        }
    }

    /** One byte from the input buffer or the transport, -1 at the end. */
    private int readByte() throws IOException {
        if (pos < count) {
            return buffer[pos++] & 0xFF;
        }
        int n = in.read(buffer, 0, buffer.length);
        if (n <= 0) {
            return -1;
        }
        count = n;
        pos = 1;
        return buffer[0] & 0xFF;
    }

    /** The size of the next chunk. */
    int readChunkSize() throws IOException {
        String text;
        int saved = headerBytes;
        headerBytes = 0;
        try {
            text = readLine();
        } catch (InterruptedIOException e) {
            throw e;  // a closed stream or a bounded read that timed out: said as it is
        } catch (IOException e) {
            throw new IOException("No Chunk Size");
        } finally {
            headerBytes = saved;
        }
        if (text == null) {
            throw new IOException("No Chunk Size");
        }
        int i = 0;
        long size = 0;
        while (i < text.length() && Character.digit(text.charAt(i), 16) >= 0) {
            size = size * 16 + Character.digit(text.charAt(i), 16);
            if (size > Integer.MAX_VALUE) {
                throw new IOException("invalid chunk size number format");
            }
            i++;
        }
        if (i == 0) {
            throw new IOException("invalid chunk size number format");
        }
        return (int) size;
    }

    /** Reads body bytes into b; -1 at the end of the body. */
    int readBody(byte[] b, int off, int len) throws IOException {
        if (endOfBody) {
            return -1;
        }
        if (bodySize == -1) {
            if (pos < count) {
                return copyBuffered(b, off, len);
            }
            if (len >= buffer.length) {
                int n = in.read(b, off, len);
                if (n <= 0) {
                    endOfBody = true;
                    return -1;
                }
                return n;
            }
            if (!refill(buffer.length)) {
                endOfBody = true;
                return -1;
            }
            return copyBuffered(b, off, len);
        }
        int remaining = bodySize - bytesRead;
        int n;
        if (pos < count) {
            n = copyBuffered(b, off, Math.min(len, remaining));
        } else if (len >= remaining || len >= buffer.length) {
            n = in.read(b, off, Math.min(len, remaining));
            if (n <= 0) {
                endOfBody = true;
                throw new IOException("unexpected end of stream");
            }
        } else {
            if (!refill(Math.min(buffer.length, remaining))) {
                endOfBody = true;
                throw new IOException("unexpected end of stream");
            }
            n = copyBuffered(b, off, len);
        }
        bytesRead += n;
        if (bytesRead == bodySize) {
            if (chunked) {
                int cr = readByte();
                int lf = readByte();
                if (cr != '\r' || lf != '\n') {
                    throw new IOException("bad chunk terminator");
                }
                bodySize = readChunkSize();
                bytesRead = 0;
                if (bodySize == 0) {
                    endOfBody = true;
                }
            } else {
                bodySize = 0;
                endOfBody = true;
            }
        }
        return n;
    }

    /** Copies up to len buffered bytes. */
    private int copyBuffered(byte[] b, int off, int len) {
        int n = Math.min(len, count - pos);
        System.arraycopy(buffer, pos, b, off, n);
        pos += n;
        return n;
    }

    /** Refills the input buffer with one read of at most max bytes; false at the end. */
    private boolean refill(int max) throws IOException {
        int n = in.read(buffer, 0, max);
        if (n <= 0) {
            return false;
        }
        count = n;
        pos = 0;
        return true;
    }

    /** Bytes readable without waiting, given those the transport has. */
    int available(int socket) {
        if (endOfBody) {
            return 0;
        }
        if (chunked) {
            socket = Math.min(socket, bodySize - bytesRead);
        }
        return (count - pos) + socket;
    }
}

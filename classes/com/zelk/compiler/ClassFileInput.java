/*
 * The bytes of one class file being parsed, read big-endian. Reads past the end yield zeros
 * and drive the remaining count negative, so a truncated file is caught by the parser's
 * final check (or earlier by a length check) without any exception.
 */
package com.zelk.compiler;

public final class ClassFileInput {
    final byte[] data;
    int position;
    int remaining;

    /** Wraps a range of an array; a length running past the array's end is cut to it. */
    public ClassFileInput(byte[] data, int offset, int length) {
        this.data = data;
        this.position = offset;
        if (offset < 0 || offset > data.length) {
            this.position = data.length;
            length = 0;
        }
        this.remaining = Math.max(0, Math.min(length, data.length - this.position));
    }

    /** An unsigned byte; past the end 0, and the remaining count still decreases. */
    public int readU1() {
        remaining--;
        if (remaining < 0) {
            return 0;
        }
        return data[position++] & 0xff;
    }

    /** An unsigned big-endian 16-bit value. */
    public int readU2() {
        int hi = readU1();
        return (hi << 8) | readU1();
    }

    /** A big-endian 32-bit value. */
    public int readU4() {
        int hi = readU2();
        return (hi << 16) | readU2();
    }

    /** Fills b: the count drops by its length first, and bytes are copied only if it stays non-negative. */
    public void readFully(byte[] b) {
        remaining -= b.length;
        if (remaining >= 0) {
            System.arraycopy(data, position, b, 0, b.length);
            position += b.length;
        }
    }

    /** Skips n bytes under the same rule as readFully. */
    public void skip(int n) {
        if (n < 0) {
            remaining = -1;
            return;
        }
        remaining -= n;
        if (remaining >= 0) {
            position += n;
        }
    }

    /** Whether bytes are left, or the count went negative. */
    public boolean hasRemaining() {
        return remaining != 0;
    }

    /** The bytes left (negative after reads past the end). */
    public int remaining() {
        return remaining;
    }

    /** The index of the next byte. */
    public int position() {
        return position;
    }
}

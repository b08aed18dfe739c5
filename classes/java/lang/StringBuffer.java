/*
 * A growable sequence of characters. toString shares the array with the String it makes;
 * sharedCount marks how many leading characters such a String still reads, and the buffer
 * copies its array (unshares) before it writes below that mark.
 */
package java.lang;

import com.zelk.system.VMRuntime;

public final class StringBuffer {
    private char[] value;
    private int count;
    private int sharedCount;

    /** An empty buffer of capacity 16. */
    public StringBuffer() {
        this(16);
    }

    /** An empty buffer of the given capacity. */
    public StringBuffer(int length) {
        value = new char[length];
    }

    /** A buffer holding str, with 16 characters of room behind it. */
    public StringBuffer(String str) {
        this(str.length() + 16);
        append(str);
    }

    /** The number of characters held. */
    public int length() {
        return count;
    }

    /** The length of the array. */
    public int capacity() {
        return value.length;
    }

    /** Grows the array when minimumCapacity exceeds it. */
    public void ensureCapacity(int minimumCapacity) {
        if (minimumCapacity > value.length) {
            expandCapacity(minimumCapacity);
        }
    }

    /**
     * Replaces the array by one of (capacity + 1) * 2 characters, or minimum when larger; when
     * the doubled array cannot be had, retries once with exactly minimum.
     */
    private void expandCapacity(int minimum) {
        int doubled = (value.length + 1) * 2;
        char[] grown;
        if (minimum > doubled) {
            grown = new char[minimum];
        } else {
            try {
                grown = new char[doubled];
            } catch (OutOfMemoryError e) {
                grown = new char[minimum];
            }
        }
        System.arraycopy(value, 0, grown, 0, count);
        value = grown;
        sharedCount = 0;
    }

    /**
     * Gives the buffer an array of its own; the old one stays with the Strings that share it,
     * shrunk to what they read.
     */
    private void unshare() {
        char[] old = value;
        char[] copy = new char[old.length];
        System.arraycopy(old, 0, copy, 0, count);
        value = copy;
        if (sharedCount < old.length) {
            VMRuntime.resizeArray(old, sharedCount);
        }
        sharedCount = 0;
    }

    /** Makes the characters from offset writable for a new count of newCount. */
    private void prepareWrite(int offset, int newCount) {
        if (newCount > value.length) {
            expandCapacity(newCount);
        } else if (sharedCount > offset) {
            unshare();
        }
        count = newCount;
    }

    /** Cuts or pads (with U+0000) the buffer to newLength characters. */
    public void setLength(int newLength) {
        if (newLength < 0) {
            throw new StringIndexOutOfBoundsException();
        }
        if (newLength > count) {
            if (newLength > value.length) {
                expandCapacity(newLength);
            }
            for (int i = count; i < newLength; i++) {
                value[i] = 0;
            }
        } else if (newLength < sharedCount) {
            unshare();
        }
        count = newLength;
    }

    /** The character at index. */
    public char charAt(int index) {
        if (index < 0 || index >= count) {
            throw new StringIndexOutOfBoundsException();
        }
        return value[index];
    }

    /** Copies the characters srcBegin..srcEnd-1 into dst from dstBegin. */
    public void getChars(int srcBegin, int srcEnd, char[] dst, int dstBegin) {
        if (srcBegin < 0 || dstBegin < 0 || srcBegin > srcEnd || srcEnd > count) {
            throw new StringIndexOutOfBoundsException();
        }
        if (dst == null) {
            throw new NullPointerException();
        }
        if (dstBegin + (srcEnd - srcBegin) > dst.length) {
            throw new StringIndexOutOfBoundsException();
        }
        System.arraycopy(value, srcBegin, dst, dstBegin, srcEnd - srcBegin);
    }

    /** Replaces the character at index. */
    public void setCharAt(int index, char ch) {
        if (index < 0 || index >= count) {
            throw new StringIndexOutOfBoundsException();
        }
        if (index < sharedCount) {
            unshare();
        }
        value[index] = ch;
    }

    /** Appends String.valueOf(obj). */
    public StringBuffer append(Object obj) {
        return append(String.valueOf(obj));
    }

    /** Appends str, or "null". */
    public StringBuffer append(String str) {
        if (str == null) {
            str = "null";
        }
        int n = str.length();
        int newCount = count + n;
        if (newCount > value.length) {
            expandCapacity(newCount);
        }
        str.getChars(0, n, value, count);
        count = newCount;
        return this;
    }

    /** Appends the characters of str. */
    public StringBuffer append(char[] str) {
        return append(str, 0, str.length);
    }

    /** Appends len characters of str from offset. */
    public StringBuffer append(char[] str, int offset, int len) {
        int newCount = count + len;
        if (newCount > value.length) {
            expandCapacity(newCount);
        }
        System.arraycopy(str, offset, value, count, len);
        count = newCount;
        return this;
    }

    /** Appends "true" or "false". */
    public StringBuffer append(boolean b) {
        return append(String.valueOf(b));
    }

    /** Appends one character. */
    public StringBuffer append(char c) {
        if (count >= value.length) {
            expandCapacity(count + 1);
        }
        value[count++] = c;
        return this;
    }

    /** Appends the decimal form of i, written straight into the array. */
    public StringBuffer append(int i) {
        int newCount = count + Integer.decimalLength(i);
        if (newCount > value.length) {
            expandCapacity(newCount);
        }
        Integer.putDecimal(i, value, newCount);
        count = newCount;
        return this;
    }

    /** Appends the decimal form of l. */
    public StringBuffer append(long l) {
        return append(Long.toString(l, 10));
    }

    /** Appends the text form of f. */
    public StringBuffer append(float f) {
        return append(Float.toString(f));
    }

    /** Appends the text form of d. */
    public StringBuffer append(double d) {
        return append(Double.toString(d));
    }

    /** Removes the characters start..end-1 (end is clipped to the length). */
    public StringBuffer delete(int start, int end) {
        if (end > count) {
            end = count;
        }
        if (start < 0 || start > end) {
            throw new StringIndexOutOfBoundsException();
        }
        int len = end - start;
        if (len > 0) {
            int oldCount = count;
            prepareWrite(start, oldCount - len);
            System.arraycopy(value, end, value, start, oldCount - end);
        }
        return this;
    }

    /** Removes the character at index. */
    public StringBuffer deleteCharAt(int index) {
        if (index < 0 || index >= count) {
            throw new StringIndexOutOfBoundsException();
        }
        int oldCount = count;
        prepareWrite(index, oldCount - 1);
        System.arraycopy(value, index + 1, value, index, oldCount - index - 1);
        return this;
    }

    /** Inserts String.valueOf(obj) at offset. */
    public StringBuffer insert(int offset, Object obj) {
        return insert(offset, String.valueOf(obj));
    }

    /** Inserts str, or "null", at offset. */
    public StringBuffer insert(int offset, String str) {
        if (offset < 0 || offset > count) {
            throw new StringIndexOutOfBoundsException();
        }
        if (str == null) {
            str = "null";
        }
        int len = str.length();
        int oldCount = count;
        prepareWrite(offset, oldCount + len);
        System.arraycopy(value, offset, value, offset + len, oldCount - offset);
        str.getChars(0, len, value, offset);
        return this;
    }

    /** Inserts the characters of str at offset. */
    public StringBuffer insert(int offset, char[] str) {
        if (offset < 0 || offset > count) {
            throw new StringIndexOutOfBoundsException();
        }
        int len = str.length;
        int oldCount = count;
        prepareWrite(offset, oldCount + len);
        System.arraycopy(value, offset, value, offset + len, oldCount - offset);
        System.arraycopy(str, 0, value, offset, len);
        return this;
    }

    /** Inserts "true" or "false" at offset. */
    public StringBuffer insert(int offset, boolean b) {
        return insert(offset, String.valueOf(b));
    }

    /** Inserts one character at offset. */
    public StringBuffer insert(int offset, char c) {
        if (offset < 0 || offset > count) {
            throw new StringIndexOutOfBoundsException();
        }
        int oldCount = count;
        prepareWrite(offset, oldCount + 1);
        System.arraycopy(value, offset, value, offset + 1, oldCount - offset);
        value[offset] = c;
        return this;
    }

    /** Inserts the decimal form of i at offset. */
    public StringBuffer insert(int offset, int i) {
        return insert(offset, Integer.toString(i, 10));
    }

    /** Inserts the decimal form of l at offset. */
    public StringBuffer insert(int offset, long l) {
        return insert(offset, Long.toString(l, 10));
    }

    /** Inserts the text form of f at offset. */
    public StringBuffer insert(int offset, float f) {
        return insert(offset, Float.toString(f));
    }

    /** Inserts the text form of d at offset. */
    public StringBuffer insert(int offset, double d) {
        return insert(offset, Double.toString(d));
    }

    /** Reverses the characters in place. */
    public StringBuffer reverse() {
        int n = count;
        prepareWrite(0, n);
        for (int i = 0, j = n - 1; i < j; i++, j--) {
            char c = value[i];
            value[i] = value[j];
            value[j] = c;
        }
        return this;
    }

    /** A String over the characters held, sharing the array without a copy. */
    public String toString() {
        if (count > sharedCount) {
            sharedCount = count;
        }
        String s = new String();
        s.initChars(0, count, value);
        return s;
    }
}

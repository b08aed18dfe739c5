/*
 * The characters of a TextField or TextBox: an array of fixed capacity and the count in use.
 * Owners edit a copy in their spare buffer (TextEditor) and keep it only when it satisfies
 * the input constraint, so a refused edit changes nothing. Not synchronized: owners hold the LCDUI
 * lock. Every check comes before any change.
 */
package javax.microedition.lcdui;

final class TextBuffer {
    /** The largest text the native edit control takes; every maximum size is clamped to it. */
    static final int MAX_CAPACITY = 32577;

    final char[] chars;
    int length;

    /** The first min(text length, maxSize) characters of text; empty for null. */
    TextBuffer(String text, int maxSize) {
        if (maxSize < 0 && text != null) {
            throw new IllegalArgumentException();
        }
        chars = new char[Math.max(maxSize, 0)];
        if (text != null) {
            length = Math.min(text.length(), maxSize);
            text.getChars(0, length, chars, 0);
        }
    }

    /** The first min(source length, maxSize) characters of source. */
    TextBuffer(TextBuffer source, int maxSize) {
        if (source == null) {
            throw new NullPointerException();
        }
        if (maxSize < 0) {
            throw new IllegalArgumentException();
        }
        chars = new char[maxSize];
        copyFrom(source);
    }

    int getMaxSize() {
        return chars.length;
    }

    String getString() {
        return new String(chars, 0, length);
    }

    int getChars(char[] data) {
        if (data == null) {
            throw new NullPointerException();
        }
        if (data.length < length) {
            throw new ArrayIndexOutOfBoundsException();
        }
        System.arraycopy(chars, 0, data, 0, length);
        return length;
    }

    /** Whether the contents are the first n characters of c. */
    boolean sameAs(char[] c, int n) {
        if (n != length) {
            return false;
        }
        for (int i = 0; i < n; i++) {
            if (chars[i] != c[i]) {
                return false;
            }
        }
        return true;
    }

    void copyFrom(TextBuffer source) {
        length = Math.min(source.length, chars.length);
        System.arraycopy(source.chars, 0, chars, 0, length);
    }

    void setString(String text) {
        if (text == null) {
            length = 0;
            return;
        }
        if (text.length() > chars.length) {
            throw new IllegalArgumentException();
        }
        text.getChars(0, text.length(), chars, 0);
        length = text.length();
    }

    void setChars(char[] data, int offset, int len) {
        if (data == null) {
            length = 0;
            return;
        }
        checkRange(data, offset, len);
        if (len > chars.length) {
            throw new IllegalArgumentException();
        }
        System.arraycopy(data, offset, chars, 0, len);
        length = len;
    }

    void delete(int offset, int len) {
        if (offset < 0 || len < 0 || len > length - offset) {
            throw new StringIndexOutOfBoundsException();
        }
        System.arraycopy(chars, offset + len, chars, offset, length - offset - len);
        length -= len;
    }

    void insert(char[] data, int offset, int len, int position) {
        if (data == null) {
            throw new NullPointerException();
        }
        checkRange(data, offset, len);
        if (len > chars.length - length) {
            throw new IllegalArgumentException();
        }
        int at = clampPosition(position);
        System.arraycopy(chars, at, chars, at + len, length - at);
        System.arraycopy(data, offset, chars, at, len);
        length += len;
    }

    void insert(String src, int position) {
        if (src == null) {
            throw new NullPointerException();
        }
        if (src.length() > chars.length - length) {
            throw new IllegalArgumentException();
        }
        int at = clampPosition(position);
        int len = src.length();
        System.arraycopy(chars, at, chars, at + len, length - at);
        src.getChars(0, len, chars, at);
        length += len;
    }

    /** position clamped to 0 .. length. */
    int clampPosition(int position) {
        return position < 0 ? 0 : position > length ? length : position;
    }

    /** ArrayIndexOutOfBoundsException unless data[offset .. offset+len) exists. */
    private static void checkRange(char[] data, int offset, int len) {
        if (offset < 0 || len < 0 || len > data.length - offset) {
            throw new ArrayIndexOutOfBoundsException();
        }
    }

    /** Whether the low 16 bits name one of the six constraints. */
    static boolean isConstraint(int constraints) {
        return (constraints & TextField.CONSTRAINT_MASK) <= TextField.DECIMAL;
    }

    /** NUMERIC: an optional leading '-' and at least one digit, nothing else; or empty. */
    static boolean isNumeric(char[] c, int n) {
        if (n == 0) {
            return true;
        }
        int i = c[0] == '-' ? 1 : 0;
        boolean digit = false;
        for (; i < n; i++) {
            if (c[i] < '0' || c[i] > '9') {
                return false;
            }
            digit = true;
        }
        return digit;
    }

    /** DECIMAL: an optional leading '-', digits with at most one '.', at least one digit; or empty. */
    static boolean isDecimal(char[] c, int n) {
        if (n == 0) {
            return true;
        }
        int i = c[0] == '-' ? 1 : 0;
        boolean digit = false;
        boolean point = false;
        for (; i < n; i++) {
            char ch = c[i];
            if (ch == '.' && !point) {
                point = true;
            } else if (ch >= '0' && ch <= '9') {
                digit = true;
            } else {
                return false;
            }
        }
        return digit;
    }
}

/*
 * A char as an object, with the character tests and case mappings of this runtime, which know
 * the ASCII and Latin-1 letters only.
 */
package java.lang;

public final class Character {
    /** The smallest radix of the digit conversions. */
    public static final int MIN_RADIX = 2;
    /** The largest radix of the digit conversions. */
    public static final int MAX_RADIX = 36;
    /** The smallest char value. */
    public static final char MIN_VALUE = '\u0000';
    /** The largest char value. */
    public static final char MAX_VALUE = '\uffff';

    private final char value;

    /** Wraps value. */
    public Character(char value) {
        this.value = value;
    }

    /** The wrapped char. */
    public char charValue() {
        return value;
    }

    /** The char itself. */
    public int hashCode() {
        return value;
    }

    /** True for a Character with the same char. */
    public boolean equals(Object obj) {
        return obj instanceof Character && ((Character) obj).value == value;
    }

    /** A String of the one char. */
    public String toString() {
        return String.valueOf(value);
    }

    /** 'a'..'z', or U+00DF..U+00FF except U+00F7. */
    public static boolean isLowerCase(char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= '\u00df' && ch <= '\u00ff' && ch != '\u00f7');
    }

    /** 'A'..'Z', or U+00C0..U+00DE except U+00D7. */
    public static boolean isUpperCase(char ch) {
        return (ch >= 'A' && ch <= 'Z') || (ch >= '\u00c0' && ch <= '\u00de' && ch != '\u00d7');
    }

    /** '0'..'9' only. */
    public static boolean isDigit(char ch) {
        return ch >= '0' && ch <= '9';
    }

    /** The lower-case letter for an upper-case ASCII or Latin-1 letter; ch otherwise. */
    public static char toLowerCase(char ch) {
        return isUpperCase(ch) ? (char) (ch + 0x20) : ch;
    }

    /** The upper-case letter for a lower-case ASCII or Latin-1 letter (not U+00DF, U+00FF). */
    public static char toUpperCase(char ch) {
        if ((ch >= 'a' && ch <= 'z') || (ch >= '\u00e0' && ch <= '\u00fe' && ch != '\u00f7')) {
            return (char) (ch - 0x20);
        }
        return ch;
    }

    /** The value of ch as a digit of radix (ASCII digits and letters only), or -1. */
    public static int digit(char ch, int radix) {
        if (radix < MIN_RADIX || radix > MAX_RADIX || ch < '0') {
            return -1;
        }
        int v;
        if (ch <= '9') {
            v = ch - '0';
        } else {
            v = (ch & ~0x20) - ('A' - 10);
            if (v < 10) {
                return -1;
            }
        }
        return v >= radix ? -1 : v;
    }
}

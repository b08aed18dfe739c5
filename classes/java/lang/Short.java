/*
 * A short as an object; parsing goes through Integer.parseInt with a range check.
 */
package java.lang;

public final class Short {
    /** The smallest short. */
    public static final short MIN_VALUE = (short) 0x8000;
    /** The largest short. */
    public static final short MAX_VALUE = (short) 0x7fff;

    private final short value;

    /** Wraps value. */
    public Short(short value) {
        this.value = value;
    }

    /** The value. */
    public short shortValue() {
        return value;
    }

    /** The value itself. */
    public int hashCode() {
        return value;
    }

    /** True for a Short with the same value. */
    public boolean equals(Object obj) {
        return obj instanceof Short && ((Short) obj).value == value;
    }

    /** The decimal form. */
    public String toString() {
        return Integer.toString(value, 10);
    }

    /** The decimal value of s. */
    public static short parseShort(String s) throws NumberFormatException {
        return parseShort(s, 10);
    }

    /** The value of s in radix; NumberFormatException (no message) when it lies outside the range. */
    public static short parseShort(String s, int radix) throws NumberFormatException {
        int i = Integer.parseInt(s, radix);
        if (i < -32768 || i > 32767) {
            throw new NumberFormatException();
        }
        return (short) i;
    }
}

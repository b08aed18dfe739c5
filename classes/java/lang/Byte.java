/*
 * A byte as an object; parsing goes through Integer.parseInt with a range check.
 */
package java.lang;

public final class Byte {
    /** The smallest byte. */
    public static final byte MIN_VALUE = (byte) 0x80;
    /** The largest byte. */
    public static final byte MAX_VALUE = (byte) 0x7f;

    private final byte value;

    /** Wraps value. */
    public Byte(byte value) {
        this.value = value;
    }

    /** The value. */
    public byte byteValue() {
        return value;
    }

    /** The value itself. */
    public int hashCode() {
        return value;
    }

    /** True for a Byte with the same value. */
    public boolean equals(Object obj) {
        return obj instanceof Byte && ((Byte) obj).value == value;
    }

    /** The decimal form. */
    public String toString() {
        return Integer.toString(value, 10);
    }

    /** The decimal value of s. */
    public static byte parseByte(String s) throws NumberFormatException {
        return parseByte(s, 10);
    }

    /** The value of s in radix; NumberFormatException (no message) when it lies outside the range. */
    public static byte parseByte(String s, int radix) throws NumberFormatException {
        int i = Integer.parseInt(s, radix);
        if (i < -128 || i > 127) {
            throw new NumberFormatException();
        }
        return (byte) i;
    }
}

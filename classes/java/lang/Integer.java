/*
 * An int as an object, and the conversions between ints and text: formatting works on the
 * negated value so that MIN_VALUE needs no special case, parsing accumulates negatively.
 */
package java.lang;

public final class Integer {
    /** The smallest int. */
    public static final int MIN_VALUE = 0x80000000;
    /** The largest int. */
    public static final int MAX_VALUE = 0x7fffffff;

    private final int value;

    /** Wraps value. */
    public Integer(int value) {
        this.value = value;
    }

    /** The value narrowed to a byte. */
    public byte byteValue() {
        return (byte) value;
    }

    /** The value narrowed to a short. */
    public short shortValue() {
        return (short) value;
    }

    /** The value. */
    public int intValue() {
        return value;
    }

    /** The value as a long. */
    public long longValue() {
        return value;
    }

    /** The value as a float. */
    public float floatValue() {
        return value;
    }

    /** The value as a double. */
    public double doubleValue() {
        return value;
    }

    /** The value itself. */
    public int hashCode() {
        return value;
    }

    /** True for an Integer with the same value. */
    public boolean equals(Object obj) {
        return obj instanceof Integer && ((Integer) obj).value == value;
    }

    /** The decimal form. */
    public String toString() {
        return toString(value, 10);
    }

    /** The decimal form of i. */
    public static String toString(int i) {
        return toString(i, 10);
    }

    /** The form of i in radix (10 when radix lies outside 2..36), lower-case letters. */
    public static String toString(int i, int radix) {
        if (radix < Character.MIN_RADIX || radix > Character.MAX_RADIX || radix == 10) {
            return decimal(i);
        }
        char[] buf = new char[33];
        int pos = 33;
        boolean negative = i < 0;
        if (!negative) {
            i = -i;
        }
        do {
            int r = i % radix;
            buf[--pos] = digitChar(r);
            i = i / radix;
        } while (i != 0);
        if (negative) {
            buf[--pos] = '-';
        }
        return new String(buf, pos, 33 - pos);
    }

    /**
     * The decimal form of i: the constant divisor lets the compiler multiply instead of
     * calling the runtime's division for every digit.
     */
    private static String decimal(int i) {
        char[] buf = new char[11];
        int pos = putDecimal(i, buf, 11);
        return new String(buf, pos, 11 - pos);
    }

    /** The number of characters of the decimal form of i, its sign included. */
    static int decimalLength(int i) {
        int n = 1;
        if (i < 0) {
            n = 2;
        } else {
            i = -i;
        }
        while (i <= -10) {
            i /= 10;
            n++;
        }
        return n;
    }

    /**
     * Writes the decimal form of i into buf so that it ends just before end and returns where
     * it starts; the caller has made room for decimalLength(i) characters. Works on the
     * negative value, which holds Integer.MIN_VALUE too.
     */
    static int putDecimal(int i, char[] buf, int end) {
        int pos = end;
        boolean negative = i < 0;
        if (!negative) {
            i = -i;
        }
        do {
            int q = i / 10;
            buf[--pos] = (char) ('0' + (q * 10 - i));
            i = q;
        } while (i != 0);
        if (negative) {
            buf[--pos] = '-';
        }
        return pos;
    }

    /** The digit for a remainder r in -35..0. */
    static char digitChar(int r) {
        int c = '0' - r;
        return (char) (c <= '9' ? c : 'a' - 10 - r);
    }

    /** The unsigned hexadecimal form. */
    public static String toHexString(int i) {
        return toUnsignedText(i, 4);
    }

    /** The unsigned octal form. */
    public static String toOctalString(int i) {
        return toUnsignedText(i, 3);
    }

    /** The unsigned binary form. */
    public static String toBinaryString(int i) {
        return toUnsignedText(i, 1);
    }

    /** The digits of i read as unsigned, shift bits per digit. */
    static String toUnsignedText(int i, int shift) {
        char[] buf = new char[32];
        int pos = 32;
        int mask = (1 << shift) - 1;
        do {
            int d = i & mask;
            buf[--pos] = (char) (d < 10 ? '0' + d : 'a' - 10 + d);
            i >>>= shift;
        } while (i != 0);
        return new String(buf, pos, 32 - pos);
    }

    /** The decimal value of s. */
    public static int parseInt(String s) throws NumberFormatException {
        return parseInt(s, 10);
    }

    /** The value of s in radix; NumberFormatException with s as its message on any fault. */
    public static int parseInt(String s, int radix) throws NumberFormatException {
        long v = Long.parseLong(s, radix);
        if (v < MIN_VALUE || v > MAX_VALUE) {
            throw new NumberFormatException(s);
        }
        return (int) v;
    }

    /** A new Integer of the decimal value of s. */
    public static Integer valueOf(String s) throws NumberFormatException {
        return new Integer(parseInt(s, 10));
    }

    /** A new Integer of the value of s in radix. */
    public static Integer valueOf(String s, int radix) throws NumberFormatException {
        return new Integer(parseInt(s, radix));
    }
}

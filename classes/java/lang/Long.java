/*
 * A long as an object, and its text conversions (the algorithms of Integer in 64 bits).
 */
package java.lang;

public final class Long {
    /** The smallest long. */
    public static final long MIN_VALUE = 0x8000000000000000L;
    /** The largest long. */
    public static final long MAX_VALUE = 0x7fffffffffffffffL;

    private final long value;

    /** Wraps value. */
    public Long(long value) {
        this.value = value;
    }

    /** The value. */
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

    /** The two halves exclusive-ored. */
    public int hashCode() {
        return (int) (value ^ (value >>> 32));
    }

    /** True for a Long with the same value. */
    public boolean equals(Object obj) {
        return obj instanceof Long && ((Long) obj).value == value;
    }

    /** The decimal form. */
    public String toString() {
        return toString(value, 10);
    }

    /** The decimal form of i. */
    public static String toString(long i) {
        return toString(i, 10);
    }

    /** The form of i in radix (10 when radix lies outside 2..36), lower-case letters. */
    public static String toString(long i, int radix) {
        if (radix < Character.MIN_RADIX || radix > Character.MAX_RADIX) {
            radix = 10;
        }
        char[] buf = new char[65];
        int pos = 65;
        boolean negative = i < 0;
        if (!negative) {
            i = -i;
        }
        do {
            buf[--pos] = Integer.digitChar((int) (i % radix));
            i = i / radix;
        } while (i != 0);
        if (negative) {
            buf[--pos] = '-';
        }
        return new String(buf, pos, 65 - pos);
    }

    /** The decimal value of s. */
    public static long parseLong(String s) throws NumberFormatException {
        return parseLong(s, 10);
    }

    /** The value of s in radix; NumberFormatException with s as its message on any fault. */
    public static long parseLong(String s, int radix) throws NumberFormatException {
        if (s == null || radix < Character.MIN_RADIX || radix > Character.MAX_RADIX) {
            throw new NumberFormatException(s);
        }
        int n = s.length();
        if (n == 0) {
            throw new NumberFormatException(s);
        }
        int i = 0;
        boolean negative = false;
        long limit = -MAX_VALUE;
        if (s.charAt(0) == '-') {
            negative = true;
            limit = MIN_VALUE;
            i = 1;
            if (n == 1) {
                throw new NumberFormatException(s);
            }
        }
        long multmin = limit / radix;
        long result = 0;
        for (; i < n; i++) {
            int d = Character.digit(s.charAt(i), radix);
            if (d < 0 || result < multmin) {
                throw new NumberFormatException(s);
            }
            result *= radix;
            if (result < limit + d) {
                throw new NumberFormatException(s);
            }
            result -= d;
        }
        return negative ? result : -result;
    }
}

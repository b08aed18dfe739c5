/*
 * A float as an object; its text conversions are those of Double at float precision.
 */
package java.lang;

public final class Float {
    /** The largest finite float. */
    public static final float MAX_VALUE = 3.4028235E38f;
    /** The smallest positive float (a subnormal). */
    public static final float MIN_VALUE = 1.4E-45f;
    /** Not a number. */
    public static final float NaN = 0.0f / 0.0f;
    /** Positive infinity. */
    public static final float POSITIVE_INFINITY = 1.0f / 0.0f;
    /** Negative infinity. */
    public static final float NEGATIVE_INFINITY = -1.0f / 0.0f;

    private final float value;

    /** Wraps value. */
    public Float(float value) {
        this.value = value;
    }

    /** Wraps value rounded to a float. */
    public Float(double value) {
        this.value = (float) value;
    }

    /** The value truncated to a byte. */
    public byte byteValue() {
        return (byte) (int) value;
    }

    /** The value truncated to a short. */
    public short shortValue() {
        return (short) (int) value;
    }

    /** The value converted to an int (saturating; NaN gives 0). */
    public int intValue() {
        return (int) value;
    }

    /** The value converted to a long (saturating; NaN gives 0). */
    public long longValue() {
        return (long) value;
    }

    /** The value. */
    public float floatValue() {
        return value;
    }

    /** The value as a double. */
    public double doubleValue() {
        return value;
    }

    /** Whether the value is not a number. */
    public boolean isNaN() {
        return isNaN(value);
    }

    /** Whether the value is an infinity. */
    public boolean isInfinite() {
        return isInfinite(value);
    }

    /** Whether v is not a number. */
    public static boolean isNaN(float v) {
        return v != v;
    }

    /** Whether v is an infinity. */
    public static boolean isInfinite(float v) {
        return v == POSITIVE_INFINITY || v == NEGATIVE_INFINITY;
    }

    /** The raw bits. */
    public int hashCode() {
        return floatToRawBits(value);
    }

    /** True for a Float with the same raw bits. */
    public boolean equals(Object obj) {
        return obj instanceof Float && floatToRawBits(((Float) obj).value) == floatToRawBits(value);
    }

    /** The text form of the value. */
    public String toString() {
        return toString(value);
    }

    /** The bits of value, every NaN made 0x7fc00000. */
    public static int floatToIntBits(float value) {
        int bits = floatToRawBits(value);
        if ((bits & 0x7fffffff) > 0x7f800000) {
            return 0x7fc00000;
        }
        return bits;
    }

    /** The float with the given bits. */
    public static float intBitsToFloat(int bits) {
        return rawBitsToFloat(bits);
    }

    /** The bits of a float, unchanged. */
    private static native int floatToRawBits(float value);

    /** The float of the given bits, unchanged. */
    private static native float rawBitsToFloat(int bits);

    /** The value of s at float precision. */
    public static float parseFloat(String s) throws NumberFormatException {
        return (float) Double.parseFloating(s, true);
    }

    /** A new Float of the value of s. */
    public static Float valueOf(String s) throws NumberFormatException {
        return new Float(parseFloat(s));
    }

    /** The shortest decimal text that reads back as f. */
    public static String toString(float f) {
        int bits = floatToRawBits(f);
        int biased = (bits >>> 23) & 0xff;
        long m = bits & 0x007fffff;
        boolean fraction = m != 0;
        int e;
        if (biased == 0xff) {
            e = 1000;
        } else if (biased > 0) {
            m |= 0x00800000;
            e = biased - 150;
        } else {
            e = -149;
        }
        return Double.formatFloating(m, e, bits, fraction);
    }
}

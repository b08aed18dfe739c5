/*
 * A double as an object, and the exact conversions between doubles and decimal text. Both
 * directions run in integer arithmetic over BigNats (non-negative integers in an int array:
 * element 0 the number of 28-bit limbs in use, then the limbs, least significant first), so
 * the results never depend on a floating-point library: formatting gives the shortest digits
 * that read back to the same value, parsing rounds correctly (half to even).
 */
package java.lang;

public final class Double {
    /** The largest finite double. */
    public static final double MAX_VALUE = 1.7976931348623157E308;
    /** The smallest positive double (a subnormal). */
    public static final double MIN_VALUE = 4.9E-324;
    /** Not a number. */
    public static final double NaN = 0.0d / 0.0;
    /** Positive infinity. */
    public static final double POSITIVE_INFINITY = 1.0d / 0.0;
    /** Negative infinity. */
    public static final double NEGATIVE_INFINITY = -1.0d / 0.0;

    private static final int LIMB_BITS = 28;
    private static final int LIMB_MASK = 0x0fffffff;
    private static final int FORMAT_CAPACITY = 40;

    private final double value;

    /** Wraps value. */
    public Double(double value) {
        this.value = value;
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

    /** The value rounded to a float. */
    public float floatValue() {
        return (float) value;
    }

    /** The value. */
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
    public static boolean isNaN(double v) {
        return v != v;
    }

    /** Whether v is an infinity. */
    public static boolean isInfinite(double v) {
        return v == POSITIVE_INFINITY || v == NEGATIVE_INFINITY;
    }

    /** The low word exclusive-or the high word of the raw bits. */
    public int hashCode() {
        long bits = doubleToRawBits(value);
        return (int) bits ^ (int) (bits >>> 32);
    }

    /** True for a Double with the same raw bits (NaN can equal NaN; 0.0 differs from -0.0). */
    public boolean equals(Object obj) {
        return obj instanceof Double && doubleToRawBits(((Double) obj).value) == doubleToRawBits(value);
    }

    /** The text form of the value. */
    public String toString() {
        return toString(value);
    }

    /** The bits of value, every NaN made 0x7ff8000000000000. */
    public static long doubleToLongBits(double value) {
        long bits = doubleToRawBits(value);
        if ((bits & 0x7ff0000000000000L) == 0x7ff0000000000000L && (bits & 0x000fffffffffffffL) != 0) {
            return 0x7ff8000000000000L;
        }
        return bits;
    }

    /** The double with the given bits. */
    public static double longBitsToDouble(long bits) {
        return rawBitsToDouble(bits);
    }

    /** The bits of a double, unchanged. */
    private static native long doubleToRawBits(double value);

    /** The double of the given bits, unchanged. */
    private static native double rawBitsToDouble(long bits);

    /** The value of s (see parseFloating). */
    public static double parseDouble(String s) throws NumberFormatException {
        return parseFloating(s, false);
    }

    /** A new Double of the value of s. */
    public static Double valueOf(String s) throws NumberFormatException {
        return new Double(parseFloating(s, false));
    }

    /** The shortest decimal text that reads back as d ("NaN", "Infinity", plain or with E). */
    public static String toString(double d) {
        long bits = doubleToRawBits(d);
        int biased = (int) (bits >>> 52) & 0x7ff;
        long m = bits & 0x000fffffffffffffL;
        boolean fraction = m != 0;
        int e;
        if (biased == 0x7ff) {
            e = 972;
        } else if (biased > 0) {
            m |= 0x0010000000000000L;
            e = biased - 1075;
        } else {
            e = -1074;
        }
        return formatFloating(m, e, (int) (bits >>> 32), fraction);
    }

    /**
     * Formats m * 2^e: the digit loop generates digits of R / S until the remainder lies within
     * the rounding interval (M / S is half the distance to the neighbours), then rounds the last
     * digit and lays the digits out plainly for 10^-3 <= |v| < 10^7, else with an exponent.
     */
    static String formatFloating(long m, int e, int signWord, boolean fraction) {
        StringBuffer sb = new StringBuffer(16);
        if (e >= 972) {
            if (fraction) {
                return "NaN";
            }
            sb.append("Infinity");
        } else {
            int exp10 = 0;
            if (m != 0) {
                exp10 = appendDigits(sb, m, e, fraction);
            }
            layout(sb, exp10);
        }
        if (signWord < 0) {
            sb.insert(0, '-');
        }
        return sb.toString();
    }

    /** Appends the shortest digits of m * 2^e; returns E with the value = 0.digits * 10^E. */
    private static int appendDigits(StringBuffer sb, long m, int e, boolean fraction) {
        int[] r = bigFromLong(FORMAT_CAPACITY, m);
        bigMulSmall(r, 2);
        int[] mm = bigFromLong(FORMAT_CAPACITY, 1);
        int[] s = bigFromLong(FORMAT_CAPACITY, 2);
        int[] t = bigFromLong(FORMAT_CAPACITY, 0);
        for (; e > 0; e--) {
            bigMulSmall(r, 2);
            bigMulSmall(mm, 2);
        }
        for (; e < 0; e++) {
            bigMulSmall(s, 2);
        }
        int k = 0;
        while (bigCompare(r, s) >= 0) {
            bigMulSmall(s, 10);
            k++;
        }
        int odd = (int) m & 1;
        long acc = 0;
        int low;
        int high;
        do {
            bigMulSmall(r, 10);
            bigMulSmall(mm, 10);
            k--;
            acc = acc * 10 + bigQuotientDigit(r, s);
            if (fraction) {
                low = bigCompare(r, mm) + odd;
            } else {
                bigAdd(r, r, t);
                low = bigCompare(t, mm);
            }
            bigAdd(mm, r, t);
            high = bigCompare(s, t) + odd;
        } while (acc < 10 || (low > 0 && high > 0));
        if (low > 0) {
            acc++;
        } else if (high <= 0) {
            bigAdd(r, r, t);
            if (bigCompare(t, s) + ((int) acc & 1) > 0) {
                acc++;
            }
        }
        int before = sb.length();
        sb.append(acc);
        return k + sb.length() - before;
    }

    /** Places the decimal point (and exponent) into the digits of sb; the value is 0.digits * 10^exp10. */
    private static void layout(StringBuffer sb, int exp10) {
        int point;
        boolean withExponent = exp10 < -2 || exp10 > 7;
        if (!withExponent) {
            while (exp10 <= 0) {
                sb.insert(0, '0');
                exp10++;
            }
            point = exp10;
        } else {
            point = 1;
        }
        while (sb.length() <= point) {
            sb.append('0');
        }
        while (sb.length() - point > 1 && sb.charAt(sb.length() - 1) == '0') {
            sb.setLength(sb.length() - 1);
        }
        sb.insert(point, '.');
        if (withExponent) {
            sb.append('E').append(exp10 - 1);
        }
    }

    /**
     * Parses decimal text exactly: the digits and the decimal exponent become the fraction N / D
     * of BigNats, which is scaled by powers of two into [0.5, 1) and then divided bit by bit;
     * the result is rounded half to even to 53 bits (24 with floatPrecision, fewer for
     * subnormals). Blanks around the text are ignored; a 'd', 'D', 'f' or 'F' may end it.
     */
    static double parseFloating(String s, boolean floatPrecision) throws NumberFormatException {
        if (s == null) {
            throw new NullPointerException();
        }
        s = s.trim();
        int len = s.length();
        if (len == 0) {
            throw new NumberFormatException();
        }
        int i = 0;
        int signHigh = 0;
        if (s.charAt(0) == '-') {
            signHigh = 0x80000000;
            i = 1;
            if (len == 1) {
                throw new NumberFormatException();
            }
        }
        int capacity = len / 8 + FORMAT_CAPACITY;
        int[] n = bigFromLong(capacity, 0);
        int[] d = bigFromLong(capacity, 1);
        int[] one = bigFromLong(1, 0);
        boolean point = false;
        int fractionDigits = 0;
        int significant = 0;
        for (; i < len; i++) {
            char c = s.charAt(i);
            if (c == '.' && !point) {
                point = true;
                continue;
            }
            if (c < '0' || c > '9') {
                break;
            }
            bigMulSmall(n, 10);
            if (c != '0') {
                one[0] = 1;
                one[1] = c - '0';
                bigAdd(n, one, n);
            }
            if (point) {
                fractionDigits++;
            }
            if (significant > 0 || c != '0') {
                significant++;
            }
        }
        int exponent = 0;
        if (i < len && (s.charAt(i) == 'e' || s.charAt(i) == 'E')) {
            i++;
            boolean negative = false;
            if (i < len && (s.charAt(i) == '+' || s.charAt(i) == '-')) {
                negative = s.charAt(i) == '-';
                i++;
            }
            for (; i < len && s.charAt(i) >= '0' && s.charAt(i) <= '9'; i++) {
                if (exponent < 214748364) {
                    exponent = exponent * 10 + (s.charAt(i) - '0');
                }
            }
            if (negative) {
                exponent = -exponent;
            }
        }
        int decimalExponent = exponent - fractionDigits;
        if (i < len) {
            char c = s.charAt(i);
            if (c == 'd' || c == 'D' || c == 'f' || c == 'F') {
                i++;
            }
        }
        if (i < len) {
            throw new NumberFormatException();
        }
        if (significant == 0) {
            return signed(0, 0, signHigh);
        }
        int h = decimalExponent + significant;
        if (h < -324) {
            return signed(0, 0, signHigh);
        }
        if (h > 309) {
            return signed(0x7ff00000, 0, signHigh);
        }
        for (int k = decimalExponent; k > 0; k--) {
            bigMulSmall(n, 10);
        }
        for (int k = decimalExponent; k < 0; k++) {
            bigMulSmall(d, 10);
        }
        int binaryExponent = 0;
        while (binaryExponent > -1021 && bigCompare(n, d) < 0) {
            bigMulSmall(n, 2);
            binaryExponent--;
        }
        while (binaryExponent < 1025 && bigCompare(n, d) >= 0) {
            bigMulSmall(d, 2);
            binaryExponent++;
        }
        int bits = 53;
        if (floatPrecision) {
            bits = binaryExponent < -125 ? binaryExponent + 149 : 24;
        }
        long mant = 0;
        if (bits >= 0) {
            for (int left = bits; left > 0;) {
                int g = left < 3 ? left : 3;
                bigMulSmall(n, 1 << g);
                mant = (mant << g) + bigQuotientDigit(n, d);
                left -= g;
            }
        } else {
            bits = 0;
        }
        int[] twice = bigFromLong(capacity, 0);
        bigAdd(n, n, twice);
        if (bigCompare(twice, d) + ((int) mant & 1) > 0) {
            mant++;
        }
        mant <<= 53 - bits;
        if (mant >= 0x0020000000000000L) {
            mant = 0x0010000000000000L;
            binaryExponent++;
        }
        if (binaryExponent >= 1025) {
            return signed(0x7ff00000, 0, signHigh);
        }
        int hi = (int) (mant >> 32) + ((binaryExponent + 1021) << 20);
        return signed(hi, (int) mant, signHigh);
    }

    /** The double of the two words with the sign bit or-ed into the high word. */
    private static double signed(int hi, int lo, int signHigh) {
        return rawBitsToDouble(((long) (hi | signHigh) << 32) | (lo & 0xffffffffL));
    }

    /** A BigNat of capacity limbs holding the non-negative v. */
    private static int[] bigFromLong(int capacity, long v) {
        int[] a = new int[capacity + 1];
        int n = 0;
        while (v != 0) {
            a[++n] = (int) v & LIMB_MASK;
            v >>>= LIMB_BITS;
        }
        a[0] = n;
        return a;
    }

    /** r = a + b limb by limb with a carry (r may be a or b). */
    private static void bigAdd(int[] a, int[] b, int[] r) {
        int na = a[0];
        int nb = b[0];
        int n = na > nb ? na : nb;
        int carry = 0;
        for (int i = 1; i <= n; i++) {
            int sum = (i <= na ? a[i] : 0) + (i <= nb ? b[i] : 0) + carry;
            r[i] = sum & LIMB_MASK;
            carry = sum >>> LIMB_BITS;
        }
        if (carry != 0) {
            n++;
            r[n] = carry;
        }
        r[0] = n;
    }

    /** a = a * m in place for a small m. */
    private static void bigMulSmall(int[] a, int m) {
        int n = a[0];
        int carry = 0;
        for (int i = 1; i <= n; i++) {
            int product = m * a[i] + carry;
            a[i] = product & LIMB_MASK;
            carry = product >>> LIMB_BITS;
        }
        if (carry != 0) {
            n++;
            a[n] = carry;
            a[0] = n;
        }
    }

    /** The sign of a - b: the difference of the limb counts, else of the first differing limb from the top. */
    private static int bigCompare(int[] a, int[] b) {
        int n = a[0];
        if (n != b[0]) {
            return n - b[0];
        }
        for (int i = n; i > 0; i--) {
            if (a[i] != b[i]) {
                return a[i] - b[i];
            }
        }
        return 0;
    }

    /** Subtracts s from r while r >= s; returns how often (r keeps the remainder). */
    private static int bigQuotientDigit(int[] r, int[] s) {
        int q = 0;
        while (bigCompare(r, s) >= 0) {
            int nr = r[0];
            int ns = s[0];
            int borrow = 0;
            int top = 0;
            for (int i = 1; i <= nr; i++) {
                int diff = r[i] - (i <= ns ? s[i] : 0) - borrow;
                borrow = diff < 0 ? 1 : 0;
                diff &= LIMB_MASK;
                r[i] = diff;
                if (diff != 0) {
                    top = i;
                }
            }
            r[0] = top;
            q++;
        }
        return q;
    }
}

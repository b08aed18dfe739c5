/*
 * The numeric functions of CLDC. floor, ceil and sqrt work on the bits of their argument
 * (sqrt is an exact bit-by-bit root, correctly rounded); sin, cos and tan reduce the argument
 * by pi/2 (in four parts for moderate arguments, exactly through the bits of 2/pi for large
 * ones) and evaluate Taylor polynomials of degree 19 and 20 on [-pi/4, pi/4].
 */
package java.lang;

public final class Math {
    /** The base of the natural logarithms. */
    public static final double E = 2.718281828459045;
    /** The ratio of a circle's circumference to its diameter. */
    public static final double PI = 3.141592653589793;

    // pi/2 in parts: the first 33 bits, the next 33 bits, the next 33 bits and the rest.
    private static final double PIO2_1 = 1.57079632673412561417e+00;
    private static final double PIO2_2 = 6.07710050630396597660e-11;
    private static final double PIO2_3 = 2.02226624871116645580e-21;
    private static final double PIO2_3T = 8.47842766036889956997e-32;
    private static final double TWO_OVER_PI = 6.36619772367581382433e-01;
    private static final double PIO2 = 1.5707963267948966;
    /** Below this magnitude the quadrant count fits 19 bits and the three-part reduction is exact. */
    private static final double SMALL_REDUCTION_LIMIT = 823549.0;

    /** The first 1216 bits of 2/pi after the binary point, most significant first. */
    private static final int[] TWO_OVER_PI_BITS = {
        0xa2f9836e, 0x4e441529, 0xfc2757d1, 0xf534ddc0, 0xdb629599, 0x3c439041, 0xfe5163ab, 0xdebbc561,
        0xb7246e3a, 0x424dd2e0, 0x06492eea, 0x09d1921c, 0xfe1deb1c, 0xb129a73e, 0xe88235f5, 0x2ebb4484,
        0xe99c7026, 0xb45f7e41, 0x3991d639, 0x835339f4, 0x9c845f8b, 0xbdf9283b, 0x1ff897ff, 0xde05980f,
        0xef2f118b, 0x5a0a6d1f, 0x6d367ecf, 0x27cb09b7, 0x4f463f66, 0x9e5fea2d, 0x7527bac7, 0xebe5f17b,
        0x3d0739f7, 0x8a5292ea, 0x6bfb5fb1, 0x1f8d5d08, 0x56033046, 0xfc7b6bab,
    };

    /** No instances. */
    private Math() {
    }

    /** |a|; the most negative int stays as it is. */
    public static int abs(int a) {
        return a < 0 ? -a : a;
    }

    /** |a|; the most negative long stays as it is. */
    public static long abs(long a) {
        return a < 0 ? -a : a;
    }

    /** a with the sign bit cleared (also for NaN and -0.0). */
    public static float abs(float a) {
        return Float.intBitsToFloat(Float.floatToIntBits(a) & 0x7fffffff);
    }

    /** a with the sign bit cleared (also for NaN and -0.0). */
    public static double abs(double a) {
        return Double.longBitsToDouble(Double.doubleToLongBits(a) & 0x7fffffffffffffffL);
    }

    /** The larger of a and b. */
    public static int max(int a, int b) {
        return a >= b ? a : b;
    }

    /** The larger of a and b. */
    public static long max(long a, long b) {
        return a >= b ? a : b;
    }

    /** The larger of a and b; NaN when either is NaN; +0.0 above -0.0. */
    public static float max(float a, float b) {
        return (float) max((double) a, (double) b);
    }

    /** The larger of a and b; NaN when either is NaN; +0.0 above -0.0. */
    public static double max(double a, double b) {
        if (a != a) {
            return a;
        }
        if (b != b) {
            return b;
        }
        if (a == 0.0 && b == 0.0) {
            return 1.0 / a > 0 ? a : b;
        }
        return a >= b ? a : b;
    }

    /** The smaller of a and b. */
    public static int min(int a, int b) {
        return a <= b ? a : b;
    }

    /** The smaller of a and b. */
    public static long min(long a, long b) {
        return a <= b ? a : b;
    }

    /** The smaller of a and b; NaN when either is NaN; -0.0 below +0.0. */
    public static float min(float a, float b) {
        return (float) min((double) a, (double) b);
    }

    /** The smaller of a and b; NaN when either is NaN; -0.0 below +0.0. */
    public static double min(double a, double b) {
        if (a != a) {
            return a;
        }
        if (b != b) {
            return b;
        }
        if (a == 0.0 && b == 0.0) {
            return 1.0 / a < 0 ? a : b;
        }
        return a <= b ? a : b;
    }

    /** The largest integral value not above a. */
    public static double floor(double a) {
        if (a != a || a == 0.0 || a >= 1.0E16 || a <= -1.0E16) {
            return a;
        }
        long l = (long) a;
        if ((double) l > a) {
            l--;
        }
        return (double) l;
    }

    /** The smallest integral value not below a (-floor(-a), so ceil(-0.5) is -0.0). */
    public static double ceil(double a) {
        return -floor(-a);
    }

    /** a in degrees. */
    public static double toDegrees(double angrad) {
        return angrad * 180.0 / PI;
    }

    /** a in radians. */
    public static double toRadians(double angdeg) {
        return angdeg / 180.0 * PI;
    }

    /**
     * The correctly rounded square root: the mantissa (made to have an even exponent) is rooted
     * bit by bit to 54 bits and rounded on the last bit and the remainder.
     */
    public static double sqrt(double a) {
        if (a != a || a == 0.0 || a == Double.POSITIVE_INFINITY) {
            return a;
        }
        if (a < 0) {
            return Double.longBitsToDouble(0x7ff8000000000000L);
        }
        long bits = Double.doubleToLongBits(a);
        int biased = (int) (bits >>> 52);
        long m = bits & 0x000fffffffffffffL;
        int e;
        if (biased == 0) {
            e = -1074;
            while ((m & 0x0010000000000000L) == 0) {
                m <<= 1;
                e--;
            }
        } else {
            m |= 0x0010000000000000L;
            e = biased - 1075;
        }
        if ((e & 1) != 0) {
            m <<= 1;
            e--;
        }
        long root = 0;
        long rem = 0;
        for (int pair = 26; pair >= -27; pair--) {
            long two = pair >= 0 ? (m >>> (2 * pair)) & 3 : 0;
            rem = (rem << 2) | two;
            long trial = (root << 2) | 1;
            if (rem >= trial) {
                rem -= trial;
                root = (root << 1) | 1;
            } else {
                root <<= 1;
            }
        }
        long mant = root >>> 1;
        if ((root & 1) != 0 && (rem != 0 || (mant & 1) != 0)) {
            mant++;
        }
        int exp = e / 2 - 26;
        if (mant >= 0x0020000000000000L) {
            mant >>>= 1;
            exp++;
        }
        return Double.longBitsToDouble(((long) (exp + 52 + 1023) << 52) | (mant & 0x000fffffffffffffL));
    }

    /** The sine of a (radians). */
    public static double sin(double a) {
        return trig(a, 0);
    }

    /** The cosine of a (radians). */
    public static double cos(double a) {
        return trig(a, 1);
    }

    /** The tangent of a (radians). */
    public static double tan(double a) {
        return trig(a, 2);
    }

    /**
     * Sine (mode 0), cosine (1) or tangent (2): a tiny argument answers at once, a non-finite one
     * gives NaN; otherwise the quadrant q and the remainder r in [-pi/4, pi/4] select a kernel.
     */
    private static double trig(double x, int mode) {
        if (x != x || x == Double.POSITIVE_INFINITY || x == Double.NEGATIVE_INFINITY) {
            return Double.NaN;
        }
        if (x < 1.4901161193847656E-8 && x > -1.4901161193847656E-8) {
            return mode == 1 ? 1.0 : x;
        }
        double r;
        int q;
        if (x < SMALL_REDUCTION_LIMIT && x > -SMALL_REDUCTION_LIMIT) {
            double n = floor(x * TWO_OVER_PI + 0.5);
            r = x - n * PIO2_1;
            r -= n * PIO2_2;
            r -= n * PIO2_3;
            r -= n * PIO2_3T;
            q = (int) (long) (n - 4.0 * floor(n / 4.0));
        } else {
            int[] quadrant = new int[1];
            r = reduceLarge(x, quadrant);
            q = quadrant[0];
        }
        if (mode == 2) {
            double s = sinKernel(r);
            double c = cosKernel(r);
            return (q & 1) == 0 ? s / c : -c / s;
        }
        q = (q + mode) & 3;
        switch (q) {
        case 0:
            return sinKernel(r);
        case 1:
            return cosKernel(r);
        case 2:
            return -sinKernel(r);
        default:
            return -cosKernel(r);
        }
    }

    /**
     * Reduces a large x exactly: x * 2/pi is formed modulo 4 from the 53-bit mantissa and a
     * 192-bit window of the bits of 2/pi (the bits before the window only add multiples of 4);
     * returns the remainder in radians and stores the nearest quadrant count modulo 4.
     */
    private static double reduceLarge(double x, int[] quadrant) {
        long bits = Double.doubleToLongBits(x);
        long m = (bits & 0x000fffffffffffffL) | 0x0010000000000000L;
        int e = (int) ((bits >>> 52) & 0x7ff) - 1075;
        int first = e >= 2 ? e - 1 : 1;
        int[] w = new int[6];
        int p = first - 1;
        int word = p >>> 5;
        int shift = p & 31;
        for (int j = 0; j < 6; j++) {
            int hi = TWO_OVER_PI_BITS[word + j];
            int lo = TWO_OVER_PI_BITS[word + j + 1];
            w[5 - j] = shift == 0 ? hi : (hi << shift) | (lo >>> (32 - shift));
        }
        int[] product = new int[8];
        long[] mm = {m & 0xffffffffL, m >>> 32};
        for (int i = 0; i < 2; i++) {
            long carry = 0;
            for (int j = 0; j < 6; j++) {
                long t = mm[i] * (w[j] & 0xffffffffL) + (product[i + j] & 0xffffffffL) + carry;
                product[i + j] = (int) t;
                carry = t >>> 32;
            }
            product[i + 6] = (int) carry;
        }
        int k = first + 191 - e;
        int n = bitsAt(product, k, 2);
        long hi = ((long) bitsAt(product, k - 32, 32) << 32) | (bitsAt(product, k - 64, 32) & 0xffffffffL);
        long lo = ((long) bitsAt(product, k - 96, 32) << 32) | (bitsAt(product, k - 128, 32) & 0xffffffffL);
        if (hi < 0) {
            n = (n + 1) & 3;
            lo = -lo;
            hi = lo == 0 ? -hi : ~hi;
            double f = -(unsigned(hi) * 5.421010862427522E-20 + unsigned(lo) * 2.938735877055719E-39);
            return finishLarge(x, f, n, quadrant);
        }
        double f = unsigned(hi) * 5.421010862427522E-20 + unsigned(lo) * 2.938735877055719E-39;
        return finishLarge(x, f, n, quadrant);
    }

    /** The remainder f (a fraction of a quarter turn) in radians, with the sign of x applied. */
    private static double finishLarge(double x, double f, int n, int[] quadrant) {
        double r = f * PIO2;
        if (x < 0) {
            quadrant[0] = (-n) & 3;
            return -r;
        }
        quadrant[0] = n;
        return r;
    }

    /** count bits of the little-endian number a starting at bit position pos (0 below it). */
    private static int bitsAt(int[] a, int pos, int count) {
        long v = 0;
        for (int i = count - 1; i >= 0; i--) {
            int b = pos + i;
            int bit = b < 0 ? 0 : (a[b >>> 5] >>> (b & 31)) & 1;
            v = (v << 1) | bit;
        }
        return (int) v;
    }

    /** The unsigned value of v as a double. */
    private static double unsigned(long v) {
        return (double) (v >>> 1) * 2.0 + (double) (v & 1);
    }

    /** sin r for |r| <= pi/4: r - r^3/3! + ... - r^19/19!. */
    private static double sinKernel(double r) {
        double z = r * r;
        double p = -8.22063524662433E-18;
        p = 2.8114572543455206E-15 + z * p;
        p = -7.647163731819816E-13 + z * p;
        p = 1.6059043836821613E-10 + z * p;
        p = -2.505210838544172E-8 + z * p;
        p = 2.7557319223985893E-6 + z * p;
        p = -1.984126984126984E-4 + z * p;
        p = 8.333333333333333E-3 + z * p;
        p = -0.16666666666666666 + z * p;
        return r + r * z * p;
    }

    /** cos r for |r| <= pi/4: 1 - r^2/2! + ... + r^20/20!. */
    private static double cosKernel(double r) {
        double z = r * r;
        double p = 4.110317623312165E-19;
        p = -1.5619206968586225E-16 + z * p;
        p = 4.779477332387385E-14 + z * p;
        p = -1.1470745597729725E-11 + z * p;
        p = 2.08767569878681E-9 + z * p;
        p = -2.755731922398589E-7 + z * p;
        p = 2.48015873015873E-5 + z * p;
        p = -1.388888888888889E-3 + z * p;
        p = 4.1666666666666664E-2 + z * p;
        p = -0.5 + z * p;
        return 1.0 + z * p;
    }
}

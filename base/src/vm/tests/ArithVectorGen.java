// Writes the arithmetic test vectors of the runtime's Java arithmetic routines, computed by
// the host JVM: one line per case, "op operand... result", every value in hexadecimal (float
// and double values as their bit patterns, results with NaNs in canonical form).
// Run: java ArithVectorGen.java > arith_vectors.txt
import java.io.PrintStream;
import java.util.Random;

public class ArithVectorGen {
    static final PrintStream out = System.out;
    static final Random random = new Random(20261214L);

    static final int[] INTS = {0, 1, -1, 2, -2, 3, 7, -7, 10, 16, 255, 65535, 65536, 0x7fffffff,
        0x80000000, 0x80000001, 0x7ffffffe, 12345678, -12345678, 1 << 30, -(1 << 30)};
    static final long[] LONGS = {0L, 1L, -1L, 2L, -2L, 7L, -7L, 63L, 64L, 0xffffffffL,
        0x100000000L, -0x100000000L, 0x7fffffffffffffffL, 0x8000000000000000L,
        0x8000000000000001L, 0x123456789abcdefL, -0x123456789abcdefL, 0x7fffffffL,
        0x80000000L, 10000000000L, 0x10000L, 0x1ffffffffffffL};
    static final float[] FLOATS = {0f, -0f, 1f, -1f, 0.5f, -0.5f, 1.5f, 2.5f, 3f, 0.1f,
        Float.MIN_VALUE, -Float.MIN_VALUE, 1.1754942E-38f, Float.MIN_NORMAL, Float.MAX_VALUE,
        -Float.MAX_VALUE, Float.POSITIVE_INFINITY, Float.NEGATIVE_INFINITY, Float.NaN,
        Float.intBitsToFloat(0x7f800001), Float.intBitsToFloat(0xffc12345), 1e10f, -1e10f,
        2147483648f, -2147483648f, 9.223372E18f, 1e20f, 16777217f, 3.4e-39f};
    static final double[] DOUBLES = {0d, -0d, 1d, -1d, 0.5d, -0.5d, 1.5d, 2.5d, 3d, 0.1d,
        Double.MIN_VALUE, -Double.MIN_VALUE, Double.MIN_NORMAL, 2.225073858507201E-308,
        Double.MAX_VALUE, -Double.MAX_VALUE, Double.POSITIVE_INFINITY,
        Double.NEGATIVE_INFINITY, Double.NaN, Double.longBitsToDouble(0x7ff0000000000001L),
        Double.longBitsToDouble(0xfff8123456789abcL), 1e10, -1e10, 2147483647.9,
        -2147483648.5, 2147483648.0, 9.223372036854776E18, -9.223372036854776E18, 1e300,
        3.4028235677973366E38, 1.401298464324817E-45, 7.006492321624085E-46, 1e-320};

    static String h(int v) { return Integer.toHexString(v); }
    static String h(long v) { return Long.toHexString(v); }
    static String h(float v) { return Integer.toHexString(Float.floatToRawIntBits(v)); }
    static String h(double v) { return Long.toHexString(Double.doubleToRawLongBits(v)); }
    static String r(float v) { return Integer.toHexString(Float.floatToIntBits(v)); }
    static String r(double v) { return Long.toHexString(Double.doubleToLongBits(v)); }

    static int[] ints() {
        int[] v = new int[INTS.length + 40];
        System.arraycopy(INTS, 0, v, 0, INTS.length);
        for (int i = INTS.length; i < v.length; i++) {
            v[i] = (i & 1) == 0 ? random.nextInt() : random.nextInt(2000) - 1000;
        }
        return v;
    }

    static long[] longs() {
        long[] v = new long[LONGS.length + 40];
        System.arraycopy(LONGS, 0, v, 0, LONGS.length);
        for (int i = LONGS.length; i < v.length; i++) {
            switch (i % 3) {
                case 0: v[i] = random.nextLong(); break;
                case 1: v[i] = random.nextInt(); break;
                default: v[i] = random.nextLong() >> random.nextInt(64); break;
            }
        }
        return v;
    }

    static float[] floats() {
        float[] v = new float[FLOATS.length + 40];
        System.arraycopy(FLOATS, 0, v, 0, FLOATS.length);
        for (int i = FLOATS.length; i < v.length; i++) {
            v[i] = (i & 1) == 0 ? Float.intBitsToFloat(random.nextInt())
                : (float) ((random.nextDouble() - 0.5) * Math.pow(2, random.nextInt(80) - 40));
        }
        return v;
    }

    static double[] doubles() {
        double[] v = new double[DOUBLES.length + 40];
        System.arraycopy(DOUBLES, 0, v, 0, DOUBLES.length);
        for (int i = DOUBLES.length; i < v.length; i++) {
            v[i] = (i & 1) == 0 ? Double.longBitsToDouble(random.nextLong())
                : (random.nextDouble() - 0.5) * Math.pow(2, random.nextInt(200) - 100);
        }
        return v;
    }

    public static void main(String[] args) {
        int[] is = ints();
        for (int a : is) {
            for (int b : is) {
                if (b != 0) {
                    out.println("idiv " + h(a) + " " + h(b) + " " + h(a / b));
                    out.println("irem " + h(a) + " " + h(b) + " " + h(a % b));
                }
            }
            out.println("i2f " + h(a) + " " + r((float) a));
            out.println("i2d " + h(a) + " " + r((double) a));
        }
        long[] ls = longs();
        for (long a : ls) {
            for (long b : ls) {
                if (b != 0) {
                    out.println("ldiv " + h(a) + " " + h(b) + " " + h(a / b));
                    out.println("lrem " + h(a) + " " + h(b) + " " + h(a % b));
                }
                out.println("lmul " + h(a) + " " + h(b) + " " + h(a * b));
                out.println("ladd " + h(a) + " " + h(b) + " " + h(a + b));
                out.println("lsub " + h(a) + " " + h(b) + " " + h(a - b));
                out.println("lcmp " + h(a) + " " + h(b) + " " + h(a < b ? -1 : a > b ? 1 : 0));
            }
            for (int c : new int[] {0, 1, 31, 32, 33, 63, 64, 65, -1, 127, 0x80000000}) {
                out.println("lshl " + h(a) + " " + h(c) + " " + h(a << c));
                out.println("lshr " + h(a) + " " + h(c) + " " + h(a >> c));
                out.println("lushr " + h(a) + " " + h(c) + " " + h(a >>> c));
            }
            out.println("lneg " + h(a) + " " + h(-a));
            out.println("l2f " + h(a) + " " + r((float) a));
            out.println("l2d " + h(a) + " " + r((double) a));
        }
        float[] fs = floats();
        for (float a : fs) {
            for (float b : fs) {
                out.println("fadd " + h(a) + " " + h(b) + " " + r(a + b));
                out.println("fsub " + h(a) + " " + h(b) + " " + r(a - b));
                out.println("fmul " + h(a) + " " + h(b) + " " + r(a * b));
                out.println("fdiv " + h(a) + " " + h(b) + " " + r(a / b));
                out.println("frem " + h(a) + " " + h(b) + " " + r(a % b));
                out.println("fcmpl " + h(a) + " " + h(b) + " " + h(a > b ? 1 : a == b ? 0 : -1));
                out.println("fcmpg " + h(a) + " " + h(b) + " " + h(a < b ? -1 : a == b ? 0 : 1));
            }
            out.println("f2i " + h(a) + " " + h((int) a));
            out.println("f2l " + h(a) + " " + h((long) a));
            out.println("f2d " + h(a) + " " + r((double) a));
            out.println("fneg " + h(a) + " " + r(-a));
        }
        // Additions of operands whose exponents lie 0 to 70 binary places apart, where the
        // alignment shift and the sticky bit decide the rounding.
        for (int i = 0; i < 3000; i++) {
            int k = i % 71;
            double a = (random.nextDouble() + 0.5) * (random.nextBoolean() ? 1 : -1);
            double b = (random.nextDouble() + 0.5) * Math.pow(2, -k) * (random.nextBoolean() ? 1 : -1);
            out.println("dadd " + h(a) + " " + h(b) + " " + r(a + b));
            out.println("dsub " + h(b) + " " + h(a) + " " + r(b - a));
            float fa = (float) a * 1e-30f, fb = (float) b * 1e-30f;
            out.println("fadd " + h(fa) + " " + h(fb) + " " + r(fa + fb));
            out.println("fsub " + h(fb) + " " + h(fa) + " " + r(fb - fa));
        }
        double[] ds = doubles();
        for (double a : ds) {
            for (double b : ds) {
                out.println("dadd " + h(a) + " " + h(b) + " " + r(a + b));
                out.println("dsub " + h(a) + " " + h(b) + " " + r(a - b));
                out.println("dmul " + h(a) + " " + h(b) + " " + r(a * b));
                out.println("ddiv " + h(a) + " " + h(b) + " " + r(a / b));
                out.println("drem " + h(a) + " " + h(b) + " " + r(a % b));
                out.println("dcmpl " + h(a) + " " + h(b) + " " + h(a > b ? 1 : a == b ? 0 : -1));
                out.println("dcmpg " + h(a) + " " + h(b) + " " + h(a < b ? -1 : a == b ? 0 : 1));
            }
            out.println("d2i " + h(a) + " " + h((int) a));
            out.println("d2l " + h(a) + " " + h((long) a));
            out.println("d2f " + h(a) + " " + r((float) a));
            out.println("dneg " + h(a) + " " + r(-a));
        }
    }
}

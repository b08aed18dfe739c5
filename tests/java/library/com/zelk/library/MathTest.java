/*
 * Math of the library (compiled from its sources on the host) against StrictMath: floor, ceil
 * and sqrt exactly, the trigonometric functions within a few units in the last place, and
 * the special values the library defines.
 */
package com.zelk.library;

import static com.zelk.library.LibraryCopies.call;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.Random;
import org.junit.jupiter.api.Test;

class MathTest {
    static final Class<?>[] D = {double.class};
    static final Class<?>[] DD = {double.class, double.class};

    /** Calls a one-argument function of the copied Math. */
    static double math(String name, double x) throws Throwable {
        return (Double) call("Math", name, D, x);
    }

    /** Equal bit patterns (any NaN for an expected NaN). */
    static void assertSameBits(double expected, double actual, String what) {
        if (Double.isNaN(expected)) {
            assertTrue(Double.isNaN(actual), what + ": expected NaN got " + actual);
            return;
        }
        assertEquals(Double.doubleToRawLongBits(expected), Double.doubleToRawLongBits(actual),
                what + ": expected " + expected + " got " + actual);
    }

    /** Random doubles over every exponent, and some edges. */
    static double[] samples(long seed, int n) {
        Random r = new Random(seed);
        double[] v = new double[n];
        for (int i = 0; i < n; i++) {
            v[i] = Double.longBitsToDouble(r.nextLong());
        }
        return v;
    }

    @Test
    void sqrtIsCorrectlyRounded() throws Throwable {
        for (double x : samples(1, 20000)) {
            assertSameBits(StrictMath.sqrt(x), math("sqrt", x), "sqrt " + x);
        }
        double[] edges = {-1.0, -0.0, 0.0, Double.POSITIVE_INFINITY, 4.0, 2.0, Double.MIN_VALUE, Double.MAX_VALUE,
            Double.MIN_NORMAL, 1.0 - Math.ulp(1.0)};
        for (double x : edges) {
            assertSameBits(StrictMath.sqrt(x), math("sqrt", x), "sqrt " + x);
        }
        assertEquals(0x7ff8000000000000L, Double.doubleToRawLongBits(math("sqrt", -1.0)));
    }

    @Test
    void floorAndCeilMatch() throws Throwable {
        Random r = new Random(2);
        for (int i = 0; i < 20000; i++) {
            double x = (r.nextDouble() - 0.5) * Math.pow(10, r.nextInt(40) - 20);
            assertSameBits(StrictMath.floor(x), math("floor", x), "floor " + x);
            assertSameBits(StrictMath.ceil(x), math("ceil", x), "ceil " + x);
        }
        double[] edges = {-0.5, 0.5, -0.0, 0.0, 1.0E17, -1.0E17, 1.0E16 - 1, -1.0E-300, Double.NaN, 
            Double.NEGATIVE_INFINITY, 4503599627370495.5, -4503599627370495.5};
        for (double x : edges) {
            assertSameBits(StrictMath.floor(x), math("floor", x), "floor " + x);
            assertSameBits(StrictMath.ceil(x), math("ceil", x), "ceil " + x);
        }
    }

    @Test
    void minMaxAbsOrderSignedZerosAndNaN() throws Throwable {
        assertSameBits(-0.0, (Double) call("Math", "min", DD, 0.0, -0.0), "min(0, -0)");
        assertSameBits(-0.0, (Double) call("Math", "min", DD, -0.0, 0.0), "min(-0, 0)");
        assertSameBits(0.0, (Double) call("Math", "max", DD, -0.0, 0.0), "max(-0, 0)");
        assertTrue(Double.isNaN((Double) call("Math", "min", DD, Double.NaN, 1.0)));
        assertTrue(Double.isNaN((Double) call("Math", "max", DD, 1.0, Double.NaN)));
        assertSameBits(0.0, math("abs", -0.0), "abs(-0)");
        assertEquals(Integer.MIN_VALUE, call("Math", "abs", new Class<?>[] {int.class}, Integer.MIN_VALUE));
        assertEquals(0.0f, (Float) call("Math", "abs", new Class<?>[] {float.class}, -0.0f));
        assertEquals(1.0f / 0.0f, 1.0f / (Float) call("Math", "abs", new Class<?>[] {float.class}, -0.0f));
    }

    @Test
    void trigonometryIsWithinAFewUlps() throws Throwable {
        Random r = new Random(3);
        for (int i = 0; i < 20000; i++) {
            double x = (r.nextDouble() - 0.5) * Math.pow(2, r.nextInt(24) - 8);
            assertClose(StrictMath.sin(x), math("sin", x), "sin " + x);
            assertClose(StrictMath.cos(x), math("cos", x), "cos " + x);
            assertClose(StrictMath.tan(x), math("tan", x), "tan " + x);
        }
        for (int i = 0; i < 20000; i++) {
            double x = (r.nextBoolean() ? 1 : -1) * r.nextDouble() * Math.pow(2, 19 + r.nextInt(1005));
            assertClose(StrictMath.sin(x), math("sin", x), "sin " + x);
            assertClose(StrictMath.cos(x), math("cos", x), "cos " + x);
            assertClose(StrictMath.tan(x), math("tan", x), "tan " + x);
        }
        double[] hard = {1.0E22, 5.319372648326541E255, 6381956970095103.0 * Math.pow(2, 797), Double.MAX_VALUE, 823549.0,
            -823549.0, 823548.9, 1.0E300};
        for (double x : hard) {
            assertClose(StrictMath.sin(x), math("sin", x), "sin " + x);
            assertClose(StrictMath.cos(x), math("cos", x), "cos " + x);
        }
        assertSameBits(1.0E-9, math("sin", 1.0E-9), "sin 1e-9");
        assertSameBits(1.0, math("cos", 1.0E-9), "cos 1e-9");
        assertTrue(Double.isNaN(math("sin", Double.NaN)));
        assertTrue(Double.isNaN(math("cos", Double.POSITIVE_INFINITY)));
        assertTrue(Double.isNaN(math("tan", Double.NEGATIVE_INFINITY)));
    }

    /** Within 4 ulps of the expected value, or 2.5e-16 absolute for results near zero. */
    static void assertClose(double expected, double actual, String what) {
        double tolerance = Math.max(4 * Math.ulp(expected), 2.5e-16);
        assertTrue(Math.abs(expected - actual) <= tolerance, what + ": expected " + expected + " got " + actual);
    }

    @Test
    void degreesAndRadians() throws Throwable {
        for (double x : new double[] {0.0, 1.0, -45.0, 180.0, 1.0E300, 3.0E-300}) {
            assertSameBits(x * 180.0 / Math.PI, math("toDegrees", x), "toDegrees " + x);
            assertSameBits(x / 180.0 * Math.PI, math("toRadians", x), "toRadians " + x);
        }
    }
}

/*
 * Arithmetic where Java's rules are strict, as compiled code computes it: overflowing
 * division, shift counts masked to the operand's width, float and double conversions that
 * saturate or give 0 for NaN, and NaN comparisons that are false in every direction.
 */
package com.zelk.vmtests;

public final class ArithmeticTest implements VmTest {
    /** Values read through a field, so that the compiler cannot fold the operations. */
    private static int minInt = Integer.MIN_VALUE;
    private static int minusOne = -1;
    private static long minLong = Long.MIN_VALUE;
    private static long minusOneL = -1L;
    private static int shift33 = 33;
    private static int shiftNeg = -1;
    private static float nanF = Float.NaN;
    private static double nanD = Double.NaN;
    private static double big = 1e20;
    private static double third = 1.0 / 3.0;

    /** Runs the arithmetic checks. */
    public void run(Check c) {
        c.equal(Integer.MIN_VALUE, minInt / minusOne, "int MIN_VALUE / -1");
        c.equal(0, minInt % minusOne, "int MIN_VALUE % -1");
        c.equal(Long.MIN_VALUE, minLong / minusOneL, "long MIN_VALUE / -1");
        c.equal(0L, minLong % minusOneL, "long MIN_VALUE % -1");
        c.equal(-2, -7 / (minusOne * -3), "int division truncates toward zero");
        c.equal(-1, -7 % (minusOne * -3), "int remainder takes the dividend's sign");
        c.equal(-3L, -10L / (minusOneL * -3L), "long division truncates toward zero");
        c.equal(2, 1 << shift33, "int shift count masked to 5 bits");
        c.equal(Integer.MIN_VALUE, 1 << shiftNeg, "int shift by -1 is by 31");
        c.equal(-1, minInt >> 31 + shift33 - 33, "arithmetic right shift keeps the sign");
        c.equal(1, minInt >>> 31 + shift33 - 33, "logical right shift fills zeros");
        c.equal(2L, 1L << (shift33 + 32), "long shift count masked to 6 bits");
        c.equal(0x80000000L, 1L << (shift33 - 2), "long shift across the word boundary");
        c.equal(-1L, minLong >> 63, "long arithmetic shift");
        c.equal(1L, minLong >>> (shift33 + 30), "long logical shift by 63");
        c.equal(0, (int) nanF, "(int) NaN");
        c.equal(0L, (long) nanD, "(long) NaN");
        c.equal(Integer.MAX_VALUE, (int) big, "(int) 1e20 saturates");
        c.equal(Integer.MIN_VALUE, (int) -big, "(int) -1e20 saturates");
        c.equal(Long.MAX_VALUE, (long) (big * big), "(long) 1e40 saturates");
        c.equal(-3, (int) (-3.9 + third - third), "(int) truncates toward zero");
        c.equal(16777216, (int) (float) (16777217 + minusOne + 1), "int to float rounds");
        c.that(!(nanF < 1f) && !(nanF > 1f) && !(nanF == nanF), "float NaN compares false");
        c.that(!(nanD < 1.0) && !(nanD > 1.0) && !(nanD == nanD) && nanD != nanD,
            "double NaN compares false");
        c.that(Float.isNaN((float) nanD), "double NaN to float stays NaN");
        c.that(1.0 / (0.0 * minusOne) < 0, "1 / -0.0 is negative infinity");
        c.equal((int) 'A', (char) (65 + 65536 * (shift33 - 32)), "int to char keeps 16 bits");
        c.equal(-128, (byte) (128 * (shift33 - 32)), "int to byte wraps");
        c.equal(-32768, (short) (32768 * (shift33 - 32)), "int to short wraps");
        c.equal(0x100000000L, (long) (1 << (shift33 - 3)) * 2L * (shift33 - 31), "long multiply");
        c.equal(4294967295L, (long) minusOne & 0xFFFFFFFFL, "int to long sign-extends");
        c.that(Math.abs(third * 3.0 - 1.0) < 1e-15, "double arithmetic");
        c.equal(3, (int) (float) (third * 9.0 + 0.5), "double to float to int");
        c.equal(Long.MIN_VALUE, Long.MIN_VALUE * minusOneL, "long MIN_VALUE * -1");
        c.equal(7L, (minLong + 7L) - minLong, "long add and subtract across the carry");
    }
}

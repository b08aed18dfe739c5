/*
 * Natives reached through generated stubs and the argument block: int, long, float, double,
 * reference and array arguments and results (more argument words than registers, so some
 * come from the caller's stack), the receiver of an instance native, a pending exception, a
 * native that allocates and collects while the caller keeps references in registers (the
 * block and the caller's registers come back updated), and a null reference result that the
 * caller dereferences (NullPointerException, not a crash).
 */
package com.zelk.vmtests;

public final class StubNativeTest implements VmTest {
    private final int tag;

    public StubNativeTest() {
        this(0);
    }

    private StubNativeTest(int tag) {
        this.tag = tag;
    }

    /** a + 2b + 3c + 4d + 5e + 6f: six words, two of them on the caller's stack. */
    private static native int weighInts(int a, int b, int c, int d, int e, int f);

    /** a * b + c, in 64 bits; the long arguments straddle the registers and the stack. */
    private static native long mulAdd(int pad, long a, long b, int c);

    /** f / 2 + g. */
    private static native float halfPlus(float f, float g);

    /** d * by, with an int between them. */
    private static native double scale(double d, int pad, double by);

    /** The sum of the array's elements from off (a reference argument and a result). */
    private static native int sumFrom(int[] array, int off);

    /** The receiver itself (a reference result from an instance native). */
    private native Object self(int ignored);

    /** The second of its arguments. */
    private static native String second(String a, String b);

    /** Leaves an ArithmeticException with the given message pending. */
    private static native int failWith(String message);

    /** Allocates and collects n times, then returns its first argument read from the block. */
    private static native Object churn(Object keep, int n, Object also);

    /** Always null. */
    private static native Object nothing();

    /** Always a null int array. */
    private static native int[] noArray();

    public void run(Check c) throws Throwable {
        c.equal(1 + 4 + 9 + 16 + 25 + 36, weighInts(1, 2, 3, 4, 5, 6), "six int words");
        c.equal(-15 + 18, weighInts(-1, -1, -1, -1, -1, 3), "negative ints");
        c.equal(0x123456789L * 1000L + 7, mulAdd(99, 0x123456789L, 1000L, 7), "long arguments and result");
        c.equal(-1L, mulAdd(0, 1L, -1L, 0), "a negative long");
        c.that(halfPlus(3.0f, 0.25f) == 1.75f, "float arguments and result");
        c.that(scale(1.5, 42, -4.0) == -6.0, "double arguments and result");
        c.that(scale(1e300, 0, 10.0) == 1e301, "large doubles");
        c.equal(2 + 3 + 4, sumFrom(new int[] {1, 2, 3, 4}, 1), "an array argument");
        StubNativeTest t = new StubNativeTest(77);
        c.that(t.self(5) == t, "the receiver comes back");
        c.equal("b", second("a", "b"), "a String result");
        String caught = "nothing";
        try {
            failWith("from the stub");
        } catch (ArithmeticException e) {
            caught = e.getMessage();
        }
        c.equal("from the stub", caught, "the pending exception is thrown at the call");
        keepsReferences(c);
        nulls(c);
    }

    /** References the caller holds across an allocating stub native survive collections. */
    private void keepsReferences(Check c) {
        int[] garbage = new int[64];  // dropped below, so a collection moves what follows it
        garbage = null;
        StubNativeTest a = new StubNativeTest(11);
        int[] b = new int[] {5, 6, 7};
        String s = "held" + b.length;
        for (int round = 0; round < 3; round++) {
            Object back = churn(a, 20, b);
            c.that(back == a, "the block's reference was updated, round " + round);
            c.equal(11, a.tag, "a register reference survives, round " + round);
            c.equal(6, b[1], "an array in a register survives, round " + round);
            c.equal("held3", s, "a String survives, round " + round);
        }
    }

    /** A null result from a stub native is checked where it is used. */
    private void nulls(Check c) {
        String thrown = "nothing";
        try {
            Object o = nothing();
            thrown = "length " + o.toString().length();
        } catch (NullPointerException e) {
            thrown = "npe";
        }
        c.equal("npe", thrown, "calling through a null result");
        thrown = "nothing";
        try {
            int[] a = noArray();
            thrown = "length " + a.length;
        } catch (NullPointerException e) {
            thrown = "npe";
        }
        c.equal("npe", thrown, "the length of a null array result");
        thrown = "nothing";
        try {
            int[] a = noArray();
            a[0] = 1;
        } catch (NullPointerException e) {
            thrown = "npe";
        }
        c.equal("npe", thrown, "a store into a null array result");
    }
}

/*
 * Methods whose first instructions may return at once: an int argument compared with zero, a
 * small constant or another argument under each of the six conditions, returning an argument
 * or a constant, directly or through a jump to the return. That return is taken before the
 * method sets up its frame, so every case must agree with the method's own code, which runs
 * whenever the return is not taken; arguments sit in every argument register, after a
 * receiver and after a long.
 */
package cases;

public class GuardCases {
    private static int lessThanTwo(int a) {
        if (a < 2) {
            return a;
        }
        return a * 3 + 1;
    }

    private static int atLeastSeven(int a) {
        if (a >= 7) {
            return 255;
        }
        return a - 9;
    }

    private static int aboveZero(int a) {
        if (a > 0) {
            return 1000;
        }
        return a ^ 0x55;
    }

    private static int atMostZero(int a) {
        if (a <= 0) {
            return a;
        }
        return a >> 1;
    }

    private static int equalToFour(int a) {
        if (a == 4) {
            return 0;
        }
        return a + 40;
    }

    private static int notZero(int a) {
        if (a != 0) {
            return a;
        }
        return 77;
    }

    /** Every condition against zero and small constants. */
    public static int againstConstants(int n) {
        return lessThanTwo(n) + 3 * atLeastSeven(n) + 5 * aboveZero(n) + 7 * atMostZero(n)
                + 11 * equalToFour(n & 7) + 13 * notZero(n & 3);
    }

    private static int secondBelowThird(int x, int a, int b) {
        if (a < b) {
            return b;
        }
        return x + a - b;
    }

    private static int fourthEqualsFirst(int a, int b, int c, int d) {
        if (d == a) {
            return c;
        }
        return a + b + c + d * 2;
    }

    private static int fourthNotAboveSecond(int a, int b, int c, int d) {
        if (d <= b) {
            return 3;
        }
        return a - b + c - d;
    }

    /** Arguments compared with each other in r1 to r3. */
    public static int againstArguments(int n) {
        int m = n >>> 3;
        return secondBelowThird(n, m & 15, n & 15) + 3 * fourthEqualsFirst(n & 3, m, 9, m & 3)
                + 5 * fourthNotAboveSecond(n, n & 255, 1, m & 255);
    }

    /** The constant has no immediate form: an ordinary branch. */
    private static int belowALargeConstant(int a) {
        if (a < 1001) {
            return a;
        }
        return -a;
    }

    /** A negative constant: an ordinary branch. */
    private static int aboveMinusFive(int a) {
        if (a > -5) {
            return -1;
        }
        return a * a;
    }

    /** A conditional expression: the argument reaches the return through a jump. */
    private static int smallOrHalved(int a) {
        return a < 3 ? a : a / 2 + smallOrHalved(a - 3);
    }

    /** Constants that stay branches, and a jump to the return. */
    public static int otherForms(int n) {
        return belowALargeConstant(n) + 3 * aboveMinusFive(n) + 5 * smallOrHalved(n & 255);
    }

    private final int base;

    private GuardCases(int base) {
        this.base = base;
    }

    /** After the receiver in r0. */
    private int aboveBase(int a) {
        if (a > 8) {
            return a;
        }
        return a + base;
    }

    /** After a long in r0 and r1. */
    private static int afterALong(long x, int a) {
        if (a >= 100) {
            return a;
        }
        return (int) (x >> 3) + a;
    }

    /** Arguments behind a receiver and a long. */
    public static int behindOtherArguments(int n) {
        return new GuardCases(n >>> 4).aboveBase(n & 15) + 3 * afterALong((long) n << 20, n & 255);
    }
}

/*
 * Static methods that call themselves last: the call's result returned at once, or added to
 * an int and returned. Such a call runs as a jump back to the method's start in the same
 * frame, so the cases cover sums that wrap around, arguments that read each other's locals
 * (swapped, or the added value being an argument itself), every int kind of argument up to
 * four words, results of every kind, a return that other branches reach too, an addition that
 * another branch reaches with its own operands, and an exception thrown many jumps deep.
 */
package cases;

public class TailCases {
    /** Recursive Fibonacci: the second call is added last, the first stays a call. */
    private static int fib(int n) {
        return n < 2 ? n : fib(n - 1) + fib(n - 2);
    }

    /** Fibonacci of small numbers, negative ones included (returned as they are). */
    public static int fibonacci(int n) {
        return fib(n % 18) * 31 + fib((n >>> 8) & 7);
    }

    /** The argument itself added last: the jump stores the local the sum reads. */
    private static int triangle(int n) {
        if (n <= 0) {
            return n;
        }
        return n + triangle(n - 1);
    }

    /** A product added last, which wraps around. */
    private static int wrapping(int n) {
        if (n <= 0) {
            return 7;
        }
        return n * 0x10001 * n + wrapping(n - 1);
    }

    /** Sums of up to 2047 terms, some past the int range. */
    public static int sums(int n) {
        return triangle(n & 2047) ^ wrapping((n >>> 11) & 1023);
    }

    /** Euclid's algorithm: the arguments swapped, each read from the other's local. */
    private static int gcd(int a, int b) {
        return b == 0 ? a : gcd(b, a % b);
    }

    /** Greatest common divisors of both signs. */
    public static int gcds(int n) {
        return gcd(n, 1071) * 7 + gcd(n >>> 3, (n & 0xfff) - 2048) + gcd(n, n ^ 0x55);
    }

    /** Four argument words of the narrow kinds, each computed from the others. */
    private static int mix(byte b, short s, char c, boolean z) {
        if (s <= 0) {
            return b + c + (z ? 1 : 0);
        }
        return b + mix((byte) (b + c), (short) (s - 1), (char) (c * 3 + b), !z);
    }

    /** Narrow arguments kept in their ranges across the jumps. */
    public static int narrowArguments(int n) {
        return mix((byte) n, (short) (n & 511), (char) (n >>> 16), (n & 1) != 0);
    }

    /** A long result returned at once. */
    private static long countdown(int n, int acc) {
        return n <= 0 ? (long) acc << 20 : countdown(n - 1, acc * 3 + n);
    }

    /** A reference result returned at once. */
    private static int[] cell(int n, int depth) {
        return depth == 0 ? new int[] {n, depth} : cell(n + depth, depth - 1);
    }

    /** Counted by the void method. */
    private static int bumps;

    /** No result at all. */
    private static void bump(int n) {
        if (n <= 0) {
            return;
        }
        bumps += n;
        bump(n - 1);
    }

    /** Results of other kinds than int. */
    public static int otherResults(int n) {
        bumps = 0;
        bump(n & 255);
        long c = countdown(n & 127, n);
        return (int) (c ^ (c >>> 32)) + cell(n, n & 63)[0] * 3 + bumps;
    }

    /** A constant added last. */
    private static int depthOf(int n, int d) {
        if (d < 0) {
            return 100 / ((n + d + 1) & 7);
        }
        return 1 + depthOf(n, d - 1);
    }

    /** Divides by zero after as many jumps as picked, or returns the depth. */
    public static int thrownDeep(int n) {
        return depthOf(n, n & 1023);
    }

    /** The addition reached by another branch with its own operands. */
    private static int pick(int n, int c) {
        if (n <= 0) {
            return c;
        }
        return n + ((c & 1) == 0 ? pick(n - 1, c >> 1) : pick(n - 2, c * 5 + 7));
    }

    /** Both branches of the choice, in every order. */
    public static int joinedAddition(int n) {
        return pick(n & 255, n >>> 8);
    }

    /** Not static: an ordinary call each time. */
    private int level(int n) {
        return n <= 0 ? 0 : 2 + level(n - 1);
    }

    /** The instance form of a sum. */
    public static int instanceSum(int n) {
        return new TailCases().level(n & 255);
    }
}

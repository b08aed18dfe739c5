/*
 * Arguments that loops use more than the locals: with more locals than registers such an
 * argument trades places with the least used local that has one, so its word moves between
 * the pushed argument area, a register and the locals' frame words.
 */
package cases;

public class HomeCases {
    /** Seven locals besides two arguments; the second bounds and feeds the inner loop. */
    public static int argumentBoundsTheInnerLoop(int a, int n) {
        int s = 0, t = 1, u = 2, v = 3, w = 4, x = 5, y = 6;
        for (int i = 0; i < 6; i++) {
            s += i;
            t ^= s;
            for (int j = 0; j < (n & 15); j++) {
                u += j * n - a;
                v = v * 3 + n;
                w ^= v + n;
            }
            x += u;
            y -= t;
        }
        return s + t + u + v + w + x + y + a;
    }

    /** The later of four argument words weigh most; the first two stay in the frame. */
    public static int lastArgumentsWeighMost(int p, int q, int r, int k) {
        int a = p, b = q, c = 1, d = 2, e = 3, f = 4, g = 5;
        for (int i = 0; i < (k & 7); i++) {
            for (int j = 0; j < 5; j++) {
                c += r * j;
                d ^= c + k;
                r = r * 5 + j;
                k += (r >> 3) & 1;
            }
            e += c;
            f -= d;
        }
        return a + b + c + d + e + f + g + r + k;
    }

    /** A long argument (both words weigh alike) and an int argument used in the loop. */
    public static long wideArgumentInTheLoop(long a, int n) {
        long s = 0;
        int b = 1, c = 2, d = 3, e = 4;
        for (int i = 0; i < (n & 31); i++) {
            s += a ^ i;
            a = (a << 1) | (a >>> 63);
            b += n;
        }
        return s + b + c + d + e + a;
    }

    /** A double argument split between a register and the frame, changed in the loop. */
    public static double doubleArgumentInTheLoop(int n, double x) {
        double s = 0;
        int b = 1, c = 2, d = 3, e = 4, f = 5;
        for (int i = 0; i < (n & 15); i++) {
            s = s + x * i;
            x = x * 0.5 + b;
            b += c;
        }
        return s + x + b + c + d + e + f;
    }

    /** An argument changed in the loop and in a handler that re-enters it. */
    public static int argumentChangedByAHandler(int n, int k) {
        int[] v = new int[3];
        int a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
        for (int i = 0; i < 12; i++) {
            try {
                n += v[(k + i) & 3] + 1;
            } catch (ArrayIndexOutOfBoundsException ex) {
                n = n * 3 + 1;
            }
            a += n;
            b ^= a;
            c += b & 7;
        }
        return n + a + b + c + d + e + f + k;
    }

    /** A reference made from an argument, arguments live across calls and allocations. */
    public static int argumentsAcrossCallsAndAllocations(int n, int k) {
        int a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
        int[] keep = new int[4];
        for (int i = 0; i < (n & 15); i++) {
            int[] fresh = new int[(k & 7) + 1];
            fresh[0] = k + i;
            a += mix(k, fresh[0]) + keep.length;
            keep = fresh;
            b ^= a + k;
            c += b;
            k += 3;
        }
        return a + b + c + d + e + f + k + keep[0];
    }

    static int mix(int x, int y) {
        return x * 31 + y;
    }

    /** An instance method: `this` keeps r4, a later argument takes a local's register. */
    static final class Worker {
        final int seed;

        Worker(int seed) {
            this.seed = seed;
        }

        int run(int a, int b, int n) {
            int s = 0, t = 1, u = 2, v = 3, w = 4;
            for (int i = 0; i < (n & 15); i++) {
                s += b * i + seed;
                t ^= s + b;
            }
            return s + t + u + v + w + a + b + n;
        }

        synchronized int runLocked(int a, int n) {
            int s = 0, t = 1, u = 2, v = 3, w = 4;
            for (int i = 0; i < (n & 15); i++) {
                s += n * i + seed;
                t ^= s;
            }
            return s + t + u + v + w + a;
        }
    }

    /** Instance methods with ranked arguments, plain and synchronized. */
    public static int instanceArguments(int k, int n) {
        Worker w = new Worker(k);
        return w.run(k, n, n + 3) * 31 + w.runLocked(n, k);
    }

    /** Six argument words: the fifth and sixth come from the caller's frame, a long in r2-r3. */
    public static long manyArgumentWords(int a, int b, long c, int d, int n) {
        long s = 0;
        int t = 0, u = 1, v = 2, w = 3, x = 4;
        for (int i = 0; i < (n & 15); i++) {
            s += c + i;
            t += n ^ i;
            c = c * 3 + d;
        }
        return s + t + u + v + w + x + a + b + d;
    }
}

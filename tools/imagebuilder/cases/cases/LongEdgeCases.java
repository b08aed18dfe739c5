/*
 * Long arithmetic over tables of edge operands: carries and borrows across the word boundary,
 * products whose cross terms overflow, every shift count that matters (0, 1, 31, 32, 33, 63
 * and counts that only their low six bits keep), constant counts, compares that differ only in
 * the low word (unsigned there) or only in the sign, and expressions that keep many longs live
 * at once. Each case hashes all results, so one wrong word changes the answer.
 */
package cases;

public class LongEdgeCases {
    static final long[] EDGES = {0L, 1L, -1L, 2L, 0xFFFFFFFFL, 0x80000000L, 0x7FFFFFFFL,
        0x100000000L, -0x100000000L, 0xFFFFFFFF00000000L, Long.MAX_VALUE, Long.MIN_VALUE,
        Long.MIN_VALUE + 1, 12345678901L, -98765432109876L, 0x00000001FFFFFFFFL};
    static final int[] COUNTS = {0, 1, 2, 31, 32, 33, 47, 63, 64, 65, 95, 96, 127, -1, -32, -33,
        Integer.MIN_VALUE, Integer.MAX_VALUE};

    static long mix(long h, long v) {
        return h * 1000003L ^ v;
    }

    public static long addSubtractNegate(long a) {
        long h = 17;
        for (int i = 0; i < EDGES.length; i++) {
            long b = EDGES[i];
            h = mix(h, a + b);
            h = mix(h, a - b);
            h = mix(h, b - a);
            h = mix(h, -b);
        }
        h = mix(h, -a);
        return h;
    }

    public static long multiply(long a) {
        long h = 17;
        for (int i = 0; i < EDGES.length; i++) {
            long b = EDGES[i];
            h = mix(h, a * b);
            h = mix(h, b * b);
            h = mix(h, (a + i) * (b - i));
        }
        return h;
    }

    public static long bitwise(long a) {
        long h = 17;
        for (int i = 0; i < EDGES.length; i++) {
            long b = EDGES[i];
            h = mix(h, a & b);
            h = mix(h, a | b);
            h = mix(h, a ^ b);
            h = mix(h, ~b & a);
        }
        return h;
    }

    public static long variableShifts(long a) {
        long h = 17;
        for (int i = 0; i < COUNTS.length; i++) {
            int s = COUNTS[i];
            h = mix(h, a << s);
            h = mix(h, a >> s);
            h = mix(h, a >>> s);
            for (int j = 0; j < EDGES.length; j += 3) {
                long b = EDGES[j];
                h = mix(h, (b << s) ^ (b >> s) ^ (b >>> s) * 3);
            }
        }
        return h;
    }

    public static long constantShifts(long a) {
        long h = 17;
        h = mix(h, a << 0);
        h = mix(h, a << 1);
        h = mix(h, a << 31);
        h = mix(h, a << 32);
        h = mix(h, a << 33);
        h = mix(h, a << 63);
        h = mix(h, a << 64);
        h = mix(h, a << 65);
        h = mix(h, a >> 0);
        h = mix(h, a >> 1);
        h = mix(h, a >> 31);
        h = mix(h, a >> 32);
        h = mix(h, a >> 33);
        h = mix(h, a >> 63);
        h = mix(h, a >> 64);
        h = mix(h, a >> 97);
        h = mix(h, a >>> 0);
        h = mix(h, a >>> 1);
        h = mix(h, a >>> 31);
        h = mix(h, a >>> 32);
        h = mix(h, a >>> 33);
        h = mix(h, a >>> 63);
        h = mix(h, a >>> 64);
        h = mix(h, a >>> -1);
        return h;
    }

    /** Each compare form, branching and as a value. */
    public static long compares(long a) {
        long h = 17;
        for (int i = 0; i < EDGES.length; i++) {
            long b = EDGES[i];
            int bits = (a < b ? 1 : 0) | (a <= b ? 2 : 0) | (a == b ? 4 : 0) | (a != b ? 8 : 0)
                    | (a > b ? 16 : 0) | (a >= b ? 32 : 0);
            h = mix(h, bits);
            h = mix(h, cmp(a, b));
            h = mix(h, cmp(b, a ^ 1));
        }
        return h;
    }

    static int cmp(long a, long b) {
        return a < b ? -1 : a == b ? 0 : 1;
    }

    /** Many long values live at once, so the operands compete for the scratch registers. */
    public static long manyLive(long a, long b, int s) {
        long c = a * b;
        long d = a - (b << s);
        long e = (a >>> (s + 7)) + (b >> s);
        long f = (c ^ d) * (e | a) + (c - e) * (d & b);
        return f + mix(c, d) * mix(e, a) - (a < b ? c : d) + (s > 0 ? -f : f >>> s);
    }

    /** Results passed straight to a call and returned straight from one. */
    public static long intoCalls(long a, long b) {
        return mix(a + b, a * b) + mix(a << 3, a >>> 40) + cmp(a - b, b - a);
    }

    /** A long accumulated in a loop with all forms, so homes and spills carry the pairs. */
    public static long loop(long a, int n) {
        long x = a;
        long y = ~a;
        for (int i = 0; i < (n & 63); i++) {
            x = x * 6364136223846793005L + 1442695040888963407L;
            y ^= x >>> (i & 63);
            y = (y << 7) | (y >>> 57);
            if (x < y) {
                x -= y;
            }
        }
        return x ^ y;
    }
}

/*
 * The 48-bit linear congruential generator of the Java platform. Every method draws its bits
 * through next, so a subclass that overrides next changes them all.
 */
package java.util;

public class Random {
    private long seed;

    /** A generator seeded from the clock. */
    public Random() {
        this(System.currentTimeMillis());
    }

    /** A generator with the given seed. */
    public Random(long seed) {
        setSeed(seed);
    }

    /** Sets the seed: (seed xor 0x5DEECE66D) masked to 48 bits. */
    public synchronized void setSeed(long seed) {
        this.seed = (seed ^ 0x5deece66dL) & ((1L << 48) - 1);
    }

    /** Steps the generator and returns its top bits. */
    protected synchronized int next(int bits) {
        seed = (seed * 0x5deece66dL + 0xbL) & ((1L << 48) - 1);
        return (int) (seed >>> (48 - bits));
    }

    /** 32 random bits. */
    public int nextInt() {
        return next(32);
    }

    /** A value in 0..n-1 without bias; IllegalArgumentException when n is not positive. */
    public int nextInt(int n) {
        if (n <= 0) {
            throw new IllegalArgumentException();
        }
        if ((n & -n) == n) {
            return (int) ((n * (long) next(31)) >> 31);
        }
        int bits;
        int val;
        do {
            bits = next(31);
            val = bits % n;
        } while (bits - val + (n - 1) < 0);
        return val;
    }

    /** 64 random bits. */
    public long nextLong() {
        return ((long) next(32) << 32) + next(32);
    }

    /** A float in [0, 1). */
    public float nextFloat() {
        return next(24) / ((float) (1 << 24));
    }

    /** A double in [0, 1). */
    public double nextDouble() {
        return (((long) next(26) << 27) + next(27)) / (double) (1L << 53);
    }
}

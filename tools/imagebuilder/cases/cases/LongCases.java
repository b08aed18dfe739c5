/* Long arithmetic, comparisons and conversions through the runtime helpers. */
package cases;

public class LongCases {
    public static long add(long a, long b) { return a + b; }
    public static long sub(long a, long b) { return a - b; }
    public static long mul(long a, long b) { return a * b; }
    public static long div(long a, long b) { return a / b; }
    public static long rem(long a, long b) { return a % b; }
    public static long and(long a, long b) { return a & b; }
    public static long or(long a, long b) { return a | b; }
    public static long xor(long a, long b) { return a ^ b; }
    public static long neg(long a) { return -a; }
    public static long shl(long a, int n) { return a << n; }
    public static long shr(long a, int n) { return a >> n; }
    public static long ushr(long a, int n) { return a >>> n; }
    public static int cmp(long a, long b) { return a < b ? -1 : a == b ? 0 : 2; }
    public static long widen(int a) { return a; }
    public static int narrowLong(long a) { return (int) a; }
    public static long constants(long a) { return a * 3L + 0x123456789abcL - (a >>> 3) + 1L; }

    public static long mixed(int a, long b, int c) {
        long x = b;
        for (int i = 0; i < 5; i++) {
            x = x * 31 + a + i;
            x ^= (long) c << i;
        }
        return x;
    }

    public static long fiveWords(long a, long b, int c) { return a - b * c; }

    public static long sum(int n) {
        long s = 0;
        for (int i = 0; i < (n & 1023); i++) {
            s += (long) i * i;
        }
        return s;
    }
}

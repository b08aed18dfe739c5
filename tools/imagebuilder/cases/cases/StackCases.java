/* The dup and swap forms the compilers emit for chained assignments and compound operators. */
package cases;

public class StackCases {
    int f;
    long g;
    static long sg;
    static int si;

    public static int dupX1(int v) {
        StackCases o = new StackCases();
        int x = o.f = v + 1;
        return x * 3 + o.f;
    }

    public static long dup2X1(long v) {
        StackCases o = new StackCases();
        long x = o.g = v * 5;
        return x + o.g;
    }

    public static int dupX2(int v, int i) {
        int[] a = new int[4];
        int x = a[i & 3] = v - 7;
        return x + a[i & 3] * 2;
    }

    public static long dup2X2(long v, int i) {
        long[] a = new long[4];
        long x = a[i & 3] = v ^ 0x5555;
        return x - a[i & 3] + x;
    }

    public static long compoundLong(long v, int i) {
        long[] a = {1, 2, 3, 4};
        a[i & 3] += v;
        a[(i + 1) & 3] <<= i & 7;
        return a[0] + a[1] + a[2] + a[3];
    }

    public static int compoundInt(int v, int i) {
        int[] a = {1, 2, 3, 4};
        a[i & 3] *= v;
        a[(i + 2) & 3]++;
        si += v;
        si++;
        return a[0] + a[1] + a[2] + a[3] + si;
    }

    public static long staticChain(long v) {
        long x = sg = v + 1;
        sg += x;
        return sg;
    }

    public static int postIncrement(int v) {
        StackCases o = new StackCases();
        o.f = v;
        int a = o.f++;
        int b = ++o.f;
        int[] arr = new int[2];
        int c = arr[1]++;
        return a * 100 + b * 10 + c + o.f + arr[1];
    }

    public static int deepExpression(int a, int b, int c, int d) {
        return (a + (b * (c - (d + (a * (b - (c + (d ^ (a | (b & (c + 1))))))))))) + f(a, b, c, d, a + b, c + d, a - d);
    }

    static int f(int a, int b, int c, int d, int e, int g, int h) {
        return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * g + 7 * h;
    }

    public static double deepDouble(double a, double b) {
        return a * (b + (a - (b * (a + 1.0)))) + g(a, b, a * b);
    }

    static double g(double a, double b, double c) {
        return a - b + c;
    }

    int[] p1 = {1};
    int[] p2 = {1, 2};
    int[] p3 = {1, 2, 3};
    int[] p4 = {};
    int[] p6 = {1, 2, 3, 4, 5, 6, 7};

    /** Six arguments, of which the class-initialisation call spills those held in registers. */
    int spillSix(int x, int depth) {
        int need = x + 2;
        return Counted.count(p1, p2, p3, p4, depth, p6) + need;
    }

    /*
     * Spill homes and outgoing argument words share the frame's lowest words: the sixth
     * argument's spill home is the fifth argument's outgoing word, which must not be written
     * before the sixth is read.
     */
    public static int spilledArguments(int x, int y) {
        return new StackCases().spillSix(x, y & 7);
    }

    static class Counted {
        static int[] weights;

        static {
            weights = new int[] {1, 10, 100, 1000, 10000, 100000};
        }

        static int count(int[] a, int[] b, int[] c, int[] d, int n, int[] e) {
            return a.length * weights[0] + b.length * weights[1] + c.length * weights[2]
                    + d.length * weights[3] + n * weights[4] + e.length * weights[5];
        }
    }
}

/* Float and double arithmetic, comparisons and conversions through the runtime helpers. */
package cases;

public class FloatCases {
    public static float fadd(float a, float b) { return a + b; }
    public static float fmul(float a, float b) { return a * b; }
    public static float fdiv(float a, float b) { return a / b; }
    public static float frem(float a, float b) { return a % b; }
    public static float fneg(float a) { return -a; }
    public static int fcmp(float a, float b) { return a < b ? 1 : a > b ? 2 : a == b ? 3 : 4; }
    public static int f2i(float a) { return (int) a; }
    public static long f2l(float a) { return (long) a; }
    public static double f2d(float a) { return a; }
    public static float i2f(int a) { return a; }
    public static float l2f(long a) { return a; }
    public static double dadd(double a, double b) { return a + b; }
    public static double dsub(double a, double b) { return a - b; }
    public static double dmul(double a, double b) { return a * b; }
    public static double ddiv(double a, double b) { return a / b; }
    public static double drem(double a, double b) { return a % b; }
    public static double dneg(double a) { return -a; }
    public static int dcmp(double a, double b) { return a < b ? 1 : a > b ? 2 : a == b ? 3 : 4; }
    public static int d2i(double a) { return (int) a; }
    public static long d2l(double a) { return (long) a; }
    public static float d2f(double a) { return (float) a; }
    public static double i2d(int a) { return a; }
    public static double l2d(long a) { return a; }

    public static double poly(double x) {
        double r = 0;
        double[] c = {1.0, -0.5, 0.25, 2.0};
        for (int i = 0; i < c.length; i++) {
            r = r * x + c[i];
        }
        return r;
    }

    public static float constants(float x) { return x * 2.0f + 1.0f - 0.0f; }

    /** Negations of a local in place, into another local and inside an expression. */
    public static float fnegMix(float a, float b) {
        float x = -a;
        a = -a;
        return x * b - (-b) + a;
    }

    /** Double negations: the high word flips, the low word of both operands stays. */
    public static double dnegMix(double a, double b) {
        double x = -a;
        b = -b;
        return (x - b) * -(a + b);
    }

    /** A double local negated in place twice, a copy kept from between. */
    public static double dnegInPlace(double a, double b) {
        a = -a;
        double c = a;
        a = -a;
        return a * 3.0 + c - b;
    }

    /** Negations repeated in a loop with values of several locals live across them. */
    public static double negLoop(double a, float f, int n) {
        double s = a;
        float g = f;
        for (int i = 0; i < (n & 15); i++) {
            s = -s + a * 0.5;
            g = -g - f;
        }
        return s + -g;
    }
}

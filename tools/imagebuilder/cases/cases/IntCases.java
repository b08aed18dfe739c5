/*
 * Int arithmetic cases: every operator with register and constant operands, the immediate
 * forms, division by powers of two and by zero, shifts, narrowing, increments.
 */
package cases;

public class IntCases {
    public static int add(int a, int b) { return a + b; }
    public static int sub(int a, int b) { return a - b; }
    public static int mul(int a, int b) { return a * b; }
    public static int div(int a, int b) { return a / b; }
    public static int rem(int a, int b) { return a % b; }
    public static int and(int a, int b) { return a & b; }
    public static int or(int a, int b) { return a | b; }
    public static int xor(int a, int b) { return a ^ b; }
    public static int shl(int a, int b) { return a << b; }
    public static int shr(int a, int b) { return a >> b; }
    public static int ushr(int a, int b) { return a >>> b; }
    public static int neg(int a) { return -a; }

    public static int constants(int a) {
        return (a + 1) ^ (a - 255) ^ (a + 0x12345) ^ (a - 0x7fffffff) ^ (a & 0xff)
                ^ (a & 0xffff0000) ^ (a & 0x7ffff) ^ (a | 0x101) ^ (a ^ -1) ^ (a ^ 0xf00f00f0)
                ^ (a & 0xabcdef12);
    }

    public static int reverseSub(int a) {
        return (7 - a) ^ (-1 - a) ^ (0x12340 - a) ^ (0x7654321 - a);
    }

    public static int constantShifts(int a) {
        return (a << 3) + (a >> 5) + (a >>> 31) + (a << 0) + (a >> 32) + (a << 33);
    }

    public static int powers(int a) {
        return a * 8 + a * 9 + a * 1 + a * 0 + a * -4 + a * 1000;
    }

    public static int divPow2(int a) {
        return a / 2 + a / 4 + a / 1024 + a / 65536 + (a / 1) + a / -2;
    }

    public static int remPow2(int a) {
        return (a % 2) * 1000000 + (a % 8) * 10000 + (a % 512) * 10 + a % 65536;
    }

    public static int divConst(int a) { return a / 7 + a % 13; }

    public static int narrow(int a) { return (byte) a + (char) a * 3 + (short) a * 7; }

    public static byte toByte(int a) { return (byte) a; }
    public static char toChar(int a) { return (char) a; }
    public static short toShort(int a) { return (short) a; }
    public static boolean isOdd(int a) { return (a & 1) != 0; }

    public static int increments(int a) {
        int x = a;
        x++;
        x += 100;
        x -= 3000;
        x += 32767;
        x -= 32768;
        int y = x;
        y += 5;
        return x * 3 + y;
    }

    public static int manyLocals(int a, int b) {
        int c = a + b, d = a - b, e = a * 3, f = b * 5, g = c ^ d, h = e | f, i = g + h;
        int j = i - a, k = j + c, l = k * d, m = l ^ e, n = m + f;
        return a + b + c + d + e + f + g + h + i + j + k + l + m + n;
    }

    public static int sixArguments(int a, int b, int c, int d, int e, int f) {
        return a * 1 + b * 3 + c * 5 + d * 7 + e * 11 + f * 13;
    }

    public static int callsWithManyArguments(int a, int b) {
        return sixArguments(a, b, a + b, a - b, a * b, 42) + sixArguments(b, a, 1, 2, 3, a);
    }

    public static int stackDepth(int a, int b) {
        return a + (b * (a - (b + (a * (b - (a + (b ^ (a | 1))))))));
    }

    public static int compare(int a, int b) {
        int r = 0;
        if (a < b) r |= 1;
        if (a <= b) r |= 2;
        if (a > b) r |= 4;
        if (a >= b) r |= 8;
        if (a == b) r |= 16;
        if (a != b) r |= 32;
        if (a < 0) r |= 64;
        if (a > 100) r |= 128;
        if (b == 0x12345678) r |= 256;
        if (a >= -300) r |= 512;
        if (100 < a) r |= 1024;
        return r;
    }

    public static int ternaries(int a, int b) {
        int x = a > b ? a : b;
        int y = a < 0 ? -a : a;
        return x * 31 + y + (a == b ? 1 : 2);
    }

    public static int productsAddedToSums(int n) {
        int a = n * (n >>> 3);
        int s = n;
        s = s * (n | 1) + s;
        s += (n ^ 0x55) * (n >> 2);
        int t = (s * n) + (a * s);
        int[] v = {n, s, t};
        int u = v[0] * v[1] + v[2];
        int p;
        int w = (p = a * t) + p;
        int x = n;
        x = n * x + x * x;
        return s ^ t ^ u ^ (a * a + a) ^ w ^ x;
    }
}

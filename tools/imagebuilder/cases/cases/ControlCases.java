/* Loops (with yield points), switches of every shape, and nested conditions. */
package cases;

public class ControlCases {
    public static int loop(int n) {
        int s = 0;
        for (int i = 0; i < (n & 255); i++) {
            s += i ^ n;
        }
        return s;
    }

    public static int whileLoop(int a, int b) {
        int x = a & 0xffff;
        int y = (b & 0xffff) | 1;
        int steps = 0;
        while (x != 0 && steps < 100) {
            x = (x * 7 + y) % 1000;
            steps++;
        }
        return steps * 1000 + x;
    }

    public static int nested(int n) {
        int c = 0;
        for (int i = 0; i < (n & 15); i++) {
            for (int j = 0; j < i; j++) {
                if (((i ^ j) & 1) == 0) {
                    continue;
                }
                c += j;
                if (c > 1000) {
                    break;
                }
            }
        }
        return c;
    }

    public static int table(int k) {
        switch (k) {
            case 0: return 10;
            case 1: return 11;
            case 2: return 12;
            case 3: return 13;
            case 5: return 15;
            case 6: return 16;
            default: return -1;
        }
    }

    public static int tableLow(int k) {
        switch (k) {
            case 100: return 1;
            case 101: return 2;
            case 102: return 3;
            case 103: return 4;
            case 104: return 5;
            default: return 0;
        }
    }

    /* The key lives in a local's register and is used after the switch. */
    public static int tableKeepsKey(int k) {
        int key = k & 7;
        int r;
        switch (key + 0) {
            case 3: r = 30; break;
            case 4: r = 40; break;
            case 5: r = 50; break;
            case 6: r = 60; break;
            default: r = 0; break;
        }
        int local = k;
        switch (local) {
            case -3: r += 1; break;
            case -2: r += 2; break;
            case -1: r += 3; break;
            case 0: r += 4; break;
            default: r += 5; break;
        }
        return r * 1000 + key + local;
    }

    public static int lookup(int k) {
        switch (k) {
            case -100000: return 1;
            case 7: return 2;
            case 1000: return 3;
            case 65536: return 4;
            case 0x7fffffff: return 5;
            default: return 0;
        }
    }

    public static int lookupRun(int k) {
        switch (k) {
            case 1: return 1;
            case 2: return 2;
            case 3: return 3;
            case 4: return 4;
            case 5: return 5;
            case 100: return 6;
            case -50: return 7;
            case 200: return 8;
            case 300: return 9;
            default: return 0;
        }
    }

    public static int lookupMany(int k) {
        switch (k & 0xfff) {
            case 3: return 1;
            case 17: return 2;
            case 40: return 3;
            case 99: return 4;
            case 256: return 5;
            case 1000: return 6;
            case 1001: return 7;
            case 2048: return 8;
            case 4000: return 9;
            case 4095: return 10;
            default: return -k;
        }
    }

    public static int booleans(boolean a, boolean b) {
        return (a && b ? 1 : 0) + (a || b ? 2 : 0) + (a ^ b ? 4 : 0) + (!a ? 8 : 0);
    }

    public static int collatz(int n) {
        long x = (n & 0xffff) + 1;
        int steps = 0;
        while (x != 1) {
            x = (x & 1) == 0 ? x / 2 : 3 * x + 1;
            steps++;
        }
        return steps;
    }

    public static int fib(int n) {
        return fibRec(n & 15);
    }

    static int fibRec(int n) {
        return n < 2 ? n : fibRec(n - 1) + fibRec(n - 2);
    }

    /* Loop locals declared after seven others, so that they, not the first ones, get registers. */
    public static long loopLocalsDeclaredLate(int n) {
        int a = n, b = n + 1, c = n + 2, d = n + 3, e = n + 4, f = n + 5, g = n + 6;
        long acc = 0;
        double x = 0.5;
        int[] arr = new int[8];
        Object o = new int[3];
        for (int i = 0; i < (n & 63); i++) {
            acc += i * 3L;
            x = x * 1.5 + i;
            arr[i & 7] += i;
            for (int j = 0; j < 3; j++) {
                try {
                    if (((i + j) & 3) == 3) {
                        throw new IllegalStateException();
                    }
                    acc ^= j + ((int[]) o).length;
                } catch (IllegalStateException ex) {
                    g = g * 3 + i;
                    o = new int[(i & 3) + 1];
                }
            }
        }
        return acc + (long) x + a + b + c + d + e + f + g + arr[3] + ((int[]) o).length;
    }
}

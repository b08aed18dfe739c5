/*
 * Loops whose yield points read the time-slice flag through a register kept from the loop's
 * entry: loops with calls, runtime helpers, switches, handlers and several back edges change
 * that register, so their yield points must load it again. The test runtime checks at every
 * yield point that the word read is the flag.
 */
package cases;

public class YieldCases {
    static int bump(int v) {
        return v + 3;
    }

    public static int callInTheBody(int n) {
        int s = 0;
        for (int i = 0; i < (n & 31); i++) {
            s += i;
            if ((i & 3) == 1) {
                s = bump(s);
            }
        }
        return s;
    }

    public static int callAfterTheInnerLoop(int n) {
        int s = 0;
        for (int i = 0; i < 6; i++) {
            for (int j = 0; j < (n & 7); j++) {
                s += i * j;
            }
            s = bump(s);
        }
        return s;
    }

    public static long helperInTheBody(long n) {
        long s = 1;
        for (int i = 1; i < 12; i++) {
            s = s * 31 + n / i;
        }
        return s;
    }

    public static int doWhileFromTheStart(int n) {
        int i = n & 15;
        int s = 0;
        do {
            s += i * 7;
            i--;
        } while (i > 0);
        return s;
    }

    public static int severalBackEdges(int n) {
        int s = 0;
        int i = 0;
        while (i < 40) {
            i++;
            if ((i & 1) == 0) {
                s += i;
                continue;
            }
            if (i % 5 == (n & 3)) {
                s = bump(s);
                continue;
            }
            s ^= i;
        }
        return s;
    }

    public static int tableSwitchInTheLoop(int n) {
        int s = 0;
        for (int i = 0; i < 20; i++) {
            switch ((i + n) & 3) {
                case 0:
                    s += 1;
                    break;
                case 1:
                    s = bump(s);
                    break;
                case 2:
                    s *= 3;
                    break;
                default:
                    s -= i;
                    break;
            }
        }
        return s;
    }

    public static int lookupSwitchIntoLoops(int n) {
        int s = 0;
        int m = n & 0x3f;
        switch (m) {
            case 1: case 2: case 3: case 4: case 5: case 6:
                for (int i = 0; i < m; i++) {
                    s += i;
                }
                break;
            case 20: case 30: case 40:
                s = bump(n);
                break;
            case 50: case 51: case 52: case 53: case 54:
                for (int i = m; i > 0; i -= 3) {
                    s += bump(i);
                }
                break;
            default:
                s = -1;
                break;
        }
        return s;
    }

    public static int tableSwitchBackIntoTheLoop(int n) {
        int s = 0;
        int i = 0;
        while (true) {
            i++;
            if (i > 30) {
                break;
            }
            switch (i & 3) {
                case 0:
                    s += i;
                    continue;
                case 1:
                    s = bump(s);
                    continue;
                default:
                    s ^= n;
            }
        }
        return s;
    }

    public static int handlerInTheLoop(int n) {
        int[] a = new int[4];
        int s = 0;
        for (int i = 0; i < 12; i++) {
            try {
                s += a[(i + n) & 7];
            } catch (ArrayIndexOutOfBoundsException e) {
                s += 100;
            }
        }
        return s;
    }

    public static int handlerOutsideRestartsTheLoop(int n) {
        int[] a = new int[3];
        int s = 0;
        int i = 0;
        for (int round = 0; round < 3; round++) {
            try {
                while (true) {
                    s += a[i] + 1;
                    i++;
                }
            } catch (ArrayIndexOutOfBoundsException e) {
                i = (n + round) & 1;
            }
        }
        return s + i;
    }

    public static int allocationInTheLoop(int n) {
        int s = 0;
        for (int i = 0; i < 10; i++) {
            int[] a = new int[(i & 3) + 1];
            a[0] = i + n;
            s += a[0] + a.length;
        }
        return s;
    }

    public static int referencesLiveAcrossTheYieldPoints(int n) {
        Object[] boxes = new Object[4];
        int[] t = new int[] {n & 7};
        int s = 0;
        for (int i = 0; i < 16; i++) {
            boxes[i & 3] = new int[] {i, n};
            for (int j = 0; j < 3; j++) {
                s += ((int[]) boxes[j & 3] == null ? 0 : ((int[]) boxes[j & 3])[0]) + t[0];
            }
        }
        return s;
    }
}

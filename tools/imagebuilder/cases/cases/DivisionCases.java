/*
 * Division and remainder by constants: every power of two either sign, 1, -1, 0 (which must
 * throw), MIN_VALUE and a spread of other divisors, each over a run of dividends around the
 * argument (the runs wrap through MIN_VALUE and MAX_VALUE for the edge arguments).
 */
package cases;

public class DivisionCases {
    /** Dividends around n: n - 24 .. n + 24, then n times a few odd factors. */
    static int dividend(int n, int i) {
        return i < 49 ? n + i - 24 : n * (2 * i - 95);
    }

    public static int quotientAndRemainderBy0(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 0;
            h = h * 31 + x % 0;
        }
        return h;
    }

    public static int quotientAndRemainderBy1(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 1;
            h = h * 31 + x % 1;
        }
        return h;
    }

    public static int quotientAndRemainderByMinus1(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-1);
            h = h * 31 + x % (-1);
        }
        return h;
    }

    public static int quotientAndRemainderBy3(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 3;
            h = h * 31 + x % 3;
        }
        return h;
    }

    public static int quotientAndRemainderByMinus3(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-3);
            h = h * 31 + x % (-3);
        }
        return h;
    }

    public static int quotientAndRemainderBy5(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 5;
            h = h * 31 + x % 5;
        }
        return h;
    }

    public static int quotientAndRemainderBy6(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 6;
            h = h * 31 + x % 6;
        }
        return h;
    }

    public static int quotientAndRemainderBy7(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 7;
            h = h * 31 + x % 7;
        }
        return h;
    }

    public static int quotientAndRemainderByMinus7(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-7);
            h = h * 31 + x % (-7);
        }
        return h;
    }

    public static int quotientAndRemainderBy9(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 9;
            h = h * 31 + x % 9;
        }
        return h;
    }

    public static int quotientAndRemainderBy10(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 10;
            h = h * 31 + x % 10;
        }
        return h;
    }

    public static int quotientAndRemainderBy11(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 11;
            h = h * 31 + x % 11;
        }
        return h;
    }

    public static int quotientAndRemainderBy12(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 12;
            h = h * 31 + x % 12;
        }
        return h;
    }

    public static int quotientAndRemainderBy13(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 13;
            h = h * 31 + x % 13;
        }
        return h;
    }

    public static int quotientAndRemainderBy25(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 25;
            h = h * 31 + x % 25;
        }
        return h;
    }

    public static int quotientAndRemainderBy60(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 60;
            h = h * 31 + x % 60;
        }
        return h;
    }

    public static int quotientAndRemainderBy100(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 100;
            h = h * 31 + x % 100;
        }
        return h;
    }

    public static int quotientAndRemainderByMinus100(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-100);
            h = h * 31 + x % (-100);
        }
        return h;
    }

    public static int quotientAndRemainderBy125(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 125;
            h = h * 31 + x % 125;
        }
        return h;
    }

    public static int quotientAndRemainderBy641(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 641;
            h = h * 31 + x % 641;
        }
        return h;
    }

    public static int quotientAndRemainderBy1000(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 1000;
            h = h * 31 + x % 1000;
        }
        return h;
    }

    public static int quotientAndRemainderBy10007(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 10007;
            h = h * 31 + x % 10007;
        }
        return h;
    }

    public static int quotientAndRemainderBy65537(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 65537;
            h = h * 31 + x % 65537;
        }
        return h;
    }

    public static int quotientAndRemainderBy2147483647(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 2147483647;
            h = h * 31 + x % 2147483647;
        }
        return h;
    }

    public static int quotientAndRemainderByMinus2147483647(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-2147483647);
            h = h * 31 + x % (-2147483647);
        }
        return h;
    }

    public static int quotientAndRemainderBy1073741825(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 1073741825;
            h = h * 31 + x % 1073741825;
        }
        return h;
    }

    public static int quotientAndRemainderByMinus1073741825(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-1073741825);
            h = h * 31 + x % (-1073741825);
        }
        return h;
    }

    public static int quotientAndRemainderBy1431655765(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 1431655765;
            h = h * 31 + x % 1431655765;
        }
        return h;
    }

    public static int quotientAndRemainderBy2(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 2;
            h = h * 31 + x % 2;
        }
        return h;
    }

    public static int quotientAndRemainderBy4(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 4;
            h = h * 31 + x % 4;
        }
        return h;
    }

    public static int quotientAndRemainderBy8(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 8;
            h = h * 31 + x % 8;
        }
        return h;
    }

    public static int quotientAndRemainderBy16(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 16;
            h = h * 31 + x % 16;
        }
        return h;
    }

    public static int quotientAndRemainderBy32(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 32;
            h = h * 31 + x % 32;
        }
        return h;
    }

    public static int quotientAndRemainderBy64(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 64;
            h = h * 31 + x % 64;
        }
        return h;
    }

    public static int quotientAndRemainderBy128(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 128;
            h = h * 31 + x % 128;
        }
        return h;
    }

    public static int quotientAndRemainderBy256(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 256;
            h = h * 31 + x % 256;
        }
        return h;
    }

    public static int quotientAndRemainderBy512(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 512;
            h = h * 31 + x % 512;
        }
        return h;
    }

    public static int quotientAndRemainderBy1024(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 1024;
            h = h * 31 + x % 1024;
        }
        return h;
    }

    public static int quotientAndRemainderBy2048(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 2048;
            h = h * 31 + x % 2048;
        }
        return h;
    }

    public static int quotientAndRemainderBy4096(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 4096;
            h = h * 31 + x % 4096;
        }
        return h;
    }

    public static int quotientAndRemainderBy8192(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 8192;
            h = h * 31 + x % 8192;
        }
        return h;
    }

    public static int quotientAndRemainderBy16384(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 16384;
            h = h * 31 + x % 16384;
        }
        return h;
    }

    public static int quotientAndRemainderBy32768(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 32768;
            h = h * 31 + x % 32768;
        }
        return h;
    }

    public static int quotientAndRemainderBy65536(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 65536;
            h = h * 31 + x % 65536;
        }
        return h;
    }

    public static int quotientAndRemainderBy131072(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 131072;
            h = h * 31 + x % 131072;
        }
        return h;
    }

    public static int quotientAndRemainderBy262144(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 262144;
            h = h * 31 + x % 262144;
        }
        return h;
    }

    public static int quotientAndRemainderBy524288(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 524288;
            h = h * 31 + x % 524288;
        }
        return h;
    }

    public static int quotientAndRemainderBy1048576(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 1048576;
            h = h * 31 + x % 1048576;
        }
        return h;
    }

    public static int quotientAndRemainderBy2097152(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 2097152;
            h = h * 31 + x % 2097152;
        }
        return h;
    }

    public static int quotientAndRemainderBy4194304(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 4194304;
            h = h * 31 + x % 4194304;
        }
        return h;
    }

    public static int quotientAndRemainderBy8388608(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 8388608;
            h = h * 31 + x % 8388608;
        }
        return h;
    }

    public static int quotientAndRemainderBy16777216(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 16777216;
            h = h * 31 + x % 16777216;
        }
        return h;
    }

    public static int quotientAndRemainderBy33554432(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 33554432;
            h = h * 31 + x % 33554432;
        }
        return h;
    }

    public static int quotientAndRemainderBy67108864(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 67108864;
            h = h * 31 + x % 67108864;
        }
        return h;
    }

    public static int quotientAndRemainderBy134217728(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 134217728;
            h = h * 31 + x % 134217728;
        }
        return h;
    }

    public static int quotientAndRemainderBy268435456(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 268435456;
            h = h * 31 + x % 268435456;
        }
        return h;
    }

    public static int quotientAndRemainderBy536870912(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 536870912;
            h = h * 31 + x % 536870912;
        }
        return h;
    }

    public static int quotientAndRemainderBy1073741824(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / 1073741824;
            h = h * 31 + x % 1073741824;
        }
        return h;
    }

    public static int quotientAndRemainderByMinus2(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-2);
            h = h * 31 + x % (-2);
        }
        return h;
    }

    public static int quotientAndRemainderByMinus4(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-4);
            h = h * 31 + x % (-4);
        }
        return h;
    }

    public static int quotientAndRemainderByMinus8(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-8);
            h = h * 31 + x % (-8);
        }
        return h;
    }

    public static int quotientAndRemainderByMinus16(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-16);
            h = h * 31 + x % (-16);
        }
        return h;
    }

    public static int quotientAndRemainderByMinus32(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-32);
            h = h * 31 + x % (-32);
        }
        return h;
    }

    public static int quotientAndRemainderByMinus64(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-64);
            h = h * 31 + x % (-64);
        }
        return h;
    }

    public static int quotientAndRemainderByMinus128(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-128);
            h = h * 31 + x % (-128);
        }
        return h;
    }

    public static int quotientAndRemainderByMinus256(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-256);
            h = h * 31 + x % (-256);
        }
        return h;
    }

    public static int quotientAndRemainderByMinus512(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-512);
            h = h * 31 + x % (-512);
        }
        return h;
    }

    public static int quotientAndRemainderByMinus1024(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-1024);
            h = h * 31 + x % (-1024);
        }
        return h;
    }

    public static int quotientAndRemainderByMinus2048(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-2048);
            h = h * 31 + x % (-2048);
        }
        return h;
    }

    public static int quotientAndRemainderByMinus4096(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-4096);
            h = h * 31 + x % (-4096);
        }
        return h;
    }

    public static int quotientAndRemainderByMinus8192(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-8192);
            h = h * 31 + x % (-8192);
        }
        return h;
    }

    public static int quotientAndRemainderByMinus16384(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-16384);
            h = h * 31 + x % (-16384);
        }
        return h;
    }

    public static int quotientAndRemainderByMinus32768(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-32768);
            h = h * 31 + x % (-32768);
        }
        return h;
    }

    public static int quotientAndRemainderByMinus65536(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-65536);
            h = h * 31 + x % (-65536);
        }
        return h;
    }

    public static int quotientAndRemainderByMinus131072(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-131072);
            h = h * 31 + x % (-131072);
        }
        return h;
    }

    public static int quotientAndRemainderByMinus262144(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-262144);
            h = h * 31 + x % (-262144);
        }
        return h;
    }

    public static int quotientAndRemainderByMinus524288(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-524288);
            h = h * 31 + x % (-524288);
        }
        return h;
    }

    public static int quotientAndRemainderByMinus1048576(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-1048576);
            h = h * 31 + x % (-1048576);
        }
        return h;
    }

    public static int quotientAndRemainderByMinus2097152(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-2097152);
            h = h * 31 + x % (-2097152);
        }
        return h;
    }

    public static int quotientAndRemainderByMinus4194304(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-4194304);
            h = h * 31 + x % (-4194304);
        }
        return h;
    }

    public static int quotientAndRemainderByMinus8388608(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-8388608);
            h = h * 31 + x % (-8388608);
        }
        return h;
    }

    public static int quotientAndRemainderByMinus16777216(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-16777216);
            h = h * 31 + x % (-16777216);
        }
        return h;
    }

    public static int quotientAndRemainderByMinus33554432(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-33554432);
            h = h * 31 + x % (-33554432);
        }
        return h;
    }

    public static int quotientAndRemainderByMinus67108864(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-67108864);
            h = h * 31 + x % (-67108864);
        }
        return h;
    }

    public static int quotientAndRemainderByMinus134217728(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-134217728);
            h = h * 31 + x % (-134217728);
        }
        return h;
    }

    public static int quotientAndRemainderByMinus268435456(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-268435456);
            h = h * 31 + x % (-268435456);
        }
        return h;
    }

    public static int quotientAndRemainderByMinus536870912(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-536870912);
            h = h * 31 + x % (-536870912);
        }
        return h;
    }

    public static int quotientAndRemainderByMinus1073741824(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / (-1073741824);
            h = h * 31 + x % (-1073741824);
        }
        return h;
    }

    public static int quotientAndRemainderByMinValue(int n) {
        int h = 17;
        for (int i = 0; i < 56; i++) {
            int x = dividend(n, i);
            h = h * 31 + x / Integer.MIN_VALUE;
            h = h * 31 + x % Integer.MIN_VALUE;
        }
        return h;
    }

    /** The quotient stored back into the dividend's own local, inside a loop. */
    public static int quotientIntoItsDividend(int n) {
        int x = n;
        int s = 0;
        for (int i = 0; i < 12; i++) {
            x = x / 7;
            s += x;
            x = x % 1000 + n;
        }
        return s + x;
    }

    /** Divisions whose operands sit deep in an expression, so scratch registers are busy. */
    public static int divisionsUnderPressure(int n) {
        int a = n + 1;
        int b = n ^ 0x5a5a;
        return (a / 3 + b % 10) * (a % -7 - b / 1000) + ((n / 13) ^ (n % 641)) - (a + b) / -9;
    }

    /** Remainders by constants as array indexes (the bounds check sees the result). */
    public static int remainderAsIndex(int n) {
        int[] t = new int[10];
        for (int i = 0; i < 40; i++) {
            int x = n + i * 12345;
            t[(x % 10 + 10) % 10] += x / 10;
        }
        int h = 0;
        for (int i = 0; i < 10; i++) {
            h = h * 31 + t[i];
        }
        return h;
    }
}

/*
 * Counted loops that run in chunks of iterations between yield points: every bound around a
 * chunk's end (one short, exact, one past, several chunks and one more), starts below zero and
 * close to the largest int (where the chunk's end overflows), steps that jump over a chunk's
 * end, empty loops, bounds that are constants, locals and array lengths, and loops left early
 * by a break, a return or an exception that a handler outside catches before the loop is
 * entered again.
 */
package cases;

public class ChunkCases {
    /** Iterations around one, two and four chunks of 1024, and none. */
    private static int[] bounds() {
        return new int[] {0, 1, 1023, 1024, 1025, 2047, 2048, 2049, 3 * 1024 + 1, 4096};
    }

    /** Sums a polynomial of i from a start picked by n up to bounds around chunk ends. */
    public static int boundsAroundChunkEnds(int n) {
        int[] b = bounds();
        int s = 0;
        for (int k = 0; k < b.length; k++) {
            int start = (n >>> (3 * k & 15)) % 5 - 2;
            int bound = b[k];
            for (int i = start; i < bound; i++) {
                s = s * 31 + i;
            }
            s ^= k;
        }
        return s;
    }

    /** Counts the iterations of loops starting below zero, up to a local bound. */
    public static int negativeStarts(int n) {
        int count = 0;
        int bound = (n >>> 12) & 4095;
        for (int i = -(n & 4095); i < bound; i++) {
            count += (i & 1) + 1;
        }
        return count;
    }

    /** Loops ending at the largest int, where i + a chunk overflows. */
    public static int nearTheLargestInt(int n) {
        int count = 0;
        int last = 0;
        int bound = Integer.MAX_VALUE - (n & 3);
        for (int i = bound - ((n >>> 2) & 4095); i < bound; i++) {
            count++;
            last = i;
        }
        for (int i = Integer.MAX_VALUE - ((n >>> 14) & 2047); i < Integer.MAX_VALUE; i++) {
            count += 3;
            last ^= i;
        }
        return count * 7 + last;
    }

    /** A start at or past the bound runs no iteration. */
    public static int emptyLoops(int n) {
        int s = 17;
        int bound = n & 2047;
        for (int i = bound; i < bound; i++) {
            s++;
        }
        for (int i = bound + (n >>> 20 & 7); i < bound; i++) {
            s += 5;
        }
        for (int i = n >> 20; i < 1000; i++) {
            s += i & 3;
            if (s > 100000) {
                s = 0;
            }
        }
        return s;
    }

    /** Sums over arrays whose length is the bound, of lengths around chunk ends. */
    public static int arrayLengthBounds(int n) {
        int[] b = bounds();
        int s = 0;
        for (int k = 0; k < b.length; k++) {
            int[] a = new int[b[k] + ((n >>> k) & 1)];
            for (int i = 0; i < a.length; i++) {
                a[i] = i * 3 + n;
            }
            for (int i = 0; i < a.length; i++) {
                s += a[i];
            }
        }
        return s;
    }

    /** A loop bounded by the length of an array that may be null. */
    public static int nullArrayBound(int n) {
        byte[] a = (n & 1) == 0 ? null : new byte[(n >>> 1) & 3000];
        int s = 0;
        for (int i = 0; i < a.length; i++) {
            s += i;
        }
        return s;
    }

    /** A sieve by the first primes: constants stored by loops run in chunks, then counted. */
    public static int storedConstants(int n) {
        int limit = 2000 + (n & 4095);
        boolean[] composite = new boolean[limit];
        short[] mark = new short[limit];
        int count = 0;
        for (int i = 2; i < 40; i++) {
            if (!composite[i]) {
                count++;
                markMultiples(composite, i, limit);
                markRun(mark, i, i + 40 < limit ? i + 40 : limit);
            }
        }
        for (int i = 0; i < limit; i++) {
            count = count * 3 + mark[i];
        }
        return count;
    }

    private static void markMultiples(boolean[] composite, int i, int limit) {
        for (int j = i + i; j < limit; j += i) {
            composite[j] = true;
        }
    }

    private static void markRun(short[] mark, int from, int to) {
        for (int j = from; j < to; j++) {
            mark[j] = -3;
        }
    }

    /** Marks every step-th element from a start, steps below, at and above a chunk. */
    public static int stepsOverChunkEnds(int n) {
        int[] steps = {1, 3, 1000, 1023, 1024, 1025, 2049, 5000};
        int limit = 3000 + (n & 2047);
        boolean[] marks = new boolean[limit];
        int s = 0;
        for (int k = 0; k < steps.length; k++) {
            int step = steps[k];
            int start = (n >>> k) & 1023;
            for (int j = start; j < limit; j += step) {
                marks[j] = !marks[j];
            }
            for (int j = 0; j < limit; j++) {
                s = marks[j] ? s * 3 + j : s;
            }
        }
        return s;
    }

    /** A stride loop whose array is shorter than the bound throws at its end. */
    public static int stepPastAShortArray(int n) {
        int limit = 2000 + (n & 1023);
        byte[] a = new byte[limit - ((n >>> 10) & 1) * 7];
        int step = (n >>> 11 & 3) + 5;
        int s = 0;
        try {
            for (int j = 0; j < limit; j += step) {
                a[j] = (byte) j;
                s += j;
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            s = -s;
        }
        return s;
    }

    /** Fields of an object changed on every iteration, counts around chunk ends. */
    public static int fieldLoops(int n) {
        int[] b = bounds();
        Counter c = new Counter();
        for (int k = 0; k < b.length; k++) {
            int rounds = b[k] + ((n >>> k) & 1);
            for (int i = 0; i < rounds; i++) {
                c.a += i;
                c.b ^= c.a;
                c.c += c.b & 7;
            }
        }
        return c.a + c.b * 3 + c.c * 5;
    }

    /** A call in the body of a loop over several chunks. */
    public static int callInTheBody(int n) {
        int s = 0;
        int bound = 2000 + (n & 255);
        for (int i = 0; i < bound; i++) {
            s = mix(s, i);
        }
        return s;
    }

    private static int mix(int s, int i) {
        return s * 33 + (i ^ (s >>> 7));
    }

    /** Loops left by a break or a return in the middle of a chunk. */
    public static int leftEarly(int n) {
        int s = 0;
        int stop = n & 4095;
        for (int i = 0; i < 3000; i++) {
            if (i == stop) {
                break;
            }
            s += i;
        }
        return s + firstOver(n, 3000 + (n >>> 16 & 4095));
    }

    private static int firstOver(int n, int bound) {
        int s = 0;
        for (int i = 0; i < bound; i++) {
            s += i ^ n;
            if (s > (n & 0xfffff)) {
                return i;
            }
        }
        return -s;
    }

    /**
     * An exception thrown in the body leaves the loop mid-chunk; the handler outside catches it
     * and the outer loop enters the loop again, which must begin a new chunk.
     */
    public static int handlerEntersAgain(int n) {
        int[] a = new int[1500 + (n & 511)];
        int s = 0;
        for (int round = 0; round < 4; round++) {
            int stop = (round & 1) == 0 ? -1 : (n >>> (5 * round) & 1023) + 200;
            try {
                for (int i = round * 100; i < a.length; i++) {
                    a[i] += i + round;
                    s += a[i];
                    if (i == stop) {
                        throw new IllegalStateException();
                    }
                }
            } catch (IllegalStateException e) {
                s = s * 5 + round;
            }
        }
        return s;
    }

    /** A division by zero leaves a loop mid-chunk; the outer loop enters it again. */
    public static int throwMidChunk(int n) {
        int s = 0;
        for (int round = 0; round < 3; round++) {
            int stop = (n >>> (4 * round) & 2047) + round * 700;
            try {
                for (int i = 0; i < 2600; i++) {
                    s += 100000 / (i - stop) + i;
                }
            } catch (ArithmeticException e) {
                s = s * 7 + round;
            }
        }
        return s;
    }

    /** The index after the loop: the bound, or the start when it was not below it. */
    public static int exitIndex(int n) {
        int[] b = bounds();
        int s = 0;
        for (int k = 0; k < b.length; k++) {
            int i = (n >>> k & 2047) - 1000;
            int bound = b[k];
            for (; i < bound; i++) {
                s += 3;
            }
            s = s * 31 + i;
        }
        return s;
    }

    /** Copies between arrays made from n, through a method of many array loops. */
    public static int manyCopyLoops(int n) {
        int len = (n & 1023) + 1000;
        int[] a = new int[len];
        int[] b = new int[len];
        int[] c = new int[len];
        int[] d = new int[len];
        int[] e = new int[len];
        for (int i = 0; i < len; i++) {
            a[i] = i ^ n;
        }
        copies(a, b, c, d, e, len - ((n >>> 10) & 3));
        return e[len / 2] + e[len - 5] * 3 + d[7];
    }

    /** Many loops each copying one array into another; every loop is compiled twice. */
    private static void copies(int[] a, int[] b, int[] c, int[] d, int[] e, int n) {
        for (int i = 0; i < n; i++) {
            b[i] = a[i];
        }
        for (int i = 0; i < n; i++) {
            c[i] = b[i] + a[i];
        }
        for (int i = 0; i < n; i++) {
            d[i] = c[i] - b[i];
        }
        for (int i = 0; i < n; i++) {
            e[i] = d[i] ^ c[i];
        }
        for (int i = 0; i < n; i++) {
            a[i] = e[i] + d[i];
        }
        for (int i = 0; i < n; i++) {
            b[i] = a[i] - e[i];
        }
        for (int i = 0; i < n; i++) {
            c[i] = b[i] ^ a[i];
        }
        for (int i = 0; i < n; i++) {
            d[i] = c[i] + b[i];
        }
        for (int i = 0; i < n; i++) {
            e[i] = d[i] - c[i];
        }
    }

    /** A loop whose body holds a switch and an inner branch, across chunks. */
    public static int branchyBody(int n) {
        int s = 0;
        int bound = 5000 + (n & 63);
        for (int i = 0; i < bound; i++) {
            switch (i & 3) {
                case 0:
                    s += i;
                    break;
                case 1:
                    s ^= i << 3;
                    break;
                default:
                    if ((s & 1) != 0) {
                        s -= n;
                    }
                    break;
            }
        }
        return s;
    }

    /** Three int fields. */
    static final class Counter {
        int a;
        int b;
        int c;
    }
}

/*
 * System.arraycopy as compiled code reaches it: every range of a small array copied over itself
 * and into a second array for each element size (bytes to longs and references), checked
 * against the element-by-element result, and each refusal (null, element types that differ,
 * a non-array, a range outside, references the destination cannot hold).
 */
package com.zelk.vmtests;

public final class ArrayCopyTest implements VmTest {
    private static final int N = 11;

    // The arrays every case fills again (made once: the stress mode collects at each allocation).
    private final byte[] b = new byte[N], b2 = new byte[N];
    private final char[] ch = new char[N], ch2 = new char[N];
    private final int[] in = new int[N], in2 = new int[N], map = new int[N], taken = new int[N];
    private final long[] lo = new long[N], lo2 = new long[N];
    private final Object[] ob = new Object[N], ob2 = new Object[N], boxes = new Object[N];
    // Into the second arrays first, while the sources still hold their first values.
    private final Object[][] pairs = {{b, b2}, {ch, ch2}, {in, in2}, {lo, lo2}, {ob, ob2},
        {b, b}, {ch, ch}, {in, in}, {lo, lo}, {ob, ob}};

    public void run(Check c) {
        for (int k = 0; k < N; k++) {
            boxes[k] = new Integer(k);
        }
        // The stress mode collects at every allocation, thrown exceptions too: every 7th range.
        int stride = System.getProperty("com.zelk.vm.gcStress") != null ? 7 : 1;
        int bad = 0;
        int refused = 0;
        int cases = 0;
        for (int from = -1; from <= N; from++) {
            for (int to = -1; to <= N; to++) {
                for (int len = -1; len <= N; len++) {
                    if (++cases % stride != 0) {
                        continue;
                    }
                    boolean inside = from >= 0 && to >= 0 && len >= 0 && from + len <= N
                        && to + len <= N;
                    // Which original element each position holds after the copy over itself.
                    for (int k = 0; k < N; k++) {
                        map[k] = k;
                    }
                    if (inside) {
                        for (int k = 0; k < len; k++) {
                            taken[k] = map[from + k];
                        }
                        for (int k = 0; k < len; k++) {
                            map[to + k] = taken[k];
                        }
                    }
                    int wrong = copyEach(from, to, len, inside);
                    if (wrong < 0) {
                        refused++;
                    } else {
                        bad += wrong;
                    }
                }
            }
        }
        c.equal(0, bad, "copies over themselves and into other arrays agree element by element ("
            + cases + " ranges)");
        c.that(refused > 0 && refused < cases, "ranges outside are refused, the others not");
        refusals(c);
    }

    /**
     * Copies from..from+len to to over itself and into a fresh array, for each element size;
     * the number of elements that differ from map, or -1 when every copy was refused as it
     * must be (a copy that is refused where it must not be, or the reverse, counts 1000).
     */
    private int copyEach(int from, int to, int len, boolean inside) {
        for (int k = 0; k < N; k++) {
            b[k] = (byte) (k * 17 + 1);
            ch[k] = (char) (k * 4099 + 2);
            in[k] = k * 1000003 + 3;
            lo[k] = (long) k << 40 | k;
            ob[k] = boxes[k];
            b2[k] = 0;
            ch2[k] = 0;
            in2[k] = 0;
            lo2[k] = 0;
            ob2[k] = null;
        }
        int refusedCopies = 0;
        for (int p = 0; p < pairs.length; p++) {
            try {
                System.arraycopy(pairs[p][0], from, pairs[p][1], to, len);
            } catch (ArrayIndexOutOfBoundsException e) {
                refusedCopies++;
            }
        }
        if (refusedCopies != 0) {
            return refusedCopies == pairs.length && !inside ? -1 : 1000;
        }
        if (!inside) {
            return 1000;
        }
        int wrong = 0;
        for (int k = 0; k < N; k++) {
            int m = map[k];
            wrong += b[k] == (byte) (m * 17 + 1) ? 0 : 1;
            wrong += ch[k] == (char) (m * 4099 + 2) ? 0 : 1;
            wrong += in[k] == m * 1000003 + 3 ? 0 : 1;
            wrong += lo[k] == ((long) m << 40 | m) ? 0 : 1;
            wrong += ((Integer) ob[k]).intValue() == m ? 0 : 1;
            boolean copied = k >= to && k < to + len;
            int s = k - to + from;
            wrong += b2[k] == (copied ? (byte) (s * 17 + 1) : 0) ? 0 : 1;
            wrong += ch2[k] == (copied ? (char) (s * 4099 + 2) : 0) ? 0 : 1;
            wrong += in2[k] == (copied ? s * 1000003 + 3 : 0) ? 0 : 1;
            wrong += lo2[k] == (copied ? ((long) s << 40 | s) : 0) ? 0 : 1;
            wrong += copied ? (((Integer) ob2[k]).intValue() == s ? 0 : 1) : (ob2[k] == null ? 0 : 1);
        }
        return wrong;
    }

    /** The refusals, by the exception each must throw. */
    private static void refusals(Check c) {
        Object[] sources = {null, new int[4], new int[4], new int[4], "text", new Object[4],
            new Object[] {"a", "b", new Object(), "d"}, new String[] {"x", "y"}};
        Object[] targets = {new int[4], null, new short[4], new Object[4], new char[4],
            new int[4], new String[4], new Object[4]};
        String[] expected = {"NullPointerException", "NullPointerException", "ArrayStoreException",
            "ArrayStoreException", "ArrayStoreException", "ArrayStoreException",
            "ArrayStoreException", "none"};
        for (int k = 0; k < sources.length; k++) {
            String got = "none";
            try {
                System.arraycopy(sources[k], 0, targets[k], 0, k == 6 ? 4 : 2);
            } catch (NullPointerException e) {
                got = "NullPointerException";
            } catch (ArrayStoreException e) {
                got = "ArrayStoreException";
            }
            c.equal(expected[k], got, "refusal case " + k);
        }
        String[] strings = (String[]) targets[6];
        c.that("a".equals(strings[0]) && "b".equals(strings[1]) && strings[2] == null,
            "the elements before the one the destination cannot hold are copied");
        Object[] objects = (Object[]) targets[7];
        c.that("x".equals(objects[0]) && "y".equals(objects[1]), "Strings into Objects");
    }
}

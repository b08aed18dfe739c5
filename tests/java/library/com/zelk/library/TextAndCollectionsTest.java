/*
 * The UTF-8 converter, the path canonicalisation and splitting of TextUtil, and the growth and
 * ordering rules of Hashtable and Vector, from the library sources compiled on the host.
 */
package com.zelk.library;

import static com.zelk.library.LibraryCopies.call;
import static com.zelk.library.LibraryCopies.copy;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.DataInput;
import java.io.DataOutput;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.lang.reflect.Field;
import java.lang.reflect.Method;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Enumeration;
import java.util.List;
import java.util.Random;
import org.junit.jupiter.api.Test;

class TextAndCollectionsTest {
    /** A new copied UTF-8 converter. */
    static Object utf8() throws Exception {
        return copy("CharConvUTF8").getDeclaredConstructor().newInstance();
    }

    /** The copied UTF-8 converter's decode of all of b. */
    static char[] decode(byte[] b) throws Throwable {
        Method m = copy("CharConvUTF8").getMethod("decode", byte[].class, int.class, int.class);
        return (char[]) invoke(m, utf8(), b, 0, b.length);
    }

    /** The copied UTF-8 converter's encode of s. */
    static byte[] encode(String s) throws Throwable {
        Method m = copy("CharConvUTF8").getMethod("encode", char[].class, int.class, int.class, boolean.class);
        char[] c = s.toCharArray();
        return (byte[]) invoke(m, utf8(), c, 0, c.length, false);
    }

    /** Invokes m, unwrapping the exception it throws. */
    static Object invoke(Method m, Object target, Object... args) throws Throwable {
        try {
            return m.invoke(target, args);
        } catch (java.lang.reflect.InvocationTargetException e) {
            throw e.getCause();
        }
    }

    /** Random text over ASCII, Latin-1, the BMP above 0x800 and surrogate pairs. */
    static String randomText(Random r, int n) {
        StringBuilder sb = new StringBuilder();
        for (int i = 0; i < n; i++) {
            switch (r.nextInt(4)) {
                case 0 -> sb.append((char) r.nextInt(0x80));
                case 1 -> sb.append((char) (0x80 + r.nextInt(0x780)));
                case 2 -> sb.append((char) (0xe000 + r.nextInt(0x2000)));
                default -> sb.appendCodePoint(0x10000 + r.nextInt(0x100000));
            }
        }
        return sb.toString();
    }

    @Test
    void utf8ByteArraysMatchTheJdk() throws Throwable {
        Random r = new Random(5);
        for (int i = 0; i < 500; i++) {
            String s = randomText(r, r.nextInt(40));
            byte[] jdk = s.getBytes(StandardCharsets.UTF_8);
            assertArrayEquals(jdk, encode(s), s);
            assertEquals(s, new String(decode(jdk)));
        }
        assertEquals("A", new String(decode(new byte[] {0x41, (byte) 0xc3, 0x28, 0x42})));
        assertEquals("\ud83d\ude00", new String(decode(new byte[] {(byte) 0xf0, (byte) 0x9f, (byte) 0x98, (byte) 0x80})));
        assertEquals("\u0000", new String(decode(new byte[] {(byte) 0xc0, (byte) 0x80})));
        assertEquals("?x", new String(encode("\ud800x"), StandardCharsets.ISO_8859_1));
        assertEquals("a", new String(encode("a\ud800"), StandardCharsets.ISO_8859_1));
        assertEquals("?", new String(encode("\udc00"), StandardCharsets.ISO_8859_1));
    }

    /** A stream that hands out at most one byte per read. */
    static InputStream trickle(byte[] b) {
        return new ByteArrayInputStream(b) {
            @Override
            public synchronized int read(byte[] dst, int off, int len) {
                return super.read(dst, off, Math.min(len, 1));
            }
        };
    }

    @Test
    void utf8StreamsCarryPartialSequencesAndSurrogates() throws Throwable {
        Method read = copy("CharConvUTF8").getMethod("readChars", char[].class, int.class, int.class,
                InputStream.class, DataInput.class, byte[].class);
        Method write = copy("CharConvUTF8").getMethod("writeChars", char[].class, int.class, int.class,
                OutputStream.class, DataOutput.class, byte[].class);
        Method finish = copy("CharConvUTF8").getMethod("finish", OutputStream.class, DataOutput.class, int.class);
        Object conv = utf8();
        Random r = new Random(6);
        for (int i = 0; i < 200; i++) {
            String s = randomText(r, 1 + r.nextInt(60));
            byte[] bytes = s.getBytes(StandardCharsets.UTF_8);
            InputStream in = r.nextBoolean() ? trickle(bytes) : new ByteArrayInputStream(bytes);
            byte[] work = new byte[8 + r.nextInt(64)];
            StringBuilder got = new StringBuilder();
            char[] dst = new char[8];
            int n;
            while ((n = (Integer) invoke(read, conv, dst, 0, 1 + r.nextInt(8), in, null, work)) != -1) {
                got.append(dst, 0, n);
            }
            assertEquals(s, got.toString());

            ByteArrayOutputStream out = new ByteArrayOutputStream();
            byte[] wwork = new byte[8 + r.nextInt(64)];
            char[] chars = s.toCharArray();
            for (int p = 0; p < chars.length;) {
                int len = Math.min(chars.length - p, 1 + r.nextInt(5));
                invoke(write, conv, chars, p, len, out, null, wwork);
                p += len;
            }
            assertArrayEquals(bytes, out.toByteArray(), s);
        }
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        byte[] wwork = new byte[16];
        invoke(write, conv, new char[] {'a', '\ud800'}, 0, 2, out, null, wwork);
        invoke(finish, conv, out, null, wwork[wwork.length - 1]);
        assertEquals("a?", out.toString(StandardCharsets.ISO_8859_1));
        byte[] cut = {(byte) 0xe2, (byte) 0x82};
        assertThrows(IOException.class, () -> invoke(read, conv, new char[4], 0, 4, new ByteArrayInputStream(cut), null, new byte[16]));
        byte[] pair = {(byte) 0xf0, (byte) 0x9f, (byte) 0x98, (byte) 0x80};
        byte[] work = new byte[16];
        char[] one = new char[1];
        InputStream in = new ByteArrayInputStream(pair);
        assertEquals(1, invoke(read, conv, one, 0, 1, in, null, work));
        assertEquals('\ud83d', one[0]);
        assertEquals(1, invoke(read, conv, one, 0, 1, in, null, work));
        assertEquals('\ude00', one[0]);
        assertEquals(-1, invoke(read, conv, one, 0, 1, in, null, work));
    }

    @Test
    void encodingNamesNormalise() throws Throwable {
        Class<?>[] s = {String.class};
        assertEquals("UTF8", call("CharConv", "normalizeName", s, "utf-8"));
        assertEquals("UTF8", call("CharConv", "normalizeName", s, "UTF_8"));
        assertEquals("ISO88591", call("CharConv", "normalizeName", s, "us-ascii"));
        assertEquals("ISO88591", call("CharConv", "normalizeName", s, "iso8859_1"));
        assertEquals(null, call("CharConv", "normalizeName", s, (Object) null));
    }

    @Test
    void pathsCanonicalise() throws Throwable {
        Class<?>[] t = {String.class, int[].class};
        String[][] cases = {
            {"/a/b/../c", "/a/c"}, {"a/./b", "a/b"}, {"a//b", "a/b"}, {"\\a\\b", "/a/b"}, {"./a", "a"},
            {"a/b/../", "a/"}, {"a/b/c/../../d", "a/d"}, {"a/..", "a/.."}, {"...", "..."}, {".b/x", ".b/x"},
            {"", ""}, {"/", "/"}, {"a/b/", "a/b/"},
        };
        for (String[] c : cases) {
            assertEquals(c[1], call("TextUtil", "canonicalizePath", t, c[0], null), c[0]);
        }
        int[] up = new int[1];
        assertEquals("y", call("TextUtil", "canonicalizePath", t, "x/../../y", up));
        assertEquals(1, up[0]);
        assertEquals("a", call("TextUtil", "canonicalizePath", t, "../a", up));
        assertEquals(1, up[0]);
        assertEquals("/a", call("TextUtil", "canonicalizePath", t, "/../a", up));
        assertThrows(IllegalArgumentException.class, () -> call("TextUtil", "canonicalizePath", t, "x/../../y", null));
    }

    @Test
    void splitKeepsOrSkipsEmptyPieces() throws Throwable {
        Class<?>[] t = {String.class, char.class, boolean.class};
        Object[][] cases = {
            {"a,,b", false, new String[] {"a", "", "b"}}, {"a,,b", true, new String[] {"a", "b"}},
            {"a,", false, new String[] {"a", ""}}, {"a,", true, new String[] {"a"}},
            {"", false, new String[] {""}}, {"", true, new String[] {}}, {",a", true, new String[] {"a"}},
            {"1,2,3,4,5,6,7,8,9,10,11,12", false, "1,2,3,4,5,6,7,8,9,10,11,12".split(",")},
        };
        for (Object[] c : cases) {
            assertArrayEquals((String[]) c[2], (String[]) call("TextUtil", "split", t, c[0], ',', c[1]), (String) c[0]);
        }
        Class<?>[] u = {String.class};
        assertEquals("AB", call("TextUtil", "unescapeUri", u, "%41%42"));
        assertEquals("\u00c3\u00a9", call("TextUtil", "unescapeUri", u, "%C3%a9"));
        assertEquals("Incomplete URI escape sequence in ",
                assertThrows(IllegalArgumentException.class, () -> call("TextUtil", "unescapeUri", u, "a%2")).getMessage());
        assertEquals("%4G", assertThrows(IllegalArgumentException.class, () -> call("TextUtil", "unescapeUri", u, "%4G")).getMessage());
    }

    @Test
    void splitAndTrimTrimsEveryPieceAndKeepsThoseTrimmingEmpties() throws Throwable {
        Class<?>[] t = {String.class, char.class, boolean.class};
        Object[][] cases = {
            {" a , b ,c ", false, new String[] {"a", "b", "c"}},
            {"a, ,b", false, new String[] {"a", "", "b"}},
            {"a, ,b", true, new String[] {"a", "", "b"}},
            {"a,,b", true, new String[] {"a", "b"}},
            {"\ta\n;b ", false, new String[] {"a", "b"}},
            {"  ", true, new String[] {""}},
            {"", true, new String[] {}},
        };
        for (Object[] c : cases) {
            char delimiter = ((String) c[0]).indexOf(';') >= 0 ? ';' : ',';
            assertArrayEquals((String[]) c[2], (String[]) call("TextUtil", "splitAndTrim", t, c[0], delimiter, c[1]),
                    "[" + c[0] + "] skipEmpty " + c[1]);
        }
    }

    @Test
    void filterCharsKeepsOrDropsTheSetAndReturnsTheStringItselfWhenNothingGoes() throws Throwable {
        Class<?>[] t = {String.class, String.class, boolean.class};
        Object[][] cases = {
            {"ISO-8859_1", "-_", false, "ISO88591"},
            {"ISO-8859_1", "-_", true, "-_"},
            {"-a-", "-", false, "a"},
            {"a1b2c3", "0123456789", true, "123"},
            {"", "-", false, ""},
            {"abc", "", true, ""},
        };
        for (Object[] c : cases) {
            assertEquals(c[3], call("TextUtil", "filterChars", t, c[0], c[1], c[2]), c[0] + " " + c[1] + " keep " + c[2]);
        }
        String whole = "UTF8";
        assertTrue(whole == call("TextUtil", "filterChars", t, whole, "-_", false), "nothing dropped: the same String");
        String kept = "---";
        assertTrue(kept == call("TextUtil", "filterChars", t, kept, "-", true), "everything kept: the same String");
    }

    /** The bucket count of a copied Hashtable. */
    static int tableLength(Object table) throws Exception {
        Field f = table.getClass().getDeclaredField("table");
        f.setAccessible(true);
        return ((Object[]) f.get(table)).length;
    }

    /** Calls a public method of target, unwrapping the exception it throws. */
    static Object invokeOn(Object target, String name, Class<?>[] types, Object... args) throws Throwable {
        Method m = target.getClass().getMethod(name, types);
        return invoke(m, target, args);
    }

    @Test
    void hashtableGrowsByItsThresholdRule() throws Throwable {
        Class<?> h = copy("Hashtable");
        Class<?>[] kv = {Object.class, Object.class};
        Object t0 = h.getConstructor(int.class).newInstance(0);
        invokeOn(t0, "put", kv, "a", "1");
        assertEquals(4, tableLength(t0));
        Object t = h.getConstructor().newInstance();
        for (int i = 0; i < 12; i++) {
            invokeOn(t, "put", kv, "k" + i, i);
        }
        assertEquals(16, tableLength(t));
        invokeOn(t, "put", kv, "k0", "again");
        assertEquals(16, tableLength(t));
        invokeOn(t, "put", kv, "k12", 12);
        assertEquals(32, tableLength(t));
        assertEquals(13, invokeOn(t, "size", new Class<?>[0]));
        for (int i = 1; i < 13; i++) {
            assertEquals(i, invokeOn(t, "get", new Class<?>[] {Object.class}, "k" + i));
        }
        assertEquals("again", invokeOn(t, "remove", new Class<?>[] {Object.class}, "k0"));
        assertEquals(null, invokeOn(t, "get", new Class<?>[] {Object.class}, "k0"));
        Enumeration<?> keys = (Enumeration<?>) invokeOn(t, "keys", new Class<?>[0]);
        List<Object> seen = new ArrayList<>();
        while (keys.hasMoreElements()) {
            seen.add(keys.nextElement());
        }
        assertEquals(12, seen.size());
        assertThrows(java.util.NoSuchElementException.class, keys::nextElement);
        Object e = h.getConstructor().newInstance();
        assertEquals("{}", e.toString());
        invokeOn(e, "put", kv, new SameHash("x"), "1");
        invokeOn(e, "put", kv, new SameHash("y"), "2");
        Enumeration<?> values = (Enumeration<?>) invokeOn(e, "elements", new Class<?>[0]);
        assertEquals("2", values.nextElement());
        assertEquals("1", values.nextElement());
        assertThrows(NullPointerException.class, () -> invokeOn(e, "put", kv, "k", null));
    }

    /** A key whose hash code is the same for every instance. */
    record SameHash(String name) {
        @Override
        public int hashCode() {
            return 42;
        }
    }

    @Test
    void vectorGrowsAndChecksIndexes() throws Throwable {
        Class<?> v = copy("Vector");
        Class<?>[] o = {Object.class};
        Object a = v.getConstructor().newInstance();
        for (int i = 0; i < 11; i++) {
            invokeOn(a, "addElement", o, i);
        }
        assertEquals(20, invokeOn(a, "capacity", new Class<?>[0]));
        Object b = v.getConstructor(int.class, int.class).newInstance(4, 3);
        int[] caps = new int[3];
        for (int i = 0; i < 10; i++) {
            invokeOn(b, "addElement", o, i);
            if (i == 4) {
                caps[0] = (Integer) invokeOn(b, "capacity", new Class<?>[0]);
            }
        }
        caps[1] = (Integer) invokeOn(b, "capacity", new Class<?>[0]);
        assertEquals(7, caps[0]);
        assertEquals(10, caps[1]);
        assertThrows(ArrayIndexOutOfBoundsException.class, () -> invokeOn(b, "elementAt", new Class<?>[] {int.class}, 10));
        assertThrows(IndexOutOfBoundsException.class, () -> invokeOn(b, "lastIndexOf", new Class<?>[] {Object.class, int.class}, 1, 10));
        invokeOn(b, "removeElementAt", new Class<?>[] {int.class}, 0);
        invokeOn(b, "insertElementAt", new Class<?>[] {Object.class, int.class}, "x", 9);
        assertEquals("[1, 2, 3, 4, 5, 6, 7, 8, 9, x]", b.toString());
        assertEquals("[]", v.getConstructor().newInstance().toString());
    }

    @Test
    void sorterSortsLikeTheJdkAndStaysShallowOnSortedInput() throws Throwable {
        Class<?>[] t = {int[].class};
        Random r = new Random(31);
        for (int n = 0; n < 300; n++) {
            int[] a = new int[n];
            for (int i = 0; i < n; i++) {
                a[i] = r.nextInt(Math.max(1, n / 3)) - n / 6;
            }
            int[] expected = a.clone();
            java.util.Arrays.sort(expected);
            call("Sorter", "sort", t, (Object) a);
            assertArrayEquals(expected, a);
        }
        int[] b = {3, 1, 2, 3};
        call("Sorter", "sort", t, (Object) b);
        assertArrayEquals(new int[] {1, 2, 3, 3}, b);
        int[] sorted = new int[30000];
        for (int i = 0; i < sorted.length; i++) {
            sorted[i] = i;
        }
        call("Sorter", "sort", t, (Object) sorted);
        assertEquals(29999, sorted[29999]);
        assertThrows(NullPointerException.class, () -> call("Sorter", "sort", t, (Object) null));
    }

    @Test
    void randomFollowsThePublishedSequence() throws Throwable {
        Object r = copy("Random").getConstructor(long.class).newInstance(0L);
        assertEquals(-1155484576, invokeOn(r, "nextInt", new Class<?>[0]));
        Random jdk = new Random(42);
        Object ours = copy("Random").getConstructor(long.class).newInstance(42L);
        for (int i = 0; i < 100; i++) {
            assertEquals(jdk.nextInt(1000), invokeOn(ours, "nextInt", new Class<?>[] {int.class}, 1000));
            assertEquals(jdk.nextLong(), invokeOn(ours, "nextLong", new Class<?>[0]));
            assertEquals(jdk.nextDouble(), invokeOn(ours, "nextDouble", new Class<?>[0]));
            assertEquals(jdk.nextFloat(), invokeOn(ours, "nextFloat", new Class<?>[0]));
            assertEquals(jdk.nextInt(1 << 10), invokeOn(ours, "nextInt", new Class<?>[] {int.class}, 1 << 10));
        }
        assertThrows(IllegalArgumentException.class, () -> invokeOn(ours, "nextInt", new Class<?>[] {int.class}, 0));
    }
}

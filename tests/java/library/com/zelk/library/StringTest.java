/*
 * String and StringBuffer of the library (compiled from their sources on the host with
 * stand-ins for the runtime): searching and comparison against the JDK, the exceptions of
 * the range checks, and the sharing of storage between substrings, buffers and their Strings.
 */
package com.zelk.library;

import static com.zelk.library.LibraryCopies.copy;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotSame;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.util.List;
import java.util.Random;
import org.junit.jupiter.api.Test;

class StringTest {
    static Class<?> zs() throws Exception {
        return copy("String");
    }

    static Class<?> zb() throws Exception {
        return copy("StringBuffer");
    }

    /** The copy's String of text. */
    static Object s(String text) throws Throwable {
        return call(null, zs(), "lit", new Class<?>[] {String.class}, text);
    }

    /** Calls a method of the copy on target (static when target is null). */
    static Object call(Object target, Class<?> owner, String name, Class<?>[] types, Object... args) throws Throwable {
        Method m = owner.getDeclaredMethod(name, types);
        m.setAccessible(true);
        try {
            return m.invoke(target, args);
        } catch (InvocationTargetException e) {
            throw e.getCause();
        }
    }

    /** Calls a method of the copied String. */
    static Object str(Object target, String name, Class<?>[] types, Object... args) throws Throwable {
        return call(target, zs(), name, types, args);
    }

    /** Calls a method of the copied StringBuffer. */
    static Object buf(Object target, String name, Class<?>[] types, Object... args) throws Throwable {
        return call(target, zb(), name, types, args);
    }

    /** A copied StringBuffer of the given capacity. */
    static Object newBuffer(int capacity) throws Throwable {
        return zb().getConstructor(int.class).newInstance(capacity);
    }

    static final String[] TEXTS = {"", "a", "abc", "abcabc", "aaaa", "hello world", "  trim me  ", "xyz\u00e9\u00ff",
        "ababab", "mississippi", "\u0000\u0001 ", "ABC", "A1"};

    @Test
    void searchesMatchTheJdk() throws Throwable {
        Class<?> t = zs();
        Class<?>[] si = {t, int.class};
        Class<?>[] ii = {int.class, int.class};
        for (String a : TEXTS) {
            Object za = s(a);
            for (String b : TEXTS) {
                Object zb = s(b);
                for (int from = -2; from <= a.length() + 2; from++) {
                    int expected = a.indexOf(b, from);
                    if (from >= a.length() && !(a.isEmpty() && from == 0 && b.isEmpty())) {
                        expected = -1;
                    }
                    assertEquals(expected, str(za, "indexOf", si, zb, from), a + ".indexOf(" + b + ", " + from + ")");
                }
                assertEquals(Integer.signum(a.compareTo(b)), Integer.signum((Integer) str(za, "compareTo", new Class<?>[] {t}, zb)));
                assertEquals(a.compareTo(b), str(za, "compareTo", new Class<?>[] {t}, zb));
                assertEquals(a.equals(b), str(za, "equals", new Class<?>[] {Object.class}, zb));
                assertEquals(a.startsWith(b), str(za, "startsWith", new Class<?>[] {t}, zb));
                assertEquals(a.endsWith(b), str(za, "endsWith", new Class<?>[] {t}, zb));
                assertEquals(a.equalsIgnoreCase(b), str(za, "equalsIgnoreCase", new Class<?>[] {t}, zb), a + " ~ " + b);
            }
            for (int ch : new int[] {'a', 'b', 's', ' ', 0, 0xff}) {
                for (int from = -2; from <= a.length() + 2; from++) {
                    assertEquals(a.indexOf(ch, from), str(za, "indexOf", ii, ch, from));
                    assertEquals(a.lastIndexOf(ch, from), str(za, "lastIndexOf", ii, ch, from));
                }
            }
            assertEquals(a.hashCode(), str(za, "hashCode", new Class<?>[0]));
            assertEquals(a.trim(), str(za, "trim", new Class<?>[0]).toString());
            assertEquals(a.replace('a', 'q'), str(za, "replace", new Class<?>[] {char.class, char.class}, 'a', 'q').toString());
        }
        Object abc = s("abc");
        assertEquals(-1, str(abc, "indexOf", si, s(""), 3));
        assertEquals(0, str(s(""), "indexOf", si, s(""), 0));
    }

    @Test
    void regionMatchesFollowsItsOrderOfChecks() throws Throwable {
        Class<?>[] t = {boolean.class, int.class, zs(), int.class, int.class};
        Object abc = s("abcDEF");
        assertEquals(true, str(abc, "regionMatches", t, false, -5, null, 0, 0));
        assertThrows(NullPointerException.class, () -> str(abc, "regionMatches", t, false, 0, null, 0, 1));
        assertEquals(false, str(abc, "regionMatches", t, false, -5, null, 0, 1));
        assertEquals(true, str(abc, "regionMatches", t, true, 3, s("xdef"), 1, 3));
        assertEquals(false, str(abc, "regionMatches", t, false, 3, s("xdef"), 1, 3));
        assertEquals(false, str(abc, "regionMatches", t, true, 4, s("def"), 0, 3));
        assertEquals(true, str(s("\u00e9"), "regionMatches", t, true, 0, s("\u00c9"), 0, 1));
        assertEquals(false, str(s("\u00ff"), "regionMatches", t, true, 0, s("\u0178"), 0, 1));
    }

    @Test
    void caseMappingKeepsTheSameObjectWhenNothingChanges() throws Throwable {
        Object abc = s("ABC");
        assertSame(abc, str(abc, "toUpperCase", new Class<?>[0]));
        Object a1 = s("A1");
        Object up = str(a1, "toUpperCase", new Class<?>[0]);
        assertNotSame(a1, up);
        assertEquals("A1", up.toString());
        assertEquals("\u00c9\u00ff\u00df", str(s("\u00e9\u00ff\u00df"), "toUpperCase", new Class<?>[0]).toString());
        assertEquals("abc\u00e0\u00d7", str(s("ABC\u00c0\u00d7"), "toLowerCase", new Class<?>[0]).toString());
    }

    @Test
    void substringsShareStorage() throws Throwable {
        Object abc = s("abc");
        Class<?>[] ii = {int.class, int.class};
        assertSame(abc, str(abc, "substring", ii, 0, 3));
        Object bc = str(abc, "substring", new Class<?>[] {int.class}, 1);
        assertSame(str(abc, "storage", new Class<?>[0]), str(bc, "storage", new Class<?>[0]));
        assertEquals(18, str(bc, "offsetWord", new Class<?>[0]));
        assertEquals("bc", bc.toString());
        assertEquals("c", str(bc, "substring", ii, 1, 2).toString());
        for (int[] bad : new int[][] {{-1, 1}, {0, 4}, {2, 1}}) {
            assertThrows(StringIndexOutOfBoundsException.class, () -> str(abc, "substring", ii, bad[0], bad[1]));
        }
        assertThrows(StringIndexOutOfBoundsException.class, () -> str(abc, "charAt", new Class<?>[] {int.class}, 3));
        assertThrows(StringIndexOutOfBoundsException.class, () -> str(abc, "charAt", new Class<?>[] {int.class}, -1));
        Object trimmed = str(s(" x "), "trim", new Class<?>[0]);
        assertSame(str(s(" x "), "storage", new Class<?>[0]).getClass(), char[].class);
        assertEquals("x", trimmed.toString());
    }

    @Test
    void getCharsChecksInItsOrder() throws Throwable {
        Class<?>[] t = {int.class, int.class, char[].class, int.class};
        Object abc = s("abc");
        assertThrows(StringIndexOutOfBoundsException.class, () -> str(abc, "getChars", t, 0, 4, new char[4], 0));
        assertThrows(NullPointerException.class, () -> str(abc, "getChars", t, 0, 3, null, 0));
        assertThrows(ArrayIndexOutOfBoundsException.class, () -> str(abc, "getChars", t, 0, 3, new char[2], 0));
        Object sb = newBuffer(4);
        buf(sb, "append", new Class<?>[] {zs()}, abc);
        assertThrows(StringIndexOutOfBoundsException.class, () -> buf(sb, "getChars", t, 0, 3, new char[2], 0));
    }

    /** toUtf8 against the JDK's writeUTF: every length class at its bounds, NUL, surrogates, a substring. */
    @Test
    void toUtf8IsModifiedUtf8SizedExactly() throws Throwable {
        String[] texts = {"", "A", "\u0000", "\u007f", "\u0080", "\u07ff", "\u0800", "\uffff", "\ud800\udc00",
            "\u0000\u20acA\u00e9", "x\u0000y\u00ff\u0100\ud7ff\ue000z"};
        for (String t : texts) {
            byte[] got = (byte[]) str(s(t), "toUtf8", new Class<?>[0]);
            assertEquals(hex(jdkModifiedUtf8(t)), hex(got), "toUtf8 of " + t.codePoints().boxed().toList());
        }
        assertEquals("c0 80 e2 82 ac 41 c3 a9", hex((byte[]) str(s("\u0000\u20acA\u00e9"), "toUtf8", new Class<?>[0])));
        // A substring shares its source's storage from an offset: only its own characters count.
        Object sub = str(s("ab\u20acc\u0000d"), "substring", new Class<?>[] {int.class, int.class}, 2, 5);
        assertEquals("e2 82 ac 63 c0 80", hex((byte[]) str(sub, "toUtf8", new Class<?>[0])));
    }

    /** The JDK's modified UTF-8 of t, without writeUTF's length prefix. */
    private static byte[] jdkModifiedUtf8(String t) throws java.io.IOException {
        java.io.ByteArrayOutputStream bytes = new java.io.ByteArrayOutputStream();
        new java.io.DataOutputStream(bytes).writeUTF(t);
        byte[] all = bytes.toByteArray();
        return java.util.Arrays.copyOfRange(all, 2, all.length);
    }

    @Test
    void latin1BytesAndModifiedUtf8() throws Throwable {
        call(null, zs(), "setLatin1Default", new Class<?>[] {boolean.class}, true);
        Object euro = s("\u20ac\u00e9");
        byte[] b = (byte[]) str(euro, "getBytes", new Class<?>[0]);
        assertEquals(List.of((byte) 0x3f, (byte) 0xe9), List.of(b[0], b[1]));
        Object decoded = zs().getConstructor(byte[].class).newInstance(new byte[] {(byte) 0xe9});
        assertEquals("\u00e9", decoded.toString());
        byte[] utf8 = (byte[]) str(s("\u00e9"), "getBytes", new Class<?>[] {zs()}, s("utf-8"));
        assertEquals("c3 a9", hex(utf8));
        byte[] latin = (byte[]) str(s("\u00e9"), "getBytes", new Class<?>[] {zs()}, s("US-ASCII"));
        assertEquals("e9", hex(latin));
        assertThrows(StringIndexOutOfBoundsException.class, () -> {
            try {
                zs().getConstructor(byte[].class, int.class, int.class).newInstance(new byte[2], 1, 2);
            } catch (InvocationTargetException e) {
                throw e.getCause();
            }
        });
    }

    /** The bytes as space-separated lower-case hex. */
    static String hex(byte[] b) {
        StringBuilder sb = new StringBuilder();
        for (byte x : b) {
            sb.append(sb.length() == 0 ? "" : " ").append(String.format("%02x", x & 0xff));
        }
        return sb.toString();
    }

    @Test
    void bufferToStringSharesUntilTheNextWriteBelowTheMark() throws Throwable {
        Class<?> t = zs();
        Object sb = newBuffer(16);
        buf(sb, "append", new Class<?>[] {t}, s("ab"));
        Object str = buf(sb, "toZString", new Class<?>[0]);
        assertSame(buf(sb, "storage", new Class<?>[0]), str(str, "storage", new Class<?>[0]));
        buf(sb, "setCharAt", new Class<?>[] {int.class, char.class}, 0, 'x');
        assertEquals("ab", str.toString());
        assertEquals("xb", sb.toString());

        Object sb2 = newBuffer(16);
        buf(sb2, "append", new Class<?>[] {t}, s("abc"));
        Object s2 = buf(sb2, "toZString", new Class<?>[0]);
        buf(sb2, "append", new Class<?>[] {char.class}, 'd');
        assertSame(buf(sb2, "storage", new Class<?>[0]), str(s2, "storage", new Class<?>[0]), "appends never unshare");
        buf(sb2, "setLength", new Class<?>[] {int.class}, 1);
        buf(sb2, "append", new Class<?>[] {char.class}, 'z');
        assertEquals("abc", s2.toString());
        assertEquals("az", sb2.toString());
        assertEquals(0, buf(sb2, "sharedCount", new Class<?>[0]));

        Object sb3 = newBuffer(8);
        buf(sb3, "append", new Class<?>[] {t}, s("hello"));
        Object s3 = buf(sb3, "toZString", new Class<?>[0]);
        buf(sb3, "insert", new Class<?>[] {int.class, t}, 0, s(">"));
        buf(sb3, "reverse", new Class<?>[0]);
        buf(sb3, "delete", new Class<?>[] {int.class, int.class}, 0, 2);
        buf(sb3, "deleteCharAt", new Class<?>[] {int.class}, 0);
        assertEquals("hello", s3.toString());
        assertEquals("eh>", sb3.toString());
    }

    @Test
    void unsharingShrinksTheStringsArray() throws Throwable {
        Object sb = newBuffer(20);
        buf(sb, "append", new Class<?>[] {zs()}, s("abc"));
        Object str = buf(sb, "toZString", new Class<?>[0]);
        Object shared = str(str, "storage", new Class<?>[0]);
        Class<?> stubs = Class.forName(LibraryCopies.STRING_PACKAGE + ".VMRuntime", true, LibraryCopies.loader());
        java.lang.reflect.Field f = stubs.getDeclaredField("resized");
        f.setAccessible(true);
        List<?> resized = (List<?>) f.get(null);
        resized.clear();
        buf(sb, "setCharAt", new Class<?>[] {int.class, char.class}, 1, 'x');
        assertEquals(1, resized.size());
        Object[] call = (Object[]) resized.get(0);
        assertSame(shared, call[0]);
        assertEquals(3, call[1]);
        assertEquals(20, buf(sb, "capacity", new Class<?>[0]));
    }

    @Test
    void bufferGrowthAndRangeChecks() throws Throwable {
        Object zero = newBuffer(0);
        buf(zero, "append", new Class<?>[] {char.class}, 'a');
        assertEquals(2, buf(zero, "capacity", new Class<?>[0]));
        Object sixteen = newBuffer(16);
        buf(sixteen, "append", new Class<?>[] {zs()}, s("0123456789abcdefg"));
        assertEquals(34, buf(sixteen, "capacity", new Class<?>[0]));
        Object big = newBuffer(4);
        buf(big, "ensureCapacity", new Class<?>[] {int.class}, 100);
        assertEquals(100, buf(big, "capacity", new Class<?>[0]));
        buf(big, "setLength", new Class<?>[] {int.class}, 3);
        assertEquals("\u0000\u0000\u0000", big.toString());
        assertThrows(StringIndexOutOfBoundsException.class, () -> buf(big, "setLength", new Class<?>[] {int.class}, -1));
        assertThrows(StringIndexOutOfBoundsException.class, () -> buf(big, "insert", new Class<?>[] {int.class, char.class}, 4, 'x'));
        assertThrows(StringIndexOutOfBoundsException.class, () -> buf(big, "delete", new Class<?>[] {int.class, int.class}, 2, 1));
        buf(big, "delete", new Class<?>[] {int.class, int.class}, 1, 99);
        assertEquals(1, buf(big, "length", new Class<?>[0]));
        buf(big, "append", new Class<?>[] {zs()}, (Object) null);
        assertEquals("\u0000null", big.toString());
        Random r = new Random(9);
        Object sb = newBuffer(1);
        StringBuilder jdk = new StringBuilder();
        for (int i = 0; i < 2000; i++) {
            int op = r.nextInt(6);
            int len = jdk.length();
            switch (op) {
                case 0 -> {
                    buf(sb, "append", new Class<?>[] {int.class}, i);
                    jdk.append(i);
                }
                case 1 -> {
                    int at = r.nextInt(len + 1);
                    buf(sb, "insert", new Class<?>[] {int.class, char.class}, at, (char) ('a' + i % 26));
                    jdk.insert(at, (char) ('a' + i % 26));
                }
                case 2 -> {
                    int a = r.nextInt(len + 1);
                    int b = a + r.nextInt(len - a + 1);
                    buf(sb, "delete", new Class<?>[] {int.class, int.class}, a, b);
                    jdk.delete(a, b);
                }
                case 3 -> {
                    Object snapshot = buf(sb, "toZString", new Class<?>[0]);
                    assertEquals(jdk.toString(), snapshot.toString());
                }
                case 4 -> {
                    buf(sb, "reverse", new Class<?>[0]);
                    jdk.reverse();
                }
                default -> {
                    if (len > 0) {
                        int at = r.nextInt(len);
                        buf(sb, "setCharAt", new Class<?>[] {int.class, char.class}, at, '#');
                        jdk.setCharAt(at, '#');
                    }
                }
            }
            assertEquals(jdk.toString(), sb.toString());
        }
        assertTrue(jdk.length() > 0);
    }
}

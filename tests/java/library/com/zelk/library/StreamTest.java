/*
 * The byte and character streams of the library (compiled from their sources on the host):
 * the data streams against the JDK's encodings, modified UTF-8 errors, buffer growth, and the
 * error and close behaviour of PrintStream and the writers and readers.
 */
package com.zelk.library;

import static com.zelk.library.LibraryCopies.ioCopy;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.io.ByteArrayOutputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.UTFDataFormatException;
import java.lang.reflect.Constructor;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.nio.charset.StandardCharsets;
import java.util.Random;
import org.junit.jupiter.api.Test;

class StreamTest {
    /** Makes an instance of a stream copy. */
    static Object make(String cls, Class<?>[] types, Object... args) throws Throwable {
        Constructor<?> c = ioCopy(cls).getConstructor(types);
        try {
            return c.newInstance(args);
        } catch (InvocationTargetException e) {
            throw e.getCause();
        }
    }

    /** Calls a public method by name and parameter types, searching the class and its superclasses. */
    static Object call(Object target, String name, Class<?>[] types, Object... args) throws Throwable {
        Method m = target.getClass().getMethod(name, types);
        try {
            return m.invoke(target, args);
        } catch (InvocationTargetException e) {
            throw e.getCause();
        }
    }

    static final Class<?>[] NONE = {};

    /** A new ByteArrayOutputStream copy. */
    static Object bytesOut() throws Throwable {
        return make("ByteArrayOutputStream", NONE);
    }

    /** The bytes written into a ByteArrayOutputStream copy. */
    static byte[] bytes(Object out) throws Throwable {
        return (byte[]) call(out, "toByteArray", NONE);
    }

    /** A DataInputStream copy over b. */
    static Object dataIn(byte[] b) throws Throwable {
        Object in = make("ByteArrayInputStream", new Class<?>[] {byte[].class}, (Object) b);
        return make("DataInputStream", new Class<?>[] {ioCopy("InputStream")}, in);
    }

    @Test
    void dataStreamsWriteWhatTheJdkWrites() throws Throwable {
        Random r = new Random(21);
        for (int i = 0; i < 200; i++) {
            String s = TextAndCollectionsTest.randomText(r, r.nextInt(30)) + (r.nextBoolean() ? "\u0000" : "");
            int v = r.nextInt();
            long l = r.nextLong();
            double d = Double.longBitsToDouble(r.nextLong());
            ByteArrayOutputStream jdkBytes = new ByteArrayOutputStream();
            DataOutputStream jdk = new DataOutputStream(jdkBytes);
            jdk.writeUTF(s);
            jdk.writeInt(v);
            jdk.writeLong(l);
            jdk.writeDouble(d);
            jdk.writeShort(v);
            jdk.writeChars(s);
            jdk.writeBoolean(true);
            Object out = bytesOut();
            Object data = make("DataOutputStream", new Class<?>[] {ioCopy("OutputStream")}, out);
            call(data, "writeUTF", new Class<?>[] {String.class}, s);
            call(data, "writeInt", new Class<?>[] {int.class}, v);
            call(data, "writeLong", new Class<?>[] {long.class}, l);
            call(data, "writeDouble", new Class<?>[] {double.class}, d);
            call(data, "writeShort", new Class<?>[] {int.class}, v);
            call(data, "writeChars", new Class<?>[] {String.class}, s);
            call(data, "writeBoolean", new Class<?>[] {boolean.class}, true);
            byte[] ours = bytes(out);
            assertArrayEquals(jdkBytes.toByteArray(), ours, s);

            Object in = dataIn(ours);
            assertEquals(s, call(in, "readUTF", NONE));
            assertEquals(v, call(in, "readInt", NONE));
            assertEquals(l, call(in, "readLong", NONE));
            assertEquals(Double.doubleToLongBits(d), Double.doubleToLongBits((Double) call(in, "readDouble", NONE)));
            assertEquals((short) v, call(in, "readShort", NONE));
        }
    }

    @Test
    void modifiedUtf8ErrorsAreRefused() throws Throwable {
        assertEquals("\u0000", call(dataIn(new byte[] {0, 2, (byte) 0xc0, (byte) 0x80}), "readUTF", NONE));
        byte[][] bad = {{0, 1, (byte) 0x80}, {0, 2, (byte) 0xe0, (byte) 0x80}, {0, 1, (byte) 0xf0},
            {0, 2, (byte) 0xc3, 0x41}, {0, 1, (byte) 0xc3}};
        for (byte[] b : bad) {
            assertThrows(UTFDataFormatException.class, () -> call(dataIn(b), "readUTF", NONE));
        }
        assertThrows(java.io.EOFException.class, () -> call(dataIn(new byte[] {0, 3, 0x41}), "readUTF", NONE));
        assertThrows(java.io.EOFException.class, () -> call(dataIn(new byte[] {1, 2, 3}), "readInt", NONE));
        Object out = bytesOut();
        Object data = make("DataOutputStream", new Class<?>[] {ioCopy("OutputStream")}, out);
        String tooLong = "\u20ac".repeat(21846);
        assertThrows(UTFDataFormatException.class, () -> call(data, "writeUTF", new Class<?>[] {String.class}, tooLong));
        assertEquals(0, bytes(out).length);
        call(data, "writeUTF", new Class<?>[] {String.class}, "\u20ac".repeat(21845));
        assertEquals(65537, bytes(out).length);
    }

    /** The length of a ByteArrayOutputStream copy's array. */
    static int capacity(Object out) throws Exception {
        java.lang.reflect.Field f = ioCopy("ByteArrayOutputStream").getDeclaredField("buf");
        f.setAccessible(true);
        return ((byte[]) f.get(out)).length;
    }

    @Test
    void byteArrayStreamsGrowAndStopAtTheirEnds() throws Throwable {
        Object zero = make("ByteArrayOutputStream", new Class<?>[] {int.class}, 0);
        call(zero, "write", new Class<?>[] {byte[].class, int.class, int.class}, new byte[5], 0, 5);
        assertEquals(5, capacity(zero));
        Object out = bytesOut();
        for (int i = 0; i < 33; i++) {
            call(out, "write", new Class<?>[] {int.class}, i);
        }
        assertEquals(64, capacity(out));
        assertThrows(IllegalArgumentException.class, () -> make("ByteArrayOutputStream", new Class<?>[] {int.class}, -1));
        assertThrows(IndexOutOfBoundsException.class,
                () -> call(out, "write", new Class<?>[] {byte[].class, int.class, int.class}, new byte[2], 1, 2));

        Class<?>[] range = {byte[].class, int.class, int.class};
        Object in = make("ByteArrayInputStream", range, new byte[] {1, 2, 3}, 1, 10);
        byte[] dst = new byte[8];
        assertEquals(2, call(in, "read", range, dst, 0, 8));
        assertEquals(0, call(in, "read", range, dst, 0, 0));
        assertEquals(-1, call(in, "read", range, dst, 0, 1));
        call(in, "reset", NONE);
        assertEquals(2, call(in, "read", NONE));
        assertEquals(1L, call(in, "skip", new Class<?>[] {long.class}, 5L));
        assertEquals(0L, call(in, "skip", new Class<?>[] {long.class}, -5L));
    }

    @Test
    void printStreamNeverThrowsAndReportsErrors() throws Throwable {
        Class<?> os = ioCopy("OutputStream");
        Object failing = make("FailingOutputStream", NONE);
        Object ps = make("PrintStream", new Class<?>[] {os}, failing);
        call(ps, "println", new Class<?>[] {String.class}, "x");
        call(ps, "write", new Class<?>[] {int.class}, 1);
        assertEquals(true, call(ps, "checkError", NONE));

        Object out = bytesOut();
        Object p = make("PrintStream", new Class<?>[] {os}, out);
        call(p, "println", new Class<?>[] {String.class}, "x");
        call(p, "print", new Class<?>[] {double.class}, 1.5);
        call(p, "print", new Class<?>[] {Object.class}, (Object) null);
        call(p, "print", new Class<?>[] {char.class}, '\u00e9');
        call(p, "println", new Class<?>[] {int.class}, -7);
        call(p, "print", new Class<?>[] {long.class}, Long.MIN_VALUE);
        call(p, "print", new Class<?>[] {boolean.class}, false);
        assertEquals("x\n1.5null\u00e9-7\n-9223372036854775808false", new String(bytes(out), StandardCharsets.ISO_8859_1));
        assertEquals(false, call(p, "checkError", NONE));
        call(p, "close", NONE);
        call(p, "close", NONE);
        call(p, "print", new Class<?>[] {String.class}, "lost");
        call(p, "write", new Class<?>[] {int.class}, 'z');
        assertEquals(true, call(p, "checkError", NONE));
        assertEquals("x\n1.5null\u00e9-7\n-9223372036854775808false".length(), bytes(out).length);
        assertThrows(NullPointerException.class, () -> make("PrintStream", new Class<?>[] {os}, (Object) null));
    }

    @Test
    void writersWriteAtOnceAndEndDanglingSurrogates() throws Throwable {
        Class<?> os = ioCopy("OutputStream");
        Object out = bytesOut();
        Object w = make("OutputStreamWriter", new Class<?>[] {os, String.class}, out, "UTF-8");
        call(w, "write", new Class<?>[] {String.class}, "abc");
        assertEquals("abc", new String(bytes(out), StandardCharsets.ISO_8859_1));
        call(w, "write", new Class<?>[] {int.class}, 0x20ac);
        call(w, "write", new Class<?>[] {int.class}, 0xd800);
        call(w, "close", NONE);
        assertArrayEquals("abc\u20ac?".getBytes(StandardCharsets.UTF_8), bytes(out));
        IOException closed = assertThrows(IOException.class, () -> call(w, "write", new Class<?>[] {int.class}, 'x'));
        assertEquals("Closed.", closed.getMessage());
        assertThrows(IndexOutOfBoundsException.class,
                () -> call(w, "write", new Class<?>[] {String.class, int.class, int.class}, "ab", 1, 2));
        assertThrows(java.io.UnsupportedEncodingException.class,
                () -> make("OutputStreamWriter", new Class<?>[] {os, String.class}, bytesOut(), "EBCDIC"));
        Object big = bytesOut();
        Object w2 = make("OutputStreamWriter", new Class<?>[] {os}, big);
        String text = "x\u00e9\u20ac".repeat(700);
        call(w2, "write", new Class<?>[] {String.class}, text);
        assertEquals(text.replace('\u20ac', '?'), new String(bytes(big), StandardCharsets.ISO_8859_1));
    }

    @Test
    void convertersAreLookedUpOnceByNormalisedName() throws Throwable {
        Class<?> conv = ioCopy("CharConv");
        Method get = conv.getMethod("getConverter", String.class);
        Object utf = invokeStatic(get, "utf-8");
        assertEquals(ioCopy("CharConvUTF8"), utf.getClass());
        assertEquals(utf, invokeStatic(get, "UTF_8"));
        assertEquals(utf, invokeStatic(get, "Utf8"));
        Object latin = invokeStatic(get, "us-ascii");
        assertEquals(ioCopy("CharConvISO88591"), latin.getClass());
        assertEquals(latin, invokeStatic(get, "iso8859_1"));
        java.io.UnsupportedEncodingException e = assertThrows(java.io.UnsupportedEncodingException.class,
                () -> invokeStatic(get, "EBCDIC"));
        assertEquals(true, e.getMessage().endsWith("/EBCDIC"), e.getMessage());
        System.setProperty("file.encoding.mapping.LATIN8", LibraryCopies.IO_PACKAGE + ".CharConvUTF8");
        try {
            assertEquals(utf, invokeStatic(get, "latin-8"));
        } finally {
            System.clearProperty("file.encoding.mapping.LATIN8");
        }
        assertEquals(latin, invokeStatic(conv.getMethod("getDefaultConverter")));
    }

    /** Calls a static method, unwrapping the exception it throws. */
    static Object invokeStatic(Method m, Object... args) throws Throwable {
        try {
            return m.invoke(null, args);
        } catch (InvocationTargetException e) {
            throw e.getCause();
        }
    }

    @Test
    void readersDecodeSkipAndClose() throws Throwable {
        Class<?> is = ioCopy("InputStream");
        byte[] pair = "\ud83d\ude00z".getBytes(StandardCharsets.UTF_8);
        Object in = make("ByteArrayInputStream", new Class<?>[] {byte[].class}, (Object) pair);
        Object r = make("InputStreamReader", new Class<?>[] {is, String.class}, in, "utf8");
        assertEquals((int) '\ud83d', call(r, "read", NONE));
        assertEquals((int) '\ude00', call(r, "read", NONE));
        assertEquals((int) 'z', call(r, "read", NONE));
        assertEquals(-1, call(r, "read", NONE));
        call(r, "close", NONE);
        IOException closed = assertThrows(IOException.class, () -> call(r, "read", NONE));
        assertEquals("Stream closed", closed.getMessage());
        call(r, "close", NONE);

        Object latin = make("InputStreamReader", new Class<?>[] {is},
                make("ByteArrayInputStream", new Class<?>[] {byte[].class}, (Object) "0123456789".getBytes()));
        assertEquals(5L, call(latin, "skip", new Class<?>[] {long.class}, 5L));
        assertEquals((int) '5', call(latin, "read", NONE));
        Object utf = make("InputStreamReader", new Class<?>[] {is, String.class},
                make("ByteArrayInputStream", new Class<?>[] {byte[].class}, (Object) "\u00e9\u00e9\u00e9\u00e9\u00e9xy".getBytes(StandardCharsets.UTF_8)), "UTF-8");
        assertEquals(5L, call(utf, "skip", new Class<?>[] {long.class}, 5L));
        assertEquals((int) 'x', call(utf, "read", NONE));
        IllegalArgumentException neg = assertThrows(IllegalArgumentException.class,
                () -> call(utf, "skip", new Class<?>[] {long.class}, -1L));
        assertEquals("skip value is negative", neg.getMessage());
        char[] ten = new char[10];
        Object three = make("InputStreamReader", new Class<?>[] {is, String.class},
                make("ByteArrayInputStream", new Class<?>[] {byte[].class}, (Object) "abc".getBytes()), "UTF-8");
        assertEquals(3, call(three, "read", new Class<?>[] {char[].class, int.class, int.class}, ten, 0, 10));
        assertEquals(-1, call(three, "read", new Class<?>[] {char[].class, int.class, int.class}, ten, 0, 10));
    }
}

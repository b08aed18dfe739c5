/*
 * The runtime's internal stream bases and lists (compiled from the library sources on the
 * host): byte-order reads and writes, range refusals that leave the position alone, the
 * fixed-capacity buffer, and the growth, cursor and slot rules of ObjectList and AttributeList.
 */
package com.zelk.library;

import static com.zelk.library.LibraryCopies.copy;
import static com.zelk.library.LibraryCopies.ioCopy;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.io.ByteArrayOutputStream;
import java.io.EOFException;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import org.junit.jupiter.api.Test;

class InternalStreamsAndListsTest {
    /** Calls a public method, unwrapping the exception it throws. */
    static Object call(Object target, String name, Class<?>[] types, Object... args) throws Throwable {
        Method m = target.getClass().getMethod(name, types);
        try {
            return m.invoke(target, args);
        } catch (InvocationTargetException e) {
            throw e.getCause();
        }
    }

    static final Class<?>[] NONE = {};
    static final Class<?>[] BOOL = {boolean.class};

    /** A FastByteArrayInputStream over a range of b. */
    static Object fast(byte[] b, int off, int len) throws Exception {
        return ioCopy("FastByteArrayInputStream").getConstructor(byte[].class, int.class, int.class).newInstance(b, off, len);
    }

    @Test
    void fastStreamDecodesBothByteOrders() throws Throwable {
        byte[] b = {1, 2, 3, 4, 5, 6, 7};
        Object in = fast(b, 0, 7);
        assertEquals(16909060, call(in, "readIntBE", NONE));
        call(in, "seek", new Class<?>[] {int.class}, 0);
        assertEquals(67305985, call(in, "readIntLE", NONE));
        call(in, "seek", new Class<?>[] {int.class}, 0);
        assertEquals(258, call(in, "readUnsignedShort", BOOL, true));
        assertEquals(0x0403, call(in, "readUnsignedShortLE", NONE));
        assertThrows(EOFException.class, () -> call(in, "readInt", BOOL, true));
        assertEquals(5, call(in, "read", NONE));
        Class<?>[] range = {byte[].class, int.class, int.class};
        assertEquals(0, call(in, "read", range, new byte[4], 0, 0));
        assertEquals(2, call(in, "read", range, new byte[4], 0, 4));
        assertEquals(-1, call(in, "read", range, new byte[4], 0, 1));
        assertThrows(ArrayIndexOutOfBoundsException.class, () -> call(in, "read", range, new byte[4], 2, 3));
        assertEquals("FastByteArrayInputStream 7", in.toString());
    }

    @Test
    void fastStreamReadIntsChecksTheWholeRangeFirst() throws Throwable {
        byte[] b = new byte[110];
        for (int i = 0; i < b.length; i++) {
            b[i] = (byte) i;
        }
        Object in = fast(b, 100, 10);
        Class<?>[] t = {int[].class, int.class, int.class, boolean.class};
        int[] dst = new int[3];
        assertThrows(ArrayIndexOutOfBoundsException.class, () -> call(in, "readInts", t, dst, 0, 3, true));
        assertEquals(100, call(in, "position", NONE));
        assertEquals(2, call(in, "readInts", t, dst, 0, 2, false));
        assertEquals(0x67666564, dst[0]);
        call(in, "mark", new Class<?>[] {int.class}, 0);
        assertEquals(108, call(in, "read", NONE));
        call(in, "reset", NONE);
        assertEquals(108, call(in, "read", NONE));
        assertEquals(1L, call(in, "skip", new Class<?>[] {long.class}, 5L));
        Object region = call(fast(b, 0, 110), "openRegion", new Class<?>[] {int.class, int.class}, 50, 4);
        assertEquals(0x32333435, call(region, "readIntBE", NONE));
    }

    @Test
    void skipFullySkipsExactlyOrThrowsEndOfFile() throws Throwable {
        byte[] b = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        Class<?>[] n = {int.class};
        Object in = fast(b, 2, 6);
        call(in, "skipFully", n, 0);
        call(in, "skipFully", n, 3);
        assertEquals(5, call(in, "read", NONE), "three bytes skipped from the range's start");
        assertThrows(EOFException.class, () -> call(in, "skipFully", n, 3), "two bytes left: a skip of three");
        Object whole = fast(b, 0, 10);
        call(whole, "skipFully", n, 10);
        assertEquals(-1, call(whole, "read", NONE), "a skip to the very end is whole");
        assertThrows(EOFException.class, () -> call(whole, "skipFully", n, 1), "nothing left");
    }

    @Test
    void bufferStreamHasAFixedCapacity() throws Throwable {
        Object out = ioCopy("ByteBufferOutputStream").getConstructor(int.class).newInstance(8);
        for (int i = 0; i < 4; i++) {
            call(out, "write", new Class<?>[] {int.class}, i + 1);
        }
        call(out, "writeInt", new Class<?>[] {int.class, boolean.class}, 0x7f80, true);
        assertThrows(ArrayIndexOutOfBoundsException.class, () -> call(out, "write", new Class<?>[] {int.class}, 9));
        assertThrows(ArrayIndexOutOfBoundsException.class,
                () -> call(out, "writeInts", new Class<?>[] {int[].class, int.class, int.class, boolean.class}, new int[1], 0, 1, true));
        call(out, "seek", new Class<?>[] {int.class}, 2);
        assertEquals(2, call(out, "size", NONE));
        call(out, "writeShortLE", new Class<?>[] {int.class}, 0xabcd);
        call(out, "writeIntLE", new Class<?>[] {int.class}, 0x01020304);
        assertEquals("Data:\n0x1, 0x2, 0xffffffcd, 0xffffffab, 0x4, 0x3, 0x2, 0x1;\n", out.toString());
        ByteArrayOutputStream sink = new ByteArrayOutputStream();
        Object sinkCopy = ioCopy("ByteArrayOutputStream").getConstructor().newInstance();
        call(out, "writeTo", new Class<?>[] {ioCopy("OutputStream"), boolean.class}, sinkCopy, true);
        assertEquals(0, call(out, "size", NONE));
        sink.write((byte[]) call(sinkCopy, "toByteArray", NONE));
        assertArrayEquals(new byte[] {1, 2, (byte) 0xcd, (byte) 0xab, 4, 3, 2, 1}, sink.toByteArray());
    }

    @Test
    void objectListGrowsKeepsItsCursorAndReusesSlots() throws Throwable {
        Class<?> c = copy("ObjectList");
        Object list = c.getConstructor(int.class, int.class).newInstance(0, 0);
        Class<?>[] o = {Object.class};
        for (String s : new String[] {"a", "b", "c"}) {
            call(list, "addElement", o, s);
        }
        assertEquals(4, ((Object[]) field(list, "elements")).length);
        Object stepped = c.getConstructor(int.class, int.class).newInstance(4, 5);
        call(stepped, "ensureCapacity", new Class<?>[] {int.class}, 12);
        assertEquals(14, ((Object[]) field(stepped, "elements")).length);
        assertEquals("a", call(list, "nextElement", NONE));
        assertEquals("b", call(list, "nextElement", NONE));
        call(list, "removeElementAt", new Class<?>[] {int.class}, 0);
        assertEquals("c", call(list, "nextElement", NONE));
        call(list, "setElementAt", new Class<?>[] {Object.class, int.class}, null, 1);
        assertEquals(1, call(list, "addToFreeSlot", o, "d"));
        assertEquals(2, call(list, "addToFreeSlot", o, "e"));
        assertEquals("[ b, d, e ]", list.toString());
        assertThrows(ArrayIndexOutOfBoundsException.class, () -> call(list, "elementAt", new Class<?>[] {int.class}, 3));
    }

    /** Reads a private field. */
    static Object field(Object target, String name) throws Exception {
        java.lang.reflect.Field f = target.getClass().getDeclaredField(name);
        f.setAccessible(true);
        return f.get(target);
    }

    @Test
    void attributeListKeepsDuplicatesInOrder() throws Throwable {
        Object a = copy("AttributeList").getConstructor().newInstance();
        Class<?>[] kv = {String.class, String.class};
        assertEquals(null, call(a, "put", kv, "k", "1"));
        call(a, "add", kv, "k", "2");
        assertEquals("1", call(a, "put", kv, "k", "3"));
        assertEquals("3", call(a, "get", new Class<?>[] {String.class}, "k"));
        assertEquals(2, call(a, "size", NONE));
        assertEquals("2", call(a, "getValueAt", new Class<?>[] {int.class}, 1));
        assertThrows(NullPointerException.class, () -> call(a, "get", new Class<?>[] {String.class}, (Object) null));
    }
}

/*
 * Swapping of one class's bulky data while a compile runs short of heap: the constant pool and
 * each method's bytecode, handler table and stack map are written to the swap store right
 * after the class is defined, dropped, and read back into new arrays only for the phase that
 * needs them. Until the compile phase, the descriptor's no-argument-constructor word holds the
 * record's position (0: the class has no record, e.g. it failed before its pool was read).
 *
 * A record is one length word followed by the pool count, the tags and the values, then per
 * method in list order its bytecode, handlers and stack map, each a length (-1 for none) and
 * its elements.
 */
package com.zelk.compiler;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.MethodInfo;
import java.io.ByteArrayOutputStream;
import java.io.DataOutputStream;
import java.io.IOException;

final class ClassSwap {
    /** Static operations only. */
    private ClassSwap() {
    }

    /** Writes the class's data to the store and drops it; a class without a pool is left alone. */
    static void swapOut(ClassDescriptor c, SwapStore store) throws IOException {
        ConstantPool cp = (ConstantPool) c.constantPool;
        if (cp == null) {
            return;
        }
        ByteArrayOutputStream bytes = new ByteArrayOutputStream(256);
        DataOutputStream out = new DataOutputStream(bytes);
        out.writeInt(0);
        out.writeInt(cp.count);
        out.write(cp.tags, 0, cp.count);
        writeInts(out, cp.values, cp.count);
        for (MethodInfo m = c.methodList(); m != null; m = m.next) {
            if (m.bytecode == null) {
                out.writeInt(-1);
            } else {
                out.writeInt(m.bytecode.length);
                out.write(m.bytecode, 0, m.bytecode.length);
            }
            writeIntArray(out, m.handlers);
            writeIntArray(out, m.stackMap);
        }
        out.flush();
        byte[] record = bytes.toByteArray();
        putInt(record, 0, record.length - 4);
        c.noArgConstructor = store.append(record, record.length);
        drop(c);
    }

    /** Drops the swapped data of a class that has a record (the store keeps it). */
    static void drop(ClassDescriptor c) {
        if (c.noArgConstructor == 0) {
            return;
        }
        c.constantPool = null;
        for (MethodInfo m = c.methodList(); m != null; m = m.next) {
            m.bytecode = null;
            m.handlers = null;
            m.stackMap = null;
        }
    }

    /** Reads the class's data back into new arrays, unless it is in memory or has no record. */
    static void swapIn(ClassDescriptor c, SwapStore store) throws IOException {
        if (c.noArgConstructor == 0 || c.constantPool != null) {
            return;
        }
        byte[] head = new byte[4];
        store.readAt(c.noArgConstructor, head, 4);
        int length = getInt(head, 0);
        if (length < 4 || length > store.length() - c.noArgConstructor - 4) {
            throw new IOException("swap record damaged");
        }
        byte[] record = new byte[length];
        store.readAt(c.noArgConstructor + 4, record, length);
        Reader in = new Reader(record);
        int count = in.length();
        int at = in.take(count);
        byte[] tags = new byte[count];
        System.arraycopy(record, at, tags, 0, count);
        int[] values = in.ints(count);
        for (MethodInfo m = c.methodList(); m != null; m = m.next) {
            int n = in.optionalLength();
            if (n >= 0) {
                at = in.take(n);
                m.bytecode = new byte[n];
                System.arraycopy(record, at, m.bytecode, 0, n);
            }
            n = in.optionalLength();
            m.handlers = n < 0 ? null : in.ints(n);
            n = in.optionalLength();
            m.stackMap = n < 0 ? null : in.ints(n);
        }
        c.constantPool = new ConstantPool(c, tags, values);
    }

    /** Forgets the record of a class that failed: its word must not look like a constructor. */
    static void forget(ClassDescriptor c) {
        if (c.size < 0 && (c.flags & ClassDescriptor.LOADED) != 0 && c.constantPool == null) {
            c.noArgConstructor = 0;
        }
    }

    /** Writes count ints of a. */
    private static void writeInts(DataOutputStream out, int[] a, int count) throws IOException {
        for (int i = 0; i < count; i++) {
            out.writeInt(a[i]);
        }
    }

    /** Writes an optional int array: its length (-1 for null) and its elements. */
    private static void writeIntArray(DataOutputStream out, int[] a) throws IOException {
        if (a == null) {
            out.writeInt(-1);
            return;
        }
        out.writeInt(a.length);
        writeInts(out, a, a.length);
    }

    /** Stores v big-endian at b[off..off+3]. */
    private static void putInt(byte[] b, int off, int v) {
        b[off] = (byte) (v >>> 24);
        b[off + 1] = (byte) (v >>> 16);
        b[off + 2] = (byte) (v >>> 8);
        b[off + 3] = (byte) v;
    }

    /** The big-endian int at b[off..off+3]. */
    static int getInt(byte[] b, int off) {
        return (b[off] << 24) | ((b[off + 1] & 0xff) << 16) | ((b[off + 2] & 0xff) << 8) | (b[off + 3] & 0xff);
    }

    /** Walks a record read back, checking every length against what is left. */
    private static final class Reader {
        private final byte[] b;
        private int pos;

        Reader(byte[] b) {
            this.b = b;
        }

        /** Claims n bytes and answers where they start. */
        int take(int n) throws IOException {
            if (n < 0 || n > b.length - pos) {
                throw new IOException("swap record damaged");
            }
            int at = pos;
            pos += n;
            return at;
        }

        /** A length word that must be at least 0. */
        int length() throws IOException {
            int n = getInt(b, take(4));
            if (n < 0) {
                throw new IOException("swap record damaged");
            }
            return n;
        }

        /** A length word that is -1 for an absent array. */
        int optionalLength() throws IOException {
            int n = getInt(b, take(4));
            if (n < -1) {
                throw new IOException("swap record damaged");
            }
            return n;
        }

        /** n ints (bounded by the bytes left before anything is allocated). */
        int[] ints(int n) throws IOException {
            if (n > (b.length - pos) / 4) {
                throw new IOException("swap record damaged");
            }
            int[] a = new int[n];
            for (int i = 0; i < n; i++) {
                a[i] = getInt(b, take(4));
            }
            return a;
        }
    }
}

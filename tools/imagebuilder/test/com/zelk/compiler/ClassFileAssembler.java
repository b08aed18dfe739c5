/*
 * A small class-file assembler for tests: a constant pool with the usual entry helpers, fields,
 * methods with code, handlers and StackMap frames, plus hooks that write malformed files
 * (raw pool entries, wrong versions, bad attribute lengths, trailing bytes).
 */
package com.zelk.compiler;

import java.io.ByteArrayOutputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

final class ClassFileAssembler {
    /** StackMap type of an object of the class at a pool index. */
    static int obj(int classIndex) {
        return (7 << 16) | classIndex;
    }

    /** StackMap type of the object made by the new at an offset. */
    static int uninit(int offset) {
        return (8 << 16) | offset;
    }

    static final int TOP = 0;
    static final int INT = 1;
    static final int FLOAT = 2;
    static final int DOUBLE = 3;
    static final int LONG = 4;
    static final int NULL = 5;
    static final int UNINIT_THIS = 6;

    private final ByteArrayOutputStream poolBytes = new ByteArrayOutputStream();
    private final DataOutputStream pool = new DataOutputStream(poolBytes);
    private final Map<String, Integer> poolIndex = new HashMap<>();
    private int poolCount = 1;
    /** The class name with slashes. */
    final String name;
    private final int thisIndex;
    private final int superIndex;
    private final List<Integer> interfaces = new ArrayList<>();
    private final List<Member> fields = new ArrayList<>();
    private final List<Member> methods = new ArrayList<>();
    int access;
    int magic = 0xCAFEBABE;
    int major = 47;
    /** Bytes appended after the class (an error when not empty). */
    byte[] trailing = new byte[0];
    /** Overrides the pool count written (to claim more entries than present). */
    int poolCountOverride = -1;

    /** A class with a superclass (null for none) and access flags; names with slashes. */
    ClassFileAssembler(String name, String superName, int access) {
        this.name = name;
        this.access = access;
        thisIndex = cls(name);
        superIndex = superName == null ? 0 : cls(superName);
    }

    /** The index of this class's own Class entry. */
    int thisClass() {
        return thisIndex;
    }

    // ---- constant pool ----------------------------------------------------------------

    private int entry(String key, Writer w, int slots) {
        Integer i = poolIndex.get(key);
        if (i != null) {
            return i;
        }
        int index = poolCount;
        try {
            w.write(pool);
        } catch (IOException e) {
            throw new AssertionError(e);
        }
        poolCount += slots;
        poolIndex.put(key, index);
        return index;
    }

    private interface Writer {
        void write(DataOutputStream d) throws IOException;
    }

    int utf8(String s) {
        return entry("U" + s, d -> { d.writeByte(1); d.writeUTF(s); }, 1);
    }

    /** A Utf8 entry with raw bytes (for malformed text). */
    int rawUtf8(byte[] b) {
        return entry("R" + poolCount, d -> { d.writeByte(1); d.writeShort(b.length); d.write(b); }, 1);
    }

    /** Any entry written as a tag followed by 16-bit values. */
    int raw(int tag, int... u2) {
        return entry("X" + poolCount, d -> { d.writeByte(tag); for (int v : u2) { d.writeShort(v); } }, 1);
    }

    int cls(String name) {
        int u = utf8(name);
        return entry("C" + name, d -> { d.writeByte(7); d.writeShort(u); }, 1);
    }

    int string(String s) {
        int u = utf8(s);
        return entry("S" + s, d -> { d.writeByte(8); d.writeShort(u); }, 1);
    }

    int integer(int v) {
        return entry("I" + v, d -> { d.writeByte(3); d.writeInt(v); }, 1);
    }

    int longConst(long v) {
        return entry("J" + v, d -> { d.writeByte(5); d.writeLong(v); }, 2);
    }

    int nat(String name, String desc) {
        int n = utf8(name);
        int t = utf8(desc);
        return entry("N" + name + ":" + desc, d -> { d.writeByte(12); d.writeShort(n); d.writeShort(t); }, 1);
    }

    int field(String owner, String name, String desc) {
        return ref(9, owner, name, desc);
    }

    int method(String owner, String name, String desc) {
        return ref(10, owner, name, desc);
    }

    int imethod(String owner, String name, String desc) {
        return ref(11, owner, name, desc);
    }

    private int ref(int tag, String owner, String name, String desc) {
        int c = cls(owner);
        int n = nat(name, desc);
        return entry(tag + owner + "." + name + ":" + desc, d -> { d.writeByte(tag); d.writeShort(c); d.writeShort(n); }, 1);
    }

    // ---- members ----------------------------------------------------------------------

    /** A field or method with its attributes. */
    final class Member {
        final int flags;
        final int name;
        final int desc;
        final List<byte[]> attributes = new ArrayList<>();

        Member(int flags, String name, String desc) {
            this.flags = flags;
            this.name = utf8(name);
            this.desc = utf8(desc);
        }

        /** Adds an attribute with a body; length is the body's unless given. */
        Member attribute(String attrName, byte[] body, int length) {
            ByteArrayOutputStream b = new ByteArrayOutputStream();
            DataOutputStream d = new DataOutputStream(b);
            try {
                d.writeShort(utf8(attrName));
                d.writeInt(length < 0 ? body.length : length);
                d.write(body);
            } catch (IOException e) {
                throw new AssertionError(e);
            }
            attributes.add(b.toByteArray());
            return this;
        }

        Member constantValue(int index) {
            return attribute("ConstantValue", new byte[] {(byte) (index >> 8), (byte) index}, -1);
        }

        Member code(Code c) {
            return attribute("Code", c.body(), -1);
        }
    }

    Member addField(int flags, String name, String desc) {
        Member m = new Member(flags, name, desc);
        fields.add(m);
        return m;
    }

    Member addMethod(int flags, String name, String desc) {
        Member m = new Member(flags, name, desc);
        methods.add(m);
        return m;
    }

    /** A method with a Code attribute. */
    Member addMethod(int flags, String name, String desc, Code code) {
        return addMethod(flags, name, desc).code(code);
    }

    void addInterface(String name) {
        interfaces.add(cls(name));
    }

    /** A Code attribute under construction. */
    final class Code {
        int maxStack;
        int maxLocals;
        byte[] bytecode;
        final List<int[]> handlers = new ArrayList<>();
        final List<int[][]> frames = new ArrayList<>();
        final List<Integer> frameOffsets = new ArrayList<>();
        boolean stackMap = true;

        Code(int maxStack, int maxLocals, int... bytes) {
            this.maxStack = maxStack;
            this.maxLocals = maxLocals;
            bytecode = new byte[bytes.length];
            for (int i = 0; i < bytes.length; i++) {
                bytecode[i] = (byte) bytes[i];
            }
        }

        Code handler(int start, int end, int handler, int type) {
            handlers.add(new int[] {start, end, handler, type});
            return this;
        }

        /** A StackMap frame: its locals and stack as type values (see obj and uninit). */
        Code frame(int offset, int[] locals, int[] stack) {
            frameOffsets.add(offset);
            frames.add(new int[][] {locals, stack});
            return this;
        }

        byte[] body() {
            ByteArrayOutputStream b = new ByteArrayOutputStream();
            DataOutputStream d = new DataOutputStream(b);
            try {
                d.writeShort(maxStack);
                d.writeShort(maxLocals);
                d.writeInt(bytecode.length);
                d.write(bytecode);
                d.writeShort(handlers.size());
                for (int[] h : handlers) {
                    for (int v : h) {
                        d.writeShort(v);
                    }
                }
                if (frames.isEmpty() || !stackMap) {
                    d.writeShort(0);
                } else {
                    d.writeShort(1);
                    ByteArrayOutputStream sb = new ByteArrayOutputStream();
                    DataOutputStream s = new DataOutputStream(sb);
                    s.writeShort(frames.size());
                    for (int i = 0; i < frames.size(); i++) {
                        s.writeShort(frameOffsets.get(i));
                        writeTypes(s, frames.get(i)[0]);
                        writeTypes(s, frames.get(i)[1]);
                    }
                    byte[] sm = sb.toByteArray();
                    d.writeShort(utf8("StackMap"));
                    d.writeInt(sm.length);
                    d.write(sm);
                }
            } catch (IOException e) {
                throw new AssertionError(e);
            }
            return b.toByteArray();
        }

        private void writeTypes(DataOutputStream s, int[] types) throws IOException {
            s.writeShort(types.length);
            for (int t : types) {
                int tag = t >>> 16 == 0 ? t : t >>> 16;
                s.writeByte(tag);
                if (tag == 7 || tag == 8) {
                    s.writeShort(t & 0xffff);
                }
            }
        }
    }

    Code code(int maxStack, int maxLocals, int... bytes) {
        return new Code(maxStack, maxLocals, bytes);
    }

    /** The class file. */
    byte[] bytes() {
        ByteArrayOutputStream b = new ByteArrayOutputStream();
        DataOutputStream d = new DataOutputStream(b);
        try {
            // Members may add pool entries, so render them before the pool is written.
            byte[] fieldBytes = members(fields);
            byte[] methodBytes = members(methods);
            d.writeInt(magic);
            d.writeShort(0);
            d.writeShort(major);
            d.writeShort(poolCountOverride >= 0 ? poolCountOverride : poolCount);
            d.write(poolBytes.toByteArray());
            d.writeShort(access);
            d.writeShort(thisIndex);
            d.writeShort(superIndex);
            d.writeShort(interfaces.size());
            for (int i : interfaces) {
                d.writeShort(i);
            }
            d.write(fieldBytes);
            d.write(methodBytes);
            d.writeShort(0);
            d.write(trailing);
        } catch (IOException e) {
            throw new AssertionError(e);
        }
        return b.toByteArray();
    }

    private byte[] members(List<Member> list) throws IOException {
        ByteArrayOutputStream b = new ByteArrayOutputStream();
        DataOutputStream d = new DataOutputStream(b);
        d.writeShort(list.size());
        for (Member m : list) {
            d.writeShort(m.flags);
            d.writeShort(m.name);
            d.writeShort(m.desc);
            d.writeShort(m.attributes.size());
            for (byte[] a : m.attributes) {
                d.write(a);
            }
        }
        return b.toByteArray();
    }
}

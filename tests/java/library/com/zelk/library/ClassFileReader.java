/*
 * A small reader of class files for the host tests of the class library: the class's access
 * flags, name, superclass, interfaces, and its fields and methods with their flags, names and
 * descriptors.
 */
package com.zelk.library;

import java.io.ByteArrayInputStream;
import java.io.DataInputStream;
import java.io.IOException;
import java.util.ArrayList;
import java.util.List;

final class ClassFileReader {
    static final int ACC_PUBLIC = 0x0001;
    static final int ACC_PROTECTED = 0x0004;
    static final int ACC_STATIC = 0x0008;
    static final int ACC_INTERFACE = 0x0200;

    /** One field or method. */
    record Member(int flags, String name, String descriptor, boolean isMethod) {
    }

    final int flags;
    final String name;
    final String superName;
    final List<String> interfaces = new ArrayList<>();
    final List<Member> members = new ArrayList<>();

    /** Parses the bytes of one class file. */
    ClassFileReader(byte[] bytes) throws IOException {
        DataInputStream in = new DataInputStream(new ByteArrayInputStream(bytes));
        if (in.readInt() != 0xCAFEBABE) {
            throw new IOException("not a class file");
        }
        in.readUnsignedShort();
        in.readUnsignedShort();
        int count = in.readUnsignedShort();
        Object[] pool = new Object[count];
        int[] classIndex = new int[count];
        for (int i = 1; i < count; i++) {
            int tag = in.readUnsignedByte();
            switch (tag) {
                case 1 -> pool[i] = in.readUTF();
                case 7 -> classIndex[i] = in.readUnsignedShort();
                case 8, 16 -> in.readUnsignedShort();
                case 3, 4 -> in.readInt();
                case 5, 6 -> {
                    in.readLong();
                    i++;
                }
                case 9, 10, 11, 12 -> in.readInt();
                case 15 -> {
                    in.readUnsignedByte();
                    in.readUnsignedShort();
                }
                default -> throw new IOException("constant tag " + tag);
            }
        }
        flags = in.readUnsignedShort();
        name = (String) pool[classIndex[in.readUnsignedShort()]];
        int superIndex = in.readUnsignedShort();
        superName = superIndex == 0 ? null : (String) pool[classIndex[superIndex]];
        int n = in.readUnsignedShort();
        for (int i = 0; i < n; i++) {
            interfaces.add((String) pool[classIndex[in.readUnsignedShort()]]);
        }
        for (int kind = 0; kind < 2; kind++) {
            int m = in.readUnsignedShort();
            for (int i = 0; i < m; i++) {
                int f = in.readUnsignedShort();
                String mn = (String) pool[in.readUnsignedShort()];
                String md = (String) pool[in.readUnsignedShort()];
                members.add(new Member(f, mn, md, kind == 1));
                skipAttributes(in);
            }
        }
    }

    /** Skips an attribute table. */
    private static void skipAttributes(DataInputStream in) throws IOException {
        int n = in.readUnsignedShort();
        for (int i = 0; i < n; i++) {
            in.readUnsignedShort();
            in.skipNBytes(in.readInt() & 0xffffffffL);
        }
    }
}

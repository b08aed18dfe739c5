/*
 * The fields and methods a set of class files reaches through its field and method
 * references, read straight from the class files (constant pool, superclass and the bytecode
 * of every method), so that stand-in API classes can declare them. A reference through a class
 * of the set belongs to the class of the set that declares the member, else to the first class
 * above it that is not in the set.
 */
package com.zelk.compiler;

import java.io.ByteArrayInputStream;
import java.io.DataInputStream;
import java.io.IOException;
import java.util.HashMap;
import java.util.HashSet;
import java.util.LinkedHashMap;
import java.util.LinkedHashSet;
import java.util.Map;
import java.util.Set;

final class ApiMembers {
    /** One member reached: its kind (from the instruction) and its name and descriptor. */
    static final class Ref {
        final boolean field;
        final boolean isStatic;
        final boolean viaInterface;
        final String name;
        final String desc;

        Ref(boolean field, boolean isStatic, boolean viaInterface, String name, String desc) {
            this.field = field;
            this.isStatic = isStatic;
            this.viaInterface = viaInterface;
            this.name = name;
            this.desc = desc;
        }
    }

    /** Members by the dotted name of the class the reference names. */
    private final Map<String, Map<String, Ref>> byOwner = new LinkedHashMap<>();
    /** Superclass (dotted) of each class of the set. */
    private final Map<String, String> superOf = new HashMap<>();
    /** Name and descriptor of the fields and methods each class of the set declares. */
    private final Map<String, Set<String>> declared = new HashMap<>();

    /** The members the classes (dotted name to bytes) reach. */
    static ApiMembers of(Map<String, byte[]> classes) {
        ApiMembers m = new ApiMembers();
        for (byte[] b : classes.values()) {
            try {
                m.read(b);
            } catch (IOException | RuntimeException e) {
                // A class file this reader cannot follow adds nothing; the compiler judges it.
            }
        }
        return m;
    }

    /** Adds to the stand-in a (dotted name n) the members that belong to it. */
    void addTo(ClassFileAssembler a, String n, boolean isInterface, Set<String> present) {
        Set<String> done = new LinkedHashSet<>();
        for (Map.Entry<String, Map<String, Ref>> e : byOwner.entrySet()) {
            for (Ref r : e.getValue().values()) {
                if (!n.equals(ownerOf(e.getKey(), r.name + r.desc)) || namesClassOfTheSet(r.desc)
                        || !done.add(r.name + r.desc)) {
                    continue;
                }
                if (r.field) {
                    int flags = 0x0001 | (r.isStatic || isInterface ? 0x0008 : 0) | (isInterface ? 0x0010 : 0);
                    a.addField(flags, r.name, r.desc);
                } else if (isInterface) {
                    if (!r.isStatic && !r.name.equals("<init>")) {
                        a.addMethod(0x0001 | 0x0400, r.name, r.desc);
                    }
                } else {
                    int words = argumentWords(r.desc) + (r.isStatic ? 0 : 1);
                    // aconst_null; athrow: a body that never returns, for any descriptor.
                    a.addMethod(0x0001 | (r.isStatic ? 0x0008 : 0), r.name, r.desc, a.code(1, words, 0x01, 0xbf));
                }
            }
        }
    }

    /**
     * The class a reference to member (name and descriptor) through name lands in: the class
     * of the set that declares it, else the first one above it outside the set.
     */
    private String ownerOf(String name, String member) {
        String n = name;
        for (int guard = 0; guard < 64 && superOf.containsKey(n); guard++) {
            if (declared.getOrDefault(n, Set.of()).contains(member)) {
                return n;
            }
            n = superOf.get(n);
        }
        return n;
    }

    /** Whether a descriptor names a class of the set (no API member can). */
    private boolean namesClassOfTheSet(String desc) {
        for (int i = desc.indexOf('L'); i >= 0; i = desc.indexOf('L', i + 1)) {
            int end = desc.indexOf(';', i);
            if (end < 0) {
                return false;
            }
            if (declared.containsKey(dotted(desc.substring(i + 1, end)))) {
                return true;
            }
            i = end;
        }
        return false;
    }

    /** The argument words of a method descriptor (long and double take two). */
    static int argumentWords(String desc) {
        int words = 0;
        int i = 1;
        while (i < desc.length() && desc.charAt(i) != ')') {
            char c = desc.charAt(i);
            if (c == 'J' || c == 'D') {
                words += 2;
                i++;
            } else if (c == 'L') {
                words++;
                i = desc.indexOf(';', i) + 1;
            } else if (c == '[') {
                while (desc.charAt(i) == '[') {
                    i++;
                }
                i = desc.charAt(i) == 'L' ? desc.indexOf(';', i) + 1 : i + 1;
                words++;
            } else {
                words++;
                i++;
            }
        }
        return words;
    }

    /** Reads one class file: its superclass and the references of its bytecode. */
    private void read(byte[] bytes) throws IOException {
        DataInputStream in = new DataInputStream(new ByteArrayInputStream(bytes));
        in.readInt();
        in.readUnsignedShort();
        in.readUnsignedShort();
        int count = in.readUnsignedShort();
        int[] tags = new int[count];
        int[] a = new int[count];
        int[] b = new int[count];
        String[] utf = new String[count];
        for (int i = 1; i < count; i++) {
            int tag = in.readUnsignedByte();
            tags[i] = tag;
            switch (tag) {
                case 1:
                    utf[i] = in.readUTF();
                    break;
                case 3: case 4:
                    in.readInt();
                    break;
                case 5: case 6:
                    in.readLong();
                    i++;
                    break;
                case 7: case 8:
                    a[i] = in.readUnsignedShort();
                    break;
                case 9: case 10: case 11: case 12:
                    a[i] = in.readUnsignedShort();
                    b[i] = in.readUnsignedShort();
                    break;
                default:
                    throw new IOException("pool tag " + tag);
            }
        }
        in.readUnsignedShort();
        String self = dotted(utf[a[in.readUnsignedShort()]]);
        int superIndex = in.readUnsignedShort();
        if (superIndex != 0) {
            superOf.put(self, dotted(utf[a[superIndex]]));
        }
        in.skipBytes(2 * in.readUnsignedShort());
        Set<String> own = new HashSet<>();
        declared.put(self, own);
        skipMembers(in, utf, own, null);
        skipMembers(in, utf, own, code -> scan(code, tags, a, b, utf));
    }

    /** Takes the code of a method. */
    private interface CodeSink {
        void take(byte[] code);
    }

    /**
     * Reads past fields or methods, adding each one's name and descriptor to own and handing
     * the code of each Code attribute to sink.
     */
    private static void skipMembers(DataInputStream in, String[] utf, Set<String> own, CodeSink sink)
            throws IOException {
        int n = in.readUnsignedShort();
        for (int k = 0; k < n; k++) {
            in.readUnsignedShort();
            String name = utf[in.readUnsignedShort()];
            String desc = utf[in.readUnsignedShort()];
            own.add(name + desc);
            int attributes = in.readUnsignedShort();
            for (int j = 0; j < attributes; j++) {
                in.readUnsignedShort();
                int length = in.readInt();
                byte[] body = new byte[length];
                in.readFully(body);
                if (sink != null && length >= 8) {
                    int codeLength = (body[4] & 0xff) << 24 | (body[5] & 0xff) << 16 | (body[6] & 0xff) << 8 | (body[7] & 0xff);
                    if (codeLength > 0 && codeLength <= length - 8) {
                        byte[] code = new byte[codeLength];
                        System.arraycopy(body, 8, code, 0, codeLength);
                        sink.take(code);
                    }
                }
            }
        }
    }

    /** Records the member references of one method's code. */
    private void scan(byte[] code, int[] tags, int[] a, int[] b, String[] utf) {
        for (int p = 0; p < code.length; p += Bytecode.step(code, p, 0)) {
            int op = code[p] & 0xff;
            if (op < Bytecode.GETSTATIC || op > Bytecode.INVOKEINTERFACE || p + 2 >= code.length) {
                continue;
            }
            int index = (code[p + 1] & 0xff) << 8 | (code[p + 2] & 0xff);
            if (index <= 0 || index >= tags.length || tags[index] < 9 || tags[index] > 11) {
                continue;
            }
            String owner = utf[a[a[index]]];
            int nat = b[index];
            if (owner == null || owner.startsWith("[")) {
                continue;
            }
            boolean field = op <= Bytecode.PUTFIELD;
            boolean isStatic = op == Bytecode.GETSTATIC || op == Bytecode.PUTSTATIC || op == Bytecode.INVOKESTATIC;
            Ref r = new Ref(field, isStatic, op == Bytecode.INVOKEINTERFACE, utf[a[nat]], utf[b[nat]]);
            byOwner.computeIfAbsent(dotted(owner), k -> new LinkedHashMap<>()).putIfAbsent(r.name + r.desc, r);
        }
    }

    /** A class name with dots. */
    private static String dotted(String name) {
        return name.replace('/', '.');
    }
}

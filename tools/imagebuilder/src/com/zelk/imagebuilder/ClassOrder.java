/*
 * The order in which the library's classes are numbered: java.lang.Object first (number 16),
 * then every class after its superclass, its interfaces and the classes its static
 * initialiser reaches (fields, methods and instances of other classes), because the start-up
 * runs the static initialisers in class-number order. A cycle among initialisers is cut
 * where it closes; among independent classes the name order decides, so builds repeat.
 */
package com.zelk.imagebuilder;

import java.io.DataInputStream;
import java.io.ByteArrayInputStream;
import java.io.IOException;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.HashSet;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.TreeMap;

public final class ClassOrder {
    /** The root class, always numbered first. */
    public static final String ROOT = "java.lang.Object";

    /** What ordering needs of one class file. */
    static final class Facts {
        String superName;
        final List<String> interfaces = new ArrayList<>();
        final Set<String> initDependencies = new LinkedHashSet<>();
    }

    private final Map<String, Facts> facts = new TreeMap<>();
    private final List<String> order = new ArrayList<>();
    private final Set<String> placed = new HashSet<>();
    private final Set<String> visiting = new HashSet<>();

    /** Orders the classes of a map from dotted name to class-file bytes. */
    public static List<String> order(Map<String, byte[]> classes) throws IOException {
        ClassOrder o = new ClassOrder();
        for (Map.Entry<String, byte[]> e : classes.entrySet()) {
            o.facts.put(e.getKey(), scan(e.getValue()));
        }
        if (o.facts.containsKey(ROOT)) {
            o.visiting.add(ROOT);
            o.place(ROOT);
        }
        for (String name : o.facts.keySet()) {
            o.visit(name);
        }
        return o.order;
    }

    /** Depth-first: what a class stands on first, then the class. */
    private void visit(String name) {
        if (placed.contains(name) || visiting.contains(name) || !facts.containsKey(name)) {
            return;
        }
        visiting.add(name);
        Facts f = facts.get(name);
        if (f.superName != null) {
            visit(f.superName);
        }
        for (String i : f.interfaces) {
            visit(i);
        }
        for (String d : f.initDependencies) {
            visit(d);
        }
        visiting.remove(name);
        place(name);
    }

    /** Appends a class to the order. */
    private void place(String name) {
        if (placed.add(name)) {
            order.add(name);
        }
    }

    /** Reads the superclass, interfaces and the classes the static initialiser refers to. */
    static Facts scan(byte[] b) throws IOException {
        DataInputStream in = new DataInputStream(new ByteArrayInputStream(b));
        if (in.readInt() != 0xCAFEBABE) {
            throw new IOException("not a class file");
        }
        in.readUnsignedShort();
        in.readUnsignedShort();
        int n = in.readUnsignedShort();
        int[] tags = new int[n];
        int[] refs = new int[n];
        String[] utf = new String[n];
        for (int i = 1; i < n; i++) {
            int tag = in.readUnsignedByte();
            tags[i] = tag;
            switch (tag) {
                case 1:
                    utf[i] = in.readUTF();
                    break;
                case 3:
                case 4:
                    in.readInt();
                    break;
                case 5:
                case 6:
                    in.readLong();
                    i++;
                    break;
                case 7:
                case 8:
                    refs[i] = in.readUnsignedShort();
                    break;
                case 9:
                case 10:
                case 11:
                    refs[i] = in.readUnsignedShort();
                    in.readUnsignedShort();
                    break;
                case 12:
                    in.readInt();
                    break;
                default:
                    throw new IOException("bad constant tag " + tag);
            }
        }
        Facts f = new Facts();
        in.readUnsignedShort();
        int self = in.readUnsignedShort();
        int sup = in.readUnsignedShort();
        f.superName = sup == 0 ? null : className(utf, refs, sup);
        int ni = in.readUnsignedShort();
        for (int i = 0; i < ni; i++) {
            f.interfaces.add(className(utf, refs, in.readUnsignedShort()));
        }
        int fields = in.readUnsignedShort();
        for (int i = 0; i < fields; i++) {
            skipMember(in);
        }
        int methods = in.readUnsignedShort();
        String selfName = className(utf, refs, self);
        for (int i = 0; i < methods; i++) {
            in.readUnsignedShort();
            String name = utf[in.readUnsignedShort()];
            in.readUnsignedShort();
            int attrs = in.readUnsignedShort();
            for (int a = 0; a < attrs; a++) {
                String an = utf[in.readUnsignedShort()];
                int len = in.readInt();
                byte[] body = new byte[len];
                in.readFully(body);
                if ("<clinit>".equals(name) && "Code".equals(an)) {
                    collectDependencies(body, tags, refs, utf, selfName, f.initDependencies);
                }
            }
        }
        return f;
    }

    /** Skips a field's header and attributes. */
    private static void skipMember(DataInputStream in) throws IOException {
        in.readUnsignedShort();
        in.readUnsignedShort();
        in.readUnsignedShort();
        int attrs = in.readUnsignedShort();
        for (int a = 0; a < attrs; a++) {
            in.readUnsignedShort();
            in.skipBytes(in.readInt());
        }
    }

    /** The dotted name of a CONSTANT_Class entry; array descriptors give their element class. */
    private static String className(String[] utf, int[] refs, int index) {
        String s = utf[refs[index]];
        int i = 0;
        while (i < s.length() && s.charAt(i) == '[') {
            i++;
        }
        if (i > 0) {
            s = s.charAt(i) == 'L' ? s.substring(i + 1, s.length() - 1) : null;
        }
        return s == null ? null : s.replace('/', '.');
    }

    /** Classes named by getstatic, putstatic, invokestatic and new in a Code attribute body. */
    private static void collectDependencies(byte[] code, int[] tags, int[] refs, String[] utf, String self,
                                            Set<String> out) {
        int len = ((code[4] & 0xff) << 24) | ((code[5] & 0xff) << 16) | ((code[6] & 0xff) << 8) | (code[7] & 0xff);
        int p = 8;
        int end = 8 + len;
        while (p < end) {
            int op = code[p] & 0xff;
            int idx = p + 2 < end ? ((code[p + 1] & 0xff) << 8) | (code[p + 2] & 0xff) : 0;
            String target = null;
            if (op == 0xb2 || op == 0xb3 || op == 0xb8) {
                target = className(utf, refs, refs[idx]);
            } else if (op == 0xbb) {
                target = className(utf, refs, idx);
            }
            if (target != null && !target.equals(self)) {
                out.add(target);
            }
            p += Bytecodes.length(code, p, 8);
        }
    }

    /** The superclass, interfaces and initialiser dependencies of each scanned class (for tests). */
    static Map<String, Facts> factsOf(Map<String, byte[]> classes) throws IOException {
        Map<String, Facts> m = new HashMap<>();
        for (Map.Entry<String, byte[]> e : classes.entrySet()) {
            m.put(e.getKey(), scan(e.getValue()));
        }
        return m;
    }
}

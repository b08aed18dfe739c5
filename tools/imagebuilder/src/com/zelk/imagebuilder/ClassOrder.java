/*
 * The order in which the library's classes are numbered: java.lang.Object first (number 16),
 * then every class after its superclass, its interfaces and the classes its static
 * initialiser depends on, because the start-up runs the static initialisers in class-number
 * order. An initialiser depends on every class whose statics or instances it touches, also
 * through the library methods it calls (followed through the class that declares them or,
 * for inherited methods, its nearest superclass that does). A cycle among initialisers is
 * cut where it closes; among independent classes the name order decides, so builds repeat.
 */
package com.zelk.imagebuilder;

import static com.zelk.compiler.Bytecode.GETSTATIC;
import static com.zelk.compiler.Bytecode.INVOKEINTERFACE;
import static com.zelk.compiler.Bytecode.INVOKESPECIAL;
import static com.zelk.compiler.Bytecode.INVOKESTATIC;
import static com.zelk.compiler.Bytecode.INVOKEVIRTUAL;
import static com.zelk.compiler.Bytecode.NEW;
import static com.zelk.compiler.Bytecode.PUTSTATIC;

import com.zelk.compiler.Bytecode;
import java.io.ByteArrayInputStream;
import java.io.DataInputStream;
import java.io.IOException;
import java.util.ArrayDeque;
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

    /** One reference from code: the opcode, the class and (for calls) the method's name and descriptor. */
    static final class Ref {
        final int op;
        final String owner;
        final String member;

        Ref(int op, String owner, String member) {
            this.op = op;
            this.owner = owner;
            this.member = member;
        }
    }

    /** What ordering needs of one class file. */
    static final class Facts {
        String superName;
        final List<String> interfaces = new ArrayList<>();
        /** References made by each method, by name and descriptor. */
        final Map<String, List<Ref>> methods = new HashMap<>();
        /** Classes the static initialiser depends on (filled by the order). */
        final Set<String> initDependencies = new LinkedHashSet<>();
    }

    private final Map<String, Facts> facts = new TreeMap<>();
    private final List<String> order = new ArrayList<>();
    private final Set<String> placed = new HashSet<>();
    private final Set<String> visiting = new HashSet<>();

    /** Orders the classes of a map from dotted name to class-file bytes. */
    public static List<String> order(Map<String, byte[]> classes) throws IOException {
        ClassOrder o = new ClassOrder();
        o.facts.putAll(factsOf(classes));
        if (o.facts.containsKey(ROOT)) {
            o.visiting.add(ROOT);
            o.place(ROOT);
        }
        for (String name : o.facts.keySet()) {
            o.visit(name);
        }
        return o.order;
    }

    /** The facts of every class, with the initialiser dependencies worked out. */
    static Map<String, Facts> factsOf(Map<String, byte[]> classes) throws IOException {
        Map<String, Facts> m = new TreeMap<>();
        for (Map.Entry<String, byte[]> e : classes.entrySet()) {
            m.put(e.getKey(), scan(e.getValue()));
        }
        for (Map.Entry<String, Facts> e : m.entrySet()) {
            e.getValue().initDependencies.addAll(initDependencies(m, e.getKey()));
        }
        return m;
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

    /**
     * The classes whose statics or instances the static initialiser of a class reaches: the
     * targets of getstatic, putstatic, invokestatic and new in the initialiser and in every
     * library method it calls, transitively.
     */
    static Set<String> initDependencies(Map<String, Facts> all, String cls) {
        Set<String> deps = new LinkedHashSet<>();
        Set<String> seen = new HashSet<>();
        ArrayDeque<String[]> work = new ArrayDeque<>();
        work.add(new String[] {cls, "<clinit>()V"});
        while (!work.isEmpty()) {
            String[] m = work.poll();
            String[] at = declaring(all, m[0], m[1]);
            if (at == null || !seen.add(at[0] + "." + at[1])) {
                continue;
            }
            for (Ref r : all.get(at[0]).methods.get(at[1])) {
                if (r.op == GETSTATIC || r.op == PUTSTATIC || r.op == INVOKESTATIC || r.op == NEW) {
                    deps.add(r.owner);
                }
                if (r.member != null) {
                    work.add(new String[] {r.owner, r.member});
                }
            }
        }
        deps.remove(cls);
        return deps;
    }

    /** {class, method} of the class from cls upward that declares the method, or null. */
    private static String[] declaring(Map<String, Facts> all, String cls, String method) {
        for (String c = cls; c != null; ) {
            Facts f = all.get(c);
            if (f == null) {
                return null;
            }
            if (f.methods.containsKey(method)) {
                return new String[] {c, method};
            }
            c = f.superName;
        }
        return null;
    }

    /** Reads the superclass, interfaces and the references every method makes. */
    static Facts scan(byte[] b) throws IOException {
        DataInputStream in = new DataInputStream(new ByteArrayInputStream(b));
        if (in.readInt() != 0xCAFEBABE) {
            throw new IOException("not a class file");
        }
        in.readUnsignedShort();
        in.readUnsignedShort();
        int n = in.readUnsignedShort();
        int[] first = new int[n];
        int[] second = new int[n];
        String[] utf = new String[n];
        for (int i = 1; i < n; i++) {
            int tag = in.readUnsignedByte();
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
                    first[i] = in.readUnsignedShort();
                    break;
                case 9:
                case 10:
                case 11:
                case 12:
                    first[i] = in.readUnsignedShort();
                    second[i] = in.readUnsignedShort();
                    break;
                default:
                    throw new IOException("bad constant tag " + tag);
            }
        }
        Pool pool = new Pool(utf, first, second);
        Facts f = new Facts();
        in.readUnsignedShort();
        in.readUnsignedShort();
        int sup = in.readUnsignedShort();
        f.superName = sup == 0 ? null : pool.className(sup);
        int ni = in.readUnsignedShort();
        for (int i = 0; i < ni; i++) {
            f.interfaces.add(pool.className(in.readUnsignedShort()));
        }
        int fields = in.readUnsignedShort();
        for (int i = 0; i < fields; i++) {
            skipMember(in);
        }
        int methods = in.readUnsignedShort();
        for (int i = 0; i < methods; i++) {
            in.readUnsignedShort();
            String name = utf[in.readUnsignedShort()] + utf[in.readUnsignedShort()];
            List<Ref> refs = new ArrayList<>();
            f.methods.put(name, refs);
            int attrs = in.readUnsignedShort();
            for (int a = 0; a < attrs; a++) {
                String an = utf[in.readUnsignedShort()];
                byte[] body = new byte[in.readInt()];
                in.readFully(body);
                if ("Code".equals(an)) {
                    collectReferences(body, pool, refs);
                }
            }
        }
        return f;
    }

    /** The parts of a constant pool the scan reads. */
    private static final class Pool {
        final String[] utf;
        final int[] first;
        final int[] second;

        Pool(String[] utf, int[] first, int[] second) {
            this.utf = utf;
            this.first = first;
            this.second = second;
        }

        /** The dotted name of a CONSTANT_Class entry; array descriptors give their element class. */
        String className(int index) {
            String s = utf[first[index]];
            int i = 0;
            while (i < s.length() && s.charAt(i) == '[') {
                i++;
            }
            if (i > 0) {
                s = s.charAt(i) == 'L' ? s.substring(i + 1, s.length() - 1) : null;
            }
            return s == null ? null : s.replace('/', '.');
        }

        /** Name and descriptor of a member reference. */
        String member(int index) {
            int nat = second[index];
            return utf[first[nat]] + utf[second[nat]];
        }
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

    /** Field accesses, calls and instance creations of a Code attribute body. */
    private static void collectReferences(byte[] code, Pool pool, List<Ref> out) {
        int len = ((code[4] & 0xff) << 24) | ((code[5] & 0xff) << 16) | ((code[6] & 0xff) << 8) | (code[7] & 0xff);
        int end = Math.min(code.length, 8 + len);
        for (int p = 8; p < end; p += Bytecode.step(code, p, 8)) {
            int op = code[p] & 0xff;
            if (p + 2 >= end) {
                break;
            }
            int idx = ((code[p + 1] & 0xff) << 8) | (code[p + 2] & 0xff);
            if (op == GETSTATIC || op == PUTSTATIC) {
                add(out, op, pool.className(pool.first[idx]), null);
            } else if (op == INVOKEVIRTUAL || op == INVOKESPECIAL || op == INVOKESTATIC || op == INVOKEINTERFACE) {
                add(out, op, pool.className(pool.first[idx]), pool.member(idx));
            } else if (op == NEW) {
                add(out, op, pool.className(idx), null);
            }
        }
    }

    /** Adds a reference to a class (array types of primitives name none). */
    private static void add(List<Ref> out, int op, String owner, String member) {
        if (owner != null) {
            out.add(new Ref(op, owner, member));
        }
    }
}

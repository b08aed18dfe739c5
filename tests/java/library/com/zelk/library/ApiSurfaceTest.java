/*
 * Checks the public API of the java.*, javax.* and com.nokia.* classes in the built library against
 * the checked-in list of CLDC 1.1 / MIDP 2.0 and Nokia UI signatures: every listed class exists with its superclass and
 * interfaces, every listed member exists with its access and static modifiers, and no public or
 * protected member or public class exists beyond the list. Internal com.zelk superclasses of a
 * library class (the compiler's descriptor class below java.lang.Class) are looked through:
 * a listed member may be inherited from them, and their own members are not application API.
 */
package com.zelk.library;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Enumeration;
import java.util.HashMap;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.TreeSet;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

class ApiSurfaceTest {
    /** A class of the golden list: its header and its members as "access [static] name descriptor". */
    record GoldenClass(String name, boolean isInterface, String superName, List<String> interfaces,
            TreeSet<String> members) {
    }

    static Map<String, GoldenClass> golden;
    static Map<String, ClassFileReader> built;
    /** Public classes the listed API's rules hide from applications (the runtime's doors). */
    static java.util.Set<String> hidden;
    /** Members the rules hide from applications: "class/name" for every method or field of that name. */
    static java.util.Set<String> hiddenMembers;

    @BeforeAll
    static void load() throws IOException {
        golden = parseGolden(Path.of(System.getenv("ZELK_SOURCE_DIR"), "tests/java/library/golden/cldc-api.txt"));
        hidden = new java.util.HashSet<>();
        hiddenMembers = new java.util.HashSet<>();
        for (String line : Files.readAllLines(Path.of(System.getenv("ZELK_SOURCE_DIR"), "tools/imagebuilder/api.rules"))) {
            String t = line.trim();
            if (t.startsWith("- ") && !t.contains("*") && !t.contains("#")) {
                hidden.add(t.substring(2).trim().replace('.', '/'));
            } else if (t.startsWith("- ") && t.contains("#")) {
                String[] parts = t.substring(2).trim().split("#");
                hiddenMembers.add(parts[0].replace('.', '/') + "/" + parts[1]);
            }
        }
        built = new LinkedHashMap<>();
        try (ZipFile zip = new ZipFile(System.getenv("ZELK_CLASSES_JAR"))) {
            for (Enumeration<? extends ZipEntry> e = zip.entries(); e.hasMoreElements();) {
                ZipEntry entry = e.nextElement();
                if ((entry.getName().startsWith("java/") || entry.getName().startsWith("javax/")
                        || entry.getName().startsWith("com/nokia/") || entry.getName().startsWith("com/zelk/"))
                        && entry.getName().endsWith(".class")) {
                    ClassFileReader c = new ClassFileReader(zip.getInputStream(entry).readAllBytes());
                    built.put(c.name, c);
                }
            }
        }
    }

    /** Reads the golden list; simple type names resolve against the classes it lists. */
    static Map<String, GoldenClass> parseGolden(Path file) throws IOException {
        List<String> lines = Files.readAllLines(file);
        Map<String, String> simple = new HashMap<>();
        for (String line : lines) {
            if (line.startsWith("class ") || line.startsWith("interface ")) {
                String name = line.split(" ")[1];
                simple.put(name.substring(name.lastIndexOf('.') + 1), name.replace('.', '/'));
            }
        }
        Map<String, GoldenClass> result = new LinkedHashMap<>();
        GoldenClass current = null;
        for (String line : lines) {
            if (line.isBlank() || line.startsWith("#")) {
                continue;
            }
            if (!line.startsWith(" ")) {
                String[] w = line.trim().split("[ ,]+");
                String name = w[1].replace('.', '/');
                String sup = "java/lang/Object";
                List<String> ifs = new ArrayList<>();
                for (int i = 2; i < w.length; i++) {
                    if (w[i].equals("extends")) {
                        sup = w[++i].replace('.', '/');
                    } else if (w[i].equals("implements")) {
                        while (i + 1 < w.length) {
                            ifs.add(w[++i].replace('.', '/'));
                        }
                    }
                }
                if (name.equals("java/lang/Object")) {
                    sup = null;
                }
                current = new GoldenClass(name, w[0].equals("interface"), sup, ifs, new TreeSet<>());
                result.put(name, current);
            } else {
                current.members.add(memberKey(line.trim(), current.name, simple));
            }
        }
        return result;
    }

    /** "public static name(desc)" for a member line of the golden list. */
    static String memberKey(String line, String owner, Map<String, String> simple) {
        int paren = line.indexOf('(');
        String head = paren < 0 ? line : line.substring(0, paren);
        List<String> words = new ArrayList<>(List.of(head.trim().split(" +")));
        String access = words.contains("protected") ? "protected" : "public";
        boolean isStatic = words.contains("static");
        words.removeIf(w -> w.equals("public") || w.equals("protected") || w.equals("static")
                || w.equals("final") || w.equals("abstract") || w.equals("synchronized") || w.equals("native"));
        String name = words.get(words.size() - 1);
        String simpleOwner = owner.substring(owner.lastIndexOf('/') + 1);
        if (paren < 0) {
            return access + (isStatic ? " static " : " ") + name + ":" + descriptor(words.get(0), simple);
        }
        StringBuilder d = new StringBuilder("(");
        String params = line.substring(paren + 1, line.indexOf(')')).trim();
        if (!params.isEmpty()) {
            for (String p : params.split(",")) {
                d.append(descriptor(p.trim(), simple));
            }
        }
        d.append(')');
        if (words.size() == 1 && name.equals(simpleOwner)) {
            name = "<init>";
            d.append('V');
        } else {
            d.append(descriptor(words.get(0), simple));
        }
        return access + (isStatic ? " static " : " ") + name + d;
    }

    /** The descriptor of a Java type written in source form. */
    static String descriptor(String type, Map<String, String> simple) {
        if (type.endsWith("[]")) {
            return "[" + descriptor(type.substring(0, type.length() - 2), simple);
        }
        return switch (type) {
            case "void" -> "V";
            case "boolean" -> "Z";
            case "byte" -> "B";
            case "char" -> "C";
            case "short" -> "S";
            case "int" -> "I";
            case "long" -> "J";
            case "float" -> "F";
            case "double" -> "D";
            default -> {
                String full = simple.get(type);
                if (full == null) {
                    throw new IllegalArgumentException("unknown type " + type);
                }
                yield "L" + full + ";";
            }
        };
    }

    /** The public and protected members of a built class, keyed as the golden list is. */
    static TreeSet<String> visibleMembers(ClassFileReader c) {
        TreeSet<String> set = new TreeSet<>();
        for (ClassFileReader.Member m : c.members) {
            boolean pub = (m.flags() & ClassFileReader.ACC_PUBLIC) != 0;
            boolean prot = (m.flags() & ClassFileReader.ACC_PROTECTED) != 0;
            if (!pub && !prot || m.name().equals("<clinit>")
                    || hiddenMembers.contains(c.name + "/" + m.name())) {
                continue;
            }
            String sep = (m.flags() & ClassFileReader.ACC_STATIC) != 0 ? " static " : " ";
            String desc = m.isMethod() ? m.descriptor() : ":" + m.descriptor();
            set.add((pub ? "public" : "protected") + sep + m.name() + desc);
        }
        return set;
    }

    /**
     * The superclass an application sees: internal com.zelk classes between a library class
     * and its API superclass (the compiler's descriptor class below java.lang.Class) are
     * skipped, since applications can neither name nor link to their members.
     */
    /** The interfaces an application sees: the runtime's own (com.zelk) are not listed API. */
    static TreeSet<String> apiInterfaces(ClassFileReader c) {
        TreeSet<String> set = new TreeSet<>();
        for (String i : c.interfaces) {
            if (!i.startsWith("com/zelk/")) {
                set.add(i);
            }
        }
        return set;
    }

    static String apiSuperclass(ClassFileReader c) {
        String sup = c.superName;
        while (sup != null && sup.startsWith("com/zelk/") && built.containsKey(sup)) {
            sup = built.get(sup).superName;
        }
        return sup;
    }

    /** Public and protected members the class declares or inherits from internal superclasses. */
    static TreeSet<String> membersWithInternalAncestors(ClassFileReader c) {
        TreeSet<String> set = visibleMembers(c);
        for (String sup = c.superName; sup != null && sup.startsWith("com/zelk/") && built.containsKey(sup);
                sup = built.get(sup).superName) {
            for (String m : visibleMembers(built.get(sup))) {
                if (!m.contains("<init>")) {
                    set.add(m);
                }
            }
        }
        return set;
    }

    @Test
    void everyListedClassIsBuiltWithItsHeader() {
        List<String> faults = new ArrayList<>();
        for (GoldenClass g : golden.values()) {
            ClassFileReader c = built.get(g.name());
            if (c == null) {
                faults.add("missing class " + g.name());
                continue;
            }
            if ((c.flags & ClassFileReader.ACC_PUBLIC) == 0) {
                faults.add(g.name() + " is not public");
            }
            if (((c.flags & ClassFileReader.ACC_INTERFACE) != 0) != g.isInterface()) {
                faults.add(g.name() + " class/interface kind differs");
            }
            if (!g.isInterface() && !java.util.Objects.equals(g.superName(), apiSuperclass(c))) {
                faults.add(g.name() + " extends " + c.superName + ", expected " + g.superName());
            }
            if (!new TreeSet<>(g.interfaces()).equals(apiInterfaces(c))) {
                faults.add(g.name() + " implements " + c.interfaces + ", expected " + g.interfaces());
            }
        }
        assertEquals(List.of(), faults);
    }

    @Test
    void membersMatchTheListExactly() {
        List<String> faults = new ArrayList<>();
        for (GoldenClass g : golden.values()) {
            ClassFileReader c = built.get(g.name());
            if (c == null) {
                continue;
            }
            TreeSet<String> reachable = membersWithInternalAncestors(c);
            for (String m : g.members()) {
                if (!reachable.contains(m)) {
                    faults.add(g.name() + ": missing " + m);
                }
            }
            for (String m : visibleMembers(c)) {
                if (!g.members().contains(m)) {
                    faults.add(g.name() + ": extra " + m);
                }
            }
        }
        assertEquals(List.of(), faults);
    }

    @Test
    void noPublicClassOutsideTheList() {
        List<String> extra = new ArrayList<>();
        for (ClassFileReader c : built.values()) {
            if ((c.name.startsWith("java/") || c.name.startsWith("javax/") || c.name.startsWith("com/nokia/"))
                    && (c.flags & ClassFileReader.ACC_PUBLIC) != 0
                    && !golden.containsKey(c.name) && !hidden.contains(c.name)) {
                extra.add(c.name);
            }
        }
        assertEquals(List.of(), extra);
    }

    @Test
    void theListItselfIsReadable() {
        assertTrue(golden.size() > 60, "golden list parsed: " + golden.size());
        assertTrue(golden.get("java/lang/String").members().contains("public static valueOf(I)Ljava/lang/String;"));
        assertTrue(golden.get("java/lang/String").members().contains("public <init>([BIILjava/lang/String;)V"));
    }
}

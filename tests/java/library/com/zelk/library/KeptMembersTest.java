/*
 * The members of classes/kept-members.txt are in the built class library with their
 * descriptors, whether or not anything calls them; a native one is bound in the image
 * builder's natives table too. A clean-up that drops a member no caller reaches fails here
 * when the member is one the library keeps for code written against it.
 */
package com.zelk.library;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;
import org.junit.jupiter.api.Test;

class KeptMembersTest {
    static final int ACC_NATIVE = 0x0100;

    /** One line of the list: the class (slashed), the member's name and descriptor. */
    record Kept(String owner, String name, String descriptor) {
        /** The natives table's key of the member: dotted class, name, descriptor. */
        String nativeKey() {
            return owner.replace('/', '.') + "." + name + descriptor;
        }
    }

    /** The list's members; a line that is not "class#name descriptor" fails the test. */
    static List<Kept> readList() throws IOException {
        List<Kept> out = new ArrayList<>();
        for (String line : Files.readAllLines(source("classes/kept-members.txt"))) {
            String t = line.trim();
            if (t.isEmpty() || t.startsWith("#")) {
                continue;
            }
            String[] w = t.split(" +");
            int hash = w[0].indexOf('#');
            assertTrue(w.length == 2 && hash > 0 && w[1].startsWith("("), "not class#name descriptor: " + line);
            out.add(new Kept(w[0].substring(0, hash).replace('.', '/'), w[0].substring(hash + 1), w[1]));
        }
        return out;
    }

    static Path source(String relative) {
        return Path.of(System.getenv("ZELK_SOURCE_DIR"), relative);
    }

    /** The built class of the library jar, or null. */
    static ClassFileReader builtClass(ZipFile jar, String name) throws IOException {
        ZipEntry e = jar.getEntry(name + ".class");
        return e == null ? null : new ClassFileReader(jar.getInputStream(e).readAllBytes());
    }

    /** The member of c with the name and descriptor, or null. */
    static ClassFileReader.Member member(ClassFileReader c, String name, String descriptor) {
        for (ClassFileReader.Member m : c.members) {
            if (m.isMethod() && m.name().equals(name) && m.descriptor().equals(descriptor)) {
                return m;
            }
        }
        return null;
    }

    @Test
    void everyKeptMemberIsInTheBuiltLibrary() throws IOException {
        List<Kept> kept = readList();
        assertTrue(kept.size() >= 20, "the list is read: " + kept.size());
        List<String> tableKeys = new ArrayList<>();
        for (String line : Files.readAllLines(source("tools/imagebuilder/natives.tbl"))) {
            if (!line.isBlank() && !line.startsWith("#")) {
                tableKeys.add(line.trim().split("\\s+")[0]);
            }
        }
        List<String> missing = new ArrayList<>();
        int natives = 0;
        try (ZipFile jar = new ZipFile(System.getenv("ZELK_CLASSES_JAR"))) {
            for (Kept k : kept) {
                ClassFileReader c = builtClass(jar, k.owner());
                ClassFileReader.Member m = c == null ? null : member(c, k.name(), k.descriptor());
                if (m == null) {
                    missing.add(k.owner() + "#" + k.name() + k.descriptor());
                } else if ((m.flags() & ACC_NATIVE) != 0) {
                    natives++;
                    if (!tableKeys.contains(k.nativeKey())) {
                        missing.add(k.nativeKey() + " (no line in natives.tbl)");
                    }
                }
            }
        }
        assertEquals(List.of(), missing, "kept members the built library lacks");
        assertTrue(natives > 0, "the native of the list is recognised as native");
    }
}

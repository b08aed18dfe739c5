/*
 * Damaged class files never break the compiler: real class files from the shared suites
 * with bytes overwritten, cut short or shifted go through every phase; each class either
 * links or fails with one of the compiler's own errors, and nothing else escapes or is
 * stored. Also checks that StackMap entries with large pool indexes and offsets keep
 * their kinds apart.
 */
package com.zelk.compiler;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.MethodInfo;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Random;
import org.junit.jupiter.api.Test;

class MutationTest {
    private static final String[] KNOWN = {
        "class format error in ", "verify error ", "class not found: ", "field not found: ", "method not found: ",
        "incompatible class change in ", "abstract method called: ", "circular super class: ", "missing class",
        "no superclass", "System packages not allowed for loaded class ",
    };

    /** Whether a stored failure is one of the compiler's own errors. */
    private static boolean known(Throwable t) {
        if (!(t instanceof Error) || t.getMessage() == null) {
            return false;
        }
        for (String k : KNOWN) {
            if (t.getMessage().startsWith(k)) {
                return true;
            }
        }
        return false;
    }

    @Test
    void damagedClassFilesFailCleanly() throws Exception {
        Map<String, byte[]> sources = new LinkedHashMap<>();
        for (String suite : new String[] {"Games.jar", "PDAPDemo.jar", "FPDemo.jar"}) {
            sources.putAll(Harness.readClasses(Harness.sharedDir().resolve("suites/wtk").resolve(suite)));
        }
        sources.putAll(Harness.readClasses(java.nio.file.Paths.get(System.getenv("ZELK_JAVA_DIR"), "suites", "compiler_fixture.jar")));
        List<String> names = new ArrayList<>(sources.keySet());
        java.util.Set<String> present = new java.util.TreeSet<>(Harness.readClasses(Harness.classesJar()).keySet());
        present.addAll(sources.keySet());
        Map<String, byte[]> api = SuitesTest.standIns(SuitesTest.referencedNames(sources), present);
        Random r = new Random(0x5eed);
        int failed = 0;
        int passed = 0;
        for (int round = 0; round < 600; round++) {
            String name = names.get(r.nextInt(names.size()));
            byte[] b = sources.get(name).clone();
            int kind = r.nextInt(4);
            if (kind == 0) {
                for (int i = 0; i < 1 + r.nextInt(4); i++) {
                    b[r.nextInt(b.length)] = (byte) r.nextInt(256);
                }
            } else if (kind == 1) {
                b = Arrays.copyOf(b, r.nextInt(b.length));
            } else if (kind == 2) {
                int at = 10 + r.nextInt(b.length - 10);
                b[at] ^= (byte) (1 << r.nextInt(8));
            } else {
                int at = r.nextInt(b.length);
                System.arraycopy(b, at + 1, b, at, b.length - at - 1);
            }
            Harness.bootWithApi(api);
            Map<String, byte[]> run = new LinkedHashMap<>(sources);
            run.put(name, b);
            Map<String, ClassDescriptor> c = Harness.defineAndLink(run);
            for (String n : List.of(name)) {
                ClassDescriptor d = c.get(n);
                Throwable t = d.failure();
                if (t == null) {
                    passed++;
                } else {
                    failed++;
                    assertTrue(known(t), "round " + round + " " + n + ": unexpected failure " + t);
                }
            }
            for (String f : Harness.failures()) {
                assertTrue(Arrays.stream(KNOWN).anyMatch(k -> f.contains(": " + k)), "round " + round + ": " + f);
            }
        }
        assertTrue(failed > 100, "most damaged files are refused: " + failed);
        assertTrue(passed > 10, "some damage is harmless (unused bytes): " + passed);
    }

    @Test
    void stackMapCodesKeepLargeIndexesAndOffsetsApart() {
        byte[] attr = {
            0, 1,                  // one frame
            0, 0,                  // at offset 0
            0, 2,                  // two locals
            7, (byte) 0xff, (byte) 0xf0,   // object of pool index 0xfff0
            8, (byte) 0x90, 0x00,  // uninitialised, new at offset 0x9000
            0, 0,                  // empty stack
        };
        MethodInfo m = new MethodInfo();
        m.maxLocals = 2;
        m.maxStack = 0;
        int[] map = ClassFileParser.parseStackMap(new ClassFileInput(attr, 0, attr.length), m);
        int list = map[2];
        assertEquals(2, map[list]);
        assertEquals(ClassFileParser.SM_OBJECT + 0xfff0, map[list + 1]);
        assertEquals(ClassFileParser.SM_UNINITIALIZED + 0x9000, map[list + 2]);
        assertTrue(map[list + 1] < ClassFileParser.SM_UNINITIALIZED, "object codes stay below the uninitialised ones");
    }
}

/*
 * The sequencing of the phases over a run: classes defined in any order are compiled after
 * their superclasses and interfaces, failed classes never reach the back end, the back end
 * ends the run once, and an OutOfMemoryError is never absorbed by a phase.
 */
package com.zelk.compiler;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.zelk.vm.ClassDescriptor;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;

class PhaseOrderTest {
    static final int PUBLIC = 0x0001;

    /** A back end that records what it is given. */
    static final class Recorder implements BytecodeCompiler.BackEnd {
        final List<String> compiled = new ArrayList<>();
        int finished;
        boolean sawPool = true;

        public void compileClass(ClassDescriptor c) {
            compiled.add(c.name);
            sawPool &= c.constantPool != null && (c.flags & ClassDescriptor.VERIFYING) != 0;
        }

        public void finishRun() {
            finished++;
        }
    }

    @AfterEach
    void noBackEnd() {
        BytecodeCompiler.setBackEnd(null);
    }

    @Test
    void superclassesAndInterfacesComeFirst() throws Exception {
        Harness.bootLibrary();
        Recorder r = new Recorder();
        BytecodeCompiler.setBackEnd(r);
        ClassFileAssembler sub = LayoutTest.cls("o/Sub", "o/Base", PUBLIC);
        sub.addInterface("o/Iface");
        ClassFileAssembler base = LayoutTest.cls("o/Base", "java/lang/Object", PUBLIC);
        ClassFileAssembler iface = LayoutTest.iface("o/Iface");
        ClassFileAssembler broken = LayoutTest.cls("o/Broken", "o/Nowhere", PUBLIC);
        Map<String, ClassDescriptor> c = Harness.defineAndLink(sub, base, iface, broken);
        assertEquals(List.of("o.Base", "o.Iface", "o.Sub"), r.compiled);
        assertEquals(1, r.finished);
        assertTrue(r.sawPool, "the back end gets verified classes with their constant pools");
        for (String n : r.compiled) {
            assertNull(c.get(n).constantPool, "the pool is dropped after the compile phase");
            assertTrue(c.get(n).isPrepared());
        }
        assertEquals("class not found: o.Nowhere", Harness.failure(c.get("o.Broken")));
    }

    @Test
    void outOfMemoryIsNeverAbsorbed() throws Exception {
        Harness.bootLibrary();
        BytecodeCompiler.setBackEnd(new BytecodeCompiler.BackEnd() {
            public void compileClass(ClassDescriptor c) {
                throw new OutOfMemoryError("code space");
            }

            public void finishRun() {
            }
        });
        ClassFileAssembler a = LayoutTest.cls("o/A", "java/lang/Object", PUBLIC);
        byte[] b = a.bytes();
        BytecodeCompiler.defineClass("o.A", b, 0, b.length);
        OutOfMemoryError e = assertThrows(OutOfMemoryError.class, BytecodeCompiler::linkAll);
        assertEquals("code space", e.getMessage());
    }

    @Test
    void aSecondFileOfTheSameNameIsIgnored() throws Exception {
        Harness.bootLibrary();
        ClassFileAssembler first = LayoutTest.cls("o/Twice", "java/lang/Object", PUBLIC);
        first.addField(0, "one", "I");
        ClassFileAssembler second = LayoutTest.cls("o/Twice", "java/lang/Object", PUBLIC);
        byte[] b1 = first.bytes();
        byte[] b2 = second.bytes();
        ClassDescriptor c1 = BytecodeCompiler.defineClass("o.Twice", b1, 0, b1.length);
        ClassDescriptor c2 = BytecodeCompiler.defineClass("o.Twice", b2, 0, b2.length);
        assertTrue(c1 == c2);
        BytecodeCompiler.linkAll();
        assertEquals(16, c1.size, "the first definition stands");
    }
}

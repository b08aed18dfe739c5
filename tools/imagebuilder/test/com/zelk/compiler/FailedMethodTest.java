/*
 * Methods whose translation fails part way (a static access to an instance field is a link
 * error the method throws when run) after their code already branched far (a static
 * initialiser's entry stub, a division helper) or called a method compiled later. The class
 * links; the failed methods get the stub that throws and the others their code, both in the
 * in-memory code space (a launch without an image), which has no symbols to leave an open
 * branch to at the end of the run, and in the installer's stream image.
 */
package com.zelk.compiler;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.MethodInfo;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.function.Function;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

class FailedMethodTest {
    static final int PUBLIC = 0x0001;
    static final int STATIC = 0x0008;
    static final int ILOAD_0 = 0x1a;
    static final int ILOAD_1 = 0x1b;
    static final int IDIV = 0x6c;
    static final int IADD = 0x60;
    static final int IRETURN = 0xac;
    static final int POP = 0x57;
    static final int RETURN = 0xb1;
    static final int GETSTATIC = 0xb2;
    static final int PUTSTATIC = 0xb3;
    static final int INVOKESTATIC = 0xb8;

    @AfterEach
    void reset() {
        BytecodeCompiler.setBackEnd(null);
        BytecodeCompiler.setOptions(0);
        CodeWriter.setCurrent(null);
        CodeWriter.setHeap(null);
    }

    /** A class v.Broken with an instance field f and the methods the case adds. */
    interface Shape {
        void add(ClassFileAssembler a, int field);
    }

    /** Class shapes whose listed methods fail; the others must get code. */
    static Stream<Arguments> cases() {
        Shape clinitLast = (a, f) -> {
            a.addMethod(PUBLIC | STATIC, "ok", "(I)I", a.code(1, 1, ILOAD_0, IRETURN));
            // static { f = 1; }: the entry stub branches to the class initialisation first.
            a.addMethod(STATIC, "<clinit>", "()V",
                a.code(1, 0, 0x04, PUTSTATIC, f >> 8, f & 0xff, RETURN));
        };
        Shape divideLast = (a, f) -> {
            a.addMethod(PUBLIC | STATIC, "ok", "(I)I", a.code(1, 1, ILOAD_0, IRETURN));
            // return a / b + f: the division calls its runtime helper before f fails.
            a.addMethod(PUBLIC | STATIC, "bad", "(II)I",
                a.code(2, 2, ILOAD_0, ILOAD_1, IDIV, GETSTATIC, f >> 8, f & 0xff, IADD, IRETURN));
        };
        Shape allFail = (a, f) -> {
            int later = a.method("v/Broken", "later", "()V");
            // first() calls later(), compiled after it, then fails; later() fails too.
            a.addMethod(PUBLIC | STATIC, "first", "()V",
                a.code(1, 0, INVOKESTATIC, later >> 8, later & 0xff, GETSTATIC, f >> 8, f & 0xff, POP, RETURN));
            a.addMethod(PUBLIC | STATIC, "later", "()V",
                a.code(1, 0, GETSTATIC, f >> 8, f & 0xff, POP, RETURN));
        };
        List<Arguments> out = new java.util.ArrayList<>();
        Object[][] shapes = {
            {"static initialiser last", clinitLast, List.of("<clinit>")},
            {"division then failure last", divideLast, List.of("bad")},
            {"every method fails", allFail, List.of("first", "later")},
        };
        for (Object[] s : shapes) {
            for (Object[] w : writers()) {
                out.add(Arguments.of(s[0] + ", " + w[0], s[1], s[2], w[1]));
            }
        }
        return out.stream();
    }

    /** The in-memory code space and the installer's stream image. */
    static Object[][] writers() {
        return new Object[][] {
            {"in memory", (Function<WriterTest.FakeHeap, CodeWriter>) heap ->
                new MemoryCodeSpace(new MemoryCodeSpaceTest.FakeBlocks(heap))},
            {"stream image", (Function<WriterTest.FakeHeap, CodeWriter>) heap -> new SwitchAreaTest.StreamImage()},
        };
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("cases")
    void failedMethodsGetTheStubAndTheRunEnds(String name, Shape shape, List<String> failing,
            Function<WriterTest.FakeHeap, CodeWriter> sink) throws Exception {
        Harness.bootLibrary();
        ClassFileAssembler a = new ClassFileAssembler("v/Broken", "java/lang/Object", PUBLIC);
        a.addField(0, "f", "I");
        shape.add(a, a.field("v/Broken", "f", "I"));
        WriterTest.installArmSink(sink);
        int failedBefore = ArmCodeGenerator.failedTranslations;
        int unlinkedBefore = ArmCodeGenerator.unlinkedMethods;
        Map<String, byte[]> classes = new LinkedHashMap<>();
        classes.put("v.Broken", a.bytes());
        ClassDescriptor c = Harness.defineAndLink(classes).get("v.Broken");
        assertEquals(List.of(), Harness.failures(), "the class links");
        assertEquals(0, ArmCodeGenerator.failedTranslations - failedBefore, ArmCodeGenerator.lastFailure);
        assertEquals(failing.size(), ArmCodeGenerator.unlinkedMethods - unlinkedBefore,
            "methods bound to a link error: the last " + ArmCodeGenerator.lastUnlinked);
        int stub = DiffImage.entry("throwIncompatibleClassChange");
        for (MethodInfo m = c.methods; m != null; m = m.next) {
            String method = Linkage.methodName(m.nameKey);
            if (failing.contains(method)) {
                assertEquals(stub, m.code, method + " throws the link error");
            } else {
                assertTrue(m.code != 0 && m.code != stub && (m.code & 1) == 0, method + " has code");
            }
        }
    }
}

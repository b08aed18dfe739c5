/*
 * A suite's own class of a system package (javax.zelkx.Extra): its definition is refused with
 * its warning and it fails alone, as a class the runtime does not have. The run is no refused
 * one, the class is named among the missing ones, its subclass fails for want of it, the
 * class that uses it gets code, and its uses resolve as the uses of a class the suite never
 * brought (javax.zelkx.Absent) do: to the stub that throws NoClassDefFoundError. A class that
 * fails for a reason of its own beside it still refuses the run, a verify error included.
 */
package com.zelk.compiler;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.MethodInfo;
import com.zelk.vm.VM;
import java.util.LinkedHashMap;
import java.util.Map;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

class SystemPackageClassTest {
    static final int PUBLIC = 0x0001;
    static final int STATIC = 0x0008;
    static final int NEW = 0xbb;
    static final int DUP = 0x59;
    static final int POP = 0x57;
    static final int IRETURN = 0xac;
    static final int RETURN = 0xb1;
    static final int INVOKESPECIAL = 0xb7;
    static final int INVOKESTATIC = 0xb8;
    static final String REFUSAL = "System packages not allowed for loaded class javax.zelkx.Extra";

    @BeforeEach
    void boot() throws Exception {
        Harness.bootLibrary();
        WriterTest.installArmSink(heap -> new MemoryCodeSpace(new MemoryCodeSpaceTest.FakeBlocks(heap)));
    }

    @AfterEach
    void reset() {
        BytecodeCompiler.setBackEnd(null);
        BytecodeCompiler.setOptions(0);
        CodeWriter.setCurrent(null);
        CodeWriter.setHeap(null);
    }

    /** A public class with a no-argument constructor and "static int hello()" returning 1. */
    static ClassFileAssembler withHello(String name, String superName) {
        ClassFileAssembler a = new ClassFileAssembler(name, superName, PUBLIC | 0x20);
        int init = a.method(superName, "<init>", "()V");
        a.addMethod(PUBLIC, "<init>", "()V", a.code(1, 1, 0x2a, INVOKESPECIAL, init >> 8, init & 0xff, RETURN));
        a.addMethod(PUBLIC | STATIC, "hello", "()I", a.code(1, 0, 0x04, IRETURN));
        return a;
    }

    /** v/User: for each of the two classes a static field, a static call of hello() and a new of it. */
    static ClassFileAssembler user() {
        ClassFileAssembler a = withHello("v/User", "java/lang/Object");
        for (String k : new String[] {"Extra", "Absent"}) {
            String owner = "javax/zelkx/" + k;
            // A field of each type names the class in a descriptor, as suites' classes do.
            a.addField(STATIC, k.toLowerCase(), "L" + owner + ";");
            int hello = a.method(owner, "hello", "()I");
            a.addMethod(PUBLIC | STATIC, "call" + k, "()I", a.code(1, 0, INVOKESTATIC, hello >> 8, hello & 0xff, IRETURN));
            int cls = a.cls(owner);
            int init = a.method(owner, "<init>", "()V");
            a.addMethod(PUBLIC | STATIC, "make" + k, "()V", a.code(2, 0, NEW, cls >> 8, cls & 0xff, DUP,
                INVOKESPECIAL, init >> 8, init & 0xff, RETURN));
        }
        return a;
    }

    /** Defines and links the class files in order; the descriptors by dotted name. */
    static Map<String, ClassDescriptor> run(ClassFileAssembler... classes) {
        Map<String, byte[]> files = new LinkedHashMap<>();
        for (ClassFileAssembler a : classes) {
            files.put(a.name.replace('/', '.'), a.bytes());
        }
        return Harness.defineAndLink(files);
    }

    @Test
    void aSystemPackageClassFailsAloneAsAClassTheRuntimeLacks() {
        int failedBefore = ArmCodeGenerator.failedTranslations;
        Map<String, ClassDescriptor> c = run(withHello("javax/zelkx/Extra", "java/lang/Object"),
            withHello("v/Sub", "javax/zelkx/Extra"), user());
        String out = Harness.output();
        assertTrue(out.contains("Dravo Warning: define javax.zelkx.Extra: " + REFUSAL + "\n"), out);
        assertEquals(REFUSAL, Harness.failure(c.get("javax.zelkx.Extra")));
        assertTrue(c.get("javax.zelkx.Extra").failure() instanceof NoClassDefFoundError,
            "thrown where it is used as a missing class is");
        assertEquals(REFUSAL, Harness.failure(c.get("v.Sub")), "its subclass fails for want of it");
        assertNull(Harness.failure(c.get("v.User")), "a class that uses it links");
        assertNull(BytecodeCompiler.refusedClasses(), "the run refuses nothing of its own");
        assertEquals("define javax.zelkx.Extra: " + REFUSAL, BytecodeCompiler.refusedSystemClasses());
        assertEquals("javax.zelkx.Absent", BytecodeCompiler.missingClassNames(),
            "only the class never brought is missing");
        assertEquals("javax.zelkx.Extra", BytecodeCompiler.refusedSystemClassNames(),
            "the class brought is named as refused");
        assertEquals(REFUSAL, Linkage.systemPackageWords(BytecodeCompiler.refusedSystemClassNames()));
        assertEquals(0, ArmCodeGenerator.failedTranslations - failedBefore, ArmCodeGenerator.lastFailure);
        int incompatible = DiffImage.entry("throwIncompatibleClassChange");
        for (MethodInfo m = c.get("v.User").methods; m != null; m = m.next) {
            assertTrue(m.code != 0 && m.code != incompatible && (m.code & 1) == 0,
                Linkage.methodName(m.nameKey) + " has code");
        }
    }

    @Test
    void severalRefusedClassesAreEachNamedInTheRefusalsWords() {
        assertEquals("System packages not allowed for loaded class java.x.A; "
            + "System packages not allowed for loaded class javax.y.B", Linkage.systemPackageWords("java.x.A, javax.y.B"));
    }

    @Test
    void usesOfTheRefusedClassResolveAsUsesOfAClassNeverBrought() {
        ClassFileAssembler u = user();
        int[] hello = {u.method("javax/zelkx/Extra", "hello", "()I"), u.method("javax/zelkx/Absent", "hello", "()I")};
        int[] cls = {u.cls("javax/zelkx/Extra"), u.cls("javax/zelkx/Absent")};
        ClassDescriptor[] k = new ClassDescriptor[2];
        ClassFileAssembler[] files = {withHello("javax/zelkx/Extra", "java/lang/Object"), u};
        for (int i = 0; i < 2; i++) {
            byte[] b = files[i].bytes();
            k[i] = BytecodeCompiler.defineClass(files[i].name.replace('/', '.'), b, 0, b.length);
        }
        BytecodeCompiler.prepare(k[1]);
        ConstantPool cp = (ConstantPool) k[1].constantPool;
        for (int i = 0; i < 2; i++) {
            String what = i == 0 ? "the refused class" : "the class never brought";
            assertEquals("throwNoClassDef", VM.entryName(cp.resolveMethod(hello[i], 0).code),
                "a call to " + what + " throws NoClassDefFoundError");
            int index = cls[i];
            assertThrows(NoClassDefFoundError.class, () -> cp.resolveClass(index, false), "the class of " + what);
        }
    }

    /** Classes that fail for a reason of their own, each run beside the system package class. */
    static Stream<Arguments> ownFaults() {
        ClassFileAssembler format = withHello("v/Bad", "java/lang/Object");
        format.major = 49;
        ClassFileAssembler verify = withHello("v/Bad", "java/lang/Object");
        verify.addMethod(PUBLIC | STATIC, "m", "()I", verify.code(1, 0, 0x01, IRETURN));
        return Stream.of(
            Arguments.of("a class format error", format, "define v.Bad: class format error in v.Bad"),
            Arguments.of("a verify error", verify, "verify v.Bad: verify error "));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("ownFaults")
    void aClassOfItsOwnFaultStillRefusesTheRun(String what, ClassFileAssembler bad, String words) {
        run(withHello("javax/zelkx/Extra", "java/lang/Object"), bad, withHello("v/Fine", "java/lang/Object"));
        String refused = BytecodeCompiler.refusedClasses();
        assertTrue(refused != null && refused.startsWith(words) && !refused.contains("more"), what + ": " + refused);
        assertEquals("define javax.zelkx.Extra: " + REFUSAL, BytecodeCompiler.refusedSystemClasses());
    }
}

/*
 * The code generator on a real suite whose API stand-ins lack the fields it uses: what can
 * be translated gets code, what cannot gets the stub that throws when it is called.
 */
package com.zelk.compiler;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.MethodInfo;
import org.junit.jupiter.api.Test;

class SuiteCodeTest {
    /**
     * A real suite against stand-in API classes that lack the fields it uses: the methods
     * that use them cannot be translated and get the stub that throws, the others get code.
     */
    @Test
    void methodsThatCannotBeTranslatedGetTheThrowingStub() throws Exception {
        java.nio.file.Path jar = Harness.sharedDir().resolve("suites/wtk/Games.jar");
        java.util.Map<String, byte[]> classes = Harness.readClasses(jar);
        java.util.Set<String> present = new java.util.TreeSet<>(
                Harness.readClasses(Harness.classesJar()).keySet());
        present.addAll(classes.keySet());
        Harness.bootWithApi(SuitesTest.standIns(SuitesTest.referencedNames(classes), present));
        DiffImage image = new DiffImage();
        DiffImage.stubLibrary();
        CodeWriter.setCurrent(image);
        BytecodeCompiler.setBackEnd(new ArmCodeGenerator(DiffImage.entryTable()));
        java.util.Map<String, ClassDescriptor> defined;
        try {
            defined = Harness.defineAndLink(classes);
        } finally {
            BytecodeCompiler.setBackEnd(null);
            CodeWriter.setCurrent(null);
        }
        int stub = DiffImage.entry("throwIncompatibleClassChange");
        int compiled = 0;
        int stubbed = 0;
        for (ClassDescriptor c : defined.values()) {
            for (MethodInfo m = c.methods; m != null; m = m.next) {
                if ((m.flags & (MethodInfo.ACC_ABSTRACT | MethodInfo.ACC_NATIVE)) != 0) {
                    continue;
                }
                if (m.code == stub) {
                    stubbed++;
                    assertEquals(0, m.maxLocals, "a method without code has size 0");
                } else {
                    assertTrue(m.code >= ImageBuilder.CODE_BASE && m.code < DiffImage.DATA_BASE,
                            c.name + " has code");
                    compiled++;
                }
            }
        }
        assertTrue(stubbed > 0 && compiled > 10 * stubbed, compiled + " compiled, " + stubbed
                + " stubbed");
    }
}

/*
 * The code generator on a real suite whose API stand-ins lack the fields it uses: what can
 * be translated gets code, what cannot gets the stub that throws when it is called. With
 * stand-ins that declare every member the suites reach, every method of every suite gets code.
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
        // The library now has every class the suite uses: List is left out so that its stand-in,
        // without the static field the suite reads, makes some methods untranslatable.
        present.remove("javax.microedition.lcdui.List");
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

    /** Every suite against stand-ins with the members it reaches: no method is left without code. */
    @Test
    void everyMethodOfEverySuiteGetsCodeAgainstStandInsWithMembers() throws Exception {
        java.util.Map<String, byte[]> library = Harness.readClasses(Harness.classesJar());
        java.util.List<String> failed = new java.util.ArrayList<>();
        int compiled = 0;
        try (java.nio.file.DirectoryStream<java.nio.file.Path> d = java.nio.file.Files.newDirectoryStream(
                Harness.sharedDir().resolve("suites/wtk"), "*.jar")) {
            for (java.nio.file.Path jar : d) {
                java.util.Map<String, byte[]> classes = Harness.readClasses(jar);
                java.util.Set<String> present = new java.util.TreeSet<>(library.keySet());
                present.addAll(classes.keySet());
                Harness.bootWithApi(SuitesTest.standInsWithMembers(classes, present));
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
                for (ClassDescriptor c : defined.values()) {
                    for (MethodInfo m = c.methods; m != null; m = m.next) {
                        if ((m.flags & (MethodInfo.ACC_ABSTRACT | MethodInfo.ACC_NATIVE)) != 0) {
                            continue;
                        }
                        if (m.code >= ImageBuilder.CODE_BASE && m.code < DiffImage.DATA_BASE) {
                            compiled++;
                        } else {
                            failed.add(jar.getFileName() + " " + c.name + " method " + m.nameKey);
                        }
                    }
                }
                assertEquals("", Harness.output(), jar.getFileName() + " compiles without warnings");
            }
        }
        assertEquals(java.util.List.of(), failed, "methods without code");
        assertTrue(compiled > 500, "the suites' methods were compiled: " + compiled);
    }
}

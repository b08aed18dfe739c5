/*
 * Calls that wait for a method compiled later: a run that resolves its chains before the
 * callee exists hands the call sites to the writer as branches to the callee's symbol, and
 * the symbol gets the callee's address when it is compiled.
 */
package com.zelk.compiler;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.MethodInfo;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.Test;

class WaitingCallTest {
    @Test
    void callSitesHandedToTheWriterGetTheCalleesAddress() throws Exception {
        Path jar = Paths.get(System.getenv("ZELK_JAVA_DIR"), "suites", "codegen_cases.jar");
        Map<String, byte[]> all = Harness.readClasses(jar);
        Map<String, byte[]> api = new LinkedHashMap<>();
        for (Map.Entry<String, byte[]> e : all.entrySet()) {
            if (e.getKey().startsWith("java.")) {
                api.put(e.getKey(), e.getValue());
            }
        }
        Harness.bootWithApi(api);
        TestImage image = new TestImage();
        CodeWriter.setCurrent(image);
        ArmCodeGenerator generator = new ArmCodeGenerator(DiffImage.entryTable());
        // After each class, chains are resolved up to the code written so far.
        BytecodeCompiler.setBackEnd(new BytecodeCompiler.BackEnd() {
            public void compileClass(ClassDescriptor c) {
                generator.compileClass(c);
                generator.finishRun(ArmAssembler.position());
            }

            public void finishRun() {
                generator.finishRun();
            }
        });
        Map<String, byte[]> classes = new LinkedHashMap<>();
        classes.put("shapes.FarCaller", all.get("shapes.FarCaller"));
        classes.put("shapes.FarCallee", all.get("shapes.FarCallee"));
        Map<String, ClassDescriptor> defined;
        try {
            defined = Harness.defineAndLink(classes);
        } finally {
            BytecodeCompiler.setBackEnd(null);
            CodeWriter.setCurrent(null);
        }
        assertEquals(List.of(), Harness.failures());
        int callee = 0;
        for (MethodInfo m = defined.get("shapes.FarCallee").methods; m != null; m = m.next) {
            if (Linkage.methodName(m.nameKey).equals("f")) {
                callee = m.code;
            }
        }
        assertTrue(callee >= ImageBuilder.CODE_BASE, "the callee was compiled");
        int branches = 0;
        for (TestImage.Fixup f : image.fixups) {
            if (f.kind().equals("symbol") && (f.flag() & ImageBuilder.BRANCH_FIXUP) != 0
                    && image.symbolValue(f.value()) == callee) {
                branches++;
            }
        }
        assertEquals(1, branches, "the waiting call became a branch to the callee's symbol");
    }
}

/*
 * A method's exception table must fit one 8 KB block of a code image: 512 handler records
 * (16 bytes each, and the closing word) do not, and the compile of the suite stops with a
 * code-space error that names the method, so the installer's words say which one it is.
 */
package com.zelk.compiler;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.util.LinkedHashMap;
import java.util.Map;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;

class ExceptionTableLimitTest {
    @AfterEach
    void reset() {
        BytecodeCompiler.setBackEnd(null);
        CodeWriter.setCurrent(null);
        CodeWriter.setHeap(null);
    }

    /**
     * v.T.m()V with n catch-all handlers over its first instruction (a call of itself, so
     * the range holds code), each to one athrow.
     */
    static byte[] handlers(int n) {
        ClassFileAssembler a = new ClassFileAssembler("v/T", "java/lang/Object", 0x0001);
        int self = a.method("v/T", "m", "()V");
        ClassFileAssembler.Code c = a.code(1, 0, 0xb8, self >> 8, self & 0xff, 0xb1, 0xbf);
        for (int i = 0; i < n; i++) {
            c.handler(0, 3, 4, 0);
        }
        c.frame(4, new int[0], new int[] {ClassFileAssembler.obj(a.cls("java/lang/Throwable"))});
        a.addMethod(0x0009, "m", "()V", c);
        return a.bytes();
    }

    @Test
    void anExceptionTableBeyondABlockNamesItsMethod() throws Exception {
        Harness.bootLibrary();
        CodeWriter.setHeap(new WriterTest.FakeHeap());
        CodeWriter.setCurrent(new SwitchAreaTest.StreamImage());
        BytecodeCompiler.setBackEnd(new ArmCodeGenerator(DiffImage.entryTable()));
        Map<String, byte[]> classes = new LinkedHashMap<>();
        classes.put("v.T", handlers(512));
        CodeSpaceError e = assertThrows(CodeSpaceError.class, () -> Harness.defineAndLink(classes));
        assertEquals("exception table of v.T.m()V (8196 bytes) exceeds a block", e.getMessage());
    }
}

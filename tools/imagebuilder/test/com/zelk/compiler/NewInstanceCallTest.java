/*
 * Class.newInstance decides by its caller whether the class may be made; the caller is known
 * when the call is compiled, so the compiler calls the caller-checking entry with the calling
 * class instead of leaving the runtime to find the caller on the stack (which cannot name
 * code it has no ranges for).
 */
package com.zelk.compiler;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.MethodInfo;
import com.zelk.vm.VM;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;

class NewInstanceCallTest {
    @AfterEach
    void reset() {
        BytecodeCompiler.setBackEnd(null);
        CodeWriter.setCurrent(null);
    }

    /** The method of java.lang.Class named name. */
    private static MethodInfo classMethod(String name) {
        ClassDescriptor c = VM.loadClass("java.lang.Class", false);
        for (MethodInfo m = c.methodList(); m != null; m = m.next) {
            if (Linkage.methodName(m.nameKey).equals(name)) {
                return m;
            }
        }
        throw new AssertionError("java.lang.Class has no " + name);
    }

    @Test
    void newInstanceCallsTheCallerCheckingEntryWithTheCallingClass() throws Exception {
        Harness.bootLibrary();
        // A suite class without a constructor: static Object make(Class c) { return c.newInstance(); }
        ClassFileAssembler a = new ClassFileAssembler("v/Maker", "java/lang/Object", 0x0001 | 0x0020);
        int call = a.method("java/lang/Class", "newInstance", "()Ljava/lang/Object;");
        a.addMethod(0x0001 | 0x0008, "make", "(Ljava/lang/Class;)Ljava/lang/Object;",
            a.code(1, 1, 0x2a, 0xb6, call >> 8, call & 0xff, 0xb0));
        MethodInfo plain = classMethod("newInstance");
        MethodInfo checking = classMethod("newInstanceFor");
        int plainBefore = plain.code;
        int checkingBefore = checking.code;
        CodeWriter.setCurrent(new TestImage());
        BytecodeCompiler.setBackEnd(new ArmCodeGenerator(DiffImage.entryTable()));
        Map<String, ClassDescriptor> defined = Harness.defineAndLink(a);
        assertEquals(List.of(), Harness.failures());
        assertEquals(plainBefore, plain.code, "no call waits for the entry that looks for its caller");
        assertNotEquals(checkingBefore, checking.code, "the call waits for the caller-checking entry");
        assertEquals(1, checking.code & 1, "an open chain of calls");
        ClassDescriptor maker = defined.get("v.Maker");
        assertNotNull(maker);
        assertNotEquals(0, maker.flags & ClassDescriptor.HAS_CONSTRUCTOR,
            "the calling class, passed as an argument, gets its table");
    }
}

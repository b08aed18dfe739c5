/*
 * The base of the code generator: what the compile phase calls for each class and at the end
 * of a run. The ARM generator is its one implementation; the base only declares the extra
 * virtual operation that resolves what the run left open.
 */
package com.zelk.compiler;

import com.zelk.vm.ClassDescriptor;

public abstract class CodeGenerator implements BytecodeCompiler.BackEnd {
    /** Generates the code of every method of a verified class. */
    public abstract void compileClass(ClassDescriptor c);

    /** Resolves the far branches and every open chain below limit against the writer. */
    public abstract void finishRun(int limit);

    /** Ends a run: every chain still open is resolved. */
    public void finishRun() {
        finishRun(0x7fffffff);
    }
}

/*
 * The code loader of installed suites over the on-device compiler: a suite's classes are
 * compiled into memory from its archive when it is started (stored code images are not read
 * yet, so every start compiles).
 */
package com.zelk.ams;

import com.zelk.io.ZipArchiveReader;
import com.zelk.loader.CompilerFailure;
import com.zelk.loader.SuiteCompiler;
import java.io.IOException;

public final class CompilingCodeLoader extends CodeLoader {
    /** Registers this loader unless another one is registered. */
    public static void install() {
        synchronized (CodeLoader.class) {
            if (CodeLoader.get() == null) {
                CodeLoader.register(new CompilingCodeLoader());
            }
        }
    }

    /** No code images yet: always false, so the archive is compiled. */
    public boolean loadImageFile(String imagePath, ZipArchiveReader archive) {
        return false;
    }

    /** Compiles the archive's classes into memory; a compiler failure is an IOException. */
    public void compileInMemory(ZipArchiveReader archive) throws IOException {
        try {
            SuiteCompiler.compileInMemory(archive, null, 0);
        } catch (CompilerFailure f) {
            throw new IOException("compiler failure " + f.code);
        }
    }
}

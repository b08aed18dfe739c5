/*
 * How a launched suite gets its code: the stored code image against the suite's archive, or
 * the archive's classes compiled into memory. The on-device compiler registers its loader;
 * until one is registered, a suite's code cannot be loaded (its resources still can).
 */
package com.zelk.ams;

import java.io.IOException;

import com.zelk.compiler.CompileListener;
import com.zelk.io.ZipArchiveReader;

public abstract class CodeLoader {
    private static CodeLoader instance;

    /** Registers the loader (the compiler's, or a test's). */
    public static synchronized void register(CodeLoader loader) {
        instance = loader;
    }

    /** The registered loader, or null. */
    public static synchronized CodeLoader get() {
        return instance;
    }

    /**
     * Loads the code image at imagePath against the open archive and makes it the run's class
     * source; false when there is no usable image (missing, or made for another archive).
     */
    public abstract boolean loadImageFile(String imagePath, ZipArchiveReader archive) throws IOException;

    /** Compiles the archive's classes into memory and makes them the run's class source. */
    public abstract void compileInMemory(ZipArchiveReader archive) throws IOException;

    /**
     * Compiles the archive's classes into a code image file at imagePath for later launches,
     * reporting to listener (or to nobody when null), which stops the compile by answering
     * false; true when the image was written, false when this loader writes no images (the
     * suite is then compiled when it starts). A compiler that refuses the suite (nothing
     * compiled, or stopped by the listener) gives InvalidJadException 61; a file that cannot
     * be written another IOException. No partial file is left at imagePath.
     */
    public boolean compileToFile(ZipArchiveReader archive, String imagePath, CompileListener listener)
            throws IOException {
        return false;
    }
}

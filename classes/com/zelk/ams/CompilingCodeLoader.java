/*
 * The code loader of installed suites over the on-device compiler: the installer compiles a
 * suite into its code image file, and a launch loads that image; a missing image or one this
 * build refuses (another build's, a damaged copy) makes the launch compile into memory.
 */
package com.zelk.ams;

import com.zelk.io.ZipArchiveReader;
import com.zelk.loader.CompilerFailure;
import com.zelk.loader.SuiteCompiler;
import java.io.IOException;

public final class CompilingCodeLoader extends CodeLoader {
    /** Launches that loaded a stored image, and that compiled into memory (tests read them). */
    public static int imagesLoaded;
    public static int compiledInMemory;

    /** Registers this loader unless another one is registered. */
    public static void install() {
        synchronized (CodeLoader.class) {
            if (CodeLoader.get() == null) {
                CodeLoader.register(new CompilingCodeLoader());
            }
        }
    }

    /** Loads the stored image; false when it is missing or refused. */
    public boolean loadImageFile(String imagePath, ZipArchiveReader archive) throws IOException {
        try {
            SuiteCompiler.loadImageFile(archive, imagePath);
        } catch (CompilerFailure f) {
            if (f.code == CompilerFailure.NO_IMAGE_FILE || f.code == CompilerFailure.IMAGE_REFUSED) {
                trace("no usable code image " + imagePath + " (" + f.code + ")");
                return false;
            }
            throw new IOException("compiler failure " + f.code);
        }
        imagesLoaded++;
        trace("code image " + imagePath);
        return true;
    }

    /**
     * Compiles the archive's classes into memory; a compiler failure is an IOException in its
     * words (a method that could not be translated named), which fails the launch.
     */
    public void compileInMemory(ZipArchiveReader archive) throws IOException {
        try {
            SuiteCompiler.compileInMemory(archive, null, 0);
        } catch (CompilerFailure f) {
            throw new IOException(f.getMessage());
        }
        compiledInMemory++;
        trace("compiled in memory");
    }

    /**
     * Writes the suite's code image; a compiler refusal is reason 61 with its words (the
     * method that could not be translated, named).
     */
    public boolean compileToFile(ZipArchiveReader archive, String imagePath) throws IOException {
        try {
            SuiteCompiler.compileToFile(archive, imagePath, null);
        } catch (CompilerFailure f) {
            throw new InvalidJadException(61, f.getMessage());
        }
        return true;
    }

    /** A line of the manager's trace (printed with "com.zelk.ams.trace"). */
    private static void trace(String line) {
        Scheduler.noteOutside(line);
    }
}

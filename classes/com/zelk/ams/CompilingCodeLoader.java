/*
 * The code loader of installed suites over the on-device compiler: the installer compiles a
 * suite into its code image file, and a launch loads that image; a missing image makes the
 * launch compile into memory. An image this build refuses (another build's, a damaged copy)
 * is written again from the suite's JAR and loaded, so that only one launch pays for it; when
 * that fails too, no image is left and the launch compiles into memory.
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
    /** Refused images written again at launch. */
    public static int rewritten;

    /** Registers this loader unless another one is registered. */
    public static void install() {
        synchronized (CodeLoader.class) {
            if (CodeLoader.get() == null) {
                CodeLoader.register(new CompilingCodeLoader());
            }
        }
    }

    /**
     * Loads the stored image, written again first when this build refuses it; false when
     * there is none, or the refused one could not be replaced by one that loads (it is gone then).
     */
    public boolean loadImageFile(String imagePath, ZipArchiveReader archive) throws IOException {
        int failure = load(imagePath, archive);
        if (failure == CompilerFailure.IMAGE_REFUSED) {
            trace("no usable code image " + imagePath + " (" + failure + ")");
            if (!rewrite(imagePath, archive)) {
                return false;
            }
            if (load(imagePath, archive) >= 0) {
                // The image just written is refused as well: no later launch gains by it.
                SuiteCompiler.deleteImage(imagePath);
                trace("code image " + imagePath + " refused again and removed");
                return false;
            }
        } else if (failure >= 0) {
            trace("no usable code image " + imagePath + " (" + failure + ")");
            return false;
        }
        imagesLoaded++;
        trace("code image " + imagePath);
        return true;
    }

    /** Loads the image: -1 when loaded, else the failure code (missing, or refused). */
    private static int load(String imagePath, ZipArchiveReader archive) throws IOException {
        try {
            SuiteCompiler.loadImageFile(archive, imagePath);
            return -1;
        } catch (CompilerFailure f) {
            if (f.code == CompilerFailure.NO_IMAGE_FILE || f.code == CompilerFailure.IMAGE_REFUSED) {
                return f.code;
            }
            throw new IOException("compiler failure " + f.code);
        }
    }

    /**
     * Compiles the archive into the image file again in place of a refused one (written beside
     * and put in place atomically, checked before); false when that fails, which leaves no
     * image at imagePath.
     */
    private static boolean rewrite(String imagePath, ZipArchiveReader archive) {
        try {
            SuiteCompiler.compileToFile(archive, imagePath, null);
            rewritten++;
            trace("code image " + imagePath + " written again");
            return true;
        } catch (Throwable t) {
            // Whatever stopped the compile (heap, storage, code the image cannot hold), the
            // launch goes on compiling in memory as it would without an image.
            trace("code image " + imagePath + " not written again: " + t);
            return false;
        }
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
            if (f.code == CompilerFailure.IMAGE_UNUSABLE) {
                // The compiler wrote an image the loader refuses: a fault of the compiler,
                // reported rather than left for every launch to find.
                throw new InvalidJadException(InvalidJadException.COMPILE_FAILED,
                        "code image refused by the loader's checks: " + f.detail);
            }
            throw new InvalidJadException(InvalidJadException.COMPILE_FAILED, f.getMessage());
        }
        return true;
    }

    /** A line of the manager's trace (printed with "com.zelk.ams.trace"). */
    private static void trace(String line) {
        Scheduler.noteOutside(line);
    }
}

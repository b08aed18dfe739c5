/*
 * The code loader of installed suites over the on-device compiler: the installer compiles a
 * suite into its code image file, and a launch loads that image. An image that is missing (an
 * install that could not write it, a write that failed, a file deleted) or that this build
 * refuses (another build's, a damaged copy) is written from the suite's JAR and loaded, so
 * that only one launch pays for it; when that fails, no image is left, the launch compiles
 * into memory and the next launch tries again.
 */
package com.zelk.ams;

import com.zelk.compiler.CompileListener;
import com.zelk.io.FileWriteFailure;
import com.zelk.io.ZipArchiveReader;
import com.zelk.loader.CompilerFailure;
import com.zelk.loader.SuiteCompiler;
import java.io.IOException;

public final class CompilingCodeLoader extends CodeLoader {
    /** Launches that loaded a stored image, and that compiled into memory (tests read them). */
    public static int imagesLoaded;
    public static int compiledInMemory;
    /** Missing or refused images written at launch. */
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
     * Loads the stored image, written first when it is missing or this build refuses it; false
     * when no image that loads could be written (none is left then, and the next launch tries
     * again).
     */
    public boolean loadImageFile(String imagePath, ZipArchiveReader archive) throws IOException {
        int failure = load(imagePath, archive);
        if (failure >= 0) {
            trace("no usable code image " + imagePath + " (" + failure + ")");
            if (!write(imagePath, archive, failure == CompilerFailure.IMAGE_REFUSED ? "written again" : "written")) {
                return false;
            }
            if (load(imagePath, archive) >= 0) {
                // The image just written is refused as well: no later launch gains by it.
                SuiteCompiler.deleteImage(imagePath);
                trace("code image " + imagePath + " refused again and removed");
                return false;
            }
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
     * Compiles the archive into the image file in place of a missing or refused one (written
     * beside, checked, then put in place atomically); done says how in the trace. False when
     * that fails, which leaves no image at imagePath; the trace says why (the file layer names
     * a full storage or a folder that cannot be written).
     */
    private static boolean write(String imagePath, ZipArchiveReader archive, String done) {
        try {
            SuiteCompiler.compileToFile(archive, imagePath, null);
            rewritten++;
            trace("code image " + imagePath + " " + done);
            return true;
        } catch (Throwable t) {
            // Whatever stopped the compile (heap, storage, code the image cannot hold), the
            // launch goes on compiling in memory as it would without an image.
            trace("code image " + imagePath + " not " + done + ": " + t.getClass().getName() + ": "
                    + FileWriteFailure.describe(t));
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
     * Writes the suite's code image, reporting to listener; a compiler refusal is reason 61
     * with its words (the method that could not be translated, named).
     */
    public boolean compileToFile(ZipArchiveReader archive, String imagePath, CompileListener listener)
            throws IOException {
        try {
            SuiteCompiler.compileToFile(archive, imagePath, listener);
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

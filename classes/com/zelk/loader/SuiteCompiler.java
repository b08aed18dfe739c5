/*
 * The compiler driver: the installer and the launcher compile a suite's JAR through it. It
 * chooses the code sink, walks the JAR's class files, defines them, runs the later phases
 * over all of them, reports progress to a listener and reports failures by code. A listener
 * that answers false stops the compile before its next class (each pass reports from 0: a
 * second pass does the whole work again). One suite is compiled at a time (the class lock); a
 * class that fails a phase does not stop the others.
 */
package com.zelk.loader;

import com.zelk.compiler.ArmCodeGenerator;
import com.zelk.compiler.BytecodeCompiler;
import com.zelk.compiler.CodeWriter;
import com.zelk.compiler.CompileListener;
import com.zelk.compiler.CodeSpaceError;
import com.zelk.compiler.MemoryCodeSpace;
import com.zelk.compiler.StreamImageBuilder;
import com.zelk.io.ArchiveEntry;
import com.zelk.io.NativeFile;
import com.zelk.io.NativeFileOutputStream;
import com.zelk.io.ZipArchiveReader;
import com.zelk.system.ClassSource;
import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.VM;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

public final class SuiteCompiler {
    /** Compile into the running VM's memory (launch without a usable code image). */
    public static final int MODE_MEMORY = 0;
    /** Compile into a code image file (install). */
    public static final int MODE_FILE = 1;
    /** The header value the installer writes and the launcher expects. */
    public static final int HEADER_VALUE = 0;
    /**
     * Option bit: in memory mode, write through the plain code writer (code in heap buffers
     * kept by their classes) instead of the in-memory code space of 8 KB code blocks.
     */
    public static final int OPTION_DEFAULT_WRITER = 1;
    /**
     * Option bit: swap class data from the first pass, for a caller that already knows the
     * heap is short (without it only a pass that ran out of heap is repeated with swapping).
     */
    public static final int OPTION_SWAP = 2;

    /** The back end, made on first use. */
    private static ArmCodeGenerator generator;

    /** Static operations only. */
    private SuiteCompiler() {
    }

    /**
     * Compiles every class of the JAR into memory and makes the JAR the current class source;
     * CompilerFailure code 0 when there is nothing to compile or the listener cancelled, code 5
     * (NOT_TRANSLATED) naming the method when one could not be translated, code 6 (CLASS_REFUSED) naming the class file the
     * compiler refused (nothing of the pass stays).
     */
    public static void compileInMemory(ZipArchiveReader jar, CompileListener listener, int options)
            throws CompilerFailure, IOException {
        compileSuite(jar, listener, MODE_MEMORY, null, 0, options);
        ClassSource.install(new ClassFileSource(jar));
    }

    /**
     * Compiles every class of the JAR into the code image file at path (the installer passes
     * the suite's base name followed by ".obj"). The file is written beside as path + ".new",
     * read back through the loader's checks and only then put in place by one atomic replace,
     * so no partial image, nor one a launch would refuse, is ever left at path: on any failure
     * both are deleted and the failure is rethrown (CompilerFailure code 0 when there is nothing
     * to compile or the listener cancelled, code 4 with the refusal's words when the image
     * written fails the checks).
     */
    public static void compileToFile(ZipArchiveReader jar, String path, CompileListener listener)
            throws CompilerFailure, IOException {
        String temp = path + ".new";
        OutputStream out = null;
        try {
            deleteQuietly(temp);
            out = NativeFile.openOutputStream(temp, NativeFile.WRITE, 0);
            if (out == null) {
                throw new IOException(temp);
            }
            compileSuite(jar, listener, MODE_FILE, out, 0, 0);
            out.close();
            out = null;
            checkWritten(temp);
            NativeFile.replaceAtomically(temp, path);
        } catch (Throwable t) {
            closeQuietly(out);
            deleteQuietly(temp);
            deleteQuietly(path);
            if (t instanceof CompilerFailure) {
                throw (CompilerFailure) t;
            }
            if (t instanceof IOException) {
                throw (IOException) t;
            }
            if (t instanceof RuntimeException) {
                throw (RuntimeException) t;
            }
            throw (Error) t;
        }
    }

    /**
     * Reads the image file just written at path back through the loader's checks; an image
     * they refuse is CompilerFailure code 4 with the refusal's words.
     */
    private static void checkWritten(String path) throws CompilerFailure, IOException {
        InputStream in = NativeFile.openInputStream(path, NativeFile.READ, 0);
        if (in == null) {
            throw new IOException(path);
        }
        try {
            ImageLoader.checkWritten(in, HEADER_VALUE);
        } catch (ImageFormatException e) {
            throw new CompilerFailure(CompilerFailure.IMAGE_UNUSABLE, e.getMessage());
        } finally {
            closeQuietly(in);
        }
    }

    /**
     * Loads the suite's code image file at path and makes the JAR the current class source.
     * CompilerFailure code 2 when the file cannot be opened; code 3 when the image is refused
     * (not an image, damaged, made by another build or for another header value, or not
     * loadable in this run): the launcher then compiles the JAR in memory. Nothing of a refused
     * image stays registered.
     */
    public static synchronized void loadImageFile(ZipArchiveReader jar, String path)
            throws CompilerFailure, IOException {
        CodeBlockArray blocks = new CodeBlockArray();
        InputStream in = NativeFile.isFile(path) ? NativeFile.openInputStream(path, NativeFile.READ, 0) : null;
        if (in == null) {
            throw new CompilerFailure(CompilerFailure.NO_IMAGE_FILE);
        }
        try {
            new ImageLoader(blocks).load(in, HEADER_VALUE);
            CodeImageRecord.register(DeviceCodeHeap.currentImageNumber(), null, blocks);
        } catch (ImageFormatException e) {
            System.err.println("Dravo Warning: code image " + path + " refused: " + e.getMessage());
            throw new CompilerFailure(CompilerFailure.IMAGE_REFUSED);
        } catch (CodeSpaceError e) {
            System.err.println("Dravo Warning: code image " + path + " refused: " + e.getMessage());
            throw new CompilerFailure(CompilerFailure.IMAGE_REFUSED);
        } finally {
            closeQuietly(in);
        }
        ClassSource.install(new ClassFileSource(jar));
    }

    /** Closes a stream, ignoring its IOException. */
    private static void closeQuietly(Object stream) {
        try {
            if (stream instanceof InputStream) {
                ((InputStream) stream).close();
            } else if (stream instanceof OutputStream) {
                ((OutputStream) stream).close();
            }
        } catch (IOException e) {
            // Nothing more can be done about a stream that will not close.
        }
    }

    /** Deletes a code image file (as one file change) when it exists; a failure is ignored. */
    public static void deleteImage(String path) {
        deleteQuietly(path);
    }

    /** Deletes a file when it exists, ignoring an IOException. */
    private static void deleteQuietly(String path) {
        try {
            if (NativeFile.isFile(path)) {
                NativeFile.delete(path);
            }
        } catch (IOException e) {
            // A file that cannot be deleted is overwritten or refused by its digest later.
        }
    }

    /**
     * Compiles the suite in the given mode (memory, or file with out receiving the image);
     * returns 0. Other modes are refused with IllegalArgumentException before anything is
     * touched. An archive whose directory cannot be read gives an IOException before anything
     * is compiled.
     */
    public static synchronized int compileSuite(ZipArchiveReader jar, CompileListener listener, int mode,
            OutputStream out, int reserved, int options) throws CompilerFailure, IOException {
        if (mode != MODE_MEMORY && (mode != MODE_FILE || out == null)) {
            throw new IllegalArgumentException("compile mode " + mode);
        }
        if (jar.entries() == null) {
            throw new IOException("not an archive");
        }
        for (int pass = 0; ; pass++) {
            boolean swapping = pass > 0 || (options & OPTION_SWAP) != 0;
            try {
                runPass(jar, listener, mode, out, options, swapping);
                return 0;
            } catch (OutOfMemoryError e) {
                // Code space is not helped by another pass, nor is a pass that already swapped;
                // heap that ran out may be enough once class data waits in the swap file.
                if (e instanceof CodeSpaceError) {
                    // Code the sink cannot hold: the caller reports the error's own words.
                    throw e;
                }
                if (swapping) {
                    System.err.println("Dravo Warning: Out of memory.");
                    throw e;
                }
            }
        }
    }

    /** One pass of the driver; in a swapping pass class data waits in the swap file. */
    private static void runPass(ZipArchiveReader jar, CompileListener listener, int mode, OutputStream out,
            int options, boolean swapping) throws CompilerFailure, IOException {
        BytecodeCompiler.resetState();
        if (listener != null) {
            listener.dismissAlert(0);
        }
        CodeWriter sink = newSink(mode, options, out);
        CodeWriter.setCurrent(sink);
        FileSwapStore swap = null;
        if (swapping) {
            // A note on how the compile goes, not a result: the error stream, as warnings.
            System.err.println("Dravo: Compiling with swapping enabled.");
            try {
                swap = new FileSwapStore(FileSwapStore.defaultPath());
            } catch (IOException e) {
                CodeWriter.setCurrent(null);
                throw e;
            }
            BytecodeCompiler.setSwapStreams(swap);
        }
        BytecodeCompiler.startProgress(listener, countClassEntries(jar), BytecodeCompiler.DEFINE_SHARE);
        boolean finished = false;
        int failedBefore = ArmCodeGenerator.failedTranslations;
        try {
            // Code in memory is placed block by block: a method continued in another block
            // registers its pieces, so code-address lookups never take another method's code.
            BytecodeCompiler.setOptions(mode == MODE_MEMORY ? options | BytecodeCompiler.OPTION_CODE_RANGES
                    : options);
            installBackEnd();
            boolean defined = defineEntries(jar);
            stopIfCancelled();
            if (!defined) {
                // A JAR whose every class file was refused has nothing to compile: said in the
                // compiler's words for the first of them (one of a system package when no other).
                String refused = BytecodeCompiler.refusedClasses();
                throw new CompilerFailure(CompilerFailure.NOTHING_COMPILED,
                        refused != null ? refused : BytecodeCompiler.refusedSystemClasses());
            }
            try {
                BytecodeCompiler.linkAll();
            } catch (CodeSpaceError e) {
                // A file that could not take the image's groups is a failed write, not code the
                // image cannot hold: the installer keeps the JAR to compile when it starts.
                if (sink instanceof StreamImageBuilder && ((StreamImageBuilder) sink).writeFailure() != null) {
                    throw ((StreamImageBuilder) sink).writeFailure();
                }
                throw e;
            }
            stopIfCancelled();
            String refused = BytecodeCompiler.refusedClasses();
            if (refused != null) {
                // Calls to a class the compiler refused would reach the stub meant for missing
                // platform classes: the suite would run other code than its own. A class file of
                // a system package is not among them: it is one of those missing classes.
                throw new CompilerFailure(CompilerFailure.CLASS_REFUSED, refused);
            }
            int failed = ArmCodeGenerator.failedTranslations - failedBefore;
            if (failed != 0) {
                // A method left with the stub that throws would run other code than the suite's.
                throw new CompilerFailure(CompilerFailure.NOT_TRANSLATED, ArmCodeGenerator.lastFailure
                        + (failed > 1 ? " (and " + (failed - 1) + " more)" : ""));
            }
            finishSink(sink, mode, out);
            finished = true;
        } finally {
            CodeWriter.setCurrent(null);
            // Classes compiled into an image exist only in the file: their code here holds
            // image addresses, so nothing of them may stay registered.
            if (!finished || mode != MODE_MEMORY) {
                BytecodeCompiler.resetState();
            }
            if (!finished && mode == MODE_MEMORY) {
                // No class of the failed pass stays registered: its code blocks are free again.
                CodeImageRecord.releaseCodeBlocks();
            }
            BytecodeCompiler.setBackEnd(null);
            if (swap != null) {
                BytecodeCompiler.clearSwapStreams();
                swap.closeAndDelete();
            }
            BytecodeCompiler.endProgress();
        }
    }

    /**
     * Fails the pass when the listener has asked to stop: the phases stop before their next
     * class, and what they left is no suite's code.
     */
    private static void stopIfCancelled() throws CompilerFailure {
        if (BytecodeCompiler.isCancelled()) {
            throw new CompilerFailure(CompilerFailure.NOTHING_COMPILED);
        }
    }

    /**
     * The sink of a mode: in memory the in-memory code space over a new set of code blocks,
     * registered as the current code image at once (so the blocks go back with the next image
     * or at shutdown even when the pass fails), or with OPTION_DEFAULT_WRITER the plain writer;
     * an image writer in file mode, which writes the file as the compile goes.
     */
    static CodeWriter newSink(int mode, int options, OutputStream out) throws IOException {
        CodeWriter.setHeap(new DeviceCodeHeap());
        if (mode == MODE_FILE) {
            if (!(out instanceof NativeFileOutputStream)) {
                throw new IOException("a code image is written to a file");
            }
            return new FileImageWriter((NativeFileOutputStream) out, HEADER_VALUE);
        }
        DeviceCodeHeap.newImage();
        if ((options & OPTION_DEFAULT_WRITER) != 0) {
            return new CodeWriter();
        }
        CodeBlockArray blocks = new CodeBlockArray();
        CodeImageRecord.register(DeviceCodeHeap.currentImageNumber(), null, blocks);
        return new MemoryCodeSpace(blocks);
    }

    /** Installs the code generator as the compile phase's back end. */
    private static void installBackEnd() {
        if (generator == null) {
            generator = new ArmCodeGenerator();
        }
        BytecodeCompiler.setBackEnd(generator);
    }

    /**
     * Ends the sink's output: in memory the last code buffer is installed with its stack maps;
     * in file mode the image is closed: its last groups, tail and seal go to the file.
     */
    static int finishSink(CodeWriter sink, int mode, OutputStream out) throws IOException {
        sink.finishCode();
        if (mode == MODE_FILE) {
            ((FileImageWriter) sink).finishImage();
        }
        return 0;
    }

    /** The number of entries whose name ends with ".class" (skipped ones included). */
    public static int countClassEntries(ZipArchiveReader jar) {
        ArchiveEntry[] entries = jar.entries();
        int n = 0;
        for (int i = 0; entries != null && i < entries.length; i++) {
            if (entries[i].name.endsWith(".class")) {
                n++;
            }
        }
        return n;
    }

    /**
     * Defines every class file of the JAR in entry order; false when none defined (refused
     * overrides and class files that fail to define do not count) or the listener cancelled
     * before the last entry.
     */
    static boolean defineEntries(ZipArchiveReader jar) {
        int[] range = new int[2];
        ArchiveEntry[] entries = jar.entries();
        int count = entries == null ? 0 : entries.length;
        boolean defined = false;
        int i = 0;
        while (i < count && !BytecodeCompiler.isCancelled()) {
            ArchiveEntry e = entries[i];
            if (e.name.endsWith(".class")) {
                String name = e.name.substring(0, e.name.length() - 6).replace('/', '.');
                ClassDescriptor existing = visibleClass(name);
                if (existing != null && existing.isPrepared()) {
                    System.err.println("Dravo Warning: attempt to override class " + existing.name);
                } else {
                    byte[] data = readEntry(jar, e, range);
                    if (data == null) {
                        throw new Error(name + " not found");
                    }
                    ClassDescriptor c = BytecodeCompiler.defineClass(name, data, range[0], range[1]);
                    // Only a class that defined counts: a suite whose every class file is
                    // refused has nothing to compile and gets no code image.
                    defined |= c != null && c.failure() == null;
                }
                e.taken = true;
            }
            i++;
        }
        return defined && i == count;
    }

    /** The bytes of an entry (CRC checked), or null when the reader lost its source. */
    private static byte[] readEntry(ZipArchiveReader jar, ArchiveEntry e, int[] range) {
        try {
            return jar.readEntry(e, range, true);
        } catch (IOException x) {
            // A damaged entry is a class file that cannot be defined: its class fails alone.
            throw new Error(e.name + ": " + x.getMessage());
        } catch (OutOfMemoryError x) {
            // A class file too large for the heap: the failure names it and its size.
            throw new OutOfMemoryError(e.name + ": class file of " + e.size + " bytes");
        }
    }

    /** A class of that name an application may see (image or earlier suite), or null. */
    private static ClassDescriptor visibleClass(String name) {
        ClassDescriptor c = VM.loadClass(name, false);
        if (c == null || (c.flags & ClassDescriptor.LOADED) != 0) {
            return null;
        }
        return (c.flags & ClassDescriptor.LISTED_API) != 0 ? c : null;
    }
}

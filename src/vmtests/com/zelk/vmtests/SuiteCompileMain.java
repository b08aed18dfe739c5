/*
 * Start class that plays the application manager's part for the compiler driver: each
 * argument names a JAR in the device's file system, read through the file layer and compiled
 * in memory. "compile:<path>" reports the classes that failed; "run:<path>:<class>" then makes
 * the class (a Runnable of the suite) and runs it; "cancel:<path>" cancels at the first
 * report; "swaprun:<path>:<class>" compiles with class data swapped from the first pass, runs
 * the class and checks that the swap file is gone; "retry:<path>[:<class>]" compiles without
 * asking for swapping (under a heap limit the first pass runs out of heap and the driver
 * retries with swapping), reports the classes that failed, checks that the swap file is gone
 * and runs the class;
 * "blocks:<path>" compiles twice and checks
 * that the code blocks are reused and released; "bench:<path>" prints the compile time, class-file bytes per second and the peak
 * Java heap in use while compiling ("swapbench:<path>" the same with class data swapped). Ends with "suite compile done".
 */
package com.zelk.vmtests;

import com.zelk.ams.SuiteFiles;
import com.zelk.compiler.CompileListener;
import com.zelk.io.JarLookup;
import com.zelk.io.NativeFile;
import com.zelk.io.ZipArchiveReader;
import com.zelk.loader.CodeBlockArray;
import com.zelk.loader.CodeImageRecord;
import com.zelk.loader.CompilerFailure;
import com.zelk.loader.SuiteCompiler;
import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.VM;

public final class SuiteCompileMain implements CompileListener {
    /** Percentages reported, in order. */
    private final StringBuffer reports = new StringBuffer();
    private int last = -1;
    private boolean ordered = true;
    /** Answer to every report (false cancels). */
    private boolean answer = true;
    /** Largest heap in use seen at a report, in bytes. */
    private long peakHeap;

    /** No alert is ever shown here. */
    public void dismissAlert(int code) {
    }

    /** Records the percentage; they must never go down. */
    public boolean setProgress(int percent) {
        if (percent < last || percent > 100) {
            ordered = false;
        }
        last = percent;
        Runtime rt = Runtime.getRuntime();
        long used = rt.totalMemory() - rt.freeMemory();
        if (used > peakHeap) {
            peakHeap = used;
        }
        return answer;
    }

    /** Runs every argument in turn. */
    public static void main(String[] args) {
        for (int i = 0; i < args.length; i++) {
            String a = args[i];
            try {
                if (a.startsWith("compile:")) {
                    compile(a.substring(8));
                } else if (a.startsWith("cancel:")) {
                    SuiteCompileMain l = new SuiteCompileMain();
                    l.answer = false;
                    SuiteCompiler.compileInMemory(JarLookup.openJarFile(a.substring(7)), l, 0);
                    System.out.println("suite " + a + ": not cancelled");
                } else if (a.startsWith("blocks:")) {
                    blocks(a.substring(7));
                } else if (a.startsWith("bench:")) {
                    bench(a.substring(6), 0);
                } else if (a.startsWith("swapbench:")) {
                    SuiteFiles.makeBaseDirectory();
                    bench(a.substring(10), SuiteCompiler.OPTION_SWAP);
                } else if (a.startsWith("retry:")) {
                    // The swap file's folder, as the application manager makes it at start.
                    SuiteFiles.makeBaseDirectory();
                    int colon = a.indexOf(':', 6);
                    compile(colon < 0 ? a.substring(6) : a.substring(6, colon));
                    String swapFile = System.getProperty("File.basedir") + "swapfile1.dat";
                    System.out.println("suite " + a + ": swap file " + (NativeFile.isFile(swapFile) ? "left behind" : "deleted"));
                    if (colon >= 0) {
                        ((Runnable) Class.forName(a.substring(colon + 1)).newInstance()).run();
                    }
                } else if (a.startsWith("swaprun:")) {
                    int colon = a.indexOf(':', 8);
                    // The swap file lives in the base directory, which a fresh data root lacks
                    // until the application manager makes it.
                    String base = System.getProperty("File.basedir");
                    SuiteFiles.makeBaseDirectory();
                    SuiteCompiler.compileInMemory(JarLookup.openJarFile(a.substring(8, colon)),
                        new SuiteCompileMain(), SuiteCompiler.OPTION_SWAP);
                    String swapFile = base + "swapfile1.dat";
                    System.out.println("suite " + a + ": swap file " + (NativeFile.isFile(swapFile) ? "left behind" : "deleted"));
                    Runnable r = (Runnable) Class.forName(a.substring(colon + 1)).newInstance();
                    r.run();
                } else if (a.startsWith("run:")) {
                    int colon = a.indexOf(':', 4);
                    compile(a.substring(4, colon));
                    Runnable r = (Runnable) Class.forName(a.substring(colon + 1)).newInstance();
                    r.run();
                } else {
                    System.out.println("unknown argument " + a);
                }
            } catch (CompilerFailure f) {
                System.out.println("suite " + a + ": CompilerFailure " + f.code + (f.detail != null ? ": " + f.detail : ""));
            } catch (Throwable t) {
                System.out.println("suite " + a + ": " + t);
            }
        }
        System.out.println("suite compile done");
    }

    /**
     * Compiles a JAR twice: the second compile takes exactly as many code blocks as the first
     * (the first one's came back for reuse when the second started), and none stay owned once
     * the current image's blocks are released as at shutdown.
     */
    private static void blocks(String path) throws Exception, CompilerFailure {
        SuiteCompiler.compileInMemory(JarLookup.openJarFile(path), null, 0);
        int first = CodeBlockArray.usedBlocks();
        SuiteCompiler.compileInMemory(JarLookup.openJarFile(path), null, 0);
        int second = CodeBlockArray.usedBlocks();
        CodeImageRecord.releaseCodeBlocks();
        int after = CodeBlockArray.usedBlocks();
        System.out.println("suite blocks:" + path + ": " + (first > 0 && second == first && after == 0
                ? "reused and released" : first + " then " + second + ", " + after + " after release"));
    }

    /** Compiles one JAR file in memory and prints its time, speed and peak heap. */
    private static void bench(String path, int options) throws Exception, CompilerFailure {
        ZipArchiveReader jar = JarLookup.openJarFile(path);
        com.zelk.io.ArchiveEntry[] entries = jar.entries();
        long bytes = 0;
        for (int i = 0; i < entries.length; i++) {
            if (entries[i].name.endsWith(".class")) {
                bytes += entries[i].size;
            }
        }
        System.gc();
        SuiteCompileMain listener = new SuiteCompileMain();
        long start = System.currentTimeMillis();
        SuiteCompiler.compileInMemory(jar, listener, options);
        long ms = System.currentTimeMillis() - start;
        System.out.println("bench " + path + ": " + ms + " ms, " + bytes + " class bytes, "
                + (ms > 0 ? bytes * 1000 / ms : 0) + " bytes/s, peak heap " + listener.peakHeap / 1024 + " KB");
    }

    /** Compiles one JAR file in memory and reports the classes that failed. */
    private static void compile(String path) throws Exception, CompilerFailure {
        ZipArchiveReader jar = JarLookup.openJarFile(path);
        SuiteCompileMain listener = new SuiteCompileMain();
        int classFiles = SuiteCompiler.countClassEntries(jar);
        SuiteCompiler.compileInMemory(jar, listener, 0);
        StringBuffer failed = new StringBuffer();
        StringBuffer missing = new StringBuffer();
        int failures = 0;
        int absent = 0;
        for (int k = 0; k < VM.loadedClassCount(); k++) {
            ClassDescriptor c = VM.loadedClassAt(k);
            if (c == null || c.size >= 0 || c.isArray()) {
                continue;
            }
            Throwable t = c.failure();
            if (t != null && "missing class".equals(t.getMessage())) {
                absent++;
                missing.append(' ').append(c.name);
            } else {
                failures++;
                failed.append(' ').append(c.name);
            }
        }
        System.out.println("suite " + path + ": " + classFiles + " class files, " + failures + " failed, "
                + absent + " missing" + (listener.ordered && listener.last == 100 ? "" : ", progress out of order"));
        if (failures > 0) {
            System.out.println("  failed:" + failed);
        }
        if (absent > 0) {
            System.out.println("  missing:" + missing);
        }
    }
}

/*
 * Benchmark of the code generator on the host: compiles the class library, the generator's
 * test cases and every real suite of the shared folder (against stand-in API classes) into
 * test images and reports, per workload, the methods compiled, bytecode bytes, ARM code bytes
 * per bytecode byte and the speed of the compile phase, so later changes can be compared. The
 * stand-ins declare every API field and method the suites reach, so the "failed" column
 * counts methods the compiler could not translate, not gaps of the stand-ins.
 * Each workload runs a few times; the best time counts.
 */
package com.zelk.compiler;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.MethodInfo;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.TreeSet;

public final class CompileBench {
    /** Times each workload is compiled. */
    static final int ROUNDS = 3;

    /** The back end, timed. */
    static final class TimedBackEnd implements BytecodeCompiler.BackEnd {
        final ArmCodeGenerator generator = new ArmCodeGenerator(DiffImage.entryTable());
        final java.util.Map<MethodInfo, Integer> lengths = new java.util.IdentityHashMap<>();
        long nanos;

        public void compileClass(ClassDescriptor c) {
            for (MethodInfo m = c.methods; m != null; m = m.next) {
                if (m.bytecode != null) {
                    lengths.put(m, m.bytecode.length);
                }
            }
            long t = System.nanoTime();
            generator.compileClass(c);
            nanos += System.nanoTime() - t;
        }

        public void finishRun() {
            generator.finishRun();
        }
    }

    /** What one compile of a workload gave. */
    static final class Result {
        int classes;
        int methods;
        int failed;
        long bytecode;
        long code;
        long nanos;
    }

    /** Runs every workload and prints one line each. */
    public static void main(String[] args) throws Exception {
        System.out.printf("%-28s %7s %8s %7s %10s %10s %8s %9s%n", "workload", "classes",
                "methods", "failed", "bytecode", "code", "ratio", "KB/s");
        Map<String, byte[]> library = Harness.readClasses(Harness.classesJar());
        report("class library", () -> compileLibrary(library));
        Path cases = Paths.get(System.getenv("ZELK_JAVA_DIR"), "suites", "codegen_cases.jar");
        Map<String, byte[]> caseClasses = new LinkedHashMap<>();
        Map<String, byte[]> caseApi = new LinkedHashMap<>();
        for (Map.Entry<String, byte[]> e : Harness.readClasses(cases).entrySet()) {
            (e.getKey().startsWith("java.") ? caseApi : caseClasses).put(e.getKey(), e.getValue());
        }
        report("code generator cases", () -> compileSuite(caseApi, caseClasses));
        for (Path jar : suites()) {
            Map<String, byte[]> classes = Harness.readClasses(jar);
            Set<String> present = new TreeSet<>(library.keySet());
            present.addAll(classes.keySet());
            Map<String, byte[]> api = SuitesTest.standInsWithMembers(classes, present);
            report(jar.getFileName().toString(), () -> compileSuite(api, classes));
        }
    }

    /** One compile of a workload. */
    interface Workload {
        Result run() throws Exception;
    }

    /** Runs a workload ROUNDS times and prints its line with the best time. */
    static void report(String name, Workload w) throws Exception {
        Result best = null;
        for (int i = 0; i < ROUNDS; i++) {
            Result r = w.run();
            if (best == null || r.nanos < best.nanos) {
                best = r;
            }
        }
        double ratio = best.bytecode == 0 ? 0 : (double) best.code / best.bytecode;
        double kbs = best.nanos == 0 ? 0 : best.bytecode / 1024.0 / (best.nanos / 1e9);
        System.out.printf("%-28s %7d %8d %7d %10d %10d %8.2f %9.0f%n", name, best.classes,
                best.methods, best.failed, best.bytecode, best.code, ratio, kbs);
    }

    /** The library compiled as it would be for the class image. */
    static Result compileLibrary(Map<String, byte[]> library) throws Exception {
        Harness.freshVm();
        return compile(library);
    }

    /** A suite compiled on top of the library and its stand-in API classes. */
    static Result compileSuite(Map<String, byte[]> api, Map<String, byte[]> classes)
            throws Exception {
        Harness.bootWithApi(api);
        DiffImage.stubLibrary();
        return compile(classes);
    }

    /** Defines and links classes with the timed back end writing into a test image. */
    static Result compile(Map<String, byte[]> classes) throws Exception {
        DiffImage image = new DiffImage();
        CodeWriter.setCurrent(image);
        TimedBackEnd backEnd = new TimedBackEnd();
        BytecodeCompiler.setBackEnd(backEnd);
        Map<String, ClassDescriptor> defined;
        try {
            defined = Harness.defineAndLink(classes);
        } finally {
            BytecodeCompiler.setBackEnd(null);
            CodeWriter.setCurrent(null);
        }
        Result r = new Result();
        r.nanos = backEnd.nanos;
        for (ClassDescriptor c : defined.values()) {
            r.classes++;
            for (MethodInfo m = c.methods; m != null; m = m.next) {
                if (m.code >= ImageBuilder.CODE_BASE && m.code < DiffImage.DATA_BASE
                        && m.maxLocals > 0) {
                    r.methods++;
                    r.code += m.maxLocals;
                    r.bytecode += backEnd.lengths.getOrDefault(m, 0);
                } else if ((m.flags & (MethodInfo.ACC_ABSTRACT | MethodInfo.ACC_NATIVE)) == 0) {
                    r.failed++;
                }
            }
        }
        return r;
    }

    /** The suites of the shared folder, sorted (none when it is absent). */
    static List<Path> suites() throws Exception {
        List<Path> out = new ArrayList<>();
        Path dir = Harness.sharedDir().resolve("suites/wtk");
        if (!Files.isDirectory(dir)) {
            return out;
        }
        try (DirectoryStream<Path> d = Files.newDirectoryStream(dir, "*.jar")) {
            for (Path p : d) {
                out.add(p);
            }
        }
        out.sort(null);
        return out;
    }
}

/*
 * A time-bounded fuzz run of the compiler on the host JVM: mutants of the class library's and
 * the shared suites' class files (bytes overwritten, bits flipped, pool indexes and counts
 * replaced, cut short, bytes dropped or repeated) are defined and linked, a library class among
 * the whole library, a suite class against the stand-in API, and the mutant's class is compiled
 * into an in-memory code space. Every mutant must link or fail with one of the compiler's own
 * errors, and every method of a mutant the verifier accepts must get its code; any other
 * throwable, a method left with the stub that throws for a fault of the code generator, a run
 * that an install would accept although a class of it was left failed for a reason of its own
 * (not a class or member it names that is missing), or a mutant that takes too long, is a
 * fault: the run prints it, keeps the mutant in the Java build folder and exits with 1.
 *
 * The run lasts the given seconds of the mutants' processor time (what the mutants cost, not
 * how busy the machine is; at most five times as long in real time).
 *
 * Usage: ClassFileFuzz [seconds [seed]]
 */
package com.zelk.compiler;

import com.zelk.vm.ClassDescriptor;
import java.io.PrintWriter;
import java.io.StringWriter;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Random;
import java.util.Set;
import java.util.TreeSet;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.TimeoutException;

public final class ClassFileFuzz {
    /** The error texts the compiler gives for classes it refuses. */
    static final String[] KNOWN = {
        "class format error in ", "verify error ", "class not found: ", "field not found: ", "method not found: ",
        "incompatible class change in ", "abstract method called: ", "circular super class: ", "missing class",
        "no superclass", "System packages not allowed for loaded class ",
    };
    /**
     * The most processor time one mutant may take through the phases. Time spent waiting for a
     * processor does not count: on a loaded machine the first mutant, which also warms the
     * JVM up, can wait longer than it runs.
     */
    static final int MUTANT_SECONDS = 20;
    /** The most real time one mutant may take, running or not (a mutant that blocks). */
    static final int MUTANT_WALL_SECONDS = 10 * MUTANT_SECONDS;

    /** Where the mutants come from. */
    enum Origin { LIBRARY, SUITE }

    private final Map<String, byte[]> library;
    private final Map<String, byte[]> suites;
    private final Map<String, byte[]> api;
    private final List<String> libraryNames;
    private final List<String> suiteNames;
    private final Random random;
    int linked;
    int refused;

    ClassFileFuzz(long seed) throws Exception {
        library = Harness.readClasses(Harness.classesJar());
        suites = new LinkedHashMap<>();
        Path wtk = Harness.sharedDir().resolve("suites/wtk");
        try (java.nio.file.DirectoryStream<Path> d = Files.newDirectoryStream(wtk, "*.jar")) {
            List<Path> jars = new ArrayList<>();
            d.forEach(jars::add);
            jars.sort(null);
            for (Path jar : jars) {
                suites.putAll(Harness.readClasses(jar));
            }
        }
        if (library.isEmpty() || suites.isEmpty()) {
            throw new IllegalStateException("no class files to start from: library " + library.size()
                + ", suites " + suites.size());
        }
        Set<String> present = new TreeSet<>(library.keySet());
        present.addAll(suites.keySet());
        api = SuitesTest.standIns(SuitesTest.referencedNames(suites), present);
        libraryNames = new ArrayList<>(library.keySet());
        suiteNames = new ArrayList<>(suites.keySet());
        random = new Random(seed);
    }

    /** Whether a stored failure is one of the compiler's own errors. */
    static boolean known(Throwable t) {
        if (!(t instanceof Error) || t.getMessage() == null) {
            return false;
        }
        for (String k : KNOWN) {
            if (t.getMessage().startsWith(k)) {
                return true;
            }
        }
        return false;
    }

    /** A mutant of b: one of several kinds of damage, applied once or a few times. */
    static byte[] mutate(byte[] b, Random r) {
        int times = 1 + (r.nextInt(4) == 0 ? r.nextInt(4) : 0);
        for (int n = 0; n < times && b.length > 10; n++) {
            int at = 10 + r.nextInt(b.length - 10);
            switch (r.nextInt(7)) {
                case 0:
                    b[at] = (byte) r.nextInt(256);
                    break;
                case 1:
                    b[at] ^= (byte) (1 << r.nextInt(8));
                    break;
                case 2: {
                    // A 16-bit number (pool index, count, length or offset) replaced.
                    int[] values = {0, 1, 2, 0x7f, 0x80, 0xff, 0x100, 0x7fff, 0x8000, 0xffff, r.nextInt(0x10000)};
                    int v = values[r.nextInt(values.length)];
                    if (at + 1 < b.length) {
                        b[at] = (byte) (v >> 8);
                        b[at + 1] = (byte) v;
                    }
                    break;
                }
                case 3:
                    b = Arrays.copyOf(b, at);
                    break;
                case 4:
                    System.arraycopy(b, at + 1, b, at, b.length - at - 1);
                    break;
                case 5: {
                    // A run of bytes repeated over what follows it.
                    int len = 1 + r.nextInt(8);
                    int to = at + len;
                    if (to + len <= b.length) {
                        System.arraycopy(b, at, b, to, len);
                    }
                    break;
                }
                default:
                    // Bytes of one place copied to another (a plausible but wrong value).
                    int from = 10 + r.nextInt(b.length - 10);
                    b[at] = b[from];
                    break;
            }
        }
        return b;
    }

    /** Defines and links one mutant; a fault's description, or null. */
    String runOne(Origin origin, String name, byte[] mutant) throws Exception {
        Map<String, byte[]> run;
        if (origin == Origin.LIBRARY) {
            Harness.freshVm();
            run = new LinkedHashMap<>(library);
        } else {
            Harness.bootWithApi(api);
            run = new LinkedHashMap<>(suites);
        }
        run.put(name, mutant);
        WriterTest.FakeHeap heap = new WriterTest.FakeHeap();
        CodeWriter.setHeap(heap);
        CodeWriter.setCurrent(new MemoryCodeSpace(new MemoryCodeSpaceTest.FakeBlocks(heap)));
        BytecodeCompiler.setBackEnd(new MutantBackEnd(name));
        int failedBefore = ArmCodeGenerator.failedTranslations;
        Map<String, ClassDescriptor> defined;
        try {
            defined = Harness.defineAndLink(run);
        } finally {
            BytecodeCompiler.setBackEnd(null);
            CodeWriter.setCurrent(null);
            CodeWriter.setHeap(null);
        }
        if (ArmCodeGenerator.failedTranslations != failedBefore) {
            return name + ": a method was left with the stub that throws: " + ArmCodeGenerator.lastFailure;
        }
        String left = leftFailed(run.keySet());
        if (left != null && BytecodeCompiler.refusedClasses() == null) {
            return name + ": installed, but a class of the suite left failed: " + left;
        }
        ClassDescriptor d = defined.get(name);
        Throwable t = d == null ? null : d.failure();
        if (t == null) {
            linked++;
        } else if (known(t)) {
            refused++;
        } else {
            return name + ": " + describe(t);
        }
        for (String f : Harness.failures()) {
            if (Arrays.stream(KNOWN).noneMatch(k -> f.contains(": " + k))) {
                return name + ": another class failed oddly: " + f;
            }
        }
        return null;
    }

    /** The refusal of a suite's class of a system package: a class the run lacks, not a fault. */
    static final String SYSTEM_CLASS = "System packages not allowed for loaded class ";

    /** Texts of a failure for want of a class or member the run lacks, not of the class itself. */
    static final String[] MISSING = {
        "class not found: ", "method not found: ", "field not found: ", "abstract method called: ",
        "incompatible class change in ", "missing class", SYSTEM_CLASS,
    };

    /**
     * The first class of the given class files that the run left failed for a reason of its
     * own, as the compiler's warnings tell ("phase class: words"): any failure to define it but
     * the refusal of a system package's class, or a later one that is not for want of another
     * class or member (nor a verify error in a run that refers to missing classes); null when
     * there is none.
     * An install of such a run would leave calls to that class throwing.
     */
    static String leftFailed(Set<String> classFiles) {
        for (String line : Harness.output().split("\n")) {
            if (!line.startsWith("Dravo Warning: ")) {
                continue;
            }
            String[] w = line.substring("Dravo Warning: ".length()).split(" ", 2);
            int colon = w.length < 2 ? -1 : w[1].indexOf(": ");
            if (colon < 0 || !classFiles.contains(w[1].substring(0, colon))) {
                continue;
            }
            String words = w[1].substring(colon + 2);
            // A verify error may come of a class the run lacks: it counts where none is missing.
            boolean missingCause = words.startsWith("verify error ") && BytecodeCompiler.missingClassNames() != null;
            if ((w[0].equals("define") && !words.startsWith(SYSTEM_CLASS))
                    || (Arrays.stream(MISSING).noneMatch(words::startsWith) && !missingCause)) {
                return line;
            }
        }
        return null;
    }

    /**
     * The code generator for the mutant's class only (the others' code is not what is
     * fuzzed, and compiling the whole library for each mutant would leave few rounds).
     */
    static final class MutantBackEnd extends CodeGenerator {
        private final ArmCodeGenerator generator = new ArmCodeGenerator(DiffImage.entryTable());
        private final String name;

        MutantBackEnd(String name) {
            this.name = name;
        }

        /** Compiles the class when it is the mutant's. */
        public void compileClass(ClassDescriptor c) {
            if (c.name.equals(name)) {
                generator.compileClass(c);
            }
        }

        /** Resolves what the generator left open. */
        public void finishRun(int limit) {
            generator.finishRun(limit);
        }
    }

    /** A throwable with its stack. */
    static String describe(Throwable t) {
        StringWriter w = new StringWriter();
        t.printStackTrace(new PrintWriter(w));
        return w.toString();
    }

    /**
     * The mutant's verdict, waiting while its thread has used less than MUTANT_SECONDS of
     * processor time and less than MUTANT_WALL_SECONDS have passed; TimeoutException past either.
     */
    static String verdict(Future<String> f, Thread mutantThread, long cpuStart) throws Exception {
        long start = System.nanoTime();
        while (true) {
            try {
                return f.get(1, TimeUnit.SECONDS);
            } catch (TimeoutException e) {
                long wall = System.nanoTime() - start;
                long cpu = cpuTime(mutantThread);
                if (cpu - cpuStart >= MUTANT_SECONDS * 1_000_000_000L) {
                    throw new TimeoutException("no verdict after " + MUTANT_SECONDS + " s of processor time");
                }
                if (wall >= MUTANT_WALL_SECONDS * 1_000_000_000L) {
                    throw new TimeoutException("no verdict after " + MUTANT_WALL_SECONDS + " s");
                }
            }
        }
    }

    /** The processor time a thread has used, in nanoseconds. */
    static long cpuTime(Thread thread) {
        return java.lang.management.ManagementFactory.getThreadMXBean().getThreadCpuTime(thread.getId());
    }

    /** Runs mutants until the time is up; the number run, or -1 after a fault. */
    int run(long seconds) throws Exception {
        Thread[] mutantThread = new Thread[1];
        ExecutorService worker = Executors.newSingleThreadExecutor(runnable -> {
            Thread t = new Thread(runnable, "mutant");
            t.setDaemon(true);
            mutantThread[0] = t;
            return t;
        });
        long budget = seconds * 1_000_000_000L;
        long end = System.nanoTime() + 5 * budget;
        int round = 0;
        try {
            while (System.nanoTime() < end && (mutantThread[0] == null || cpuTime(mutantThread[0]) < budget)) {
                Origin origin = (round & 1) == 0 ? Origin.LIBRARY : Origin.SUITE;
                List<String> names = origin == Origin.LIBRARY ? libraryNames : suiteNames;
                String name = names.get(random.nextInt(names.size()));
                byte[] source = (origin == Origin.LIBRARY ? library : suites).get(name);
                byte[] mutant = mutate(source.clone(), random);
                Future<String> f = worker.submit(() -> runOne(origin, name, mutant));
                long cpuStart = cpuTime(mutantThread[0]);
                String fault;
                try {
                    fault = verdict(f, mutantThread[0], cpuStart);
                } catch (TimeoutException e) {
                    fault = name + ": " + e.getMessage() + " (a hang)";
                } catch (java.util.concurrent.ExecutionException e) {
                    fault = name + ": escaped the compiler: " + describe(e.getCause());
                }
                round++;
                if (fault != null) {
                    Path kept = Paths.get(System.getenv("ZELK_JAVA_DIR"), "classfile-fuzz-fault.class");
                    Files.write(kept, mutant);
                    System.out.println("FAULT in round " + round + " (" + origin + "): " + fault);
                    System.out.println("the mutant is kept in " + kept);
                    return -1;
                }
            }
        } finally {
            worker.shutdownNow();
        }
        return round;
    }

    public static void main(String[] args) throws Exception {
        long seconds = args.length > 0 ? Long.parseLong(args[0]) : 30;
        long seed = args.length > 1 ? Long.parseLong(args[1]) : 0x5eedL;
        ClassFileFuzz fuzz = new ClassFileFuzz(seed);
        int rounds = fuzz.run(seconds);
        if (rounds < 0) {
            System.exit(1);
        }
        System.out.println(rounds + " mutants in " + seconds + " s of processor time: " + fuzz.linked + " linked, " + fuzz.refused
            + " refused with the compiler's own errors");
        if (rounds < 10 || fuzz.refused == 0) {
            System.out.println("FAULT: too few mutants were tried to tell anything");
            System.exit(1);
        }
        System.exit(0);
    }
}

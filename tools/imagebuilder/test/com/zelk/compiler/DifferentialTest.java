/*
 * Differential tests of the code generator. The case classes (compiled by ecj and
 * preverified by ProGuard like any suite) are defined on top of the class library, compiled
 * by this compiler on the host into a small image, linked with the C test runtime into an ARM
 * program and run under qemu-arm. Every public static method of a class whose name ends in
 * "Cases" is called with edge and random arguments; each result (or the class of the
 * exception that left the method) must equal what the host JVM computes. The runtime moves
 * every object a stack map names every few allocations and yield points, so a missing or
 * wrong map bit changes a result or stops the program.
 */
package com.zelk.compiler;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.MethodInfo;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Random;
import org.junit.jupiter.api.Test;

class DifferentialTest {
    /** Random argument tuples per case besides the edge tuples. */
    static final int RANDOM_CALLS = 6;

    static final int[] INT_EDGES = {0, 1, -1, 2, 7, -7, 31, 32, 100, 255, 256, 4096, 65535,
        Integer.MAX_VALUE, Integer.MIN_VALUE};
    static final long[] LONG_EDGES = {0, 1, -1, 63, 64, Long.MAX_VALUE, Long.MIN_VALUE,
        0x100000000L, -0x100000000L, 12345678901L};
    static final float[] FLOAT_EDGES = {0f, -0f, 1f, -1.5f, 0.5f, Float.NaN,
        Float.POSITIVE_INFINITY, Float.NEGATIVE_INFINITY, Float.MAX_VALUE, Float.MIN_VALUE,
        1e10f, -3e9f};
    static final double[] DOUBLE_EDGES = {0d, -0d, 1d, -2.5d, 1e-300, Double.NaN,
        Double.POSITIVE_INFINITY, Double.NEGATIVE_INFINITY, Double.MAX_VALUE, Double.MIN_VALUE,
        1e10, -1e19};

    /** One call: the method, its arguments, and what the host computed. */
    record Call(Method method, Object[] args, String expected) {
    }

    /** The case suite compiled into an image: the writer, the classes, their descriptors. */
    record Suite(Path jar, DiffImage image, Map<String, byte[]> classes,
            Map<String, ClassDescriptor> defined) {
    }

    /**
     * Compiles the case suite: its java.* stand-ins join the library as image classes, the
     * rest is defined, verified and compiled by this compiler into a test image.
     */
    static Suite compileSuite() throws Exception {
        ArmCodeGenerator.areaSwitches = 0;
        Path jar = Paths.get(System.getenv("ZELK_JAVA_DIR"), "suites", "codegen_cases.jar");
        Map<String, byte[]> classes = new LinkedHashMap<>();
        Map<String, byte[]> api = new LinkedHashMap<>();
        for (Map.Entry<String, byte[]> e : Harness.readClasses(jar).entrySet()) {
            (e.getKey().startsWith("java.") ? api : classes).put(e.getKey(), e.getValue());
        }
        Harness.bootWithApi(api);
        DiffImage image = new DiffImage();
        DiffImage.stubLibrary();
        CodeWriter.setCurrent(image);
        ArmCodeGenerator generator = new ArmCodeGenerator(DiffImage.entryTable());
        BytecodeCompiler.setBackEnd(generator);
        Map<String, ClassDescriptor> defined;
        try {
            defined = Harness.defineAndLink(classes);
        } finally {
            BytecodeCompiler.setBackEnd(null);
            CodeWriter.setCurrent(null);
        }
        assertEquals(List.of(), Harness.failures(), Harness.output());
        return new Suite(jar, image, classes, defined);
    }

    @Test
    void compiledCasesAgreeWithTheHostJvm() throws Exception {
        Suite suite = compileSuite();
        Path jar = suite.jar();
        DiffImage image = suite.image();
        Map<String, byte[]> classes = suite.classes();
        Map<String, ClassDescriptor> defined = suite.defined();
        image.writeStackMaps();
        image.writeRecords();

        List<Call> calls = new ArrayList<>();
        StringBuilder main = new StringBuilder("#include <stdint.h>\n"
                + "void zelk_run(uint32_t, const int32_t *, int32_t, int);\n"
                + "void zelk_init(uint32_t);\n"
                + "extern int zelk_move_every;\nextern uint32_t zelk_moves, zelk_moved_objects;\n"
                + "#include <stdio.h>\nint main(void) {\n");
        try (URLClassLoader loader = new URLClassLoader(new URL[] {jar.toUri().toURL()})) {
            for (String name : classes.keySet()) {
                if (!name.endsWith("Cases")) {
                    continue;
                }
                Class<?> host = loader.loadClass(name);
                int clinit = initializerStub(defined.get(name));
                if (clinit != 0) {
                    main.append("  zelk_init(0x").append(Integer.toHexString(clinit))
                            .append("u);\n");
                }
                Method[] methods = host.getDeclaredMethods();
                Arrays.sort(methods, Comparator.comparing(Method::getName));
                for (Method m : methods) {
                    if (!Modifier.isStatic(m.getModifiers()) || !Modifier.isPublic(m.getModifiers())) {
                        continue;
                    }
                    int code = codeAddress(defined.get(name), m.getName());
                    Random random = new Random(m.getName().hashCode());
                    for (Object[] args : arguments(m.getParameterTypes(), random)) {
                        String expected = expect(m, args);
                        calls.add(new Call(m, args, expected));
                        appendCall(main, calls.size(), code, m, args);
                    }
                }
            }
        }
        main.append("  printf(\"moves %u %u\\n\", zelk_moves, zelk_moved_objects);\n"
                + "  return 0;\n}\n");
        String[] lines = runProgram(image.assembly(), main.toString());
        int moves = 0;
        List<String> wrong = new ArrayList<>();
        for (int i = 0; i < calls.size(); i++) {
            Call c = calls.get(i);
            String got = canonicalNaN(c.method().getReturnType(),
                    i < lines.length ? lines[i] : "(missing)");
            if (!got.equals(c.expected())) {
                wrong.add(c.method().getDeclaringClass().getSimpleName() + "." + c.method().getName()
                        + Arrays.toString(c.args()) + ": expected " + c.expected() + ", got " + got);
            }
        }
        String last = lines.length > 0 ? lines[lines.length - 1] : "";
        if (last.startsWith("moves ")) {
            moves = Integer.parseInt(last.split(" ")[1]);
        }
        assertTrue(wrong.isEmpty(), wrong.size() + " of " + calls.size() + " calls differ:\n"
                + String.join("\n", wrong.subList(0, Math.min(40, wrong.size()))));
        assertEquals(calls.size() + 1, lines.length, "one line per call and the summary");
        assertTrue(calls.size() >= 300, "several hundred calls: " + calls.size());
        assertTrue(ArmCodeGenerator.areaSwitches > 0, "some methods continue in a new block");
        assertTrue(moves > 50, "objects were moved during the run: " + last);
    }

    /** The entry stub of a class's static initialiser, or 0. */
    static int initializerStub(ClassDescriptor c) {
        for (MethodInfo m = c.methods; m != null; m = m.next) {
            if ((m.flags & MethodInfo.STATIC_INITIALIZER) != 0) {
                return m.code;
            }
        }
        return 0;
    }

    /** NaN results compare as the canonical NaN (their other bits are not observable). */
    static String canonicalNaN(Class<?> type, String line) {
        try {
            if (type == float.class && Float.isNaN(Float.intBitsToFloat(
                    (int) Long.parseLong(line, 16)))) {
                return "7fc00000";
            }
            if (type == double.class && Double.isNaN(Double.longBitsToDouble(
                    Long.parseUnsignedLong(line, 16)))) {
                return "7ff8000000000000";
            }
        } catch (NumberFormatException e) {
            return line;
        }
        return line;
    }

    /** Code address of the static method of a defined class. */
    static int codeAddress(ClassDescriptor c, String name) {
        for (MethodInfo m = c.methods; m != null; m = m.next) {
            if (Linkage.methodName(m.nameKey).equals(name)) {
                assertTrue(m.code >= ImageBuilder.CODE_BASE, name + " was not compiled");
                return m.code;
            }
        }
        throw new AssertionError("no method " + name + " in " + c.name);
    }

    /** Edge tuples (each parameter through its edges, the others at a middle value) and random ones. */
    static List<Object[]> arguments(Class<?>[] types, Random random) {
        List<Object[]> out = new ArrayList<>();
        if (types.length == 0) {
            out.add(new Object[0]);
            return out;
        }
        int edges = types.length <= 2 ? 16 : 8;
        for (int k = 0; k < edges; k++) {
            Object[] a = new Object[types.length];
            for (int i = 0; i < types.length; i++) {
                a[i] = edge(types[i], k + 3 * i);
            }
            out.add(a);
        }
        for (int k = 0; k < RANDOM_CALLS; k++) {
            Object[] a = new Object[types.length];
            for (int i = 0; i < types.length; i++) {
                a[i] = randomValue(types[i], random);
            }
            out.add(a);
        }
        return out;
    }

    /** Edge value k of a parameter type. */
    static Object edge(Class<?> t, int k) {
        if (t == long.class) {
            return LONG_EDGES[k % LONG_EDGES.length];
        }
        if (t == float.class) {
            return FLOAT_EDGES[k % FLOAT_EDGES.length];
        }
        if (t == double.class) {
            return DOUBLE_EDGES[k % DOUBLE_EDGES.length];
        }
        return narrow(t, INT_EDGES[k % INT_EDGES.length]);
    }

    /** A random value of a parameter type. */
    static Object randomValue(Class<?> t, Random r) {
        if (t == long.class) {
            return r.nextLong() >> r.nextInt(64);
        }
        if (t == float.class) {
            return (float) ((r.nextDouble() - 0.5) * Math.pow(10, r.nextInt(12) - 4));
        }
        if (t == double.class) {
            return (r.nextDouble() - 0.5) * Math.pow(10, r.nextInt(40) - 10);
        }
        return narrow(t, r.nextBoolean() ? r.nextInt(200) - 100 : r.nextInt() >> r.nextInt(32));
    }

    /** An int as a value of a narrower parameter type. */
    static Object narrow(Class<?> t, int v) {
        if (t == boolean.class) {
            return (v & 1) != 0;
        }
        if (t == byte.class) {
            return (byte) v;
        }
        if (t == short.class) {
            return (short) v;
        }
        if (t == char.class) {
            return (char) v;
        }
        if (t == int.class) {
            return v;
        }
        throw new AssertionError("unsupported parameter type " + t);
    }

    /** What the host JVM computes, in the form the test program prints. */
    static String expect(Method m, Object[] args) throws Exception {
        Object r;
        try {
            r = m.invoke(null, args);
        } catch (InvocationTargetException e) {
            return "X " + e.getCause().getClass().getName();
        }
        Class<?> t = m.getReturnType();
        if (t == void.class) {
            return "V";
        }
        if (t == long.class) {
            return String.format("%016x", (Long) r);
        }
        if (t == double.class) {
            return String.format("%016x", Double.doubleToLongBits((Double) r));
        }
        if (t == float.class) {
            return String.format("%08x", Float.floatToIntBits((Float) r));
        }
        return String.format("%08x", intOf(r));
    }

    /** The int value of a boxed int-like value. */
    static int intOf(Object v) {
        if (v instanceof Boolean) {
            return (Boolean) v ? 1 : 0;
        }
        if (v instanceof Character) {
            return (Character) v;
        }
        return ((Number) v).intValue();
    }

    /** One zelk_run call in the generated main. */
    static void appendCall(StringBuilder main, int n, int code, Method m, Object[] args) {
        List<Integer> words = new ArrayList<>();
        for (Object a : args) {
            if (a instanceof Long) {
                long v = (Long) a;
                words.add((int) v);
                words.add((int) (v >>> 32));
            } else if (a instanceof Double) {
                long v = Double.doubleToRawLongBits((Double) a);
                words.add((int) v);
                words.add((int) (v >>> 32));
            } else if (a instanceof Float) {
                words.add(Float.floatToRawIntBits((Float) a));
            } else {
                words.add(intOf(a));
            }
        }
        while (words.size() < 4) {
            words.add(0);
        }
        Class<?> t = m.getReturnType();
        int kind = t == void.class ? 0 : t == long.class || t == double.class ? 2 : 1;
        main.append("  /* ").append(m.getDeclaringClass().getSimpleName()).append('.')
                .append(m.getName()).append(" */ { static const int32_t a[] = {");
        for (int w : words) {
            main.append("(int32_t) 0x").append(Integer.toHexString(w)).append("u, ");
        }
        main.append("}; zelk_run(0x").append(Integer.toHexString(code)).append("u, a, ")
                .append(words.size()).append(", ").append(kind).append("); }\n");
    }

    /** Longest a differential program may run under qemu before it counts as hung. */
    static final int RUN_LIMIT_SECONDS = 240;

    /** Builds the ARM program from the image and main, runs it, returns its output lines. */
    static String[] runProgram(String image, String main) throws Exception {
        Path resources = Paths.get(System.getenv("ZELK_SOURCE_DIR"),
                "tools/imagebuilder/test/resources/codegen");
        Path dir = Files.createTempDirectory("zelk-diff");
        try {
            Files.writeString(dir.resolve("image.S"), image);
            Files.writeString(dir.resolve("main.c"), main);
            ExecutionTest.exec(dir, "arm-linux-gnueabi-gcc", "-static", "-marm", "-O1",
                    "-o", "prog", "main.c", "image.S",
                    resources.resolve("runtime.c").toString(),
                    resources.resolve("glue.S").toString(), "-lm",
                    "-Wl,--section-start=.zelkentries=0x3f000000",
                    "-Wl,--section-start=.zelkcode=0x40000000",
                    "-Wl,--section-start=.zelkdata=0x50000000",
                    "-Wl,--section-start=.zelkstatics=0x55000000",
                    "-Wl,--section-start=.zelkflags=0x55800000");
            // A miscompiled loop can spin forever; bound the run so the fault shows as a
            // failure with the program's last lines instead of as ctest's timeout.
            Process p = new ProcessBuilder("timeout", "-k", "5", String.valueOf(RUN_LIMIT_SECONDS),
                    "qemu-arm", "./prog").directory(dir.toFile()).redirectErrorStream(true).start();
            String out = new String(p.getInputStream().readAllBytes());
            p.waitFor();
            if (p.exitValue() == 124 || p.exitValue() == 137) {
                String[] l = out.split("\n");
                fail("test program ran past " + RUN_LIMIT_SECONDS + " s after " + l.length + " lines: "
                        + String.join("\n", Arrays.copyOfRange(l, Math.max(0, l.length - 5), l.length)));
            }
            if (p.exitValue() != 0) {
                String[] l = out.split("\n");
                fail("test program failed (" + p.exitValue() + ") after " + l.length + " lines: "
                        + String.join("\n", Arrays.copyOfRange(l, Math.max(0, l.length - 5), l.length)));
            }
            return out.trim().split("\n");
        } finally {
            if (System.getenv("ZELK_KEEP_DIFF") == null) {
                try (var files = Files.walk(dir)) {
                    files.sorted(Comparator.reverseOrder()).forEach(x -> x.toFile().delete());
                }
            } else {
                System.err.println("kept " + dir);
            }
        }
    }
}

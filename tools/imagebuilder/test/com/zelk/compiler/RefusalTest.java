/*
 * Malformed and ill-typed class files, built by the test assembler, each refused with its
 * class format error, linkage error or verify error number, and well-formed neighbours of
 * the same shapes accepted. One table of cases; every case runs in a fresh VM, defines and
 * links through the phases, and no exception may escape the compiler.
 */
package com.zelk.compiler;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.MethodInfo;
import java.util.LinkedHashMap;
import java.util.Map;
import java.util.function.Consumer;
import java.util.function.UnaryOperator;
import java.util.stream.Stream;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

class RefusalTest {
    static final int PUBLIC = 0x0001;
    static final int STATIC = 0x0008;
    static final int FINAL = 0x0010;
    static final int INTERFACE = 0x0200;
    static final int ABSTRACT = 0x0400;
    static final String CFE = "class format error in v.T";
    static final String OK = null;

    /** The expected verify error text. */
    static String ve(int n) {
        return "verify error " + n + " in v.T";
    }

    /** A case: the class v/T with its constructor, changed by the builder and the bytes post-processor. */
    static Arguments c(String name, String expect, Consumer<ClassFileAssembler> build) {
        return c(name, expect, "java/lang/Object", build, b -> b);
    }

    static Arguments c(String name, String expect, String superName, Consumer<ClassFileAssembler> build,
                       UnaryOperator<byte[]> post) {
        return Arguments.of(name, expect, superName, build, post);
    }

    /** Adds a static method with the given code. */
    static ClassFileAssembler.Code m(ClassFileAssembler a, String name, String desc, int maxStack, int maxLocals,
                                     int... code) {
        return a.code(maxStack, maxLocals, code);
    }

    static int hi(int i) {
        return (i >> 8) & 0xff;
    }

    static int lo(int i) {
        return i & 0xff;
    }

    /** A static method from its code. */
    static void sm(ClassFileAssembler a, String desc, ClassFileAssembler.Code code) {
        a.addMethod(PUBLIC | STATIC, "m", desc, code);
    }

    static Stream<Arguments> cases() {
        int[] none = {};
        return Stream.of(
            // ---- the class file ----
            c("well formed", OK, a -> sm(a, "()V", a.code(0, 0, 0xb1))),
            c("bad magic", CFE, "java/lang/Object", a -> { }, b -> { b[0] = 0; return b; }),
            c("version 44", CFE, a -> a.major = 44),
            c("version 49", CFE, a -> a.major = 49),
            c("version 45", OK, a -> a.major = 45),
            c("version 48", OK, a -> a.major = 48),
            c("truncated pool", CFE, "java/lang/Object", a -> { }, b -> java.util.Arrays.copyOf(b, 30)),
            c("pool count past its entries", CFE, "java/lang/Object", a -> { }, b -> { b[9] += 5; return b; }),
            c("truncated file", CFE, "java/lang/Object", a -> { }, b -> java.util.Arrays.copyOf(b, b.length - 3)),
            c("one extra byte", CFE, a -> a.trailing = new byte[] {0}),
            c("class entry index outside the pool", CFE, a -> a.raw(7, 999)),
            c("class entry naming an Integer", CFE, a -> a.raw(7, a.integer(5))),
            c("member reference to a Utf8 as NameAndType", CFE, a -> a.raw(10, a.cls("java/lang/Object"), a.utf8("x"))),
            c("NameAndType for a field and a method", CFE, a -> { a.field("v/T", "x", "I"); a.raw(10, a.cls("v/T"), a.nat("x", "I")); }),
            c("Long in the last slot", CFE, "java/lang/Object", a -> a.longConst(7), b -> { b[9] -= 1; return b; }),
            c("Utf8 with a zero byte", CFE, a -> a.rawUtf8(new byte[] {'a', 0})),
            c("Utf8 continuation byte not 10xxxxxx", CFE, a -> a.rawUtf8(new byte[] {(byte) 0xc3, 0x41})),
            c("Utf8 sequence crossing its length", CFE, a -> a.rawUtf8(new byte[] {'a', (byte) 0xe2, (byte) 0x82})),
            c("Utf8 lone continuation byte", CFE, a -> a.rawUtf8(new byte[] {(byte) 0x85})),
            c("Utf8 two-byte form of character 0", OK, a -> a.rawUtf8(new byte[] {'a', (byte) 0xc0, (byte) 0x80})),
            c("this_class names another class", "class not found: v.T (used in v.T)", a -> { }, b -> b, "v/Other"),
            c("final and abstract class", CFE, a -> a.access |= FINAL | ABSTRACT),
            c("ConstantValue one byte longer than its content", CFE,
                a -> a.addField(STATIC, "k", "I").attribute("ConstantValue", new byte[] {0, (byte) a.integer(1), 0}, -1)),
            c("unknown attribute skipped", OK, a -> a.addField(0, "f", "I").attribute("Whatever", new byte[] {1, 2, 3}, -1)),
            c("StackMap directly in a method", CFE, a -> a.addMethod(PUBLIC | STATIC, "m", "()V").code(a.code(0, 0, 0xb1))
                .attribute("StackMap", new byte[] {0, 0}, -1)),
            c("final static int with a String constant", CFE, a -> a.addField(STATIC | FINAL, "k", "I").constantValue(a.string("s"))),
            c("field with 256 array dimensions", CFE, a -> a.addField(0, "f", "[".repeat(256) + "I")),
            c("field with 255 array dimensions", OK, a -> a.addField(0, "f", "[".repeat(255) + "I")),
            c("field both public and private", CFE, a -> a.addField(PUBLIC | 0x0002, "f", "I")),
            c("duplicate field", CFE, a -> { a.addField(0, "f", "I"); a.addField(PUBLIC, "f", "I"); }),
            c("<init> returning int", CFE, a -> a.addMethod(PUBLIC, "<init>", "()I", a.code(1, 1, 0x03, 0xac))),
            c("static constructor", CFE, a -> a.addMethod(PUBLIC | STATIC, "<init>", "(I)V", a.code(0, 1, 0xb1))),
            c("duplicate method", CFE, a -> { sm(a, "()V", a.code(0, 0, 0xb1)); sm(a, "()V", a.code(0, 0, 0xb1)); }),
            c("abstract method with code", CFE, a -> a.addMethod(PUBLIC | ABSTRACT, "m", "()V", a.code(0, 1, 0xb1))),
            c("method without code", CFE, a -> a.addMethod(PUBLIC, "m", "()V")),
            c("empty code", CFE, a -> sm(a, "()V", a.code(0, 0))),
            c("code of 65,536 bytes", CFE + ": code of m is 65536 bytes, more than 65535",
                a -> sm(a, "()V", a.code(0, 0, nopsThenReturn(65536)))),
            c("code of 65,535 bytes", OK, a -> sm(a, "()V", a.code(0, 0, nopsThenReturn(65535)))),
            c("handler with start equal to end", CFE, a -> sm(a, "()V", a.code(1, 0, 0x00, 0xb1).handler(0, 0, 1, 0))),
            c("handler ending past the code", CFE, a -> sm(a, "()V", a.code(1, 0, 0x00, 0xb1).handler(0, 3, 1, 0))),
            c("method name with a dash", CFE, a -> sm2(a, "bad-name")),

            // ---- the verifier ----
            c("stack underflow", ve(2), a -> sm(a, "()V", a.code(1, 0, 0x57, 0xb1))),
            c("stack overflow", ve(1), a -> sm(a, "()V", a.code(0, 0, 0x03, 0x57, 0xb1))),
            c("int add of a float", ve(4), a -> sm(a, "()V", a.code(2, 0, 0x03, 0x0b, 0x60, 0x57, 0xb1))),
            c("long conversions", OK, a -> sm(a, "(J)I", a.code(4, 2, 0x1e, 0x1e, 0x71, 0x88, 0xac))),
            c("pop of half a long", ve(3), a -> sm(a, "()V", a.code(3, 0, 0x03, 0x09, 0x57, 0x57, 0x57, 0xb1))),
            c("pop2 splitting a long", ve(3), a -> sm(a, "()V", a.code(3, 0, 0x09, 0x03, 0x58, 0x57, 0xb1))),
            c("branch into the middle of an instruction", ve(33), a -> sm(a, "()V",
                a.code(1, 0, 0x03, 0x99, 0x00, 0x04, 0x10, 0x07, 0x57, 0xb1).frame(5, none, none))),
            c("no frame at a forward branch target", ve(8), a -> sm(a, "()V", a.code(1, 0, 0x03, 0x99, 0x00, 0x04, 0x00, 0xb1))),
            c("no frame at a backward branch target", ve(8), a -> sm(a, "()V", a.code(0, 0, 0x00, 0xa7, 0xff, 0xff))),
            c("frames at every target", OK, a -> sm(a, "(I)V", a.code(1, 1,
                0x1a, 0x99, 0x00, 0x09, 0x84, 0x00, 0xff, 0xa7, 0xff, 0xf9, 0xb1)
                .frame(0, new int[] {ClassFileAssembler.INT}, none).frame(10, new int[] {ClassFileAssembler.INT}, none))),
            c("code after goto without a frame", ve(10), a -> sm(a, "()V", a.code(0, 0, 0xa7, 0x00, 0x04, 0x00, 0xb1).frame(4, none, none))),
            c("frame that disagrees with the state", ve(10), a -> sm(a, "(I)V", a.code(0, 1, 0x00, 0xb1)
                .frame(1, new int[] {ClassFileAssembler.FLOAT}, none))),
            c("last instruction falls off the end", ve(34), a -> sm(a, "()V", a.code(2, 0, 0x03, 0x03, 0x60))),
            c("last instruction cut short", ve(41), a -> sm(a, "()V", a.code(1, 0, 0x00, 0x11, 0x00))),
            c("frame beyond the code", ve(33), a -> sm(a, "()V", a.code(0, 0, 0xb1).frame(9, none, none))),
            c("jsr", ve(26), a -> sm(a, "()V", a.code(1, 0, 0xa8, 0x00, 0x03, 0xb1))),
            c("ret", ve(26), a -> sm(a, "()V", a.code(0, 1, 0xa9, 0x00, 0xb1))),
            c("opcode 0xba", ve(26), a -> sm(a, "()V", a.code(0, 0, 0xba, 0, 0, 0, 0, 0xb1))),
            c("opcode above 0xc8", ve(26), a -> sm(a, "()V", a.code(0, 0, 0xcb, 0xb1))),
            c("newarray of type 3", ve(26), a -> sm(a, "()V", a.code(1, 0, 0x03, 0xbc, 0x03, 0x57, 0xb1))),
            c("value returned from a void method", ve(29), a -> sm(a, "()V", a.code(1, 0, 0x03, 0xac))),
            c("void return in an int method", ve(31), a -> sm(a, "()I", a.code(0, 0, 0xb1))),
            c("returned value of the wrong class", ve(30), a -> sm(a, "(Ljava/lang/Object;)Ljava/lang/String;", a.code(1, 1, 0x2a, 0xb0))),
            c("local index beyond max_locals", ve(5), a -> sm(a, "()V", a.code(1, 0, 0x1a, 0x57, 0xb1))),
            c("load of a local of another type", ve(6), a -> sm(a, "(F)V", a.code(1, 1, 0x1a, 0x57, 0xb1))),
            c("uninitialised object used", ve(4), a -> {
                int obj = a.cls("java/lang/Object");
                int hash = a.method("java/lang/Object", "hashCode", "()I");
                sm(a, "()V", a.code(1, 0, 0xbb, hi(obj), lo(obj), 0xb6, hi(hash), lo(hash), 0x57, 0xb1));
            }),
            c("new object kept across a backward branch", ve(9), a -> {
                int obj = a.cls("java/lang/Object");
                sm(a, "()V", a.code(1, 1, 0xbb, hi(obj), lo(obj), 0x4b, 0x00, 0xa7, 0xff, 0xff)
                    .frame(4, new int[] {ClassFileAssembler.uninit(0)}, none));
            }),
            c("new and constructor call", OK, a -> {
                int obj = a.cls("java/lang/Object");
                int init = a.method("java/lang/Object", "<init>", "()V");
                sm(a, "()Ljava/lang/Object;", a.code(2, 0, 0xbb, hi(obj), lo(obj), 0x59, 0xb7, hi(init), lo(init), 0xb0));
            }),
            c("constructor returning before the superclass constructor", ve(32),
                a -> a.addMethod(PUBLIC, "<init>", "(I)V", a.code(0, 2, 0xb1))),
            c("superclass constructor inside a try block", ve(38), a -> {
                int init = a.method("java/lang/Object", "<init>", "()V");
                int thr = a.cls("java/lang/Throwable");
                a.addMethod(PUBLIC, "<init>", "(I)V", a.code(1, 2, 0x2a, 0xb7, hi(init), lo(init), 0xb1, 0xbf)
                    .handler(0, 4, 5, 0).frame(5, new int[] {ClassFileAssembler.UNINIT_THIS, ClassFileAssembler.INT},
                        new int[] {ClassFileAssembler.obj(thr)}));
            }),
            c("own field stored before the superclass constructor", OK, a -> {
                a.addField(0, "own", "I");
                int f = a.field("v/T", "own", "I");
                int init = a.method("java/lang/Object", "<init>", "()V");
                a.addMethod(PUBLIC, "<init>", "(I)V", a.code(2, 2, 0x2a, 0x1b, 0xb5, hi(f), lo(f), 0x2a, 0xb7, hi(init), lo(init), 0xb1));
            }),
            c("inherited field stored before the superclass constructor", ve(44), "java/lang/Throwable", a -> {
                int f = a.field("v/T", "detailMessage", "Ljava/lang/String;");
                int init = a.method("java/lang/Throwable", "<init>", "()V");
                a.addMethod(PUBLIC, "<init>", "(I)V", a.code(2, 2, 0x2a, 0x01, 0xb5, hi(f), lo(f), 0x2a, 0xb7, hi(init), lo(init), 0xb1));
            }, b -> b),
            c("constructor called by invokevirtual", ve(23), a -> {
                int init = a.method("java/lang/Object", "<init>", "()V");
                sm(a, "(Ljava/lang/Object;)V", a.code(1, 1, 0x2a, 0xb6, hi(init), lo(init), 0xb1));
            }),
            c("constructor called on an initialised object", ve(25), a -> {
                int init = a.method("java/lang/Object", "<init>", "()V");
                sm(a, "(Ljava/lang/Object;)V", a.code(1, 1, 0x2a, 0xb7, hi(init), lo(init), 0xb1));
            }),
            c("aastore of an int[] into a String[]", ve(18), a -> sm(a, "([Ljava/lang/String;[I)V",
                a.code(3, 2, 0x2a, 0x03, 0x2b, 0x53, 0xb1))),
            c("aastore of an int[] into a String[][]", ve(18), a -> sm(a, "([[Ljava/lang/String;[I)V",
                a.code(3, 2, 0x2a, 0x03, 0x2b, 0x53, 0xb1))),
            c("aastore of an Object[] into a String[][] (the run-time check decides)", OK,
                a -> sm(a, "([[Ljava/lang/String;[Ljava/lang/Object;)V", a.code(3, 2, 0x2a, 0x03, 0x2b, 0x53, 0xb1))),
            c("aastore of an Object into a String[][] (the run-time check decides)", OK,
                a -> sm(a, "([[Ljava/lang/String;Ljava/lang/Object;)V", a.code(3, 2, 0x2a, 0x03, 0x2b, 0x53, 0xb1))),
            c("aastore of a String into an Object[]", OK, a -> sm(a, "([Ljava/lang/Object;Ljava/lang/String;)V",
                a.code(3, 2, 0x2a, 0x03, 0x2b, 0x53, 0xb1))),
            c("baload on an int[]", ve(15), a -> sm(a, "([I)V", a.code(2, 1, 0x2a, 0x03, 0x33, 0x57, 0xb1))),
            c("arraylength of a plain object", ve(27), a -> sm(a, "(Ljava/lang/Object;)V", a.code(1, 1, 0x2a, 0xbe, 0x57, 0xb1))),
            c("multianewarray with more dimensions than the class", ve(28), a -> {
                int ints = a.cls("[I");
                sm(a, "()V", a.code(2, 0, 0x03, 0x03, 0xc5, hi(ints), lo(ints), 0x02, 0x57, 0xb1));
            }),
            c("new of an array class", ve(11), a -> {
                int ints = a.cls("[I");
                sm(a, "()V", a.code(1, 0, 0xbb, hi(ints), lo(ints), 0x57, 0xb1));
            }),
            c("ldc of a Class entry", ve(14), a -> sm(a, "()V", a.code(1, 0, 0x12, a.cls("java/lang/Object"), 0x57, 0xb1))),
            c("ldc of an index outside the pool", ve(120), a -> sm(a, "()V", a.code(1, 0, 0x12, 0xfe, 0x57, 0xb1))),
            c("getfield of a Methodref", ve(39), a -> {
                int m = a.method("java/lang/Object", "hashCode", "()I");
                sm(a, "(Ljava/lang/Object;)V", a.code(1, 1, 0x2a, 0xb4, hi(m), lo(m), 0x57, 0xb1));
            }),
            c("invoke of a Fieldref", ve(20), a -> {
                int f = a.field("v/T", "x", "I");
                sm(a, "()V", a.code(1, 0, 0xb8, hi(f), lo(f), 0xb1));
            }),
            c("invokeinterface count one short", ve(36), a -> {
                int im = a.imethod("v/I", "take", "(I)V");
                sm(a, "(Ljava/lang/Object;)V", a.code(2, 1, 0x2a, 0x03, 0xb9, hi(im), lo(im), 0x01, 0x00, 0xb1));
            }),
            c("invokeinterface fourth byte not 0", ve(35), a -> {
                int im = a.imethod("v/I", "take", "(I)V");
                sm(a, "(Ljava/lang/Object;)V", a.code(2, 1, 0x2a, 0x03, 0xb9, hi(im), lo(im), 0x02, 0x01, 0xb1));
            }),
            c("invokespecial of an unrelated class's method", ve(37), a -> {
                int m = a.method("java/lang/String", "length", "()I");
                sm(a, "(Ljava/lang/String;)V", a.code(1, 1, 0x2a, 0xb7, hi(m), lo(m), 0x57, 0xb1));
            }),
            c("invokespecial of a superclass method on an object of only that class", ve(4), a -> {
                int m = a.method("java/lang/Object", "hashCode", "()I");
                sm(a, "(Ljava/lang/Object;)V", a.code(1, 1, 0x2a, 0xb7, hi(m), lo(m), 0x57, 0xb1));
            }),
            c("invokespecial of a superclass method on this", OK, a -> {
                int m = a.method("java/lang/Object", "hashCode", "()I");
                a.addMethod(PUBLIC, "h", "()I", a.code(1, 1, 0x2a, 0xb7, hi(m), lo(m), 0xac));
            }),
            c("invokespecial of an own method on another instance of this class", OK, a -> {
                int m = a.method("v/T", "h", "()I");
                a.addMethod(0x0002, "h", "()I", a.code(1, 1, 0x03, 0xac));
                sm(a, "(Lv/T;)I", a.code(1, 1, 0x2a, 0xb7, hi(m), lo(m), 0xac));
            }),
            c("lookupswitch with equal keys", ve(13), a -> sm(a, "()V", a.code(1, 0,
                0x03, 0xab, 0, 0, 0, 0, 0, 27, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 27, 0, 0, 0, 1, 0, 0, 0, 27, 0xb1)
                .frame(28, none, none))),
            c("catch type that is not a Throwable", ve(12), a -> sm(a, "()V",
                a.code(1, 0, 0x00, 0xb1).handler(0, 1, 1, a.cls("java/lang/String")))),
            c("handler range ending inside an instruction", ve(43), a -> {
                int thr = a.cls("java/lang/Throwable");
                sm(a, "()V", a.code(1, 0, 0x11, 0x00, 0x01, 0x57, 0xb1, 0xbf).handler(0, 2, 5, 0)
                    .frame(5, none, new int[] {ClassFileAssembler.obj(thr)}));
            }),
            c("handler whose frame lacks the caught type", ve(8), a -> sm(a, "()V",
                a.code(1, 0, 0x00, 0xb1, 0xbf).handler(0, 1, 2, 0).frame(2, none, none))),
            c("uninitialised type naming no new", ve(42), a -> sm(a, "()V",
                a.code(0, 1, 0xb1, 0xb1).frame(1, new int[] {ClassFileAssembler.uninit(0)}, none))),
            c("StackMap object type that is not a Class entry", ve(11), a -> sm(a, "()V",
                a.code(0, 1, 0xb1, 0xb1).frame(1, new int[] {ClassFileAssembler.obj(a.integer(3))}, none)))
        );
    }

    /** Code of n bytes: nops, then a return. */
    static int[] nopsThenReturn(int n) {
        int[] code = new int[n];
        code[n - 1] = 0xb1;
        return code;
    }

    /** A method with an invalid name. */
    static void sm2(ClassFileAssembler a, String name) {
        a.addMethod(PUBLIC | STATIC, name, "()V", a.code(0, 0, 0xb1));
    }

    static Arguments c(String name, String expect, Consumer<ClassFileAssembler> build, UnaryOperator<byte[]> post,
                       String fileName) {
        return Arguments.of(name, expect, "java/lang/Object|" + fileName, build, post);
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("cases")
    void refusedWithItsNumberOrAccepted(String name, String expect, String superSpec,
                                        Consumer<ClassFileAssembler> build, UnaryOperator<byte[]> post) throws Exception {
        Harness.bootLibrary();
        String superName = superSpec.split("\\|")[0];
        String fileName = superSpec.contains("|") ? superSpec.split("\\|")[1] : "v/T";
        ClassFileAssembler a = new ClassFileAssembler(fileName, superName, PUBLIC | 0x0020);
        int init = a.method(superName, "<init>", "()V");
        a.addMethod(PUBLIC, "<init>", "()V", a.code(1, 1, 0x2a, 0xb7, hi(init), lo(init), 0xb1));
        build.accept(a);
        byte[] bytes = post.apply(a.bytes());
        ClassFileAssembler ok = new ClassFileAssembler("v/Ok", "java/lang/Object", PUBLIC);
        Map<String, byte[]> run = new LinkedHashMap<>();
        run.put("v.T", bytes);
        run.put("v.Ok", ok.bytes());
        Map<String, ClassDescriptor> c = Harness.defineAndLink(run);
        assertEquals(expect, Harness.failure(c.get("v.T")), name + "; output: " + Harness.output());
        assertEquals(null, Harness.failure(c.get("v.Ok")), "the other class of the run links");
        if (expect != null) {
            String phase = expect.startsWith("verify") ? "verify" : expect.startsWith("class format") ? "define" : null;
            if (phase != null) {
                assertTrue(Harness.output().startsWith("Dravo Warning: " + phase + " v.T: " + expect + "\n"), Harness.output());
            }
            assertEquals(ClassDescriptor.STATE_FAILED, c.get("v.T").size);
        } else {
            assertTrue((c.get("v.T").flags & ClassDescriptor.FINISHED) != 0);
            for (MethodInfo m = c.get("v.T").methods; m != null; m = m.next) {
                boolean invokes = false;
                for (byte op : m.bytecode) {
                    invokes |= (op & 0xff) >= 0xb6 && (op & 0xff) <= 0xb9;
                }
                if (!invokes) {
                    continue;
                }
                assertTrue((m.flags & MethodInfo.CALLS_METHODS) != 0, "a method with an invoke is marked as calling");
            }
        }
    }
}

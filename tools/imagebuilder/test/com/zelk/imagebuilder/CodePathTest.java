/*
 * Code written through the code writer lands in the image: a stand-in back end gives every
 * method with bytecode a small body (a call to a runtime entry with its stack map, a String
 * literal, the address of a static and of another method), and the image must carry that code
 * with its relocations, stack-map tables, static initialisers and code pointers, and pass the
 * checker; a call recorded without its stack map must fail it.
 */
package com.zelk.imagebuilder;

import static org.junit.jupiter.api.Assertions.*;

import com.zelk.compiler.BytecodeCompiler;
import com.zelk.compiler.CodeWriter;
import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.FieldInfo;
import com.zelk.vm.MethodInfo;
import com.zelk.vm.RuntimeEntry;
import com.zelk.vm.VM;
import java.util.List;
import org.junit.jupiter.api.Test;

class CodePathTest {
    private static final int PUSH_FP_LR = 0xe92d4800;
    private static final int POP_FP_PC = 0xe8bd8800;
    private static final int BL = 0xeb000000;
    /** The library's table of natives with Object.hashCode turned into a stub native. */
    private static List<String> stubNatives() throws Exception {
        List<String> lines = new java.util.ArrayList<>();
        for (String line : java.nio.file.Files.readAllLines(Fixtures.source("tools/imagebuilder/natives.tbl"))) {
            lines.add(line.startsWith("java.lang.Object.hashCode()I")
                ? "java.lang.Object.hashCode()I stub Java_java_lang_Object_hashCode" : line);
        }
        return lines;
    }

    /** A back end that writes a fixed body per method, with or without the call's stack map. */
    static final class StandInBackEnd implements BytecodeCompiler.BackEnd {
        final boolean maps;
        int methods;

        StandInBackEnd(boolean maps) {
            this.maps = maps;
        }

        public void compileClass(ClassDescriptor c) {
            CodeWriter w = CodeWriter.getCurrent();
            MethodInfo previous = null;
            for (MethodInfo m = c.methods; m != null; m = m.next) {
                if (m.bytecode == null) {
                    continue;
                }
                int start = w.allocate(m, 28);
                w.writeInt(start, PUSH_FP_LR);
                int serial = w.nextSymbol();
                w.setSymbolValue(serial, VM.runtimeEntry(RuntimeEntry.THROW_NULL_POINTER));
                w.writeInt(start + 4, BL);
                w.writeSymbolBranch(start + 4, BL, serial);
                if (maps) {
                    w.recordStackMapWords(start + 8, 1);
                }
                w.writeInt(start + 8, POP_FP_PC);
                w.writeRef(start + 12, c.name);
                w.writeCodeAddress(start + 16, previous == null ? start : previous.code, 0);
                FieldInfo st = firstStatic(c);
                w.writeStaticAddress(start + 20, st == null ? 0 : st.offset);
                w.writeInt(start + 24, 0);
                m.code = start;
                m.maxLocals = 28;
                previous = m;
                methods++;
            }
        }

        public void finishRun() {
        }

        /** The first static field with storage, or null. */
        private static FieldInfo firstStatic(ClassDescriptor c) {
            for (FieldInfo f = c.fields; f != null; f = f.next) {
                if (f.isStatic() && (f.flags & FieldInfo.CONSTANT_INLINE) == 0) {
                    return f;
                }
            }
            return null;
        }
    }

    /** The library built with a stand-in back end. */
    private static Main.Build build(StandInBackEnd backEnd) throws Exception {
        return Main.build(Main.readClasses(Fixtures.classesJar()),
            NativeTable.read(Fixtures.source("tools/imagebuilder/natives.tbl")),
            ApiRules.read(Fixtures.source("tools/imagebuilder/api.rules")),
            Main.readProperties(Fixtures.source("tools/imagebuilder/properties.txt")), backEnd);
    }

    @Test
    void generatedCodeLandsInTheImageWithItsRelocationsAndStackMaps() throws Exception {
        StandInBackEnd be = new StandInBackEnd(true);
        Main.Build b = build(be);
        assertEquals(List.of(), b.errors);
        ImageLayouter.Result r = b.result;
        ImageData d = r.data;
        assertTrue(be.methods > 0);
        assertTrue(r.codeSize >= 28 * be.methods, "code of every method");
        assertTrue(r.stackMapTables >= 1, "stack-map tables of the code blocks");
        assertEquals(0, r.methodsWithoutCode - nativeOrAbstractWithoutCode(), "only natives stay without code");
        int branches = 0;
        int stringRefs = 0;
        for (int at = r.codeOffset; at < r.codeOffset + r.codeSize; at += 4) {
            ImageData.Reloc x = d.reloc(at);
            if (x != null && x.target == ImageData.Target.BRANCH) {
                assertEquals("throwNullPointer", x.symbol);
                assertEquals((14 << 1) | 1, x.branchKind);
                branches++;
            }
            if (x != null && x.target == ImageData.Target.IMAGE && d.records().stream()
                    .anyMatch(rec -> rec.offset == x.addend && rec.kind.equals("String"))) {
                stringRefs++;
            }
        }
        assertEquals(be.methods, branches);
        assertEquals(be.methods, stringRefs);
        assertEquals(PUSH_FP_LR, d.word(r.codeOffset));
        assertEquals(List.of(), ImageChecker.check(d, r.staticsSize));
        // The library has stub natives (the 3D API's): their stubs need the build's data.
        String asm = AsmWriter.assembly(d, r.staticsSize, b.thunkStackWords, b.stubData);
        assertTrue(asm.contains("bl throwNullPointer"));
    }

    @Test
    void callWithoutItsStackMapFailsTheCheck() throws Exception {
        Main.Build b = build(new StandInBackEnd(false));
        assertEquals(List.of(), b.errors);
        List<String> faults = ImageChecker.check(b.result.data, b.result.staticsSize);
        assertTrue(faults.stream().anyMatch(f -> f.contains("call not covered by a stack map")), faults.toString());
    }

    @Test
    void symbolThatNeverGetsAValueFailsTheBuild() throws Exception {
        BytecodeCompiler.BackEnd dangling = new BytecodeCompiler.BackEnd() {
            public void compileClass(ClassDescriptor c) {
                if ("java.lang.Object".equals(c.name)) {
                    CodeWriter w = CodeWriter.getCurrent();
                    int a = w.allocate(c, 4);
                    w.writeSymbolRef(a, 0);
                }
            }

            public void finishRun() {
            }
        };
        Main.Build b = Main.build(Main.readClasses(Fixtures.classesJar()),
            NativeTable.read(Fixtures.source("tools/imagebuilder/natives.tbl")),
            ApiRules.read(Fixtures.source("tools/imagebuilder/api.rules")), List.of(), dangling);
        assertTrue(b.errors.stream().anyMatch(e -> e.contains("never got a value")), b.errors.toString());
    }

    @Test
    void stubNativeIsEnteredThroughItsGeneratedStub() throws Exception {
        StandInBackEnd be = new StandInBackEnd(true);
        Main.Build b = Main.build(Main.readClasses(Fixtures.classesJar()), NativeTable.parse(stubNatives(), "t"),
            ApiRules.parse(List.of(), "r"), List.of(), be);
        assertEquals(List.of(), b.errors);
        ImageData d = b.result.data;
        int hashCode = memberEntry(d, "java.lang.Object", "hashCode");
        int getClass = memberEntry(d, "java.lang.Object", "getClass");
        assertEquals(ImageLayouter.MEMBER_STUB_NATIVE, d.word(hashCode) & 0x20800000);
        assertEquals(ImageLayouter.MEMBER_BOUND_NATIVE, d.word(getClass) & 0x20800000);
        assertEquals(AsmWriter.DIRECT_THUNK_PREFIX + "Java_java_lang_Object_getClass",
            d.reloc(getClass + Layout.MEMBER_VALUE).symbol, "a direct native is entered through its thunk");
        assertEquals(AsmWriter.STUB_PREFIX + "Java_java_lang_Object_hashCode",
            d.reloc(hashCode + Layout.MEMBER_VALUE).symbol, "a stub native is entered through its stub");
        assertTrue(AsmWriter.symbols(d).containsAll(List.of("Java_java_lang_Object_getClass",
            "Java_java_lang_Object_hashCode", AsmWriter.STUB_NATIVE_ENTRY)), "thunk and stub name their functions");
        String asm = AsmWriter.assembly(d, 8, b.thunkStackWords, b.stubData);
        assertTrue(asm.contains("zelk_direct_Java_java_lang_Object_getClass:\n"
            + "        adr     ip, 1f\n        b       zelk_directNativeEntry\n"
            + "1:      .word   Java_java_lang_Object_getClass, 0\n"),
            "the thunk enters the runtime with the function and its stack argument words");
        assertTrue(asm.contains("zelk_stub_Java_java_lang_Object_hashCode:\n"
            + "        adr     ip, 1f\n        b       zelk_nativeStub\n"
            + "1:      .word   Java_java_lang_Object_hashCode, 1, 0x1\n"),
            "the stub enters the runtime with the function, one argument word, the receiver a reference");
        assertEquals(List.of(), ImageChecker.check(d, b.result.staticsSize));
    }

    /** Argument words and reference masks of stub natives, by signature (static unless said). */
    @Test
    void stubArgumentsCountWordsAndMarkReferences() throws Exception {
        Main.build(Main.readClasses(Fixtures.classesJar()), NativeTable.parse(stubNatives(), "t"),
            ApiRules.parse(List.of(), "r"), List.of(), new StandInBackEnd(true));
        Object[][] cases = {
            {"java.lang.Object", "hashCode", 1, 0x1},
            {"java.lang.System", "arraycopy", 5, 0x5},
            {"java.lang.Double", "rawBitsToDouble", 2, 0x0},
            {"com.zelk.system.VMRuntime", "join", 4, 0x1},
        };
        for (Object[] c : cases) {
            MethodInfo m = method((String) c[0], (String) c[1]);
            int[] data = Main.stubArguments(m);
            assertEquals(c[2], data[0], c[0] + "." + c[1] + " words");
            assertEquals(c[3], data[1], c[0] + "." + c[1] + " mask");
        }
    }

    /** The method of a class by name. */
    private static MethodInfo method(String cls, String name) {
        ClassDescriptor c = VM.loadClass(cls, false);
        for (MethodInfo m = c.methods; m != null; m = m.next) {
            if (VM.nameTable(VM.METHOD_NAMES).getString(m.nameKey).equals(name)) {
                return m;
            }
        }
        throw new AssertionError(cls + "." + name);
    }

    /** The member entry of a method by name in a class record. */
    private static int memberEntry(ImageData d, String cls, String method) {
        ImageData.Record r = d.records().stream()
            .filter(x -> x.kind.equals("class") && x.name.startsWith(cls + " #")).findFirst().orElseThrow();
        int key = VM.nameTable(VM.METHOD_NAMES).intern(method, false);
        int methods = d.word(r.offset + Layout.CLASS_MEMBER_COUNTS) & 0xffff;
        for (int i = 0; i < methods; i++) {
            int m = r.offset + Layout.CLASS_MEMBERS + Layout.MEMBER_SIZE * i;
            if ((d.word(m + Layout.MEMBER_KEYS) & 0xffff) == key) {
                return m;
            }
        }
        throw new AssertionError(cls + "." + method);
    }

    /** Methods of the library that get no code from any back end (natives and abstract methods). */
    private static int nativeOrAbstractWithoutCode() {
        int n = 0;
        for (ClassDescriptor c : VM.imageClasses()) {
            for (MethodInfo m = c.isArray() ? null : c.methods; m != null; m = m.next) {
                if (m.bytecode == null && m.code == 0 && !m.isAbstract()) {
                    n++;
                }
            }
        }
        return n;
    }
}

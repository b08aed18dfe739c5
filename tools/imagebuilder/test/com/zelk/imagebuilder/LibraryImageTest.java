/*
 * The class image of our own library: it builds without faults, its class numbers follow
 * the order, natives are bound from the table, listed API flags follow the rules, it repeats
 * byte for byte, and the written files read back to the same image.
 */
package com.zelk.imagebuilder;

import static org.junit.jupiter.api.Assertions.*;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.MethodInfo;
import com.zelk.vm.VM;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.Test;

class LibraryImageTest {
    @Test
    void libraryBuildsAndChecksClean() throws Exception {
        Main.Build b = Fixtures.buildLibrary();
        assertEquals(List.of(), b.errors);
        assertEquals(List.of(), ImageChecker.check(b.result.data, b.result.staticsSize));
        assertEquals(16, b.result.classNumbers.get("java.lang.Object"));
        assertEquals(b.result.classCount + 8, b.result.descriptorCount, "primitive classes have descriptors");
        assertEquals(1 + b.result.descriptorCount + b.result.stringCount, b.result.lockCount);
        // Argument words after the fourth travel on the stack: the receiver counts, a long two.
        assertEquals(1, b.thunkStackWords.get(AsmWriter.DIRECT_THUNK_PREFIX + "Java_java_lang_System_arraycopy"));
        assertEquals(0, b.thunkStackWords.get(AsmWriter.DIRECT_THUNK_PREFIX + "Java_java_lang_Object_getClass"));
        ClassDescriptor object = VM.loadClass("java.lang.Object", false);
        assertNotEquals(0, object.flags & ClassDescriptor.LISTED_API, "java.lang.Object is listed API");
        ClassDescriptor finalizable = VM.loadClass(com.zelk.compiler.ClassLayout.FINALIZATION_INTERFACE, false);
        assertEquals(ClassDescriptor.FINALIZABLE, finalizable.flags & (ClassDescriptor.FINALIZABLE | ClassDescriptor.LISTED_API),
            "the finalization interface is marked and hidden from applications");
        for (MethodInfo m = object.methods; m != null; m = m.next) {
            if ((m.flags & MethodInfo.ACC_NATIVE) != 0) {
                assertNotEquals(0, m.code, "native bound to its function");
                assertNotNull(b.result.data.relocs().values().stream()
                    .filter(r -> r.symbol != null && r.symbol.startsWith(AsmWriter.DIRECT_THUNK_PREFIX + "Java_java_lang_Object_"))
                    .findFirst().orElse(null), "a direct native is named through its thunk");
            }
            if ((m.flags & MethodInfo.ACC_PUBLIC) != 0) {
                assertNotEquals(0, m.flags & MethodInfo.LISTED_API, "public member listed");
            }
        }
    }

    @Test
    void libraryWithTheCompilerFixtureChecksClean() throws Exception {
        Map<String, byte[]> classes = new java.util.LinkedHashMap<>(Main.readClasses(Fixtures.classesJar()));
        classes.putAll(Main.readClasses(java.nio.file.Paths.get(System.getenv("ZELK_JAVA_DIR"), "suites",
            "compiler_fixture.jar")));
        Main.Build b = Main.build(classes, NativeTable.read(Fixtures.source("tools/imagebuilder/natives.tbl")),
            ApiRules.parse(List.of("+ com.zelk.fixture.*"), "r"), List.of());
        assertEquals(List.of(), b.errors);
        assertEquals(List.of(), ImageChecker.check(b.result.data, b.result.staticsSize));
        assertTrue(b.result.classCount > 16, "fixture classes in the image");
        int named = b.result.classNumbers.get("com.zelk.fixture.Shapes$Named");
        int shape = b.result.classNumbers.get("com.zelk.fixture.Shapes$Shape");
        int square = b.result.classNumbers.get("com.zelk.fixture.Shapes$Square");
        assertTrue(named < shape && shape < b.result.classNumbers.get("com.zelk.fixture.Shapes$Rect")
            && b.result.classNumbers.get("com.zelk.fixture.Shapes$Rect") < square, "supertypes numbered first");
        assertTrue(b.result.data.records().stream().anyMatch(r -> r.kind.equals("Class[]")
            && r.name.equals("interfaces of com.zelk.fixture.Shapes$Shape")));
    }

    @Test
    void buildsRepeatByteForByte() throws Exception {
        Main.Build a = Fixtures.buildLibrary();
        Main.Build b = Fixtures.buildLibrary();
        assertEquals(a.assembly, b.assembly);
        assertEquals(a.header, b.header);
    }

    @Test
    void nativeMissingFromTheTableFailsTheBuild() throws Exception {
        Main.Build b = Main.build(Main.readClasses(Fixtures.classesJar()), NativeTable.parse(List.of(), "empty"),
            ApiRules.parse(List.of(), "none"), List.of());
        assertTrue(b.errors.stream().anyMatch(e -> e.contains("native method without a function")
            && e.contains("java.lang.Object.hashCode()I")), b.errors.toString());
    }

    @Test
    void writtenFilesReadBackToTheSameImage() throws Exception {
        Main.Build b = Fixtures.library();
        Path dir = Files.createTempDirectory("classimage");
        Main.write(b, dir);
        AsmReader.Image back = AsmReader.read(dir.resolve("classimage.S"), dir.resolve("classimage.map"));
        ImageData d = b.result.data;
        assertEquals(d.size(), back.data.size());
        assertEquals(b.result.staticsSize, back.staticsSize);
        assertEquals(d.relocs(), back.data.relocs());
        for (int at = 0; at < d.size(); at += 4) {
            assertEquals(d.word(at), back.data.word(at), "word at " + at);
        }
        assertEquals(d.records().size(), back.data.records().size());
        String unbound = Files.readString(dir.resolve("classimage_unbound.S"));
        for (String s : AsmWriter.symbols(d)) {
            assertTrue(unbound.contains(s + ":\n"), s);
        }
    }

    @Test
    void branchesToRuntimeSymbolsRoundTrip() {
        ImageData d = new ImageData();
        d.allocateRecord(16, 4, "code", "c");
        d.putBranch(0, (14 << 1) | 1, "throwNullPointer");
        d.putBranch(4, 1 << 1, "throwClassCast");
        d.putBranch(8, (9 << 1) | 1, "monitorEnter");
        d.putWord(12, 0xe1a00000);
        String asm = AsmWriter.assembly(d, 0);
        assertTrue(asm.contains("bl throwNullPointer"), asm);
        assertTrue(asm.contains("bne throwClassCast"), asm);
        assertTrue(asm.contains("blls monitorEnter"), asm);
        AsmReader.Image back = AsmReader.parse(List.of(asm.split("\n")));
        assertEquals(d.relocs(), back.data.relocs());
        assertEquals(0xe1a00000, back.data.word(12));
    }

    @Test
    void propertyFileOrderDoesNotChangeLookup() throws Exception {
        Main.Build b = Fixtures.library();
        Map<String, Integer> n = b.result.classNumbers;
        assertTrue(n.containsKey("[[Ljava.lang.String;"), "the property table's class is in the image");
        assertTrue(b.header.contains("X(\"microedition.configuration\", \"CLDC-1.1\")"));
    }
}

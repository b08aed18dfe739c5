/*
 * A method compiled into the in-memory code space that does not fit what is left of a block
 * continues in other blocks: with code ranges on, every piece goes to the code-range table and
 * the method is flagged ranged; without them only the piece holding the entry is counted, so
 * no lookup can take the blocks in between for the method's code.
 */
package com.zelk.compiler;

import static org.junit.jupiter.api.Assertions.*;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.MethodInfo;
import com.zelk.vm.VM;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;

class PieceRangeTest {
    private MemoryCodeSpace space;

    @AfterEach
    void reset() {
        BytecodeCompiler.setBackEnd(null);
        BytecodeCompiler.setOptions(0);
        CodeWriter.setCurrent(null);
        CodeWriter.setHeap(null);
    }

    /** Compiles cases.BigCases into a code space whose first block has 200 bytes left. */
    private MethodInfo compileLongBody(int options) throws Exception {
        return compileLongBody(options, null);
    }

    /**
     * Compiles cases.BigCases into the given image builder, or (null) into a code space, whose
     * first block has 200 bytes left.
     */
    private MethodInfo compileLongBody(int options, ImageBuilder image) throws Exception {
        Path jar = Paths.get(System.getenv("ZELK_JAVA_DIR"), "suites", "codegen_cases.jar");
        Map<String, byte[]> all = Harness.readClasses(jar);
        Map<String, byte[]> api = new LinkedHashMap<>();
        for (Map.Entry<String, byte[]> e : all.entrySet()) {
            if (e.getKey().startsWith("java.")) {
                api.put(e.getKey(), e.getValue());
            }
        }
        Harness.bootWithApi(api);
        WriterTest.FakeHeap heap = new WriterTest.FakeHeap();
        CodeWriter.setHeap(heap);
        CodeWriter writer;
        if (image == null) {
            space = new MemoryCodeSpace(new MemoryCodeSpaceTest.FakeBlocks(heap));
            writer = space;
        } else {
            writer = image;
        }
        writer.allocate("earlier code", 8192 - 200);
        CodeWriter.setCurrent(writer);
        BytecodeCompiler.setOptions(options);
        BytecodeCompiler.setBackEnd(new ArmCodeGenerator(DiffImage.entryTable()));
        Map<String, byte[]> classes = new LinkedHashMap<>();
        classes.put("cases.BigCases", all.get("cases.BigCases"));
        Map<String, ClassDescriptor> defined = Harness.defineAndLink(classes);
        assertEquals(List.of(), Harness.failures());
        for (MethodInfo m = defined.get("cases.BigCases").methods; m != null; m = m.next) {
            if (Linkage.methodName(m.nameKey).equals("longBody")) {
                return m;
            }
        }
        throw new AssertionError("no longBody");
    }

    /** The block of the space holding [a, a + n), or -1. */
    private int blockOf(int a, int n) {
        for (int k = 0; k < space.blockCount(); k++) {
            if (a >= space.blockStart(k) && a + n <= space.blockStart(k) + space.blockSize(k)) {
                return k;
            }
        }
        return -1;
    }

    @Test
    void everyPieceOfAMethodOverSeveralBlocksIsRegistered() throws Exception {
        MethodInfo m = compileLongBody(BytecodeCompiler.OPTION_CODE_RANGES);
        assertTrue((m.flags & MethodInfo.CODEGEN_RANGED) != 0, "the method is flagged ranged");
        List<int[]> pieces = new ArrayList<>();
        for (int k = m.maxLocals; VM.codeRange(k)[0] != 0; k++) {
            pieces.add(VM.codeRange(k));
        }
        assertTrue(pieces.size() >= 3, "the first block's 200 bytes, then more than a block: " + pieces.size());
        assertTrue(pieces.get(0)[0] <= m.code && m.code < pieces.get(0)[1], "the entry is in the first piece");
        assertEquals(0, blockOf(pieces.get(0)[0], pieces.get(0)[1] - pieces.get(0)[0]));
        int total = 0;
        List<Integer> blocksUsed = new ArrayList<>();
        for (int[] p : pieces) {
            int k = blockOf(p[0], p[1] - p[0]);
            assertTrue(k >= 0, "a piece lies inside one block");
            assertFalse(blocksUsed.contains(k), "one piece per block");
            blocksUsed.add(k);
            total += p[1] - p[0];
        }
        assertTrue(total > 8192, "the pieces hold the whole method: " + total);
    }

    /** The image builder of code image files, over no object model. */
    static final class StreamImage extends StreamImageBuilder {
        StreamImage() {
            super(null);
        }
    }

    @Test
    void anImageBuilderKeepsEveryPieceForTheLoader() throws Exception {
        StreamImage image = new StreamImage();
        MethodInfo m = compileLongBody(0, image);
        int[] p = image.piecesOf(m);
        assertNotNull(p, "the pieces of a method over several blocks are kept");
        assertTrue(p.length >= 6, "the first block's 200 bytes, then more than a block: " + p.length / 2);
        assertEquals(m.code, p[0], "the first piece starts at the entry");
        int total = 0;
        for (int i = 0; i < p.length; i += 2) {
            assertEquals(ImageBuilder.blockStart(p[i]), ImageBuilder.blockStart(p[i + 1] - 4),
                "a piece lies inside one block");
            if (i > 0) {
                assertTrue(ImageBuilder.blockStart(p[i]) > ImageBuilder.blockStart(p[i - 2]), "pieces ascend");
            }
            total += p[i + 1] - p[i];
        }
        assertTrue(total > 8192, "the pieces hold the whole method: " + total);
        for (MethodInfo o = m.owner.methods; o != null; o = o.next) {
            if (o != m && o.code != 0 && (o.code & 1) == 0) {
                assertNull(image.piecesOf(o), "a method in one piece keeps none");
            }
        }
    }

    @Test
    void withoutRangesOnlyThePieceOfTheEntryIsCounted() throws Exception {
        MethodInfo m = compileLongBody(0);
        assertEquals(0, m.flags & MethodInfo.CODEGEN_RANGED);
        assertTrue(m.maxLocals > 0 && m.maxLocals <= 200, "size " + m.maxLocals);
        assertEquals(0, blockOf(m.code, m.maxLocals), "the counted code stays in the entry's block");
    }
}

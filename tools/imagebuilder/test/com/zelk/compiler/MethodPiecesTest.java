/*
 * The rule for a method's pieces (CodeRanges.pieceFault), which the image writer, the image
 * loader and the registration of code ranges share: a table of piece lists in a code image's
 * addresses and in memory; then a method of long straight arithmetic compiled into a code image,
 * whose literal pools are short, so that several of its code areas share a block: its pieces
 * keep the rule, and more than one of them lies in one block.
 */
package com.zelk.compiler;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.MethodInfo;
import java.io.ByteArrayOutputStream;
import java.io.DataOutputStream;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;
import org.junit.jupiter.params.provider.ValueSource;

class MethodPiecesTest {
    private static final int B = ImageBuilder.CODE_BASE;
    private static final int BLOCK = ImageBuilder.BLOCK_SIZE;
    private static final int PLACED = CodeRanges.PLACED;

    @AfterEach
    void reset() {
        BytecodeCompiler.setBackEnd(null);
        CodeWriter.setCurrent(null);
        CodeWriter.setHeap(null);
    }

    /** A case: its name, the (start, end) pairs, the block size, and a word of the fault or null. */
    static Arguments c(String name, int blockSize, String fault, int... pieces) {
        return Arguments.of(name, pieces, blockSize, fault);
    }

    static Stream<Arguments> rule() {
        return Stream.of(
            c("one piece", BLOCK, null, B + 0x100, B + 0x400),
            c("many in one block", BLOCK, null, B + 0x100, B + 0x400, B + 0x400, B + 0x800, B + 0x900, B + 0x1FFC,
                B + 0x1FFC, B + 0x2000),
            c("several blocks, several pieces in each", BLOCK, null, B + 0x1F00, B + 0x1F80, B + 0x1F80, B + 0x2000,
                B + 0x2000, B + 0x2100, B + 0x2180, B + 0x2400, B + 0xA000, B + 0xA004),
            c("overlapping", BLOCK, "does not follow", B + 0x100, B + 0x400, B + 0x3FC, B + 0x800),
            c("descending", BLOCK, "does not follow", B + 0x2100, B + 0x2200, B + 0x100, B + 0x200),
            c("descending in one block", BLOCK, "does not follow", B + 0x800, B + 0x900, B + 0x100, B + 0x200),
            c("spanning blocks", BLOCK, "crosses a block", B + 0x1F00, B + 0x2100),
            c("empty", BLOCK, "no range of whole words", B + 0x100, B + 0x100, B + 0x200, B + 0x300),
            c("reversed", BLOCK, "no range of whole words", B + 0x400, B + 0x100),
            c("unaligned", BLOCK, "no range of whole words", B + 0x102, B + 0x200),
            c("at address 0", BLOCK, "no range of whole words", 0, 0x100),
            c("no piece", BLOCK, "0 pieces"),
            c("in memory, blocks in heap order", PLACED, null, 0x7F0400, 0x7F0500, 0x7E0100, 0x7E0200, 0x7F0500,
                0x7F0600),
            c("in memory, above 2 GB", PLACED, null, 0x90000000, 0x90000100, 0x8FFFF000, 0x8FFFF100),
            c("in memory, a piece of more than a block", PLACED, null, 0x7E0000, 0x7E4000),
            c("in memory, overlapping", PLACED, "overlap", 0x7F0400, 0x7F0500, 0x7E0100, 0x7E0200, 0x7F04FC,
                0x7F0600),
            c("in memory, empty", PLACED, "no range of whole words", 0x7F0400, 0x7F0400));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("rule")
    void thePiecesRule(String name, int[] pieces, int blockSize, String fault) {
        String found = CodeRanges.pieceFault(pieces, pieces.length / 2, blockSize);
        if (fault == null) {
            assertNull(found, name);
        } else {
            assertNotNull(found, name + " is refused");
            assertTrue(found.contains(fault), name + ": " + found);
        }
    }

    @Test
    void registeringPiecesThatBreakTheRuleRegistersNothing() {
        com.zelk.vm.VM.reset();
        MethodInfo m = new MethodInfo();
        int[] overlapping = {0x7F0400, 0x7F0500, 0x7F04FC, 0x7F0600};
        assertThrows(IllegalArgumentException.class, () -> CodeRanges.register(m, overlapping, 2));
        assertEquals(0, m.flags & MethodInfo.CODEGEN_RANGED, "the method is not flagged ranged");
        int first = CodeRanges.register(m, new int[] {0x7F0400, 0x7F0500, 0x7E0100, 0x7E0200}, 2);
        assertEquals(0, first, "the first list registered starts the table");
    }

    /** The image writer of code image files over no object model, its groups kept in memory. */
    static final class StreamImage extends StreamImageBuilder {
        StreamImage() {
            super(null);
            setGroupOutput(new DataOutputStream(new ByteArrayOutputStream()));
        }
    }

    /**
     * The class v/Steps with static int run(int s) of statements statements
     * s = (s * 7 + c) % 1000003, each with a constant c of its own.
     */
    static ClassFileAssembler steps(int statements) {
        ClassFileAssembler a = new ClassFileAssembler("v/Steps", "java/lang/Object", 0x0001 | 0x0020);
        int modulus = a.integer(1000003);
        int[] code = new int[12 * statements + 2];
        int k = 0;
        for (int i = 1; i <= statements; i++) {
            int c = (i * 131 + 7) % 9973;
            int[] one = {0x1a, 0x10, 7, 0x68, 0x11, c >> 8, c & 0xff, 0x60, 0x12, modulus, 0x70, 0x3b};
            System.arraycopy(one, 0, code, k, one.length);
            k += one.length;
        }
        code[k++] = 0x1a;
        code[k] = 0xac;
        a.addMethod(0x0001 | 0x0008, "run", "(I)I", a.code(2, 1, code));
        return a;
    }

    @ParameterizedTest
    @ValueSource(ints = {500, 1500})
    void aLongStraightMethodSharesBlocksBetweenItsPiecesAndKeepsTheRule(int statements) throws Exception {
        Harness.bootLibrary();
        CodeWriter.setHeap(new WriterTest.FakeHeap());
        StreamImage image = new StreamImage();
        CodeWriter.setCurrent(image);
        BytecodeCompiler.setBackEnd(new ArmCodeGenerator(DiffImage.entryTable()));
        Map<String, ClassDescriptor> defined = Harness.defineAndLink(steps(statements));
        assertEquals(List.of(), Harness.failures());
        MethodInfo run = null;
        for (MethodInfo m = defined.get("v.Steps").methods; m != null; m = m.next) {
            if (Linkage.methodName(m.nameKey).equals("run")) {
                run = m;
            }
        }
        assertNotNull(run, "v.Steps.run");
        int[] p = image.piecesOf(run);
        assertNotNull(p, "the method continues in other areas");
        assertEquals(run.code, p[0], "the first piece starts at the entry");
        assertNull(CodeRanges.pieceFault(p, p.length / 2, BLOCK), "the pieces keep the rule");
        Map<Integer, Integer> perBlock = new HashMap<>();
        int most = 0;
        for (int i = 0; i < p.length; i += 2) {
            int n = perBlock.merge(ImageBuilder.blockStart(p[i]), 1, Integer::sum);
            most = Math.max(most, n);
        }
        assertTrue(most >= 2, "several pieces share a block (" + p.length / 2 + " pieces in " + perBlock.size()
            + " blocks)");
    }
}

/*
 * One method far longer than the image writer's ring, its branches bound only after the
 * blocks holding them have left: forward branches to labels bound many blocks later (their
 * chains cut by each flush, joined again after it, or left wholly in blocks already written),
 * backward branches, all with random conditions. Relocated by the loader's checks, every
 * branch must reach the address its label was bound to, and the writer must never have held
 * more than its ring. Code that runs past the image's code space is refused in words.
 */
package com.zelk.loader;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.zelk.compiler.ArmAssembler;
import com.zelk.compiler.AssemblerClient;
import com.zelk.compiler.BytecodeCompiler;
import com.zelk.compiler.CodeGenerator;
import com.zelk.compiler.CodeSpaceError;
import com.zelk.compiler.ImageBuilder;
import com.zelk.compiler.StreamImageBuilder;
import com.zelk.vm.ClassDescriptor;
import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.util.ArrayList;
import java.util.List;
import java.util.Random;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;

class LongMethodRingTest {
    private static final int BASE = ImageBuilder.CODE_BASE;
    private static final int BLOCK = ImageBuilder.BLOCK_SIZE;
    /** Blocks the method fills: three times the ring. */
    private static final int METHOD_BLOCKS = 24;
    private static final int LABELS = 400;

    /** The encoder's client: an estimate larger than any block, so the code switches blocks. */
    private static final class Client implements AssemblerClient {
        /** Every runtime entry at one address; the test's code calls none. */
        public int entryAddress(String name) {
            return 0x3F000000;
        }

        /** No call sites, no maps. */
        public void recordStackMap(int returnAddress, int depth) {
        }

        /** No class is compiled. */
        public Object classConstant() {
            return null;
        }

        /** No exception table. */
        public void exceptionTableLiteral(int site, int marker) {
        }

        /** A megabyte still to come, whatever has been emitted. */
        public int remainingCodeEstimate() {
            return 1 << 20;
        }

        /** Pieces are not looked at here. */
        public void codeAreaSwitched(int pieceStart, int pieceEnd, int newStart) {
        }
    }

    /** The back end the writer tells that blocks leave: it hands the open branches over. */
    private static final class HandOver extends CodeGenerator {
        int calls;

        /** No classes are compiled. */
        public void compileClass(ClassDescriptor c) {
        }

        /** Counts the flushes and hands the method's open branches over. */
        public void finishRun(int limit) {
            calls++;
            if (limit != 0x7fffffff) {
                ArmAssembler.handOverOpenBranches(limit);
            }
        }
    }

    /** The compiler's statics go back to no back end and no method. */
    @AfterEach
    void reset() {
        BytecodeCompiler.setBackEnd(null);
        ArmAssembler.endMethod();
    }

    /** Random branches over 24 blocks, labels bound late: each reaches its label once loaded. */
    @Test
    void branchesReachTheirLabelsAfterTheirBlocksLeft() throws Exception {
        Random r = new Random(23);
        CodeImageFuzz.Builder b = new CodeImageFuzz.Builder();
        b.allocatePrimitiveStatics(null, 64);
        b.allocateReferenceStatics(null, 8);
        // Serial 1 is the object of the tail CodeImageFuzz writes.
        b.nextSymbol();
        HandOver handOver = new HandOver();
        BytecodeCompiler.setBackEnd(handOver);
        ArmAssembler.reset(new Client(), b);
        ArmAssembler.setOwner("long method");
        ArmAssembler.openArea(true, 128);
        int[] label = new int[LABELS];
        int[] boundAt = new int[LABELS];
        // Per branch: its site, its label, its condition, and whether its block had left the
        // ring by the time its label was bound (filled in at the binding).
        List<int[]> branches = new ArrayList<>();
        int left = 0;
        int mostHeld = 0;
        while (ArmAssembler.position() - (BASE + METHOD_BLOCKS * BLOCK) < 0) {
            int what = r.nextInt(16);
            int k = r.nextInt(LABELS);
            if (what < 6) {
                int cond = r.nextInt(15);
                label[k] = ArmAssembler.b(cond, label[k]);
                branches.add(new int[] {ArmAssembler.position() - 4, k, cond, 0});
            } else if (what == 6 && (label[k] & 1) != 0 && r.nextInt(8) == 0) {
                left += bind(b, label, boundAt, branches, k);
            } else {
                ArmAssembler.emitDataOp(ArmAssembler.OP_MOV, 0, r.nextInt(8), ArmAssembler.reg(r.nextInt(8)));
            }
            mostHeld = Math.max(mostHeld, b.blockCount() - b.writtenBlocks());
        }
        for (int k = 0; k < LABELS; k++) {
            if ((label[k] & 1) != 0) {
                left += bind(b, label, boundAt, branches, k);
                ArmAssembler.emitDataOp(ArmAssembler.OP_MOV, 0, 0, ArmAssembler.reg(0));
            }
        }
        ArmAssembler.closeArea(ArmAssembler.position());
        ArmAssembler.endMethod();
        assertTrue(mostHeld <= StreamImageBuilder.RING_BLOCKS, "at most the ring held: " + mostHeld);
        assertTrue(handOver.calls >= 4, "blocks left while the method was written: " + handOver.calls);
        assertTrue(left >= 200, "branches bound after their blocks left: " + left);

        byte[] body = b.body();
        RingLoader l = new RingLoader();
        l.run(withSymbolValues(CodeImageFuzz.tail(r, b, CodeImageFuzz.DEFINED), b), body);
        for (int[] br : branches) {
            int expected = ImageBuilder.encodeBranch(l.memory(br[0]), l.memory(boundAt[br[1]]), br[2] << 1);
            assertEquals(Integer.toHexString(expected), Integer.toHexString(l.word(br[0])),
                    "branch at " + Integer.toHexString(br[0]) + " to label " + br[1] + " bound at "
                    + Integer.toHexString(boundAt[br[1]]) + (br[3] != 0 ? ", its block gone first" : ""));
        }
    }

    /**
     * Binds label k at the position (later branches to it go backward); returns how many of its
     * branches lie in blocks that have left.
     */
    private static int bind(StreamImageBuilder b, int[] label, int[] boundAt, List<int[]> branches, int k) {
        int here = ArmAssembler.position();
        ArmAssembler.bindChain(label[k], here);
        label[k] = here;
        boundAt[k] = here;
        int gone = 0;
        for (int[] br : branches) {
            if (br[1] == k && !b.inRing(br[0])) {
                br[3] = 1;
                gone++;
            }
        }
        return gone;
    }

    /** The tail with the builder's own symbol values in place of the random ones. */
    private static byte[] withSymbolValues(byte[] tail, StreamImageBuilder b) throws Exception {
        DataInputStream in = new DataInputStream(new ByteArrayInputStream(tail));
        int blocks = in.readInt();
        int n = in.readInt();
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        DataOutputStream out = new DataOutputStream(bytes);
        out.writeInt(blocks);
        out.writeInt(n);
        for (int i = 1; i <= n; i++) {
            in.readInt();
            int v = b.symbolValue(i);
            assertTrue(i == 1 || v != 0, "symbol " + i + " has a value");
            out.writeInt(v);
        }
        out.write(tail, 8 + 4 * n, tail.length - 8 - 4 * n);
        return bytes.toByteArray();
    }

    /** A block past the 512 an image may have is refused, saying so. */
    @Test
    void codePastTheCodeSpaceIsRefusedInWords() {
        CodeImageFuzz.Builder b = new CodeImageFuzz.Builder();
        CodeSpaceError e = assertThrows(CodeSpaceError.class, () -> {
            for (int k = 0; k <= StreamImageBuilder.MAX_BLOCKS; k++) {
                b.allocate("filler", BLOCK);
            }
        });
        assertEquals("Image code exceeds the code space of 512 blocks of 8 KB", e.getMessage());
    }
}

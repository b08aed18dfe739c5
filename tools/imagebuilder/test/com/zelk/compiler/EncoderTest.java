/*
 * Golden tables of the ARM encoder, checked against the cross binutils' disassembler:
 * immediates and their two-instruction forms, literal pools (sharing, the branch around a
 * pool that would fall out of reach, the early placement behind a transfer), branch chains,
 * far veneers, the switch to a new code block, and the branch-range edge of the writer.
 */
package com.zelk.compiler;

import static com.zelk.compiler.ArmAssembler.*;
import static com.zelk.compiler.ArmFrame.*;
import static org.junit.jupiter.api.Assertions.*;

import java.util.List;
import org.junit.jupiter.api.Test;

class EncoderTest {
    @Test
    void rotatedImmediates() {
        int[][] cases = {
            {0xFF, 0xFF}, {0x100, 0xC01}, {0x3FC00, 0xBFF}, {0xF000000F, 0x2FF},
            {0x80000000, 0x102}, {0x101, -1}, {0x12345678, -1}, {0, 0},
        };
        for (int[] c : cases) {
            assertEquals(c[1], encodeImmediate(c[0]), Integer.toHexString(c[0]));
        }
    }

    @Test
    void constantsTakeTheShortestForm() throws Exception {
        EncoderHarness h = new EncoderHarness().open();
        loadConstant(R0, 0xFF);
        loadConstant(R1, 0xFFFFFF00);
        loadConstant(R2, 0x00FF00FF);
        loadConstant(R3, 0x00FFFFF0);
        loadConstant(R4, 0xFFF58F5F);
        loadConstant(R5, 0x3FC00);
        loadConstant(R6, 0xF000000F);
        assertEquals(0, poolCount());
        h.expect("mov r0, #255 @ 0xff",
                "mvn r1, #255 @ 0xff",
                "mov r2, #255 @ 0xff",
                "orr r2, r2, #16711680 @ 0xff0000",
                "mov r3, #16777216 @ 0x1000000",
                "sub r3, r3, #16",
                "mvn r4, #160 @ 0xa0",
                "bic r4, r4, #684032 @ 0xa7000",
                "mov r5, #261120 @ 0x3fc00",
                "mov r6, #-268435441 @ 0xf000000f");
    }

    @Test
    void literalsOfEqualValueAndKindShareAWord() throws Exception {
        EncoderHarness h = new EncoderHarness().open();
        loadConstant(R0, 0x12345678);
        loadConstant(R1, 0x12345678);
        loadLiteral(R2, 0x55400010, LITERAL_STATIC);
        loadLiteral(R3, 0x12345678, LITERAL_STATIC);
        assertEquals(4, poolCount());
        flushPool();
        assertEquals(0, poolCount());
        h.expect("ldr r0, [pc, #8] @ 0x40000010",
                "ldr r1, [pc, #4] @ 0x40000010",
                "ldr r2, [pc, #4] @ 0x40000014",
                "ldr r3, [pc, #4] @ 0x40000018",
                ".word 0x12345678",
                ".word 0x55400010",
                ".word 0x12345678");
        assertTrue(h.image.fixups.contains(new TestImage.Fixup("static", 0x40000014, 0x55400010, 0)));
    }

    @Test
    void addAndCompareImmediates() throws Exception {
        EncoderHarness h = new EncoderHarness().open();
        addImmediate(R0, R1, 0x104);
        addImmediate(R0, R1, 0x101);
        addImmediate(R0, R1, -0x101);
        addImmediate(R0, R0, -8);
        addImmediate(R2, R3, 0x12345678);
        addImmediate(SP, SP, 0x12345678);
        compareImmediate(R0, 255, -1, EQ);
        compareImmediate(R0, -1, -1, LT);
        compareImmediate(R0, 0x101, IP, EQ);
        compareImmediate(R0, 0x101, IP, LT);
        flushPool();
        h.expect("add r0, r1, #260 @ 0x104",
                "add r0, r1, #1",
                "add r0, r0, #256 @ 0x100",
                "add r0, r1, #255 @ 0xff",
                "sub r0, r0, #512 @ 0x200",
                "sub r0, r0, #8",
                "ldr r2, [pc, #36] @ 0x40000044",
                "add r2, r3, r2",
                "ldr lr, [pc, #28] @ 0x40000044",
                "add sp, sp, lr",
                "cmp r0, #255 @ 0xff",
                "cmn r0, #1",
                "sub ip, r0, #1",
                "subs ip, ip, #256 @ 0x100",
                "mov ip, #1",
                "orr ip, ip, #256 @ 0x100",
                "cmp r0, ip",
                ".word 0x12345678");
    }

    @Test
    void orderedComparesWithTwoPieceConstantsUseARegister() throws Exception {
        // SUB then SUBS through a scratch register loses the overflow of the first step:
        // for r0 = 0x80000000 and 0x00FF00FF the signed flags would claim r0 >= constant.
        int[] ordered = {LT, GE, GT, LE, HI, LS, HS, LO};
        for (int cond : ordered) {
            EncoderHarness h = new EncoderHarness().open();
            compareImmediate(R0, 0x00FF00FF, IP, cond);
            h.expect("mov ip, #255 @ 0xff", "orr ip, ip, #16711680 @ 0xff0000", "cmp r0, ip");
        }
    }

    @Test
    void chainsBindEveryWaitingBranch() throws Exception {
        EncoderHarness h = new EncoderHarness().open();
        int label = 0;
        label = b(AL, label);
        label = bl(EQ, label);
        mov(R1, reg(R2));
        label = b(NE, label);
        assertEquals(0x4000000D, label);
        assertEquals(0xEA000000, h.image.readInt(0x40000000));
        assertEquals(0x0BFFFFFF, h.image.readInt(0x40000004));
        assertEquals(0x1AFFFFFE, h.image.readInt(0x4000000C));
        bindChain(label, position());
        mov(R1, reg(R2));
        b(AL, h.start);
        h.expect("b 0x40000010",
                "bleq 0x40000010",
                "mov r1, r2",
                "bne 0x40000010",
                "mov r1, r2",
                "b 0x40000000");
    }

    @Test
    void farTargetsGoThroughVeneers() throws Exception {
        EncoderHarness h = new EncoderHarness().open();
        bl(AL, 0x00010000);
        bl(AL, TestClient.ENTRIES.get("throwNoClassDef"));
        emitVeneers();
        bl(AL, 0x00010000);
        h.expect("bl 0x40000018",
                "bl 0x3f000700",
                "ldr pc, [pc, #-4] @ 0x4000000c",
                ".word 0x3f000600",
                "ldr pc, [pc, #-4] @ 0x40000014",
                ".word 0x3f000700",
                "ldr pc, [pc, #-4] @ 0x4000001c",
                ".word 0x00010000",
                "bl 0x40000018");
        assertTrue(h.image.fixups.contains(new TestImage.Fixup("code", 0x4000001C, 0x10000, 1)));
    }

    @Test
    void branchReachEndsAt32Megabytes() throws Exception {
        EncoderHarness h = new EncoderHarness().open();
        int near = h.start + 8 + 0x1FFFFFC;
        b(AL, near);
        b(AL, near + 4 + 4);
        emitVeneers();
        h.expect("b 0x42000004",
                "b 0x40000018",
                "ldr pc, [pc, #-4] @ 0x4000000c",
                ".word 0x3f000600",
                "ldr pc, [pc, #-4] @ 0x40000014",
                ".word 0x3f000700",
                "ldr pc, [pc, #-4] @ 0x4000001c",
                ".word 0x4200000c");
    }

    @Test
    void callsBoundToAThrowingEntryUseItsVeneer() throws Exception {
        EncoderHarness h = new EncoderHarness().open();
        int waiting = bl(AL, 0);
        waiting = bl(AL, waiting);
        bindChain(waiting, TestClient.ENTRIES.get("throwIncompatibleClassChange"));
        emitVeneers();
        h.expect("bl 0x40000008",
                "bl 0x40000008",
                "ldr pc, [pc, #-4] @ 0x4000000c",
                ".word 0x3f000600",
                "ldr pc, [pc, #-4] @ 0x40000014",
                ".word 0x3f000700");
    }

    @Test
    void poolOutOfReachGetsABranchAroundIt() throws Exception {
        EncoderHarness h = new EncoderHarness();
        h.client.estimate = 8000;
        h.open();
        loadConstant(R0, 0x12345678);
        for (int i = 0; i < 1000; i++) {
            mov(R1, reg(R2));
        }
        assertEquals(0, poolCount());
        h.expectRange(h.start, h.start + 4, "ldr r0, [pc, #3996] @ 0x40000fa4");
        h.expectRange(h.start + 3996, position(),
                "mov r1, r2", "b 0x40000fa8", ".word 0x12345678", "mov r1, r2");
    }

    @Test
    void pendingPoolIsPlacedBehindATransferOnceOld() throws Exception {
        EncoderHarness h = new EncoderHarness();
        h.client.estimate = 4000;
        h.open();
        loadConstant(R0, 0x12345678);
        for (int i = 0; i < 499; i++) {
            mov(R1, reg(R2));
        }
        flushPoolIfFar();
        assertEquals(1, poolCount());
        mov(R1, reg(R2));
        flushPoolIfFar();
        assertEquals(0, poolCount());
        h.expectRange(h.start, h.start + 4, "ldr r0, [pc, #1996] @ 0x400007d4");
        h.expectRange(h.start + 2000, position(), "mov r1, r2", ".word 0x12345678");
    }

    @Test
    void fullBlockContinuesInTheNextBehindABranch() throws Exception {
        EncoderHarness h = new EncoderHarness();
        h.image.allocate("other", 8192 - 100);
        openArea(true, 64);
        h.start = position();
        assertEquals(0x40001F9C, h.start);
        assertTrue(areaLimited());
        loadConstant(R0, 0x12345678);
        recordMap(position() + 4, new int[] {5}, 1);
        for (int i = 0; i < 23; i++) {
            mov(R1, reg(R2));
        }
        assertEquals(0x40002004, position());
        h.expectRange(0x40001FF0, 0x40002000,
                "mov r1, r2", "mov r1, r2", "b 0x40002000", ".word 0x12345678");
        h.expectRange(0x40001F9C, 0x40001FA0, "ldr r0, [pc, #88] @ 0x40001ffc");
        h.expectRange(0x40002000, 0x40002004, "mov r1, r2");
        assertArrayEquals(new int[] {0x40001F9C, 0x40002000, 0x40002000}, h.client.switches.get(0));
        assertTrue(h.image.fixups.contains(new TestImage.Fixup("branch", 0x40001FF8, 0x40002000, 0)));
        BlockStackMap next = h.image.blockStackMaps[1];
        assertEquals(1, next.entryCount());
        assertEquals(0x40002004, next.blockStart());
        assertEquals(5 << 22, next.entryWord(0));
    }

    /**
     * Code past what the estimate asked for (any sequence whose code the estimate undercounts):
     * the area granted in full takes the rest of its block without a branch, and only the
     * block's end moves the code on, in one piece per block; nothing is written past an area.
     */
    @Test
    void codeBeyondTheEstimateGrowsOverItsBlockThenMovesOn() throws Exception {
        EncoderHarness h = new EncoderHarness();
        h.client.estimate = 16;
        h.image.allocate("other", 4000);
        h.open();
        assertFalse(areaLimited(), "the estimate's room was granted in full");
        assertEquals(0x40000FA0, h.start);
        int words = 3000;
        for (int i = 0; i < words; i++) {
            loadConstant(R0, 0x12340000 + i);
        }
        mov(PC, reg(LR));
        flushPool();
        List<int[]> switches = h.client.switches;
        assertTrue(switches.size() >= 2, "the code ran over two blocks: " + switches.size());
        for (int k = 0; k < switches.size(); k++) {
            int[] s = switches.get(k);
            int blockEnd = ImageBuilder.blockStart(s[1] - 4) + ImageBuilder.BLOCK_SIZE;
            assertTrue(blockEnd - s[1] < 16, "piece " + k + " ends at its block's end: " + Integer.toHexString(s[1]));
            assertEquals(blockEnd, s[2], "piece " + (k + 1) + " starts the next block");
        }
        assertEquals(0x40000FA0, switches.get(0)[0]);
    }

    @Test
    void branchEncodingReachesExactlyTheEdge() throws Exception {
        int kind = AL << 1;
        assertEquals(0xEA7FFFFF, ImageBuilder.encodeBranch(0x40000000, 0x42000006, kind));
        CodeSpaceError e = assertThrows(CodeSpaceError.class,
                () -> ImageBuilder.encodeBranch(0x40000000, 0x42000007, kind));
        assertEquals("Offset of branch instruction too large", e.getMessage());
        assertEquals(0xEA800000, ImageBuilder.encodeBranch(0x42000000, 0x40000008, kind));
        assertThrows(CodeSpaceError.class,
                () -> ImageBuilder.encodeBranch(0x42000000, 0x40000007, kind));
        assertEquals(0x1B000001, ImageBuilder.encodeBranch(0x40000000, 0x4000000C, NE << 1 | 1));
        EncoderHarness h = new EncoderHarness().open();
        h.image.writeInt(h.start, 0xEA7FFFFF);
        h.image.writeInt(h.start + 4, 0x1B000001);
        h.expectRange(h.start, h.start + 8, "b 0x42000004", "blne 0x40000010");
    }

    @Test
    void branchTargetDecodesAllOffsetBits() {
        int[] offsets = {0, 1, -1, 0x3FFFFF, 0x400000, 0x7FFFFF, -0x400000, -0x400001, -0x800000};
        for (int words : offsets) {
            int site = 0x41000000;
            int instruction = 0xEB000000 | (words & 0xFFFFFF);
            assertEquals(site + 8 + 4 * words, ImageBuilder.branchTarget(site, instruction),
                    "offset " + words);
            assertEquals(instruction, ImageBuilder.encodeBranch(site,
                    ImageBuilder.branchTarget(site, instruction), ImageBuilder.branchKind(instruction)));
        }
        assertEquals(AL << 1 | 1, ImageBuilder.branchKind(0xEB000000));
        assertEquals(HI << 1, ImageBuilder.branchKind(0x8A000000));
    }

    @Test
    void resolvingAChainHandsOldSitesToTheWriterAndKeepsTheRest() throws Exception {
        EncoderHarness h = new EncoderHarness().open();
        int chain = 0;
        chain = b(AL, chain);
        chain = bl(EQ, chain);
        chain = b(NE, chain);
        chain = bl(AL, chain);
        setChainState(0);
        int rest = resolveChain(chain, h.start + 6);
        assertEquals(h.start + 12 + 1, rest);
        int serial = chainState();
        assertTrue(serial > 0);
        assertTrue(h.image.fixups.contains(new TestImage.Fixup("symbol", h.start, serial, 0x7200)));
        assertTrue(h.image.fixups.contains(new TestImage.Fixup("symbol", h.start + 4, serial, 0x600)));
        assertEquals(0xEBFFFFFF, h.image.readInt(h.start + 12), "kept sites stay linked");
        assertEquals(0x1A000000, h.image.readInt(h.start + 8), "the last kept site ends the chain");
        bindChain(rest, h.start + 16);
        mov(R1, reg(R2));
        h.expectRange(h.start + 8, position(), "bne 0x40000010", "bl 0x40000010", "mov r1, r2");
    }

    @Test
    void everyMnemonicCallEncodesItsInstruction() throws Exception {
        EncoderHarness h = new EncoderHarness().open();
        and(R0, R1, imm(0xFF));
        ands(R2, R3, reg(R4));
        eor(R1, R1, reg(R2));
        sub(R3, R4, lsl(R5, 2));
        subs(R0, R0, imm(1));
        rsb(R0, R1, imm(0));
        add(R0, R1, asr(R2, 31));
        add(LS, PC, PC, lsl(R3, 2));
        adds(IP, IP, imm(4));
        tst(R0, imm(1));
        cmp(R1, lsr(R2, 1));
        cmn(R1, reg(R2));
        orr(R0, R0, ror(R1, 8));
        orr(NE, R0, R0, lsl(R1, 3));
        mov(R0, lslReg(R1, R2));
        mov(R0, lsrReg(R1, R2));
        mov(R0, asrReg(R1, R2));
        mov(LR, reg(PC));
        movs(R0, lsr(R0, 16));
        bic(R0, R0, imm(0xFF00));
        mvn(R0, reg(R1));
        mul(R0, R1, R2);
        ldr(PC, IP, 8 + 4 * 7);
        ldr(R0, R1, -4095);
        str(R0, SP, 4095);
        ldrb(R0, R1, 16);
        strb(R0, R1, -1);
        ldrh(R0, R1, 18);
        strh(R0, R1, -255);
        ldrsb(R0, R1, 255);
        ldrsh(R0, R1, -2);
        stmdb(SP, regRange(R4, R9) | 1 << FP | 1 << IP | 1 << LR);
        ldmia(SP, regRange(R4, R5) | 1 << PC);
        ldmiaKeep(R0, regRange(R2, R3));
        stmiaKeep(R0, regRange(R2, R3));
        emitOp(GT, OP_MOV, 0, R2, imm(1));
        h.expect("and r0, r1, #255 @ 0xff",
                "ands r2, r3, r4",
                "eor r1, r1, r2",
                "sub r3, r4, r5, lsl #2",
                "subs r0, r0, #1",
                "rsb r0, r1, #0",
                "add r0, r1, r2, asr #31",
                "addls pc, pc, r3, lsl #2",
                "adds ip, ip, #4",
                "tst r0, #1",
                "cmp r1, r2, lsr #1",
                "cmn r1, r2",
                "orr r0, r0, r1, ror #8",
                "orrne r0, r0, r1, lsl #3",
                "lsl r0, r1, r2",
                "lsr r0, r1, r2",
                "asr r0, r1, r2",
                "mov lr, pc",
                "lsrs r0, r0, #16",
                "bic r0, r0, #65280 @ 0xff00",
                "mvn r0, r1",
                "mul r0, r1, r2",
                "ldr pc, [ip, #36] @ 0x24",
                "ldr r0, [r1, #-4095] @ 0xfffff001",
                "str r0, [sp, #4095] @ 0xfff",
                "ldrb r0, [r1, #16]",
                "strb r0, [r1, #-1]",
                "ldrh r0, [r1, #18]",
                "strh r0, [r1, #-255] @ 0xffffff01",
                "ldrsb r0, [r1, #255] @ 0xff",
                "ldrsh r0, [r1, #-2]",
                "push {r4, r5, r6, r7, r8, r9, fp, ip, lr}",
                "pop {r4, r5, pc}",
                "ldm r0, {r2, r3}",
                "stm r0, {r2, r3}",
                "movgt r2, #1");
        assertThrows(Error.class, () -> ldr(R0, R1, 4096));
        assertThrows(Error.class, () -> ldrh(R0, R1, 256));
        assertThrows(Error.class, () -> mov(R0, imm(0x101)));
    }

    /**
     * Which instructions may change lr (the yield points of a loop read the slice flag through
     * it): each word is checked against the disassembler's reading of it first.
     */
    @Test
    void instructionsThatWriteLrAreRecognised() throws Exception {
        Object[][] cases = {
            {0xeb000000, "bl ", true}, {0x0b000000, "bleq ", true}, {0xea000000, "b ", false},
            {0xe12fff33, "blx r3", true}, {0xe12fff1e, "bx lr", false},
            {0xe1a0e00f, "mov lr, pc", true}, {0xe1a0000e, "mov r0, lr", false},
            {0xe28ee001, "add lr, lr, #1", true}, {0xe35e0000, "cmp lr, #0", false},
            {0xe13e0000, "teq lr, r0", false}, {0xe110000e, "tst r0, lr", false},
            {0xe590e000, "ldr lr, [r0]", true}, {0xe59fe010, "ldr lr, [pc, #16]", true},
            {0xe59ec000, "ldr ip, [lr]", false}, {0xe59ec004, "ldr ip, [lr, #4]", false},
            {0xe49ec004, "ldr ip, [lr], #4", true}, {0xe5bec004, "ldr ip, [lr, #4]!", true},
            {0xe58de004, "str lr, [sp, #4]", false}, {0xe52e0004, "str r0, [lr, #-4]!", true},
            {0xe1d0e0b2, "ldrh lr, [r0, #2]", true}, {0xe1de00d1, "ldrsb r0, [lr, #1]", false},
            {0xe0de00d1, "ldrsb r0, [lr], #1", true}, {0xe1ce10b2, "strh r1, [lr, #2]", false},
            {0xe00e0190, "mul lr, r0, r1", true}, {0xe000019e, "mul r0, lr, r1", false},
            {0xe0ce0291, "smull r0, lr, r1, r2", true}, {0xe89d4010, "ldm sp, {r4, lr}", true},
            {0xe8be0001, "ldm lr!, {r0}", true}, {0xe89e0001, "ldm lr, {r0}", false},
            {0xe92d4010, "push {r4, lr}", false}, {0xe8bd8010, "pop {r4, pc}", false},
        };
        for (Object[] c : cases) {
            int word = (Integer) c[0];
            byte[] b = {(byte) word, (byte) (word >> 8), (byte) (word >> 16), (byte) (word >> 24)};
            String text = Objdump.disassemble(b, 0x40000000).get(0).text();
            assertTrue(text.startsWith((String) c[1]), c[1] + " is " + text);
            assertEquals(c[2], mayWriteLr(word), text);
        }
    }
}

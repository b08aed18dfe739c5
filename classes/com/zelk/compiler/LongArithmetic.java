/*
 * Inline ARM code for the long operations a pair of words does in a few instructions: add,
 * subtract and negate through the carry (ADDS/ADC, SUBS/SBC, RSBS/RSC), multiply through UMULL
 * and two MLAs, the bitwise operations word by word, the three shifts (by a constant without a
 * count register, by a variable count through register-specified shifts, which give 0 for
 * LSL/LSR and the sign for ASR from 32 on) and the three-way compare. Division and remainder
 * stay runtime calls: they throw, and their loops are not worth inlining.
 *
 * The low word of a long is the deeper operand-stack entry. Every register is chosen before
 * the first instruction is emitted, so a spill made to free one never lands between a flag
 * setting instruction and its reader; each result register that is written while operands are
 * still to be read avoids them.
 */
package com.zelk.compiler;

final class LongArithmetic {
    // ---- data-processing op8 values beyond ArmAssembler's ----
    private static final int OP_ADC = 0x0A;
    private static final int OP_SBC = 0x0C;
    private static final int OP_RSC = 0x0E;

    /** Registers of the operands being translated (low, high, low, high). */
    private static final int[] operand = new int[4];

    private LongArithmetic() {
    }

    /**
     * Translates the long instruction op inline when it is one of ladd, lsub, lmul, lneg,
     * land, lor, lxor, lshl, lshr, lushr or lcmp; false for any other (left to the caller).
     */
    static boolean translate(GeneratorState g, int op) {
        switch (op) {
            case Bytecode.LADD:
                wordByWord(g, ArmAssembler.OP_ADD | ArmAssembler.SET_FLAGS, OP_ADC);
                return true;
            case Bytecode.LSUB:
                wordByWord(g, ArmAssembler.OP_SUB | ArmAssembler.SET_FLAGS, OP_SBC);
                return true;
            case Bytecode.LMUL:
                multiply(g);
                return true;
            case Bytecode.LNEG:
                negate(g);
                return true;
            case Bytecode.LAND:
                wordByWord(g, ArmAssembler.OP_AND, ArmAssembler.OP_AND);
                return true;
            case Bytecode.LOR:
                wordByWord(g, ArmAssembler.OP_ORR, ArmAssembler.OP_ORR);
                return true;
            case Bytecode.LXOR:
                wordByWord(g, ArmAssembler.OP_EOR, ArmAssembler.OP_EOR);
                return true;
            case Bytecode.LSHL: case Bytecode.LSHR: case Bytecode.LUSHR:
                shift(g, (op - Bytecode.LSHL) >> 1);
                return true;
            case Bytecode.LCMP:
                compare(g);
                return true;
            default:
                return false;
        }
    }

    /**
     * Loads the top n entries into registers (operand[0..n-1], deepest first), none loaded
     * into a register an earlier one holds; returns the mask of the registers.
     */
    private static int materializeTop(GeneratorState g, int n) {
        int mask = 0;
        for (int k = 0; k < n; k++) {
            int r = g.materialize(g.depth - n + k, mask);
            operand[k] = r;
            mask |= 1 << r;
        }
        return mask;
    }

    /** Pushes the result pair (rl, rh). */
    private static void pushPair(GeneratorState g, int rl, int rh) {
        g.pushRegister(GeneratorState.T_LONG, rl);
        g.pushRegister(GeneratorState.T_LONG_HIGH, rh);
    }

    /** A scratch register for the entry at the current depth that avoids the mask. */
    private static int scratch(GeneratorState g, int avoid) {
        return g.allocate(g.depth & 3, avoid, g.depth);
    }

    /** lneg: 0 minus the pair, the borrow carried into the high word. */
    private static void negate(GeneratorState g) {
        materializeTop(g, 2);
        int al = operand[0], ah = operand[1];
        g.depth -= 2;
        int rl = g.resultRegister(g.depth, 1 << ah);
        int rh = scratch(g, 1 << rl);
        ArmAssembler.emitDataOp(ArmAssembler.OP_RSB | ArmAssembler.SET_FLAGS, al, rl,
                ArmAssembler.imm(0));
        ArmAssembler.emitDataOp(OP_RSC, ah, rh, ArmAssembler.imm(0));
        pushPair(g, rl, rh);
    }

    /**
     * ladd, lsub, land, lor, lxor: lowOp on the low words, highOp on the high words (for an
     * add or subtract the low words set the carry that the high words take in).
     */
    private static void wordByWord(GeneratorState g, int lowOp, int highOp) {
        materializeTop(g, 4);
        int al = operand[0], ah = operand[1], bl = operand[2], bh = operand[3];
        g.depth -= 4;
        int rl = g.resultRegister(g.depth, 1 << ah | 1 << bh);
        int rh = scratch(g, 1 << rl);
        ArmAssembler.emitDataOp(lowOp, al, rl, ArmAssembler.reg(bl));
        ArmAssembler.emitDataOp(highOp, ah, rh, ArmAssembler.reg(bh));
        pushPair(g, rl, rh);
    }

    /**
     * lmul: the low 64 bits of the product are al*bl (unsigned, both words) plus the low
     * words of al*bh and ah*bl in the high word. The result registers hold no operand, as
     * UMULL and MLA must not write a register they read on ARMv5.
     */
    private static void multiply(GeneratorState g) {
        int mask = materializeTop(g, 4);
        int al = operand[0], ah = operand[1], bl = operand[2], bh = operand[3];
        g.depth -= 4;
        int rl = g.resultRegister(g.depth, mask);
        int rh = scratch(g, mask | 1 << rl);
        ArmAssembler.umull(rl, rh, al, bl);
        ArmAssembler.mla(rh, al, bh, rh);
        ArmAssembler.mla(rh, ah, bl, rh);
        pushPair(g, rl, rh);
    }

    /** lcmp: -1, 0 or 1; the high words (signed) decide unless equal, then the low (unsigned). */
    private static void compare(GeneratorState g) {
        materializeTop(g, 4);
        int al = operand[0], ah = operand[1], bl = operand[2], bh = operand[3];
        g.depth -= 4;
        int r = g.resultRegister(g.depth, 1 << ah | 1 << bh);
        ArmAssembler.cmp(al, ArmAssembler.reg(bl));
        ArmAssembler.mov(ArmAssembler.EQ, r, ArmAssembler.imm(0));
        ArmAssembler.mov(ArmAssembler.HI, r, ArmAssembler.imm(1));
        ArmAssembler.emitOp(ArmAssembler.LO, ArmAssembler.OP_MVN, 0, r, ArmAssembler.imm(0));
        ArmAssembler.cmp(ah, ArmAssembler.reg(bh));
        ArmAssembler.mov(ArmAssembler.GT, r, ArmAssembler.imm(1));
        ArmAssembler.emitOp(ArmAssembler.LT, ArmAssembler.OP_MVN, 0, r, ArmAssembler.imm(0));
        g.pushRegister(GeneratorState.T_INT, r);
    }

    /** lshl (kind 0), lshr (1), lushr (2): the count is an int, masked to 6 bits. */
    private static void shift(GeneratorState g, int kind) {
        int count = g.depth - 1;
        if (g.entryKind[count] == ArmFrame.INT_CONSTANT) {
            int c = g.entryValue[count] & 63;
            g.depth--;
            if (c != 0) {
                constantShift(g, kind, c);
            }
            return;
        }
        materializeTop(g, 3);
        int al = operand[0], ah = operand[1], s = operand[2];
        g.depth -= 3;
        int t = scratch(g, 1 << al | 1 << ah);
        int u = scratch(g, 1 << al | 1 << ah | 1 << t);
        ArmAssembler.and(t, s, ArmAssembler.imm(63));
        if (kind == 0) {
            // high = ah << t | al >>> (32 - t) | al << (t - 32); low = al << t
            int rh = scratch(g, 1 << al | 1 << t | 1 << u);
            int rl = g.resultRegister(g.depth, 1 << rh);
            ArmAssembler.mov(rh, ArmAssembler.lslReg(ah, t));
            ArmAssembler.rsb(u, t, ArmAssembler.imm(32));
            ArmAssembler.orr(rh, rh, ArmAssembler.lsrReg(al, u));
            ArmAssembler.sub(u, t, ArmAssembler.imm(32));
            ArmAssembler.orr(rh, rh, ArmAssembler.lslReg(al, u));
            ArmAssembler.mov(rl, ArmAssembler.lslReg(al, t));
            pushPair(g, rl, rh);
            return;
        }
        int rl = g.resultRegister(g.depth, 1 << ah | 1 << t | 1 << u);
        int rh = scratch(g, 1 << rl);
        if (kind == 2) {
            // low = al >>> t | ah << (32 - t) | ah >>> (t - 32); high = ah >>> t
            ArmAssembler.mov(rl, ArmAssembler.lsrReg(al, t));
            ArmAssembler.rsb(u, t, ArmAssembler.imm(32));
            ArmAssembler.orr(rl, rl, ArmAssembler.lslReg(ah, u));
            ArmAssembler.sub(u, t, ArmAssembler.imm(32));
            ArmAssembler.orr(rl, rl, ArmAssembler.lsrReg(ah, u));
            ArmAssembler.mov(rh, ArmAssembler.lsrReg(ah, t));
        } else {
            // t >= 32: low = ah >> (t - 32); else low = al >>> t | ah << (32 - t). high = ah >> t
            ArmAssembler.subs(u, t, ArmAssembler.imm(32));
            ArmAssembler.mov(ArmAssembler.PL, rl, ArmAssembler.asrReg(ah, u));
            ArmAssembler.mov(ArmAssembler.MI, rl, ArmAssembler.lsrReg(al, t));
            ArmAssembler.emitOp(ArmAssembler.MI, ArmAssembler.OP_RSB, t, u, ArmAssembler.imm(32));
            ArmAssembler.orr(ArmAssembler.MI, rl, rl, ArmAssembler.lslReg(ah, u));
            ArmAssembler.mov(rh, ArmAssembler.asrReg(ah, t));
        }
        pushPair(g, rl, rh);
    }

    /** A shift by the constant c (1 to 63) with immediate shift amounts only. */
    private static void constantShift(GeneratorState g, int kind, int c) {
        materializeTop(g, 2);
        int al = operand[0], ah = operand[1];
        g.depth -= 2;
        if (c >= 32) {
            int n = c - 32;
            if (kind == 0) {
                // high = al << n, low = 0
                int rh = scratch(g, 0);
                int rl = g.resultRegister(g.depth, 1 << rh);
                ArmAssembler.mov(rh, n == 0 ? ArmAssembler.reg(al) : ArmAssembler.lsl(al, n));
                ArmAssembler.mov(rl, ArmAssembler.imm(0));
                pushPair(g, rl, rh);
                return;
            }
            // low = ah >> n (arithmetic for lshr), high = the sign (lshr) or 0 (lushr)
            int rl = g.resultRegister(g.depth, 1 << ah);
            int rh = scratch(g, 1 << rl);
            int low = n == 0 ? ArmAssembler.reg(ah)
                    : kind == 1 ? ArmAssembler.asr(ah, n) : ArmAssembler.lsr(ah, n);
            ArmAssembler.mov(rl, low);
            ArmAssembler.mov(rh, kind == 1 ? ArmAssembler.asr(ah, 31) : ArmAssembler.imm(0));
            pushPair(g, rl, rh);
            return;
        }
        if (kind == 0) {
            // high = ah << c | al >>> (32 - c), low = al << c
            int rh = scratch(g, 1 << al);
            int rl = g.resultRegister(g.depth, 1 << rh);
            ArmAssembler.mov(rh, ArmAssembler.lsl(ah, c));
            ArmAssembler.orr(rh, rh, ArmAssembler.lsr(al, 32 - c));
            ArmAssembler.mov(rl, ArmAssembler.lsl(al, c));
            pushPair(g, rl, rh);
            return;
        }
        // low = al >>> c | ah << (32 - c), high = ah >> c (arithmetic for lshr)
        int rl = g.resultRegister(g.depth, 1 << ah);
        int rh = scratch(g, 1 << rl);
        ArmAssembler.mov(rl, ArmAssembler.lsr(al, c));
        ArmAssembler.orr(rl, rl, ArmAssembler.lsl(ah, 32 - c));
        ArmAssembler.mov(rh, kind == 1 ? ArmAssembler.asr(ah, c) : ArmAssembler.lsr(ah, c));
        pushPair(g, rl, rh);
    }
}

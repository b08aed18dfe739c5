/*
 * Translation of the instructions on values: constants, local loads and stores, the stack
 * forms, int arithmetic inline (shifts and multiplications for constant operands, the other
 * kinds through runtime helpers), conversions, branches, switches and returns.
 */
package com.zelk.compiler;

import com.zelk.vm.MethodInfo;
import com.zelk.vm.VM;

abstract class ValueTranslator extends GeneratorState {
    /** The method being translated has no backward branch, switch target or subroutine. */
    boolean loopFree;

    /** A translator calling the runtime entries at the given addresses. */
    ValueTranslator(int[] addresses) {
        super(addresses);
    }

    /** Constants: nothing emitted, a constant entry pushed. */
    void constant(int op) {
        if (activeChunk >= 0 && instructionPc == countedLoops.chunkStoredConstant(activeChunk)
                && chunkConstantLocal >= 0
                && ArmFrame.homeRegister(ArmFrame.LOCAL_ALIAS, chunkConstantLocal) >= 0) {
            // Loaded into its register once before the loop.
            pc = instructionPc + instructionLength(instructionPc);
            pushLocal(T_INT, chunkConstantLocal);
            return;
        }
        switch (op) {
            case Bytecode.ACONST_NULL:
                pushConstant(T_REF, 0);
                break;
            case Bytecode.LCONST_0: case Bytecode.LCONST_1:
                pushConstant(T_LONG, op - Bytecode.LCONST_0);
                pushConstant(T_LONG_HIGH, 0);
                break;
            case Bytecode.FCONST_0: case Bytecode.FCONST_1: case Bytecode.FCONST_2:
                pushConstant(T_FLOAT, Float.floatToIntBits((float) (op - Bytecode.FCONST_0)));
                break;
            case Bytecode.DCONST_0: case Bytecode.DCONST_1:
                pushConstant(T_DOUBLE, 0);
                pushConstant(T_DOUBLE_HIGH, op == Bytecode.DCONST_0 ? 0 : 0x3ff00000);
                break;
            case Bytecode.BIPUSH:
                pushConstant(T_INT, s1());
                break;
            case Bytecode.SIPUSH:
                pushConstant(T_INT, s2());
                break;
            case Bytecode.LDC:
                ldc(u1());
                break;
            case Bytecode.LDC_W:
                ldc(u2());
                break;
            case Bytecode.LDC2_W: {
                int index = u2();
                int type = constantPool.getTypeCode(index);
                int high = constantPool.getValue(index);
                int low = constantPool.getValue(index + 1);
                if (type == T_LONG) {
                    pushConstant(T_LONG, low);
                    pushConstant(T_LONG_HIGH, high);
                } else if (type == T_DOUBLE) {
                    pushConstant(T_DOUBLE, low);
                    pushConstant(T_DOUBLE_HIGH, high);
                }
                break;
            }
            default:
                if (op >= Bytecode.ICONST_M1 && op <= Bytecode.ICONST_5) {
                    pushConstant(T_INT, op - Bytecode.ICONST_0);
                }
                break;
        }
    }

    /** ldc of an int, float or String. */
    private void ldc(int index) {
        int type = constantPool.getTypeCode(index);
        if (type == T_REF) {
            pushObject(VM.objectAt(constantPool.getValue(index)));
        } else if (type == T_INT || type == T_FLOAT) {
            pushConstant(type, constantPool.getValue(index));
        } else {
            throw new Error("ldc of an unsupported constant");
        }
    }

    /** Local loads: alias entries. */
    void load(int op, boolean wide) {
        int index;
        int kind;
        if (op <= Bytecode.ALOAD) {
            index = wide ? u2() : u1();
            kind = op - Bytecode.ILOAD;
        } else {
            index = (op - Bytecode.ILOAD_0) & 3;
            kind = (op - Bytecode.ILOAD_0) >> 2;
        }
        switch (kind) {
            case 0:
                pushLocal(T_INT, index);
                break;
            case 1:
                pushLocal(T_LONG, index);
                pushLocal(T_LONG_HIGH, index + 1);
                break;
            case 2:
                pushLocal(T_FLOAT, index);
                break;
            case 3:
                pushLocal(T_DOUBLE, index);
                pushLocal(T_DOUBLE_HIGH, index + 1);
                break;
            default:
                pushLocal(T_REF, index);
                break;
        }
    }

    /** Local stores into the local's home. */
    void store(int op, boolean wide) {
        int index;
        int kind;
        if (op <= Bytecode.ASTORE) {
            index = wide ? u2() : u1();
            kind = op - Bytecode.ISTORE;
        } else {
            index = (op - Bytecode.ISTORE_0) & 3;
            kind = (op - Bytecode.ISTORE_0) >> 2;
        }
        if (index >= maxLocals) {
            throw new Error("local out of range");
        }
        storeTo(index, kind);
    }

    /** Pops the top entry (two for kinds 1 and 3: long, double) into local index's home. */
    void storeTo(int index, int kind) {
        if (kind == 1 || kind == 3) {
            depth -= 2;
            storeLocal(index + 1, depth + 1, depth + 1);
            storeLocal(index, depth, depth);
            localIsReference[index] = 0;
            localIsReference[index + 1] = 0;
            forgetLocal(index);
            forgetLocal(index + 1);
            if (index == 0) {
                thisIntact = false;
            }
            return;
        }
        depth--;
        int state = entryState[depth];
        boolean nonNull = state >= 0;
        boolean nonNegative = kind == 0 && entryKind[depth] == ArmFrame.INT_CONSTANT
                && entryValue[depth] >= 0;
        storeLocal(index, depth, depth);
        localIsReference[index] = (byte) (kind == 4 ? 1 : 0);
        forgetLocal(index);
        if (nonNegative && index < 64) {
            nonNegativeLocals |= 1L << index;
        }
        if (kind == 4 && nonNull) {
            addNonNull(index + 1);
        }
        noteStoredLength(index, kind == 4 ? state : 0);
        if (index == 0) {
            thisIntact = false;
        }
    }

    /** Stores entry e (already popped) into local n's home; entries below limit are kept. */
    private void storeLocal(int n, int e, int limit) {
        if (entryKind[e] == ArmFrame.LOCAL_ALIAS && entryValue[e] == n) {
            return;
        }
        protectLocal(n, limit);
        int home = ArmFrame.homeRegister(ArmFrame.LOCAL_ALIAS, n);
        if (home >= 0) {
            loadInto(e, home);
        } else {
            int r = materialize(e);
            ArmAssembler.str(r, ArmAssembler.SP,
                    ArmFrame.frameSlotOffset(ArmFrame.LOCAL_ALIAS, n));
        }
    }

    /** iinc: the sum goes straight into the local's home. */
    void iinc(boolean wide) {
        int n = wide ? u2() : u1();
        int c = wide ? s2() : s1();
        if (n >= maxLocals) {
            throw new Error("local out of range");
        }
        protectLocal(n);
        int home = ArmFrame.homeRegister(ArmFrame.LOCAL_ALIAS, n);
        if (home >= 0) {
            int scratch = allocate(0, 0);
            ArmAssembler.addImmediate(home, home, c, scratch);
        } else {
            int off = ArmFrame.frameSlotOffset(ArmFrame.LOCAL_ALIAS, n);
            int r = allocate(0, 0);
            int s = allocate(1, 1 << r);
            ArmAssembler.ldr(r, ArmAssembler.SP, off);
            ArmAssembler.addImmediate(r, r, c, s);
            ArmAssembler.str(r, ArmAssembler.SP, off);
        }
        forgetLocal(n);
    }

    // ---- stack manipulation ----

    /** Copies entry from to index to (a copy of the model entry). */
    private void copyEntry(int from, int to) {
        entryKind[to] = entryKind[from];
        entryValue[to] = entryValue[from];
        entryState[to] = entryState[from];
        entryIdentity[to] = entryIdentity[from];
        entryObject[to] = entryObject[from];
    }

    /** Exchanges two entries of the model. */
    private void exchange(int a, int b) {
        int k = entryKind.length - 1;
        copyEntry(a, k);
        copyEntry(b, a);
        copyEntry(k, b);
        entryObject[k] = null;
    }

    /** Entries in spill homes (which belong to their index) are loaded into scratch first. */
    private void unspillTop(int n) {
        for (int i = depth - n; i < depth; i++) {
            if (i >= 0 && (entryKind[i] == ArmFrame.SPILLED
                    || (entryKind[i] == ArmFrame.IN_REGISTER && isStackHome(entryValue[i])))) {
                loadInto(i, allocate(i & 3, 0));
            }
        }
    }

    /** True for a register that is the spill home of some stack entry. */
    private boolean isStackHome(int r) {
        for (int a = 0; a < maxStack; a++) {
            if (ArmFrame.homeRegister(ArmFrame.SPILLED, a) == r) {
                return true;
            }
        }
        return false;
    }

    /** pop, dup and swap forms, in the model only. */
    void stackOp(int op) {
        int d = depth;
        switch (op) {
            case Bytecode.POP:
                depth--;
                break;
            case Bytecode.POP2:
                depth -= 2;
                break;
            case Bytecode.DUP:
                unspillTop(1);
                copyEntry(d - 1, d);
                depth++;
                break;
            case Bytecode.DUP_X1:
                unspillTop(2);
                copyEntry(d - 1, d);
                exchange(d - 1, d - 2);
                depth++;
                break;
            case Bytecode.DUP_X2:
                unspillTop(3);
                copyEntry(d - 1, d);
                exchange(d - 1, d - 2);
                exchange(d - 2, d - 3);
                depth++;
                break;
            case Bytecode.DUP2:
                unspillTop(2);
                copyEntry(d - 2, d);
                copyEntry(d - 1, d + 1);
                depth += 2;
                break;
            case Bytecode.DUP2_X1:
                unspillTop(3);
                copyEntry(d - 2, d);
                copyEntry(d - 1, d + 1);
                // a b c -> b c a b c
                exchange(d - 3, d - 1);
                exchange(d - 3, d - 2);
                depth += 2;
                break;
            case Bytecode.DUP2_X2:
                unspillTop(4);
                copyEntry(d - 2, d);
                copyEntry(d - 1, d + 1);
                // a b c d -> c d a b c d
                exchange(d - 4, d - 2);
                exchange(d - 3, d - 1);
                depth += 2;
                break;
            case Bytecode.SWAP:
                unspillTop(2);
                exchange(d - 1, d - 2);
                break;
            default:
                throw new Error("bad stack op");
        }
        if (depth > maxStack + 2) {
            throw new Error("operand stack exceeds max_stack");
        }
    }

    // ---- arithmetic ----

    /** Arithmetic and logic: int forms inline, the rest through helpers. */
    void arithmetic(int op) {
        if (LongArithmetic.translate(this, op)) {
            return;
        }
        int type = (op - Bytecode.IADD) & 3;
        int group = (op - Bytecode.IADD) >> 2;
        if (op >= Bytecode.INEG && op <= Bytecode.DNEG) {
            negate(type);
            return;
        }
        if (op >= Bytecode.IAND) {
            int kind = (op - Bytecode.IAND) >> 1;
            if ((op & 1) == 0) {
                intBinary(kind == 0 ? ArmAssembler.OP_AND
                        : kind == 1 ? ArmAssembler.OP_ORR : ArmAssembler.OP_EOR);
            } else {
                String[] names = {"longAnd", "longOr", "longXor"};
                callHelper(names[kind], 4, T_LONG);
            }
            return;
        }
        if (op >= Bytecode.ISHL) {
            int kind = (op - Bytecode.ISHL) >> 1;
            if ((op & 1) != 0) {
                String[] names = {"longShiftLeft", "longShiftRight", "longUnsignedShiftRight"};
                callHelper(names[kind], 3, T_LONG);
            } else {
                intShift(kind);
            }
            return;
        }
        switch (type) {
            case 0:
                intArithmetic(group);
                break;
            case 1: {
                String[] names = {"longAdd", "longSubtract", "longMultiply", "longDivide",
                    "longRemainder"};
                callHelper(names[group], 4, T_LONG);
                break;
            }
            case 2: {
                String[] names = {"floatAdd", "floatSubtract", "floatMultiply", "floatDivide",
                    "floatRemainder"};
                callHelper(names[group], 2, T_FLOAT);
                break;
            }
            default: {
                String[] names = {"doubleAdd", "doubleSubtract", "doubleMultiply",
                    "doubleDivide", "doubleRemainder"};
                callHelper(names[group], 4, T_DOUBLE);
                break;
            }
        }
    }

    /**
     * ineg inline; fneg and dneg inline too, as a flip of the sign bit (of the high word for
     * a double), which is all the negation of an IEEE value is, NaNs and zeros included;
     * lneg through its helper.
     */
    private void negate(int type) {
        if (type == 0 || type == 2) {
            depth--;
            int a = materialize(depth);
            int rd = resultRegister(depth, 0);
            if (type == 0) {
                ArmAssembler.rsb(rd, a, ArmAssembler.imm(0));
            } else {
                ArmAssembler.eor(rd, a, ArmAssembler.imm(0x80000000));
            }
            pushRegister(type == 0 ? T_INT : T_FLOAT, rd);
        } else if (type == 1) {
            callHelper("longNegate", 2, T_LONG);
        } else {
            negateDouble();
        }
    }

    /**
     * dneg: the low word stays where it is; the high word gets a scratch register of its own,
     * never the home of a local, so that neither word of the operand is overwritten.
     */
    private void negateDouble() {
        int high = materialize(depth - 1);
        depth--;
        int rd = allocate(depth & 3, 1 << high, depth);
        ArmAssembler.eor(rd, high, ArmAssembler.imm(0x80000000));
        pushRegister(T_DOUBLE_HIGH, rd);
    }

    /** True for a constant entry. */
    boolean isConstant(int i) {
        return entryKind[i] == ArmFrame.INT_CONSTANT;
    }

    /** iadd, isub, imul, idiv, irem. */
    private void intArithmetic(int group) {
        switch (group) {
            case 0:
                addSubtract(false);
                break;
            case 1:
                addSubtract(true);
                break;
            case 2:
                multiply();
                break;
            default:
                divide(group == 3);
                break;
        }
    }

    /** iadd and isub, with the immediate forms for a constant operand. */
    private void addSubtract(boolean subtract) {
        int b = depth - 1;
        int a = depth - 2;
        if (!subtract && isConstant(a) && !isConstant(b)) {
            exchange(a, b);
        }
        if (isConstant(b)) {
            int c = entryValue[b];
            int ra = materialize(a);
            depth -= 2;
            int rd = resultRegister(depth, 0);
            int scratch = allocate(0, (1 << rd) | (1 << ra), depth);
            ArmAssembler.addImmediate(rd, ra, subtract ? -c : c, scratch);
            pushRegister(T_INT, rd);
            return;
        }
        if (subtract && isConstant(a)) {
            int c = entryValue[a];
            int rb = materialize(b);
            depth -= 2;
            int rd = resultRegister(depth, 0);
            if (c == -1) {
                ArmAssembler.mvn(rd, ArmAssembler.reg(rb));
            } else if (ArmAssembler.isImmediate(c)) {
                ArmAssembler.rsb(rd, rb, ArmAssembler.imm(c));
            } else {
                int s = allocate(0, (1 << rd) | (1 << rb), depth);
                ArmAssembler.loadConstant(s, c);
                ArmAssembler.sub(rd, s, ArmAssembler.reg(rb));
            }
            pushRegister(T_INT, rd);
            return;
        }
        int rb = materialize(b);
        int ra = materialize(a, 1 << rb);
        depth -= 2;
        if (!subtract && ra != rb && (foldProduct(rb, ra) || foldProduct(ra, rb))) {
            return;
        }
        int rd = resultRegister(depth, 0);
        if (subtract) {
            ArmAssembler.sub(rd, ra, ArmAssembler.reg(rb));
        } else {
            ArmAssembler.add(rd, ra, ArmAssembler.reg(rb));
        }
        pushRegister(T_INT, rd);
    }

    /**
     * iadd of a product the MUL just emitted (in scratch register product, held by no other
     * entry) and the value in other: the MUL becomes an MLA into the sum's register. False,
     * with nothing emitted but what choosing that register needed, when it cannot.
     */
    private boolean foldProduct(int product, int other) {
        if (!isScratch(product) || !ArmAssembler.lastIsMulInto(product)
                || held(product, depth, -1)) {
            return false;
        }
        int rd = resultRegister(depth, 1 << ArmAssembler.lastMulRm());
        if (!ArmAssembler.lastIsMulInto(product) || rd == ArmAssembler.lastMulRm()) {
            return false;
        }
        ArmAssembler.foldIntoMla(rd, other);
        pushRegister(T_INT, rd);
        return true;
    }

    /** imul: shifts for powers of two (and 2^k + 1), else MUL with rd other than rm. */
    private void multiply() {
        int b = depth - 1;
        int a = depth - 2;
        if (isConstant(a) && !isConstant(b)) {
            exchange(a, b);
        }
        if (isConstant(b)) {
            int c = entryValue[b];
            int k = log2(c);
            int k1 = log2(c - 1);
            if (c > 0 && (k >= 0 || k1 >= 1)) {
                int ra = materialize(a);
                depth -= 2;
                int rd = resultRegister(depth, 0);
                if (k >= 0) {
                    ArmAssembler.mov(rd, ArmAssembler.lsl(ra, k));
                } else {
                    ArmAssembler.add(rd, ra, ArmAssembler.lsl(ra, k1));
                }
                pushRegister(T_INT, rd);
                return;
            }
        }
        int rb = materialize(b);
        int ra = materialize(a, 1 << rb);
        depth -= 2;
        int rd = resultRegister(depth, (1 << ra));
        ArmAssembler.mul(rd, ra, rb);
        pushRegister(T_INT, rd);
    }

    /** log2 of a power of two, else -1. */
    static int log2(int v) {
        if (v <= 0 || (v & (v - 1)) != 0) {
            return -1;
        }
        int k = 0;
        while ((1 << k) != v) {
            k++;
        }
        return k;
    }

    /**
     * idiv and irem: shifts for a constant power of two, a negation or nothing for 1 and -1,
     * a multiplication by the divisor's reciprocal for the other constants, else the helpers
     * (a zero divisor reaches the helper, which throws).
     */
    private void divide(boolean quotient) {
        int b = depth - 1;
        int a = depth - 2;
        int d = isConstant(b) ? entryValue[b] : 0;
        int k = log2(d);
        if (k >= 1 && k <= 30) {
            divideByPowerOfTwo(quotient, k);
        } else if (d == 1 || d == -1) {
            divideByUnit(quotient, d);
        } else if (d != 0 && d != Integer.MIN_VALUE) {
            divideByReciprocal(quotient, d);
        } else {
            callHelper(quotient ? "intDivide" : "intRemainder", 2, T_INT);
        }
    }

    /** n / 2^k and n % 2^k: the shift rounds toward zero by adding 2^k - 1 to negative n. */
    private void divideByPowerOfTwo(boolean quotient, int k) {
        int a = depth - 2;
        int ra = materialize(a);
        depth -= 2;
        int t = allocate(0, 1 << ra, depth);
        int rd = resultRegister(depth, (1 << t) | (1 << ra));
        if (quotient) {
            if (k == 1) {
                ArmAssembler.add(rd, ra, ArmAssembler.lsr(ra, 31));
            } else {
                ArmAssembler.mov(t, ArmAssembler.asr(ra, 31));
                ArmAssembler.add(rd, ra, ArmAssembler.lsr(t, 32 - k));
            }
            ArmAssembler.mov(rd, ArmAssembler.asr(rd, k));
        } else {
            ArmAssembler.mov(t, ArmAssembler.asr(ra, 31));
            if (k <= 8) {
                ArmAssembler.ands(rd, ra, ArmAssembler.imm((1 << k) - 1));
            } else {
                ArmAssembler.mov(rd, ArmAssembler.lsl(ra, 32 - k));
                ArmAssembler.movs(rd, ArmAssembler.lsr(rd, 32 - k));
            }
            ArmAssembler.orr(ArmAssembler.NE, rd, rd, ArmAssembler.lsl(t, k));
        }
        pushRegister(T_INT, rd);
    }

    /** n / 1 is n and n / -1 is -n (MIN_VALUE stays itself, as in Java); n % +-1 is 0. */
    private void divideByUnit(boolean quotient, int d) {
        int a = depth - 2;
        if (!quotient) {
            depth -= 2;
            pushConstant(T_INT, 0);
            return;
        }
        int ra = materialize(a);
        depth -= 2;
        int rd = resultRegister(depth, 0);
        if (d == 1) {
            if (rd != ra) {
                ArmAssembler.mov(rd, ArmAssembler.reg(ra));
            }
        } else {
            ArmAssembler.rsb(rd, ra, ArmAssembler.imm(0));
        }
        pushRegister(T_INT, rd);
    }

    /**
     * n / d for a constant d with 2 <= |d| < 2^31: the high word of n times the magic number
     * of d, corrected by n when the magic number's sign differs from d's, shifted right, plus
     * one when negative (rounding toward zero). n % d is n minus that quotient times d.
     */
    private void divideByReciprocal(boolean quotient, int d) {
        long magic = magicOf(d);
        int m = (int) magic;
        int shift = (int) (magic >> 32);
        int a = depth - 2;
        int ra = materialize(a);
        depth -= 2;
        int rm = allocate(0, 1 << ra, depth);
        int lo = allocate(1, (1 << ra) | (1 << rm), depth);
        int hi = allocate(2, (1 << ra) | (1 << rm) | (1 << lo), depth);
        ArmAssembler.loadConstant(rm, m);
        ArmAssembler.smull(lo, hi, rm, ra);
        if (d > 0 && m < 0) {
            ArmAssembler.add(hi, hi, ArmAssembler.reg(ra));
        } else if (d < 0 && m > 0) {
            ArmAssembler.sub(hi, hi, ArmAssembler.reg(ra));
        }
        if (shift > 0) {
            ArmAssembler.mov(hi, ArmAssembler.asr(hi, shift));
        }
        if (quotient) {
            int rd = resultRegister(depth, 0);
            ArmAssembler.add(rd, hi, ArmAssembler.lsr(hi, 31));
            pushRegister(T_INT, rd);
            return;
        }
        ArmAssembler.add(hi, hi, ArmAssembler.lsr(hi, 31));
        ArmAssembler.loadConstant(rm, d);
        ArmAssembler.mul(lo, hi, rm);
        int rd = resultRegister(depth, 0);
        ArmAssembler.sub(rd, ra, ArmAssembler.reg(lo));
        pushRegister(T_INT, rd);
    }

    /**
     * The magic number of a signed division by d (2 <= |d| < 2^31) in the low word and its
     * shift in the high word: the smallest p >= 32 for which 2^p / |d|, rounded up, is exact
     * enough for every 32-bit dividend, and that rounded quotient (negated for negative d).
     */
    static long magicOf(int d) {
        long two31 = 0x80000000L;
        long ad = d < 0 ? -(long) d : d;
        long t = two31 + (d < 0 ? 1 : 0);
        long anc = t - 1 - t % ad;
        int p = 31;
        long q1 = two31 / anc;
        long r1 = two31 - q1 * anc;
        long q2 = two31 / ad;
        long r2 = two31 - q2 * ad;
        long delta;
        do {
            p++;
            q1 = 2 * q1;
            r1 = 2 * r1;
            if (r1 >= anc) {
                q1++;
                r1 -= anc;
            }
            q2 = 2 * q2;
            r2 = 2 * r2;
            if (r2 >= ad) {
                q2++;
                r2 -= ad;
            }
            delta = ad - r2;
        } while (q1 < delta || (q1 == delta && r1 == 0));
        int m = (int) (q2 + 1);
        if (d < 0) {
            m = -m;
        }
        return ((long) (p - 32) << 32) | (m & 0xFFFFFFFFL);
    }

    /** iand, ior, ixor with immediate forms. */
    private void intBinary(int opcode) {
        int b = depth - 1;
        int a = depth - 2;
        if (isConstant(a) && !isConstant(b)) {
            exchange(a, b);
        }
        if (isConstant(b)) {
            int c = entryValue[b];
            int ra = materialize(a);
            depth -= 2;
            int rd = resultRegister(depth, 0);
            if (opcode == ArmAssembler.OP_EOR && c == -1) {
                ArmAssembler.mvn(rd, ArmAssembler.reg(ra));
                pushRegister(T_INT, rd);
                return;
            }
            if (ArmAssembler.isImmediate(c)) {
                ArmAssembler.emitDataOp(opcode, ra, rd, ArmAssembler.imm(c));
            } else if (opcode == ArmAssembler.OP_AND && ArmAssembler.isImmediate(~c)) {
                ArmAssembler.bic(rd, ra, ArmAssembler.imm(~c));
            } else {
                int s = allocate(0, (1 << rd) | (1 << ra), depth);
                ArmAssembler.loadConstant(s, c);
                ArmAssembler.emitDataOp(opcode, ra, rd, ArmAssembler.reg(s));
            }
            if (opcode == ArmAssembler.OP_AND && c >= 0) {
                // x & c lies in [0, c] for a non-negative c: an index a bounds check may trust.
                rememberBound(rd, c);
            }
            pushRegister(T_INT, rd);
            return;
        }
        int rb = materialize(b);
        int ra = materialize(a, 1 << rb);
        depth -= 2;
        int rd = resultRegister(depth, 0);
        ArmAssembler.emitDataOp(opcode, ra, rd, ArmAssembler.reg(rb));
        pushRegister(T_INT, rd);
    }

    /** ishl, ishr, iushr: the count masked to 5 bits. */
    private void intShift(int kind) {
        int b = depth - 1;
        int a = depth - 2;
        if (isConstant(b)) {
            int c = entryValue[b] & 31;
            int ra = materialize(a);
            depth -= 2;
            int rd = resultRegister(depth, 0);
            if (c == 0) {
                if (rd != ra) {
                    ArmAssembler.mov(rd, ArmAssembler.reg(ra));
                }
                pushRegister(T_INT, rd);
                return;
            }
            ArmAssembler.mov(rd, kind == 0 ? ArmAssembler.lsl(ra, c)
                    : kind == 1 ? ArmAssembler.asr(ra, c) : ArmAssembler.lsr(ra, c));
            pushRegister(T_INT, rd);
            return;
        }
        int rb = materialize(b);
        int ra = materialize(a, 1 << rb);
        depth -= 2;
        int t = allocate(0, (1 << ra) | (1 << rb), depth + 2);
        ArmAssembler.and(t, rb, ArmAssembler.imm(31));
        int rd = resultRegister(depth, 0);
        ArmAssembler.mov(rd, kind == 0 ? ArmAssembler.lslReg(ra, t)
                : kind == 1 ? ArmAssembler.asrReg(ra, t) : ArmAssembler.lsrReg(ra, t));
        pushRegister(T_INT, rd);
    }

    /**
     * True when the narrowing conversion op feeds the array store that follows it and that
     * store keeps no more bits than the conversion does (strb after i2b, strh after i2c or
     * i2s), so the extension would be thrown away.
     */
    private boolean storesOnlyNarrowBits(int op) {
        int next = pc < code.length ? code[pc] & 0xFF : -1;
        return op == Bytecode.I2B ? next == Bytecode.BASTORE
                : next == Bytecode.CASTORE || next == Bytecode.SASTORE;
    }

    /** Conversions: narrowing and widening of ints inline, the rest through helpers. */
    void conversion(int op) {
        switch (op) {
            case Bytecode.I2L: {
                int ra = materialize(depth - 1);
                depth--;
                int rl = resultRegister(depth, 0);
                if (rl != ra) {
                    ArmAssembler.mov(rl, ArmAssembler.reg(ra));
                }
                pushRegister(T_LONG, rl);
                int rh = allocate(depth & 3, 1 << rl, depth);
                ArmAssembler.mov(rh, ArmAssembler.asr(rl, 31));
                pushRegister(T_LONG_HIGH, rh);
                break;
            }
            case Bytecode.I2F:
                callHelper("intToFloat", 1, T_FLOAT);
                break;
            case Bytecode.I2D:
                callHelper("intToDouble", 1, T_DOUBLE);
                break;
            case Bytecode.L2I:
                depth--;
                entryState[depth - 1] = -T_INT;
                entryIdentity[depth - 1] = 0;
                break;
            case Bytecode.L2F:
                callHelper("longToFloat", 2, T_FLOAT);
                break;
            case Bytecode.L2D:
                callHelper("longToDouble", 2, T_DOUBLE);
                break;
            case Bytecode.F2I:
                callHelper("floatToInt", 1, T_INT);
                break;
            case Bytecode.F2L:
                callHelper("floatToLong", 1, T_LONG);
                break;
            case Bytecode.F2D:
                callHelper("floatToDouble", 1, T_DOUBLE);
                break;
            case Bytecode.D2I:
                callHelper("doubleToInt", 2, T_INT);
                break;
            case Bytecode.D2L:
                callHelper("doubleToLong", 2, T_LONG);
                break;
            case Bytecode.D2F:
                callHelper("doubleToFloat", 2, T_FLOAT);
                break;
            case Bytecode.I2B: case Bytecode.I2C: case Bytecode.I2S: {
                if (storesOnlyNarrowBits(op)) {
                    break;
                }
                int ra = materialize(depth - 1);
                depth--;
                int rd = resultRegister(depth, 0);
                int k = op == Bytecode.I2B ? 24 : 16;
                ArmAssembler.mov(rd, ArmAssembler.lsl(ra, k));
                ArmAssembler.mov(rd, op == Bytecode.I2C ? ArmAssembler.lsr(rd, k)
                        : ArmAssembler.asr(rd, k));
                pushRegister(T_INT, rd);
                break;
            }
            case Bytecode.LCMP:
                LongArithmetic.translate(this, op);
                break;
            case Bytecode.FCMPL:
                callHelper("floatCompareL", 2, T_INT);
                break;
            case Bytecode.FCMPG:
                callHelper("floatCompareG", 2, T_INT);
                break;
            case Bytecode.DCMPL:
                callHelper("doubleCompareL", 4, T_INT);
                break;
            default:
                callHelper("doubleCompareG", 4, T_INT);
                break;
        }
    }

    // ---- branches ----

    /** The ARM condition of a Java comparison (eq ne lt ge gt le). */
    private static final int[] CONDITIONS = {ArmAssembler.EQ, ArmAssembler.NE, ArmAssembler.LT,
        ArmAssembler.GE, ArmAssembler.GT, ArmAssembler.LE};

    /** if<cond>, if_icmp<cond>, if_acmp<cond>, ifnull, ifnonnull. */
    void conditional(int op) {
        int offset = s2();
        int cond;
        if (op <= Bytecode.IFLE) {
            pushConstant(T_INT, 0);
            cond = CONDITIONS[op - Bytecode.IFEQ];
        } else if (op <= Bytecode.IF_ICMPLE) {
            cond = CONDITIONS[op - Bytecode.IF_ICMPEQ];
        } else if (op <= Bytecode.IF_ACMPNE) {
            cond = op == Bytecode.IF_ACMPEQ ? ArmAssembler.EQ : ArmAssembler.NE;
        } else {
            pushConstant(T_REF, 0);
            cond = op == Bytecode.IFNULL ? ArmAssembler.EQ : ArmAssembler.NE;
        }
        baseDepth = depth;
        depth -= 2;
        if (offset <= 0) {
            yieldPoint();
        }
        flushStack(true);
        int b = depth + 1;
        int a = depth;
        if (isConstant(a) && !isConstant(b)) {
            exchange(a, b);
            cond = swapped(cond);
        }
        int ra = materialize(a);
        if (isConstant(b)) {
            int c = entryValue[b];
            int scratch = ArmAssembler.isImmediate(c) || ArmAssembler.isImmediate(-c) ? -1
                    : allocate(0, 1 << ra, baseDepth);
            ArmAssembler.compareImmediate(ra, c, scratch, cond);
        } else {
            int rb = materialize(b, 1 << ra);
            ArmAssembler.cmp(ra, ArmAssembler.reg(rb));
        }
        branchTo(cond, instructionPc + offset);
    }

    /** The condition for exchanged operands. */
    private static int swapped(int cond) {
        switch (cond) {
            case ArmAssembler.LT: return ArmAssembler.GT;
            case ArmAssembler.GT: return ArmAssembler.LT;
            case ArmAssembler.LE: return ArmAssembler.GE;
            case ArmAssembler.GE: return ArmAssembler.LE;
            default: return cond;
        }
    }

    /** B{cond} to the frame at a bytecode target. */
    private void branchTo(int cond, int target) {
        countedLoops.edge(instructionPc, target, nonNegativeLocals);
        boolean entersLoop = loopFacts.entersLoop(instructionPc, target);
        if (entersLoop) {
            loopFacts.enter(instructionPc, target, nonNullLocals());
        }
        int k = frameAt(target);
        if (target <= instructionPc) {
            if (frameFlagInLr[k] && !ArmAssembler.flagInLr) {
                loadFlagAddress();
            }
        } else {
            if (entersLoop && !ArmAssembler.flagInLr) {
                loadFlagAddress();
            }
            frameFlagInLr[k] &= ArmAssembler.flagInLr;
        }
        frameLabels[k] = ArmAssembler.b(cond, frameLabels[k]);
    }

    /** True when a branch to target would first load the time-slice flag's address. */
    private boolean needsFlagAddress(int target) {
        if (ArmAssembler.flagInLr) {
            return false;
        }
        return target <= instructionPc ? frameFlagInLr[frameAt(target)]
                : loopFacts.entersLoop(instructionPc, target);
    }

    /**
     * Puts the time-slice flag's address into lr (moving an operand-stack entry out of lr
     * first), so the yield points of the loop ahead read the flag in one load. The LDR leaves
     * the condition flags alone, so it may sit between a compare and its branch.
     */
    void loadFlagAddress() {
        int limit = busyLimit();
        for (int i = 0; i < limit; i++) {
            if (entryKind[i] == ArmFrame.IN_REGISTER && entryValue[i] == ArmAssembler.LR) {
                spill(i);
            }
        }
        ArmAssembler.loadFlagAddress();
    }

    /** goto: nothing for a goto to the next instruction. */
    boolean jump(int offset) {
        int target = instructionPc + offset;
        if (target == pc) {
            return true;
        }
        int targetOp = target < code.length ? code[target] & 0xFF : -1;
        if (offset > 0 && targetOp >= Bytecode.IRETURN && targetOp <= Bytecode.RETURN
                && returnsWithoutYield()) {
            // A jump to a return is that return, made here: no branch, no shared exit.
            doReturn(targetOp, false);
            return false;
        }
        baseDepth = depth;
        if (offset <= 0) {
            yieldPoint();
        }
        flushStack(true);
        int w = chunkEndLocal >= 0 && depth == 0 ? countedLoops.chunkAt(instructionPc) : -1;
        if (w >= 0) {
            setChunkEnd(w);
            activeChunk = w;
            int k = countedLoops.chunkStoredConstant(w);
            int home = chunkConstantLocal < 0 ? -1
                    : ArmFrame.homeRegister(ArmFrame.LOCAL_ALIAS, chunkConstantLocal);
            if (k >= 0 && home >= 0) {
                ArmAssembler.loadConstant(home, constantValue(k));
            }
            if (!countedLoops.chunkCallFree(w)) {
                // The body holds no yield point of its own: it need not keep the flag's
                // address in lr, so a call in it costs no reload on every back branch.
                int back = countedLoops.chunkBack(w);
                frameFlagInLr[frameAt(back + Bytecode.s2(code, back + 1))] = false;
            }
        }
        branchTo(ArmAssembler.AL, target);
        ArmAssembler.flushPoolIfFar();
        return false;
    }

    // ---- self calls in tail position ----

    /** Whether every argument is an int, short, char, byte or boolean (set with the signature). */
    boolean intArgumentsOnly;
    /** The hidden int local summing what tail calls left to add to the result, or -1. */
    int tailSumLocal = -1;
    /** pcs of the self calls in tail position that jump back to the body's start; their count. */
    int[] tailSites = new int[4];
    int tailSiteCount;
    /** The address right after the prologue, where a tail call starts the body again. */
    int tailEntry;

    // ---- loops run in chunks ----

    /** The hidden int local holding the end of the running chunk, or -1 (no chunked loop). */
    int chunkEndLocal = -1;
    /** The chunked loop whose goto set its chunk end and whose condition is ahead, or -1. */
    int activeChunk = -1;
    /** The hidden int local holding the constant a chunked loop's body stores, or -1. */
    int chunkConstantLocal = -1;

    /** The int constant pushed by the instruction at p (iconst, bipush, sipush). */
    int constantValue(int p) {
        int op = code[p] & 0xFF;
        if (op <= Bytecode.ICONST_5) {
            return op - Bytecode.ICONST_0;
        }
        return op == Bytecode.BIPUSH ? code[p + 1]
                : Bytecode.s2(code, p + 1);
    }

    /**
     * Sets the hidden local to the end of the next chunk of loop w: min(bound, i + CHUNK),
     * where i + CHUNK overflowing means the bound is the smaller. The stack is empty.
     */
    private void setChunkEnd(int w) {
        pushLocal(T_INT, countedLoops.chunkIndex(w));
        int ri = materialize(0);
        int rn = materializeBound(w, 1 << ri);
        int home = ArmFrame.homeRegister(ArmFrame.LOCAL_ALIAS, chunkEndLocal);
        int rt = home >= 0 ? home : allocate(0, (1 << ri) | (1 << rn));
        ArmAssembler.reserve(20);
        ArmAssembler.adds(rt, ri, ArmAssembler.imm(CountedLoops.CHUNK));
        ArmAssembler.mov(ArmAssembler.VS, rt, ArmAssembler.reg(rn));
        ArmAssembler.cmp(rt, ArmAssembler.reg(rn));
        ArmAssembler.mov(ArmAssembler.GT, rt, ArmAssembler.reg(rn));
        if (home < 0) {
            ArmAssembler.str(rt, ArmAssembler.SP,
                    ArmFrame.frameSlotOffset(ArmFrame.LOCAL_ALIAS, chunkEndLocal));
        }
        depth = 0;
    }

    /** Pushes loop w's bound (a local, a constant or an array's length) and returns its register. */
    private int materializeBound(int w, int avoid) {
        int a = countedLoops.chunkArray(w);
        if (a >= 0) {
            pushLocal(T_REF, a);
            int ra = materialize(depth - 1, avoid);
            nullCheck(depth - 1, ra);
            depth--;
            int rl = allocate(depth, avoid | (1 << ra));
            ArmAssembler.ldr(rl, ra, ARRAY_LENGTH);
            pushRegister(T_INT, rl);
            return rl;
        }
        int n = countedLoops.chunkBound(w);
        if (n >= 0) {
            pushLocal(T_INT, n);
        } else {
            pushConstant(T_INT, countedLoops.chunkConstant(w));
        }
        return materialize(depth - 1, avoid);
    }

    /**
     * Translates the condition and back branch of chunked loop w (its pc is at the condition,
     * the stack empty): i < chunk end goes round again without a yield point; past the chunk
     * end, i < bound takes the yield point, sets the next chunk's end and goes round, else
     * the loop is left. Returns true (control falls through to the exit).
     */
    boolean chunkBackEdge(int w) {
        activeChunk = -1;
        int back = countedLoops.chunkBack(w);
        int body = back + Bytecode.s2(code, back + 1);
        instructionPc = back;
        pc = back + 3;
        baseDepth = 0;
        int i = countedLoops.chunkIndex(w);
        pushLocal(T_INT, i);
        pushLocal(T_INT, chunkEndLocal);
        int ri = materialize(0);
        int re = materialize(1, 1 << ri);
        ArmAssembler.reserve(8);
        ArmAssembler.cmp(ri, ArmAssembler.reg(re));
        depth = 0;
        branchTo(ArmAssembler.LT, body);
        pushLocal(T_INT, i);
        ri = materialize(0);
        int rn = materializeBound(w, 1 << ri);
        ArmAssembler.reserve(8);
        ArmAssembler.cmp(ri, ArmAssembler.reg(rn));
        int exit = ArmAssembler.b(ArmAssembler.GE, 0);
        depth = 0;
        boolean flag = ArmAssembler.flagInLr;
        yieldPoint();
        setChunkEnd(w);
        branchTo(ArmAssembler.AL, body);
        ArmAssembler.flushPoolIfFar();
        ArmAssembler.bindChain(exit, ArmAssembler.position());
        ArmAssembler.flagInLr = flag;
        forgetFieldValues();
        return true;
    }

    /**
     * The yield point: references and whatever lives in ip or lr are spilled, the map is
     * recorded, then the time-slice flag is tested.
     */
    void yieldPoint() {
        ArmFrame.emitYieldPoint(spillForYield());
    }

    /** The yield point fused with a jump to target (the stack empty), see yieldPoint. */
    void yieldPointAndJump(int target) {
        ArmFrame.emitYieldPointAndJump(spillForYield(), target);
    }

    /** Spills what a yield point may not keep in scratch registers; returns the map's depth. */
    private int spillForYield() {
        int limit = busyLimit();
        for (int i = 0; i < limit; i++) {
            if (entryKind[i] == ArmFrame.IN_REGISTER && isScratch(entryValue[i])
                    && (entryState[i] >= -T_REF || entryValue[i] >= ArmAssembler.IP)) {
                spill(i);
            }
        }
        return limit;
    }

    /** tableswitch: a bounded jump table on a scratch copy of the key. */
    void tableSwitch() {
        int n = Bytecode.switchTargets(code, instructionPc) - 1;
        if (n <= 0 || n > 65536) {
            throw new Error("bad tableswitch bounds");
        }
        int dflt = instructionPc + Bytecode.switchOffset(code, instructionPc, 0);
        int low = Bytecode.switchKey(code, instructionPc, 1);
        int[] targets = new int[n];
        for (int i = 0; i < n; i++) {
            targets[i] = instructionPc + Bytecode.switchOffset(code, instructionPc, i + 1);
        }
        pc = instructionPc + instructionLength(instructionPc);
        baseDepth = depth;
        depth--;
        flushStack(true);
        int rk = materialize(depth);
        if (low == 0) {
            emitTable(rk, n - 1, targets, dflt);
            return;
        }
        // The key may be a local's home register: the low bound is taken off in a copy.
        int t = allocate(ArmAssembler.R2, 3 | (1 << rk), baseDepth);
        int s = allocate(ArmAssembler.R3, 3 | (1 << rk) | (1 << t), baseDepth);
        ArmAssembler.addImmediate(t, rk, -low, s);
        emitTable(t, n - 1, targets, dflt);
    }

    /** CMP t, #range; ADDLS pc, pc, t, LSL #2; B default; one B per case. */
    private void emitTable(int t, int range, int[] targets, int dflt) {
        int s = -1;
        if (!ArmAssembler.isImmediate(range)) {
            s = allocate(ArmAssembler.R3, 3 | (1 << t), baseDepth);
            ArmAssembler.loadConstant(s, range);
        }
        // The table's entries are one branch each: lr gets the flag's address before it.
        boolean load = needsFlagAddress(dflt);
        for (int i = 0; i < targets.length && !load; i++) {
            load = needsFlagAddress(targets[i]);
        }
        if (load) {
            loadFlagAddress();
        }
        ArmAssembler.reserve(4 * (3 + targets.length));
        if (s < 0) {
            ArmAssembler.cmp(t, ArmAssembler.imm(range));
        } else {
            ArmAssembler.cmp(t, ArmAssembler.reg(s));
        }
        ArmAssembler.add(ArmAssembler.LS, ArmAssembler.PC, ArmAssembler.PC, ArmAssembler.lsl(t, 2));
        branchTo(ArmAssembler.AL, dflt);
        for (int i = 0; i < targets.length; i++) {
            branchTo(ArmAssembler.AL, targets[i]);
        }
        ArmAssembler.flushPoolIfFar();
    }

    /** lookupswitch: tables for runs of five or more keys, splits, then compare chains. */
    void lookupSwitch() {
        int n = Bytecode.switchTargets(code, instructionPc) - 1;
        if (n < 0 || n > 65536) {
            throw new Error("bad lookupswitch");
        }
        int dflt = instructionPc + Bytecode.switchOffset(code, instructionPc, 0);
        int[] keys = new int[n];
        int[] targets = new int[n];
        for (int i = 0; i < n; i++) {
            keys[i] = Bytecode.switchKey(code, instructionPc, i + 1);
            targets[i] = instructionPc + Bytecode.switchOffset(code, instructionPc, i + 1);
        }
        pc = instructionPc + instructionLength(instructionPc);
        baseDepth = depth;
        depth--;
        flushStack(true);
        int rk = materialize(depth);
        int t = allocate(ArmAssembler.R2, 3 | (1 << rk), baseDepth);
        int s = allocate(ArmAssembler.R3, 3 | (1 << rk) | (1 << t), baseDepth);
        switchRange(rk, t, s, keys, targets, 0, n, dflt);
        ArmAssembler.flushPoolIfFar();
    }

    /**
     * Translates keys [from, to) of a lookupswitch: five or more consecutive keys become a
     * table; five or more others are split at the key just past the run of consecutive keys
     * around the middle one (compared for equality, with the upper part behind a BGT); fewer
     * become a chain of compares. Every part ends in a branch to the default.
     */
    private void switchRange(int rk, int t, int s, int[] keys, int[] targets, int from, int to,
            int dflt) {
        int n = to - from;
        if (n >= 5 && (long) keys[to - 1] - keys[from] == n - 1) {
            int[] part = new int[n];
            System.arraycopy(targets, from, part, 0, n);
            ArmAssembler.addImmediate(t, rk, -keys[from], s);
            emitTable(t, n - 1, part, dflt);
            return;
        }
        if (n >= 5) {
            int mid = from + n / 2;
            int lo = mid;
            while (lo > from && keys[lo - 1] == keys[lo] - 1) {
                lo--;
            }
            int hi = mid;
            while (hi + 1 < to && keys[hi + 1] == keys[hi] + 1) {
                hi++;
            }
            int split = hi + 1 < to ? hi + 1 : lo - 1;
            compareKey(rk, s, keys[split]);
            branchTo(ArmAssembler.EQ, targets[split]);
            boolean flagInLr = ArmAssembler.flagInLr;
            int upper = ArmAssembler.b(ArmAssembler.GT, 0);
            switchRange(rk, t, s, keys, targets, from, split, dflt);
            // The lower part ends in a branch: only the BGT reaches the upper part.
            ArmAssembler.bindChain(upper, ArmAssembler.position());
            ArmAssembler.flagInLr = flagInLr;
            switchRange(rk, t, s, keys, targets, split + 1, to, dflt);
            return;
        }
        for (int i = from; i < to; i++) {
            compareKey(rk, s, keys[i]);
            branchTo(ArmAssembler.EQ, targets[i]);
        }
        branchTo(ArmAssembler.AL, dflt);
    }

    /** CMP key, #value (through s when the value has no immediate form). */
    private void compareKey(int rk, int s, int value) {
        if (ArmAssembler.isImmediate(value) || ArmAssembler.isImmediate(-value)) {
            ArmAssembler.compareImmediate(rk, value, -1, ArmAssembler.GT);
        } else {
            ArmAssembler.loadConstant(s, value);
            ArmAssembler.cmp(rk, ArmAssembler.reg(s));
        }
    }

    /** Returns: the result into r0 (r0, r1), or r5 (r5, r6) when synchronized. */
    void doReturn(int op, boolean last) {
        if (op == Bytecode.IRETURN && tailSumLocal >= 0) {
            // What the tail calls on the way here left to add.
            pushLocal(T_INT, tailSumLocal);
            arithmetic(Bytecode.IADD);
        }
        baseDepth = depth;
        int words = op == Bytecode.RETURN ? 0
                : (op == Bytecode.LRETURN || op == Bytecode.DRETURN) ? 2 : 1;
        depth -= words;
        int first = (method.flags & MethodInfo.ACC_SYNCHRONIZED) != 0 ? ArmAssembler.R5
                : ArmAssembler.R0;
        if (words > 0) {
            placeGroup(depth, words, first);
        }
        if (!last) {
            if (returnsWithoutYield()) {
                ArmFrame.emitFrameRelease();
            } else {
                returnLabel = ArmAssembler.b(ArmAssembler.AL, returnLabel);
            }
            ArmAssembler.flushPoolIfFar();
        }
    }

    /**
     * Whether the return being translated may release the frame in place, skipping the
     * epilogue's yield point: the method is not synchronized, has no handlers and no backward
     * transfer, so every path to here runs only the code before it, which makes fewer than two
     * calls of methods that call (the epilogue's own rule for leaving out its yield point).
     */
    private boolean returnsWithoutYield() {
        return loopFree && handlerCount == 0 && flaggedCallCount < 2
                && (method.flags & MethodInfo.ACC_SYNCHRONIZED) == 0;
    }

}

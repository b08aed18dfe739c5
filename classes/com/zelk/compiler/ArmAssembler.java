/*
 * The ARM back end of the code generator (ARMv4, ARM state). It encodes instructions, builds
 * constants (rotated immediates, two-instruction forms, literal pools), chains branches to
 * targets not yet known, routes branches beyond reach through veneers, and moves to a new code
 * area when a block-limited writer runs out of room. Every word goes through the current
 * CodeWriter at the position the encoder keeps. Frames, stack maps, prologues and epilogues
 * are ArmFrame's.
 *
 * One public call emits one instruction and is named after its mnemonic; the constant helpers
 * above them emit short sequences. All state is static: one compilation at a time.
 */
package com.zelk.compiler;

public final class ArmAssembler {
    // ---- registers ----
    public static final int R0 = 0, R1 = 1, R2 = 2, R3 = 3, R4 = 4, R5 = 5, R6 = 6, R7 = 7;
    public static final int R8 = 8, R9 = 9, SL = 10, FP = 11, IP = 12, SP = 13, LR = 14, PC = 15;

    // ---- conditions ----
    public static final int EQ = 0, NE = 1, HS = 2, LO = 3, MI = 4, PL = 5, VS = 6, VC = 7;
    public static final int HI = 8, LS = 9, GE = 10, LT = 11, GT = 12, LE = 13, AL = 14;

    // ---- data-processing opcodes as op8 (bits 27-20 without the I bit) ----
    public static final int OP_AND = 0x00, OP_EOR = 0x02, OP_SUB = 0x04, OP_RSB = 0x06;
    public static final int OP_ADD = 0x08, OP_TST = 0x11, OP_TEQ = 0x13, OP_CMP = 0x15;
    public static final int OP_CMN = 0x17, OP_ORR = 0x18, OP_MOV = 0x1A, OP_BIC = 0x1C;
    public static final int OP_MVN = 0x1E;
    /** S bit of a data-processing op8. */
    public static final int SET_FLAGS = 0x01;
    /** I bit of an operand (bit 25): the operand is a rotated immediate. */
    public static final int IMMEDIATE = 0x02000000;

    // ---- literal kinds ----
    public static final int LITERAL_WORD = 0;
    public static final int LITERAL_REFERENCE = 1;
    public static final int LITERAL_CODE = 2;
    public static final int LITERAL_STATIC = 3;
    public static final int LITERAL_EXCEPTION_TABLE = 4;

    /** Reach of a pending literal before the pool must be placed with a branch around it. */
    public static final int POOL_REACH = 4000;
    /** Age of a pending pool at which it is placed behind an unconditional transfer. */
    public static final int POOL_EARLY = 2000;

    // ---- encoder state ----
    static AssemblerClient client;
    /**
     * True while lr holds the time-slice flag's address, so a yield point reads the flag in one
     * load. Every emitted instruction that may write lr clears it; calls of the throwing
     * entries (blThrow) do not, as they never return.
     */
    public static boolean flagInLr;
    /** Position of the latest MUL and its registers (rd, rm, rs), for folding into MLA. */
    static int lastMulAt = -1;
    static int lastMulRd;
    static int lastMulRm;
    static int lastMulRs;
    static CodeWriter target;
    static Object owner;
    static int position;
    static int areaStart;
    static int areaLimit;
    static boolean areaOpen;
    static boolean areaLimited;
    /** Code-area switches of the run: ArmFrame trims a save area only if none followed. */
    static int areaSwitches;

    // ---- literal pool ----
    static int[] poolValue = new int[32];
    static byte[] poolKind = new byte[32];
    static int[] poolReference = new int[32];
    static Object[] poolObject = new Object[32];
    static int poolCount;
    static int exceptionMarker;

    // ---- far branches: triples [target, chain, symbol] ----
    static int[] farTable = new int[12];
    static int farStart;
    static int farCount;

    /** Symbol serial threaded through resolveChain. */
    static int chainState;
    /** Set while a branch joins a far-branch chain (not a label's). */
    private static boolean farChain;

    /** Start of the code of the method being translated; 0 between methods. */
    static int methodCodeStart;

    /** Count of the words emitted; each register's last write and the last branch or call. */
    static int stamp;
    static final int[] lastWrite = new int[16];
    static int lastControl;

    private ArmAssembler() {
    }

    /**
     * Starts a run: the encoder serves client and writes through writer; the far-branch table
     * starts with the two throwing runtime entries that methods without code are bound to.
     */
    public static void reset(AssemblerClient c, CodeWriter writer) {
        client = c;
        target = writer;
        areaOpen = false;
        areaLimited = false;
        poolCount = 0;
        ArmFrame.pendingMapCount = -1;
        farTable = new int[12];
        farTable[0] = c.entryAddress("throwIncompatibleClassChange");
        farTable[3] = c.entryAddress("throwNoClassDef");
        farStart = 0;
        farCount = 6;
        chainState = 0;
        OpenBranches.start(writer);
    }

    /** Starts a method's code: it serves c, lr holds nothing known, no MUL or literal waits. */
    static void startMethod(AssemblerClient c) {
        client = c;
        flagInLr = false;
        lastMulAt = -1;
        poolCount = 0;
        OpenBranches.clear();
    }

    /** Sets the owner (method or class) that the writer's reservations are made for. */
    public static void setOwner(Object o) {
        owner = o;
    }

    /** Address of the next instruction. */
    public static int position() {
        return position;
    }

    /** End of the open code area. */
    public static int areaLimit() {
        return areaLimit;
    }

    /** True when the open area ends before the estimate of what the method needs. */
    public static boolean areaLimited() {
        return areaLimited;
    }

    // =====================================================================================
    // Words and encodings
    // =====================================================================================

    /** Builds an instruction word from condition, op8 (bits 27-20) and the low 20 bits. */
    public static int encode(int cond, int op8, int low20) {
        return (((cond << 8) + op8) << 20) + low20;
    }

    /** Writes a word at the position and advances; beyond the area limit it is an error. */
    public static void emitWord(int word) {
        if (position + 4 > areaLimit) {
            throw new Error();
        }
        if (flagInLr && mayWriteLr(word)) {
            flagInLr = false;
        }
        target.writeInt(position, word);
        position += 4;
        noteWrites(registersWrittenBy(word));
    }

    /**
     * True when an instruction word may write lr (erring towards true: a load or data word that
     * only looks like one costs a reload of the flag's address, never a wrong yield point).
     */
    static boolean mayWriteLr(int word) {
        if ((word >>> 28) == 0xF) {
            return true;
        }
        int rd = (word >> 12) & 0xF;
        int rn = (word >> 16) & 0xF;
        boolean load = (word & (1 << 20)) != 0;
        boolean writeBack = (word & (1 << 24)) == 0 || (word & (1 << 21)) != 0;
        switch ((word >> 25) & 7) {
            case 5:
                return (word & (1 << 24)) != 0;
            case 4:
                return (load && (word & (1 << 14)) != 0) || ((word & (1 << 21)) != 0 && rn == LR);
            case 2:
            case 3:
                return (load && rd == LR) || (writeBack && rn == LR);
            case 0:
            case 1:
                if ((word & 0x0FFFFFF0) == 0x012FFF30) {
                    return true;
                }
                if ((word & 0x0E000090) == 0x00000090) {
                    if ((word & 0x60) == 0) {
                        return rd == LR || rn == LR;
                    }
                    return (load && rd == LR) || (writeBack && rn == LR);
                }
                int opcode = (word >> 21) & 0xF;
                if (opcode >= 8 && opcode <= 11 && (word & (1 << 20)) != 0) {
                    return false;
                }
                return rd == LR;
            default:
                return true;
        }
    }

    /** LDR lr of the time-slice flag's address: yield points then read the flag through lr. */
    public static void loadFlagAddress() {
        loadLiteral(LR, client.entryAddress("timeSliceFlag"), LITERAL_STATIC);
        flagInLr = true;
    }

    /** Writes a branch word at the position through the writer and advances. */
    private static void emitBranchWord(int word, int flag) {
        if (position + 4 > areaLimit) {
            throw new Error();
        }
        if (flagInLr && mayWriteLr(word)) {
            flagInLr = false;
        }
        target.writeBranch(position, word, flag);
        position += 4;
        noteWrites(-1);
    }

    /** Stamps the registers an emitted word writes (-1: control may leave or join here). */
    private static void noteWrites(int written) {
        stamp++;
        if (written == -1) {
            lastControl = stamp;
            return;
        }
        for (int r = 0; written != 0; r++, written >>>= 1) {
            if ((written & 1) != 0) {
                lastWrite[r] = stamp;
            }
        }
    }

    /** The stamp of the last word emitted, for unchangedSince. */
    public static int stamp() {
        return stamp;
    }

    /**
     * True when register r still holds what it held at stamp s: no word emitted since wrote
     * it, branched or called.
     */
    public static boolean unchangedSince(int r, int s) {
        return lastControl <= s && lastWrite[r] <= s;
    }

    /**
     * Registers an instruction word writes (bit r); -1 for a transfer of control, a word it
     * does not know, or a literal datum read as an instruction (which only costs a lost fact).
     */
    static int registersWrittenBy(int w) {
        if ((w >>> 28) == 15) {
            return -1;
        }
        int written;
        switch ((w >>> 25) & 7) {
            case 0:
            case 1:
                if ((w & 0x0E000090) == 0x00000090) {
                    if ((w & 0x0F800060) == 0x01000000) {
                        written = -1;  // a swap
                    } else if ((w & 0x60) == 0) {
                        // Multiplies: rd in bits 16-19, the long forms also rdLo in 12-15.
                        written = 1 << ((w >>> 16) & 15)
                                | ((w & 0x00800000) != 0 ? 1 << ((w >>> 12) & 15) : 0);
                    } else {
                        written = transferWrites(w);
                    }
                } else {
                    int opcode = (w >>> 21) & 15;
                    if (opcode >= 8 && opcode <= 11) {
                        // Compares write only flags; without S these encode other instructions.
                        written = (w & 0x00100000) != 0 ? 0 : -1;
                    } else {
                        written = 1 << ((w >>> 12) & 15);
                    }
                }
                break;
            case 2:
                written = transferWrites(w);
                break;
            case 3:
                written = (w & 0x10) != 0 ? -1 : transferWrites(w);
                break;
            case 4:
                written = ((w & 0x00100000) != 0 ? w & 0xFFFF : 0)
                        | ((w & 0x00200000) != 0 ? 1 << ((w >>> 16) & 15) : 0);
                break;
            default:
                return -1;
        }
        return (written & (1 << PC)) != 0 ? -1 : written;
    }

    /** Registers a load or store writes: the loaded register, and the base on write-back. */
    private static int transferWrites(int w) {
        int written = (w & 0x00100000) != 0 ? 1 << ((w >>> 12) & 15) : 0;
        if ((w & 0x00200000) != 0 || (w & 0x01000000) == 0) {
            written |= 1 << ((w >>> 16) & 15);
        }
        return written;
    }

    /** Emits an unconditional data-processing or transfer instruction. */
    public static void emitDataOp(int op8, int rn, int rd, int operand2) {
        emitOp(AL, op8, rn, rd, operand2);
    }

    /** Emits an instruction with a condition: cond, op8, rn, rd and the operand field. */
    public static void emitOp(int cond, int op8, int rn, int rd, int operand2) {
        reserve(4);
        emitWord((cond << 28) | (op8 << 20) | (rn << 16) | (rd << 12) | operand2);
    }

    /** The 12-bit rotated-immediate field of value, or -1 when value has none. */
    public static int encodeImmediate(int value) {
        for (int i = 0; i < 16; i++) {
            if ((value & 0xFFFFFF00) == 0) {
                return value + i * 256;
            }
            value = (value << 2) | (value >>> 30);
        }
        return -1;
    }

    /** True when value is a rotated immediate. */
    public static boolean isImmediate(int value) {
        return encodeImmediate(value) >= 0;
    }

    // ---- operands ----

    /** A rotated-immediate operand; the value must have an encoding. */
    public static int imm(int value) {
        int f = encodeImmediate(value);
        if (f < 0) {
            throw new Error("no rotated immediate for 0x" + Integer.toHexString(value));
        }
        return IMMEDIATE | f;
    }

    /** A register operand. */
    public static int reg(int rm) {
        return rm;
    }

    /** rm shifted left by a constant (0-31). */
    public static int lsl(int rm, int n) {
        return rm | (n & 31) << 7;
    }

    /** rm shifted right logically by a constant (1-32). */
    public static int lsr(int rm, int n) {
        return rm | 0x20 | (n & 31) << 7;
    }

    /** rm shifted right arithmetically by a constant (1-32). */
    public static int asr(int rm, int n) {
        return rm | 0x40 | (n & 31) << 7;
    }

    /** rm rotated right by a constant (1-31). */
    public static int ror(int rm, int n) {
        return rm | 0x60 | (n & 31) << 7;
    }

    /** rm shifted left by the low byte of rs. */
    public static int lslReg(int rm, int rs) {
        return rm | rs << 8 | 0x10;
    }

    /** rm shifted right logically by the low byte of rs. */
    public static int lsrReg(int rm, int rs) {
        return rm | rs << 8 | 0x30;
    }

    /** rm shifted right arithmetically by the low byte of rs. */
    public static int asrReg(int rm, int rs) {
        return rm | rs << 8 | 0x50;
    }

    /** A register list of the block transfers from registers lo to hi (empty when hi < lo). */
    public static int regRange(int lo, int hi) {
        int m = 0;
        for (int r = lo; r <= hi; r++) {
            m |= 1 << r;
        }
        return m;
    }

    // =====================================================================================
    // One instruction each
    // =====================================================================================

    /** AND rd, rn, op2. */
    public static void and(int rd, int rn, int op2) {
        emitDataOp(OP_AND, rn, rd, op2);
    }

    /** ANDS rd, rn, op2. */
    public static void ands(int rd, int rn, int op2) {
        emitDataOp(OP_AND | SET_FLAGS, rn, rd, op2);
    }

    /** EOR rd, rn, op2. */
    public static void eor(int rd, int rn, int op2) {
        emitDataOp(OP_EOR, rn, rd, op2);
    }

    /** SUB rd, rn, op2. */
    public static void sub(int rd, int rn, int op2) {
        emitDataOp(OP_SUB, rn, rd, op2);
    }

    /** SUB{cond} rd, rn, op2. */
    public static void sub(int cond, int rd, int rn, int op2) {
        emitOp(cond, OP_SUB, rn, rd, op2);
    }

    /** SUBS rd, rn, op2. */
    public static void subs(int rd, int rn, int op2) {
        emitDataOp(OP_SUB | SET_FLAGS, rn, rd, op2);
    }

    /** RSB rd, rn, op2. */
    public static void rsb(int rd, int rn, int op2) {
        emitDataOp(OP_RSB, rn, rd, op2);
    }

    /** ADD rd, rn, op2. */
    public static void add(int rd, int rn, int op2) {
        emitDataOp(OP_ADD, rn, rd, op2);
    }

    /** ADD{cond} rd, rn, op2. */
    public static void add(int cond, int rd, int rn, int op2) {
        emitOp(cond, OP_ADD, rn, rd, op2);
    }

    /** ADDS rd, rn, op2. */
    public static void adds(int rd, int rn, int op2) {
        emitDataOp(OP_ADD | SET_FLAGS, rn, rd, op2);
    }

    /** TST rn, op2. */
    public static void tst(int rn, int op2) {
        emitDataOp(OP_TST, rn, 0, op2);
    }

    /** CMP rn, op2. */
    public static void cmp(int rn, int op2) {
        emitDataOp(OP_CMP, rn, 0, op2);
    }

    /** CMN rn, op2. */
    public static void cmn(int rn, int op2) {
        emitDataOp(OP_CMN, rn, 0, op2);
    }

    /** ORR rd, rn, op2. */
    public static void orr(int rd, int rn, int op2) {
        emitDataOp(OP_ORR, rn, rd, op2);
    }

    /** ORR{cond} rd, rn, op2. */
    public static void orr(int cond, int rd, int rn, int op2) {
        emitOp(cond, OP_ORR, rn, rd, op2);
    }

    /** MOV rd, op2. */
    public static void mov(int rd, int op2) {
        emitDataOp(OP_MOV, 0, rd, op2);
    }

    /** MOV{cond} rd, op2. */
    public static void mov(int cond, int rd, int op2) {
        emitOp(cond, OP_MOV, 0, rd, op2);
    }

    /** MOVS rd, op2. */
    public static void movs(int rd, int op2) {
        emitDataOp(OP_MOV | SET_FLAGS, 0, rd, op2);
    }

    /** BIC rd, rn, op2. */
    public static void bic(int rd, int rn, int op2) {
        emitDataOp(OP_BIC, rn, rd, op2);
    }

    /** MVN rd, op2. */
    public static void mvn(int rd, int op2) {
        emitDataOp(OP_MVN, 0, rd, op2);
    }

    /** MUL rd, rm, rs (rd must differ from rm on ARMv4). */
    public static void mul(int rd, int rm, int rs) {
        emitDataOp(0, rd, 0, rs << 8 | 0x90 | rm);
        lastMulAt = position - 4;
        lastMulRd = rd;
        lastMulRm = rm;
        lastMulRs = rs;
    }

    /** True when the latest instruction emitted is a MUL into rd. */
    public static boolean lastIsMulInto(int rd) {
        return lastMulAt >= 0 && lastMulAt == position - 4 && lastMulRd == rd;
    }

    /** The rm register of the latest MUL (an MLA made from it must not write it). */
    public static int lastMulRm() {
        return lastMulRm;
    }

    /**
     * Turns the MUL just emitted into MLA rd, rm, rs, rn, so that the product and its sum take
     * one instruction; rd must differ from the MUL's rm.
     */
    public static void foldIntoMla(int rd, int rn) {
        if (rd == lastMulRm || lastMulAt != position - 4) {
            throw new Error("no MUL to fold into r" + rd);
        }
        int word = AL << 28 | 0x02 << 20 | rd << 16 | rn << 12 | lastMulRs << 8 | 0x90 | lastMulRm;
        target.writeInt(lastMulAt, word);
        if (flagInLr && mayWriteLr(word)) {
            flagInLr = false;
        }
        lastMulAt = -1;
    }

    /**
     * SMULL rdLo, rdHi, rm, rs: the signed 64-bit product (rdLo, rdHi and rm must differ on
     * ARMv5).
     */
    public static void smull(int rdLo, int rdHi, int rm, int rs) {
        if (rdLo == rdHi || rdLo == rm || rdHi == rm) {
            throw new Error("SMULL needs three different registers");
        }
        emitDataOp(0x0C, rdHi, rdLo, rs << 8 | 0x90 | rm);
    }

    /**
     * UMULL rdLo, rdHi, rm, rs: the unsigned 64-bit product (rdLo, rdHi and rm must differ on
     * ARMv5).
     */
    public static void umull(int rdLo, int rdHi, int rm, int rs) {
        if (rdLo == rdHi || rdLo == rm || rdHi == rm) {
            throw new Error("UMULL needs three different registers");
        }
        emitDataOp(0x08, rdHi, rdLo, rs << 8 | 0x90 | rm);
    }

    /** MLA rd, rm, rs, rn: rd = rm * rs + rn (rd must differ from rm on ARMv5). */
    public static void mla(int rd, int rm, int rs, int rn) {
        if (rd == rm) {
            throw new Error("MLA must not write its rm");
        }
        emitDataOp(0x02, rd, rn, rs << 8 | 0x90 | rm);
    }

    /** Op8 and offset field of a word or byte transfer with a signed 12-bit offset. */
    private static void transfer(int op8, int rd, int rn, int offset) {
        if (offset <= -4096 || offset >= 4096) {
            throw new Error("transfer offset out of range: " + offset);
        }
        if (offset >= 0) {
            emitDataOp(op8 | 0x08, rn, rd, offset);
        } else {
            emitDataOp(op8, rn, rd, -offset);
        }
    }

    /** LDR rd, [rn, #offset]. */
    public static void ldr(int rd, int rn, int offset) {
        transfer(0x51, rd, rn, offset);
    }

    /** STR rd, [rn, #offset]. */
    public static void str(int rd, int rn, int offset) {
        transfer(0x50, rd, rn, offset);
    }

    /** LDR{cond} rd, [rn, #offset] with an offset of 0 to 4095. */
    public static void ldr(int cond, int rd, int rn, int offset) {
        if (offset < 0 || offset >= 4096) {
            throw new Error("transfer offset out of range: " + offset);
        }
        emitOp(cond, 0x59, rn, rd, offset);
    }

    /** CMP{cond} rn, op2. */
    public static void cmp(int cond, int rn, int op2) {
        emitOp(cond, OP_CMP, rn, 0, op2);
    }

    /** LDRB{cond} rd, [rn, #offset] with an offset of 0 to 4095. */
    public static void ldrb(int cond, int rd, int rn, int offset) {
        if (offset < 0 || offset >= 4096) {
            throw new Error("transfer offset out of range: " + offset);
        }
        emitOp(cond, 0x5D, rn, rd, offset);
    }

    /** STR{cond} rd, [rn, #offset] with an offset of 0 to 4095. */
    public static void str(int cond, int rd, int rn, int offset) {
        if (offset < 0 || offset >= 4096) {
            throw new Error("transfer offset out of range: " + offset);
        }
        emitOp(cond, 0x58, rn, rd, offset);
    }

    /** LDRB rd, [rn, #offset]. */
    public static void ldrb(int rd, int rn, int offset) {
        transfer(0x55, rd, rn, offset);
    }

    /** STRB rd, [rn, #offset]. */
    public static void strb(int rd, int rn, int offset) {
        transfer(0x54, rd, rn, offset);
    }

    /** Halfword and signed-byte transfers with an 8-bit offset; sh is the S/H field. */
    private static void halfTransfer(int load, int sh, int rd, int rn, int offset) {
        if (offset <= -256 || offset >= 256) {
            throw new Error("halfword offset out of range: " + offset);
        }
        int u = offset >= 0 ? 0x08 : 0;
        int a = offset >= 0 ? offset : -offset;
        emitDataOp(0x14 | load | u, rn, rd, (a >> 4) << 8 | sh | (a & 15));
    }

    /** LDRH rd, [rn, #offset]. */
    public static void ldrh(int rd, int rn, int offset) {
        halfTransfer(1, 0xB0, rd, rn, offset);
    }

    /** STRH rd, [rn, #offset]. */
    public static void strh(int rd, int rn, int offset) {
        halfTransfer(0, 0xB0, rd, rn, offset);
    }

    /** LDRSB rd, [rn, #offset]. */
    public static void ldrsb(int rd, int rn, int offset) {
        halfTransfer(1, 0xD0, rd, rn, offset);
    }

    /** LDRSH rd, [rn, #offset]. */
    public static void ldrsh(int rd, int rn, int offset) {
        halfTransfer(1, 0xF0, rd, rn, offset);
    }

    /** STMDB rn!, {registers}. */
    public static void stmdb(int rn, int registers) {
        emitDataOp(0x92, rn, 0, registers);
    }

    /** LDMIA rn!, {registers}. */
    public static void ldmia(int rn, int registers) {
        emitDataOp(0x8B, rn, 0, registers);
    }

    /** LDMIA rn, {registers} without writeback. */
    public static void ldmiaKeep(int rn, int registers) {
        emitDataOp(0x89, rn, 0, registers);
    }

    /** STMIA rn, {registers} without writeback. */
    public static void stmiaKeep(int rn, int registers) {
        emitDataOp(0x88, rn, 0, registers);
    }

    /** Forms of STM: increment after, increment after with writeback, increment before. */
    public static final int STM_IA = 0x88, STM_IA_WRITEBACK = 0x8A, STM_IB = 0x98;

    /** STM{cond} rn, {registers} of the given form (STM_IA, STM_IA_WRITEBACK, STM_IB). */
    public static void stm(int cond, int form, int rn, int registers) {
        emitOp(cond, form, rn, 0, registers);
    }

    /** B{cond} to a label or address; returns the label's new value. */
    public static int b(int cond, int label) {
        return emitBranch(cond, 0, label);
    }

    /** BL{cond} to a label or address; returns the label's new value. */
    public static int bl(int cond, int label) {
        return emitBranch(cond, 1, label);
    }

    /**
     * BL{cond} to an entry that throws: it never returns, so what lr and every other register
     * held still holds after (values and addresses kept in registers stay usable past it).
     */
    public static void blThrow(int cond, int entry) {
        boolean keep = flagInLr;
        int control = lastControl;
        emitBranch(cond, 1, entry);
        flagInLr = keep;
        lastControl = control;
    }

    // =====================================================================================
    // Constants
    // =====================================================================================

    /** Rotates right by n bits (n in 0..31). */
    static int rotr(int v, int n) {
        return n == 0 ? v : (v >>> n) | (v << (32 - n));
    }

    /**
     * The first part p of v for a split add: p is encodable, shares no bit with v - p, and
     * v - p is encodable; 0 when there is none.
     */
    static int splitAdd(int v) {
        for (int i = 0; i < 16; i++) {
            int g = rotr(v, 32 - 2 * i) & 0xFF;
            if (g == 0) {
                continue;
            }
            int p = rotr(g, 2 * i);
            if (isImmediate(v - p)) {
                return p;
            }
        }
        return 0;
    }

    /** The amount q of a split subtract (v + q and q encodable); 0 when there is none. */
    static int splitSubtract(int v) {
        for (int i = 0; i < 16; i++) {
            int g = rotr(v, 32 - 2 * i) & 0xFF;
            if (g == 0) {
                continue;
            }
            int q = rotr(256 - g, 2 * i);
            if (isImmediate(v + q)) {
                return q;
            }
        }
        return 0;
    }

    /** Loads the constant v into rd: one or two instructions when possible, else a literal. */
    public static void loadConstant(int rd, int v) {
        if (isImmediate(v)) {
            mov(rd, imm(v));
        } else if (isImmediate(~v)) {
            mvn(rd, imm(~v));
        } else if (splitAdd(v) != 0) {
            int p = splitAdd(v);
            reserve(8);
            mov(rd, imm(p));
            orr(rd, rd, imm(v - p));
        } else if (splitSubtract(v) != 0) {
            int q = splitSubtract(v);
            reserve(8);
            mov(rd, imm(v + q));
            sub(rd, rd, imm(q));
        } else if (splitAdd(~v) != 0) {
            int p = splitAdd(~v);
            reserve(8);
            mvn(rd, imm(p));
            bic(rd, rd, imm(~v - p));
        } else {
            loadLiteral(rd, v, LITERAL_WORD);
        }
    }

    /**
     * rd = rn + v. When no immediate form fits, the constant goes into a scratch register:
     * rd itself, lr when rd is sp, or scratch when rd is rn (which must then be given).
     */
    public static void addImmediate(int rd, int rn, int v, int scratch) {
        int p;
        if (isImmediate(v)) {
            add(rd, rn, imm(v));
        } else if (isImmediate(-v)) {
            sub(rd, rn, imm(-v));
        } else if ((p = splitAdd(v)) != 0) {
            reserve(8);
            add(rd, rn, imm(p));
            add(rd, rd, imm(v - p));
        } else if ((p = splitSubtract(v)) != 0) {
            reserve(8);
            add(rd, rn, imm(v + p));
            sub(rd, rd, imm(p));
        } else if ((p = splitAdd(-v)) != 0) {
            reserve(8);
            sub(rd, rn, imm(p));
            sub(rd, rd, imm(-v - p));
        } else {
            int rs = rd == SP ? LR : rd == rn ? scratch : rd;
            if (rs < 0 || rs == rn) {
                throw new Error("addImmediate needs a scratch register");
            }
            if (isImmediate(~v)) {
                mvn(rs, imm(~v));
            } else {
                loadLiteral(rs, v, LITERAL_WORD);
            }
            add(rd, rn, reg(rs));
        }
    }

    /** rd = rn + v, with rd as the scratch register when one is needed. */
    public static void addImmediate(int rd, int rn, int v) {
        addImmediate(rd, rn, v, -1);
    }

    /**
     * Sets the flags for rn compared with v, for a branch on cond. CMP and CMN serve every
     * condition. The two-instruction forms through scratch (SUB then SUBS, SUB then ADDS, ADD
     * then ADDS) leave a correct Z flag only, so they are used for EQ and NE alone; ordered
     * conditions get the constant in scratch and a register compare.
     */
    public static void compareImmediate(int rn, int v, int scratch, int cond) {
        int p;
        if (isImmediate(v)) {
            cmp(rn, imm(v));
            return;
        }
        if (isImmediate(-v)) {
            cmn(rn, imm(-v));
            return;
        }
        if (scratch < 0 || scratch == rn) {
            throw new Error("compareImmediate needs a scratch register");
        }
        boolean equality = cond == EQ || cond == NE;
        if (equality && (p = splitAdd(v)) != 0) {
            reserve(8);
            sub(scratch, rn, imm(p));
            subs(scratch, scratch, imm(v - p));
        } else if (equality && (p = splitSubtract(v)) != 0) {
            reserve(8);
            sub(scratch, rn, imm(v + p));
            adds(scratch, scratch, imm(p));
        } else if (equality && (p = splitAdd(-v)) != 0) {
            reserve(8);
            add(scratch, rn, imm(p));
            adds(scratch, scratch, imm(-v - p));
        } else {
            loadConstant(scratch, v);
            cmp(rn, reg(scratch));
        }
    }

    // =====================================================================================
    // Literal pool
    // =====================================================================================

    /** LDR rd, [pc, #d] of a literal placed at the next pool flush. */
    public static void loadLiteral(int rd, int value, int kind) {
        addLiteral(rd, value, kind, null);
    }

    /** LDR rd of an object reference (class or String) from the literal pool. */
    public static void loadReference(int rd, Object object) {
        addLiteral(rd, 0, LITERAL_REFERENCE, object);
    }

    /** Records a pool entry for an LDR emitted at the position, then emits the LDR. */
    private static void addLiteral(int rd, int value, int kind, Object object) {
        reserve(8);
        if (poolCount == poolValue.length) {
            int n = poolCount * 2;
            int[] v = new int[n];
            byte[] k = new byte[n];
            int[] r = new int[n];
            Object[] o = new Object[n];
            System.arraycopy(poolValue, 0, v, 0, poolCount);
            System.arraycopy(poolKind, 0, k, 0, poolCount);
            System.arraycopy(poolReference, 0, r, 0, poolCount);
            System.arraycopy(poolObject, 0, o, 0, poolCount);
            poolValue = v;
            poolKind = k;
            poolReference = r;
            poolObject = o;
        }
        poolValue[poolCount] = value;
        poolKind[poolCount] = (byte) kind;
        poolReference[poolCount] = position;
        poolObject[poolCount] = object;
        poolCount++;
        if (kind == LITERAL_EXCEPTION_TABLE) {
            exceptionMarker = value;
        }
        emitWord(encode(AL, 0x59, PC << 16 | rd << 12));
    }

    /** Number of literals waiting for the pool. */
    public static int poolCount() {
        return poolCount;
    }

    /**
     * Places the pending literals at the position (equal value and kind share one word) and
     * patches each LDR with its displacement.
     */
    public static void flushPool() {
        int count = poolCount;
        int[] address = new int[count];
        for (int i = 0; i < count; i++) {
            int j = 0;
            while (j < i && !(poolKind[j] == poolKind[i] && poolValue[j] == poolValue[i]
                    && poolObject[j] == poolObject[i])) {
                j++;
            }
            if (j < i) {
                address[i] = address[j];
                continue;
            }
            address[i] = position;
            emitLiteral(poolKind[i], poolValue[i], poolObject[i]);
        }
        for (int i = 0; i < count; i++) {
            int site = poolReference[i];
            int d = address[i] - site - 8;
            if (d < 0 || d >= 4096) {
                throw new Error("literal out of reach: " + d);
            }
            target.writeInt(site, target.readInt(site) + d);
        }
        for (int i = 0; i < count; i++) {
            poolObject[i] = null;
        }
        poolCount = 0;
    }

    /** Writes one literal word at the position by its kind and advances. */
    private static void emitLiteral(int kind, int value, Object object) {
        if (position + 4 > areaLimit) {
            throw new Error();
        }
        int site = position;
        switch (kind) {
            case LITERAL_REFERENCE:
                target.writeRef(site, object);
                break;
            case LITERAL_CODE:
                target.writeCodeAddress(site, value, external(value));
                break;
            case LITERAL_STATIC:
                target.writeStaticAddress(site, value);
                break;
            case LITERAL_EXCEPTION_TABLE:
                target.writeInt(site, 0);
                client.exceptionTableLiteral(site, value);
                break;
            default:
                target.writeInt(site, value);
                break;
        }
        position += 4;
    }

    /** Places the pool where control does not fall through, once it is 2000 bytes old. */
    public static void flushPoolIfFar() {
        if (poolCount > 0 && position - poolReference[0] > POOL_EARLY) {
            flushPool();
        }
    }

    /**
     * Ensures n bytes can be emitted as one piece: places a pool that would fall out of reach
     * (with a branch around it), and in a block-limited area moves to a new area, joined by a
     * branch, when the piece, a branch and the pending pool no longer fit. An area sized by
     * the estimate that the piece would overrun first grows over the rest of its block.
     */
    public static void reserve(int n) {
        int end = position + n;
        boolean flushDue = poolCount > 0 && end - poolReference[0] > POOL_REACH;
        if (flushDue) {
            end += 4;
        }
        if (!areaLimited && areaLimit - 4 * poolCount - 4 < end) {
            growArea();
        }
        if (areaLimited && areaLimit - 4 * poolCount - 4 < end) {
            switchArea(n);
        } else if (flushDue) {
            int placeholder = position;
            emitWord(0);
            flushPool();
            target.writeInt(placeholder, 0xEA000000 + ((position - placeholder - 8) >> 2));
        }
    }

    /**
     * The open area was sized by an estimate of the method's code that fell short: it takes
     * the rest of the writer's room it lies in (its code block) and from then on ends like an
     * area that ends before the method does, moving on to another area when full. A writer
     * that cannot continue a method elsewhere (code in heap buffers) leaves the area as it is.
     */
    private static void growArea() {
        int end = target.growReservation(owner);
        if (end != 0) {
            if (end - areaLimit > 0) {
                areaLimit = end;
            }
            areaLimited = true;
        }
    }

    /** Continues the method in a new code area behind a branch (block mode). */
    private static void switchArea(int n) {
        areaSwitches++;
        int placeholder = position;
        emitWord(0);
        if (poolCount > 0) {
            flushPool();
        }
        int pieceStart = areaStart;
        int pieceEnd = position;
        closeArea(position);
        openArea(false, n + 4 > 128 ? n + 4 : 128);
        int word = ImageBuilder.encodeBranch(placeholder, position, AL << 1);
        target.writeBranch(placeholder, word, 0);
        if (client != null) {
            client.codeAreaSwitched(pieceStart, pieceEnd, position);
        }
        if (ArmFrame.pendingMapCount >= 0) {
            ArmFrame.recordMapAgain(position + 4);
        }
    }

    // =====================================================================================
    // Branches
    // =====================================================================================

    /** True when an address lies outside the image's code range (flag of the writer). */
    static int external(int address) {
        int offset = address - ImageBuilder.CODE_BASE;
        return offset >= 0 && offset < 0x15000000 ? 0 : 1;
    }

    /**
     * B or BL (link 1) with a condition to a label: 0 starts a chain, an odd value joins the
     * chain of its latest site, an even value is an address. A target beyond 32 MB goes through
     * a veneer emitted by the epilogue. Returns the label's new value.
     *
     * A chain's offset field leads back to its previous site (a negative word distance), or is
     * 0 at the chain's oldest site, or (positive) names the symbol its older sites were handed
     * to when their block left the writer. B chains are the labels of the method being
     * translated, whose sites OpenBranches keeps; BL chains are calls waiting for a method and
     * far-branch chains, which the code generator hands over itself.
     */
    public static int emitBranch(int cond, int link, int label) {
        reserve(4);
        int instruction = (cond << 28) | 0x0A000000 | (link << 24);
        if (label == 0 || (label & 1) != 0) {
            int site = position;
            int field = 0;
            if (label != 0) {
                int handed = OpenBranches.handedSerial(label - 1);
                if (handed != 0) {
                    field = OpenBranches.endField(handed);
                } else {
                    int d = ((label - 1) - site) >> 2;
                    if (d < -0x800000 || d >= 0x800000) {
                        throw new CodeSpaceError(ImageBuilder.BRANCH_TOO_FAR);
                    }
                    field = d & 0x00FFFFFF;
                }
            }
            emitWord(instruction | field);
            if (link == 0 && !farChain) {
                OpenBranches.add(site);
            }
            return site + 1;
        }
        int offset = label - position - 8;
        if (offset >= -0x2000000 && offset < 0x2000000) {
            int word = ImageBuilder.encodeBranch(position, label, cond << 1 | link);
            emitBranchWord(word, external(label));
            return label;
        }
        int t = farTriple(label);
        int chain = farTable[t + 1];
        if (chain != 0 && (chain & 1) == 0) {
            emitBranch(cond, link, chain);
        } else {
            farChain = true;
            try {
                farTable[t + 1] = emitBranch(cond, link, chain);
            } finally {
                farChain = false;
            }
        }
        return label;
    }

    /** Index of the far-branch triple for target whose veneer is usable from here; appends one. */
    private static int farTriple(int address) {
        for (int i = 0; i < farCount; i += 3) {
            if (farTable[i] != address) {
                continue;
            }
            int chain = farTable[i + 1];
            if (chain == 0 || (chain & 1) != 0) {
                return i;
            }
            int d = chain - position - 8;
            if (d >= -0x2000000 && d < 0x2000000) {
                return i;
            }
        }
        if (farCount + 3 > farTable.length) {
            farTable = BlockStackMap.grow(farTable);
        }
        int i = farCount;
        farTable[i] = address;
        farTable[i + 1] = 0;
        farTable[i + 2] = 0;
        farCount += 3;
        return i;
    }

    /**
     * Binds every branch of a chain to address. Chains bound to the two throwing entries of
     * the far-branch table go to their veneers instead (or join their chains until the veneer
     * exists). A positive link field ends the chain as a symbol serial only in an image
     * builder: code placed in memory has no symbols, and there a method continued in another
     * code block can lie below its earlier sites, so a link to an older site may point forward.
     */
    public static void bindChain(int chain, int address) {
        if ((chain & 1) == 0) {
            return;
        }
        for (int i = 0; i < 6; i += 3) {
            if (address == farTable[i]) {
                int veneer = farTable[i + 1];
                if (veneer != 0 && (veneer & 1) == 0) {
                    address = veneer;
                } else {
                    farTable[i + 1] = appendChain(chain, veneer);
                    return;
                }
                break;
            }
        }
        int flag = external(address);
        boolean symbolEnds = target.isImageBuilder() != 0;
        while ((chain & 1) != 0) {
            int site = chain - 1;
            int handed = OpenBranches.handedSerial(site);
            if (handed != 0) {
                // This site and the older ones left with their blocks: their symbol binds them.
                target.setSymbolValue(handed, address);
                return;
            }
            int word = target.readInt(site);
            int field = word << 8 >> 8;
            int bound = ImageBuilder.encodeBranch(site, address, ImageBuilder.branchKind(word));
            target.writeBranch(site, bound, flag);
            if (field > 0 && symbolEnds) {
                target.setSymbolValue(field, address);
                return;
            }
            chain = field == 0 ? 0 : site + 4 * field + 1;
        }
    }

    /** Links the oldest site of chain to the chain older (may be 0); returns the joined chain. */
    private static int appendChain(int chain, int older) {
        if (older == 0) {
            return chain;
        }
        int site = chain - 1;
        int word = target.readInt(site);
        while ((word << 8 >> 8) != 0) {
            site += 4 * (word << 8 >> 8);
            word = target.readInt(site);
        }
        int d = ((older - 1) - site) >> 2;
        target.writeInt(site, (word & 0xFF000000) | (d & 0x00FFFFFF));
        return chain;
    }

    /**
     * Hands the sites of a chain below limit to the writer as branches to a symbol (the serial
     * in chainState, made when 0) and links the others again; returns the remaining chain.
     */
    public static int resolveChain(int chain, int limit) {
        int first = 0;
        int last = -1;
        while ((chain & 1) != 0) {
            int site = chain - 1;
            int word = target.readInt(site);
            int field = word << 8 >> 8;
            chain = field == 0 ? 0 : site + 4 * field + 1;
            if (site - limit < 0) {
                chainState = target.writeSymbolBranch(site, word & 0xFF000000, chainState);
            } else {
                if (last >= 0) {
                    int lw = target.readInt(last);
                    int d = (site - last) >> 2;
                    target.writeInt(last, (lw & 0xFF000000) | (d & 0x00FFFFFF));
                } else {
                    first = site + 1;
                }
                target.writeInt(site, word & 0xFF000000);
                last = site;
            }
        }
        return first;
    }

    /**
     * The writer's blocks below limit leave while a method is being written: its open branches
     * there go to the writer's symbols (see OpenBranches).
     */
    public static void handOverOpenBranches(int limit) {
        OpenBranches.handOver(limit);
    }

    /** Symbol serial used and made by resolveChain. */
    public static int chainState() {
        return chainState;
    }

    /** Sets the symbol serial resolveChain binds to (0: make one). */
    public static void setChainState(int serial) {
        chainState = serial;
    }

    /**
     * Resolves the open chains of the far-branch table against limit. Sites handed to the
     * writer go to the triple's symbol, whose value is the veneer once the epilogue emits it;
     * at the end of the run (limit 0x7fffffff) no veneer follows, and it is the target itself.
     */
    public static void resolveFarBranches(int limit) {
        for (int i = 0; i < farCount; i += 3) {
            int chain = farTable[i + 1];
            if ((chain & 1) != 0) {
                chainState = farTable[i + 2];
                farTable[i + 1] = resolveChain(chain, limit);
                farTable[i + 2] = chainState;
            }
            if (limit == 0x7fffffff && farTable[i + 2] != 0) {
                target.setSymbolValue(farTable[i + 2], farTable[i]);
                farTable[i + 2] = 0;
            }
        }
        chainState = 0;
    }

    // =====================================================================================
    // Code areas
    // =====================================================================================

    /**
     * Opens a code area with room for the rest of the method (at least minimum bytes); the area
     * is block-limited when the writer grants less than the estimate.
     */
    public static void openArea(boolean methodStart, int minimum) {
        int estimate = client != null ? client.remainingCodeEstimate() : 0;
        int room = estimate + 4 * (farCount - farStart) + 64;
        if (room < minimum) {
            room = minimum;
        }
        if (methodStart) {
            methodCodeStart = 0;
        }
        int start = target.reserve(owner, room, minimum);
        if (methodStart) {
            methodCodeStart = start;
        }
        int limit = target.limit();
        position = start;
        areaStart = start;
        areaLimit = limit != 0 ? limit : start + room;
        areaLimited = limit != 0 && limit - (start + room) < 0;
        areaOpen = true;
    }

    /** Start of the code of the method being translated, 0 between methods. */
    public static int methodCodeStart() {
        return methodCodeStart;
    }

    /** Ends the translation of a method: no method's code is open any more. */
    public static void endMethod() {
        methodCodeStart = 0;
        OpenBranches.clear();
    }

    /** Closes the open code area at address. */
    public static void closeArea(int address) {
        target.setPosition(owner, address);
        areaOpen = false;
    }

    /**
     * Ends the code of a method whose translation failed, which never reaches its epilogue:
     * the far branches its dead code emitted still get their veneers, as an epilogue gives
     * them, so no far-branch chain is left open past the method. A writer that places code in
     * memory has no symbols to hand such a chain to at the end of the run, and a method with
     * no later one to emit veneers would leave its chain open until then. The pending literal
     * pool and stack map belong to the dead code and are dropped.
     */
    public static void endFailedMethod() {
        poolCount = 0;
        ArmFrame.pendingMapCount = -1;
        if (!areaOpen && openFarChains()) {
            // Nothing of the method is left to estimate: the area holds the veneers only.
            AssemblerClient c = client;
            client = null;
            try {
                openArea(false, 8 * (farCount - farStart));
            } finally {
                client = c;
            }
        }
        if (areaOpen) {
            emitVeneers();
            closeArea(position);
        }
    }

    /** Whether a far-branch triple without a veneer has branches waiting for it. */
    private static boolean openFarChains() {
        for (int i = farStart; i < farCount; i += 3) {
            if ((farTable[i + 1] & 1) != 0 || farTable[i + 2] != 0) {
                return true;
            }
        }
        return false;
    }

    /** Emits LDR pc, [pc, #-4] and the target for each far-branch triple without a veneer. */
    static void emitVeneers() {
        for (int i = farStart; i < farCount; i += 3) {
            reserve(8);
            int veneer = position;
            int chain = farTable[i + 1];
            farTable[i + 1] = veneer;
            bindChain(chain, veneer);
            if (farTable[i + 2] != 0) {
                // Branches whose blocks left before the veneer existed.
                target.setSymbolValue(farTable[i + 2], veneer);
                farTable[i + 2] = 0;
            }
            ldr(PC, PC, -4);
            if (position + 4 > areaLimit) {
                throw new Error();
            }
            target.writeCodeAddress(position, farTable[i], external(farTable[i]));
            position += 4;
        }
        farStart = farCount;
    }
}

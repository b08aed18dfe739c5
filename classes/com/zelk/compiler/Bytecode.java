/*
 * The Java bytecode table of the compiler: every opcode by name, the length of each
 * instruction, one column per property the passes ask of an opcode, and the reading of
 * branch offsets and of the two switch instructions. Every pass that reads bytecode (the
 * verifier, the loop, leaf and home scans, the code generator, the image builder's
 * class-order scan) reads it through this class, so that no opcode value is written
 * anywhere else. The opcodes are compile-time constants: a test of one costs what the
 * literal did. CLDC-level Java, as it runs on the device too.
 */
package com.zelk.compiler;

public final class Bytecode {
    public static final int NOP = 0x00, ACONST_NULL = 0x01, ICONST_M1 = 0x02, ICONST_0 = 0x03;
    public static final int ICONST_1 = 0x04, ICONST_2 = 0x05, ICONST_3 = 0x06, ICONST_4 = 0x07;
    public static final int ICONST_5 = 0x08, LCONST_0 = 0x09, LCONST_1 = 0x0a, FCONST_0 = 0x0b;
    public static final int FCONST_1 = 0x0c, FCONST_2 = 0x0d, DCONST_0 = 0x0e, DCONST_1 = 0x0f;
    public static final int BIPUSH = 0x10, SIPUSH = 0x11, LDC = 0x12, LDC_W = 0x13, LDC2_W = 0x14;
    public static final int ILOAD = 0x15, LLOAD = 0x16, FLOAD = 0x17, DLOAD = 0x18, ALOAD = 0x19;
    public static final int ILOAD_0 = 0x1a, ILOAD_1 = 0x1b, ILOAD_2 = 0x1c, ILOAD_3 = 0x1d;
    public static final int LLOAD_0 = 0x1e, LLOAD_1 = 0x1f;
    public static final int LLOAD_2 = 0x20, LLOAD_3 = 0x21, FLOAD_0 = 0x22, FLOAD_1 = 0x23;
    public static final int FLOAD_2 = 0x24, FLOAD_3 = 0x25, DLOAD_0 = 0x26, DLOAD_1 = 0x27;
    public static final int DLOAD_2 = 0x28, DLOAD_3 = 0x29, ALOAD_0 = 0x2a, ALOAD_1 = 0x2b;
    public static final int ALOAD_2 = 0x2c, ALOAD_3 = 0x2d, IALOAD = 0x2e, LALOAD = 0x2f;
    public static final int FALOAD = 0x30, DALOAD = 0x31, AALOAD = 0x32, BALOAD = 0x33;
    public static final int CALOAD = 0x34, SALOAD = 0x35, ISTORE = 0x36, LSTORE = 0x37;
    public static final int FSTORE = 0x38, DSTORE = 0x39, ASTORE = 0x3a, ISTORE_0 = 0x3b;
    public static final int ISTORE_1 = 0x3c, ISTORE_2 = 0x3d, ISTORE_3 = 0x3e, LSTORE_0 = 0x3f;
    public static final int LSTORE_1 = 0x40, LSTORE_2 = 0x41, LSTORE_3 = 0x42, FSTORE_0 = 0x43;
    public static final int FSTORE_1 = 0x44, FSTORE_2 = 0x45, FSTORE_3 = 0x46, DSTORE_0 = 0x47;
    public static final int DSTORE_1 = 0x48, DSTORE_2 = 0x49, DSTORE_3 = 0x4a, ASTORE_0 = 0x4b;
    public static final int ASTORE_1 = 0x4c, ASTORE_2 = 0x4d, ASTORE_3 = 0x4e, IASTORE = 0x4f;
    public static final int LASTORE = 0x50, FASTORE = 0x51, DASTORE = 0x52, AASTORE = 0x53;
    public static final int BASTORE = 0x54, CASTORE = 0x55, SASTORE = 0x56, POP = 0x57;
    public static final int POP2 = 0x58, DUP = 0x59, DUP_X1 = 0x5a, DUP_X2 = 0x5b, DUP2 = 0x5c;
    public static final int DUP2_X1 = 0x5d, DUP2_X2 = 0x5e, SWAP = 0x5f;
    public static final int IADD = 0x60, LADD = 0x61, FADD = 0x62, DADD = 0x63, ISUB = 0x64;
    public static final int LSUB = 0x65, FSUB = 0x66, DSUB = 0x67, IMUL = 0x68, LMUL = 0x69;
    public static final int FMUL = 0x6a, DMUL = 0x6b, IDIV = 0x6c, LDIV = 0x6d, FDIV = 0x6e;
    public static final int DDIV = 0x6f;
    public static final int IREM = 0x70, LREM = 0x71, FREM = 0x72, DREM = 0x73, INEG = 0x74;
    public static final int LNEG = 0x75, FNEG = 0x76, DNEG = 0x77, ISHL = 0x78, LSHL = 0x79;
    public static final int ISHR = 0x7a, LSHR = 0x7b, IUSHR = 0x7c, LUSHR = 0x7d, IAND = 0x7e;
    public static final int LAND = 0x7f;
    public static final int IOR = 0x80, LOR = 0x81, IXOR = 0x82, LXOR = 0x83, IINC = 0x84;
    public static final int I2L = 0x85, I2F = 0x86, I2D = 0x87, L2I = 0x88, L2F = 0x89, L2D = 0x8a;
    public static final int F2I = 0x8b, F2L = 0x8c, F2D = 0x8d, D2I = 0x8e, D2L = 0x8f;
    public static final int D2F = 0x90, I2B = 0x91, I2C = 0x92, I2S = 0x93, LCMP = 0x94;
    public static final int FCMPL = 0x95, FCMPG = 0x96, DCMPL = 0x97, DCMPG = 0x98, IFEQ = 0x99;
    public static final int IFNE = 0x9a, IFLT = 0x9b, IFGE = 0x9c, IFGT = 0x9d, IFLE = 0x9e;
    public static final int IF_ICMPEQ = 0x9f;
    public static final int IF_ICMPNE = 0xa0, IF_ICMPLT = 0xa1, IF_ICMPGE = 0xa2, IF_ICMPGT = 0xa3;
    public static final int IF_ICMPLE = 0xa4, IF_ACMPEQ = 0xa5, IF_ACMPNE = 0xa6, GOTO = 0xa7;
    public static final int JSR = 0xa8, RET = 0xa9, TABLESWITCH = 0xaa, LOOKUPSWITCH = 0xab;
    public static final int IRETURN = 0xac, LRETURN = 0xad, FRETURN = 0xae, DRETURN = 0xaf;
    public static final int ARETURN = 0xb0, RETURN = 0xb1, GETSTATIC = 0xb2, PUTSTATIC = 0xb3;
    public static final int GETFIELD = 0xb4, PUTFIELD = 0xb5, INVOKEVIRTUAL = 0xb6;
    public static final int INVOKESPECIAL = 0xb7, INVOKESTATIC = 0xb8, INVOKEINTERFACE = 0xb9;
    public static final int INVOKEDYNAMIC = 0xba, NEW = 0xbb, NEWARRAY = 0xbc, ANEWARRAY = 0xbd;
    public static final int ARRAYLENGTH = 0xbe, ATHROW = 0xbf;
    public static final int CHECKCAST = 0xc0, INSTANCEOF = 0xc1, MONITORENTER = 0xc2;
    public static final int MONITOREXIT = 0xc3, WIDE = 0xc4, MULTIANEWARRAY = 0xc5, IFNULL = 0xc6;
    public static final int IFNONNULL = 0xc7, GOTO_W = 0xc8, JSR_W = 0xc9;

    /** Lengths of opcodes 0x00 to 0xc9; 0 for tableswitch, lookupswitch and wide (computed). */
    private static final String LENGTHS =
          "1111111111111111" // 0x00
        + "2323322222111111" // 0x10
        + "1111111111111111" // 0x20
        + "1111112222211111" // 0x30
        + "1111111111111111" // 0x40
        + "1111111111111111" // 0x50
        + "1111111111111111" // 0x60
        + "1111111111111111" // 0x70
        + "1111311111111111" // 0x80
        + "1111111113333333" // 0x90
        + "3333333332001111" // 0xa0
        + "1133333335532311" // 0xb0
        + "3311043355";      // 0xc0

    /**
     * Column "branches": the instructions with one branch target besides the next
     * instruction, x with a 16-bit offset (if<cond>, if_icmp<cond>, if_acmp<cond>, goto,
     * ifnull, ifnonnull), w with a 32-bit one (goto_w); neither jsr nor the switches.
     */
    private static final String BRANCHES =
          "................" // 0x00
        + "................" // 0x10
        + "................" // 0x20
        + "................" // 0x30
        + "................" // 0x40
        + "................" // 0x50
        + "................" // 0x60
        + "................" // 0x70
        + "................" // 0x80
        + ".........xxxxxxx" // 0x90
        + "xxxxxxxx........" // 0xa0
        + "................" // 0xb0
        + "......xxw.";      // 0xc0

    /**
     * Column "compiled inline": translated without a call that returns to the code (a check
     * that fails calls an entry that throws and never comes back): local, constant and stack
     * operations, int arithmetic but division, the inline long operations, primitive and
     * reference array loads, array stores but aastore, array lengths, instance fields,
     * branches, switches and returns. Static fields (their class may need initialising),
     * aastore, division, floating point, allocation, type checks, monitors and invocations
     * may call.
     */
    private static final String INLINE =
          "xxxxxxxxxxxxxxxx" // 0x00
        + "xx...xxxxxxxxxxx" // 0x10
        + "xxxxxxxxxxxxxxxx" // 0x20
        + "xxxxxxxxxxxxxxxx" // 0x30
        + "xxxxxxxxxxxxxxxx" // 0x40
        + "xxx.xxxxxxxxxxxx" // 0x50
        + "xx..xx..xx......" // 0x60
        + "....xx..xxxxxxxx" // 0x70
        + "xxxxxx..x......." // 0x80
        + ".xxxx....xxxxxxx" // 0x90
        + "xxxxxxxx..xxxxxx" // 0xa0
        + "xx..xx........x." // 0xb0
        + "......xx..";      // 0xc0

    /**
     * Column "never calls": translated without any call site even in a method without a frame
     * (LeafScan): int constants and null, pool constants, int and reference locals (aload_0
     * only of an instance method), int arithmetic but division, fields, int compares and goto
     * (forward only), and int, reference and void returns.
     */
    private static final String LEAF =
          "xxxxxxxxx......." // 0x00
        + "xxxx.x...xxxxx.." // 0x10
        + "..........xxxx.." // 0x20
        + "......x...xxxxx." // 0x30
        + "............xxx." // 0x40
        + ".......x.x......" // 0x50
        + "x...x...x......." // 0x60
        + "....x...x.x.x.x." // 0x70
        + "x.x.x..........." // 0x80
        + ".xxx.....xxxxxxx" // 0x90
        + "xxxxx..x....x..." // 0xa0
        + "xx..xx.........." // 0xb0
        + "..........";      // 0xc0

    /** Static members only. */
    private Bytecode() {
    }

    /** The mark of op in the column, '.' for none (opcodes past the table have none). */
    private static char mark(String column, int op) {
        return op >= 0 && op < column.length() ? column.charAt(op) : '.';
    }

    /** True when op has an x in the column. */
    private static boolean in(String column, int op) {
        return mark(column, op) == 'x';
    }

    /** True for the branches: goto_w and those with a 16-bit offset (column "branches"). */
    public static boolean isBranch(int op) {
        return mark(BRANCHES, op) != '.';
    }

    /** True when op is translated without a call that returns (column "compiled inline"). */
    public static boolean isInline(int op) {
        return in(INLINE, op);
    }

    /** True for the instructions translated without any call site (column "never calls"). */
    public static boolean neverCalls(int op) {
        return in(LEAF, op);
    }

    /** The unsigned 16-bit big-endian value at p. */
    public static int u2(byte[] code, int p) {
        return (code[p] & 0xff) << 8 | (code[p + 1] & 0xff);
    }

    /** The signed 16-bit big-endian value at p. */
    public static int s2(byte[] code, int p) {
        return (short) u2(code, p);
    }

    /** The 32-bit big-endian value at p. */
    public static int s4(byte[] code, int p) {
        return (code[p] << 24) | (code[p + 1] & 0xff) << 16 | (code[p + 2] & 0xff) << 8
                | (code[p + 3] & 0xff);
    }

    /**
     * Length of the instruction at p of code whose first instruction is at base, or -1 when it
     * runs past end; 1 for an opcode past the table.
     */
    public static int length(byte[] code, int p, int base, int end) {
        int op = code[p] & 0xff;
        int n;
        if (op == TABLESWITCH || op == LOOKUPSWITCH) {
            int q = base + ((p - base + 4) & ~3);
            if (q + 12 > end) {
                return -1;
            }
            boolean table = op == TABLESWITCH;
            long count = table ? (long) s4(code, q + 8) - s4(code, q + 4) + 1 : s4(code, q + 4);
            long last = table ? q + 12 + 4 * count : q + 8 + 8 * count;
            if (count < 0 || last > end) {
                return -1;
            }
            n = (int) (last - p);
        } else if (op == WIDE) {
            if (p + 1 >= end) {
                return -1;
            }
            n = (code[p + 1] & 0xff) == IINC ? 6 : 4;
        } else {
            n = op < LENGTHS.length() ? LENGTHS.charAt(op) - '0' : 1;
        }
        return p + n > end ? -1 : n;
    }

    /**
     * Length of the instruction at p of unchecked code whose first instruction is at base, or
     * the rest of the code when it runs past the end, so that a scan always advances and ends.
     */
    public static int step(byte[] code, int p, int base) {
        int n = length(code, p, base, code.length);
        return n > 0 ? n : code.length - p;
    }

    /**
     * The local the store at p writes (istore to astore, their _n forms and their wide forms),
     * or -1 for any other instruction; localWords tells how many it writes from there.
     */
    public static int storedLocal(byte[] code, int p) {
        int op = code[p] & 0xff;
        if (op >= ISTORE && op <= ASTORE) {
            return code[p + 1] & 0xff;
        }
        if (op >= ISTORE_0 && op <= ASTORE_3) {
            return (op - ISTORE_0) & 3;
        }
        if (op == WIDE) {
            int sub = code[p + 1] & 0xff;
            if (sub >= ISTORE && sub <= ASTORE) {
                return u2(code, p + 2);
            }
        }
        return -1;
    }

    /** Locals a load or store op moves: 2 for the long and double forms, else 1. */
    public static int localWords(int op) {
        int kind = op >= ILOAD_0 && op <= ALOAD_3 ? (op - ILOAD_0) >> 2
                : op >= ISTORE_0 && op <= ASTORE_3 ? (op - ISTORE_0) >> 2
                : op >= ILOAD && op <= ALOAD ? op - ILOAD
                : op >= ISTORE && op <= ASTORE ? op - ISTORE : 0;
        // kinds: 0 int, 1 long, 2 float, 3 double, 4 reference
        return kind == 1 || kind == 3 ? 2 : 1;
    }

    /**
     * Offset from p of the branch at p (column "branches"), 0 for any other instruction (the
     * switches and jsr included).
     */
    public static int branchOffset(byte[] code, int p) {
        char width = mark(BRANCHES, code[p] & 0xff);
        return width == 'x' ? s2(code, p + 1) : width == 'w' ? s4(code, p + 1) : 0;
    }

    /** Targets of the tableswitch or lookupswitch at pc of verified code, the default included. */
    public static int switchTargets(byte[] code, int pc) {
        int q = (pc + 4) & ~3;
        return 1 + ((code[pc] & 0xff) == TABLESWITCH ? s4(code, q + 8) - s4(code, q + 4) + 1
                : s4(code, q + 4));
    }

    /** Offset from pc of target i of the switch at pc: 0 the default, from 1 the cases in order. */
    public static int switchOffset(byte[] code, int pc, int i) {
        int q = (pc + 4) & ~3;
        if (i == 0) {
            return s4(code, q);
        }
        return s4(code, (code[pc] & 0xff) == TABLESWITCH ? q + 8 + 4 * i : q + 4 + 8 * i);
    }

    /** Key of case i (from 1) of the switch at pc. */
    public static int switchKey(byte[] code, int pc, int i) {
        int q = (pc + 4) & ~3;
        return (code[pc] & 0xff) == TABLESWITCH ? s4(code, q + 4) + i - 1 : s4(code, q + 8 * i);
    }
}

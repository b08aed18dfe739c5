/*
 * Instruction lengths of Java bytecode, enough for the class-order scan to step through a
 * static initialiser. Malformed code never loops: every step is at least one byte.
 */
package com.zelk.imagebuilder;

public final class Bytecodes {
    /** Lengths of opcodes 0x00 to 0xc9 (0 for the switches and wide, which are computed). */
    private static final String LENGTHS =
        "1111111111111111" + "2323322222111111" + "1111111111111111" + "1111112222211111"
        + "1111111111111111" + "1111111111111111" + "1111111111111111" + "1111111111111111"
        + "1111311111111111" + "1111111113333333" + "3333333332001111" + "1133333335532311"
        + "3311043355";

    /** Static helpers only. */
    private Bytecodes() {
    }

    /** Length of the instruction at p in code whose first instruction is at base. */
    public static int length(byte[] code, int p, int base) {
        int op = code[p] & 0xff;
        if (op == 0xaa || op == 0xab) {
            int q = base + ((p - base + 4) & ~3);
            if (q + 12 > code.length) {
                return code.length - p;
            }
            if (op == 0xaa) {
                long count = (long) s4(code, q + 8) - s4(code, q + 4) + 1;
                return (int) Math.max(1, Math.min(code.length - p, q + 12 + 4 * count - p));
            }
            long pairs = s4(code, q + 4);
            return (int) Math.max(1, Math.min(code.length - p, q + 8 + 8 * pairs - p));
        }
        if (op == 0xc4) {
            return p + 1 < code.length && (code[p + 1] & 0xff) == 0x84 ? 6 : 4;
        }
        if (op >= LENGTHS.length()) {
            return 1;
        }
        return Math.max(1, LENGTHS.charAt(op) - '0');
    }

    /** A big-endian 32-bit value. */
    private static int s4(byte[] b, int p) {
        return (b[p] & 0xff) << 24 | (b[p + 1] & 0xff) << 16 | (b[p + 2] & 0xff) << 8 | (b[p + 3] & 0xff);
    }
}

/*
 * Chooses which locals of a method get the callee-saved registers: the locals its loops use
 * most, each use weighing eight times more per loop around it, instead of the first locals in
 * declaration order. Locals no loop uses keep their declaration order after the loop locals,
 * so methods without loops lay out their frames exactly as before. The weights of the first
 * four argument words and of the local at each position go to the frame layout too, which
 * gives a register to an argument that a loop uses more than the last local with one.
 */
package com.zelk.compiler;

final class LocalHomeOrder {
    /** Above this many locals the order is left as declared (the ranking is quadratic). */
    static final int MAX_RANKED = 256;
    /** Loop depth beyond which a use weighs no more. */
    private static final int MAX_DEPTH = 5;

    /** Loop bounds found in the current method: start pc and end pc, pairwise. */
    private int[] loops = new int[16];
    private int loopCount;
    /** Weight of each local beyond the arguments. */
    private int[] weight = new int[16];
    /** Frame position of each local beyond the arguments (handed to the assembler). */
    private int[] position = new int[16];
    /** Weight of the local at each frame position. */
    private int[] positionWeight = new int[16];
    /** Weight of each of the first four argument words. */
    private final int[] argumentWeight = new int[4];
    /** True when the last positions() call weighed the method's uses. */
    private boolean weighed;

    /**
     * Frame positions for the locals of the method whose bytecode the generator is reading:
     * position[n] for local arguments + n, or null to keep declaration order.
     */
    int[] positions(ArmCodeGenerator g, byte[] code, int maxLocals, int arguments) {
        weighed = false;
        int count = maxLocals - arguments;
        if (count < 1 || count > MAX_RANKED) {
            hiddenUseCount = 0;
            return null;
        }
        findLoops(g, code);
        if (loopCount == 0) {
            hiddenUseCount = 0;
            return null;
        }
        if (weight.length < count) {
            weight = new int[count];
            position = new int[count];
            positionWeight = new int[count];
        }
        for (int i = 0; i < count; i++) {
            weight[i] = 0;
        }
        for (int i = 0; i < argumentWeight.length; i++) {
            argumentWeight[i] = 0;
        }
        weighUses(g, code, arguments, count);
        for (int k = 0; k < hiddenUseCount; k++) {
            int local = hiddenLocals[k];
            int n = local - arguments;
            int w = hiddenFactors[k] * (weightAt(hiddenUses[k]) / 8);
            if (n >= 0 && n < count) {
                weight[n] = Math.max(0, weight[n] + w);
            } else if (n < 0 && local < argumentWeight.length) {
                argumentWeight[local] = Math.max(0, argumentWeight[local] + w);
            }
        }
        hiddenUseCount = 0;
        weighed = true;
        boolean moved = false;
        for (int i = 0; i < count; i++) {
            int p = 0;
            for (int j = 0; j < count; j++) {
                if (weight[j] > weight[i] || (weight[j] == weight[i] && j < i)) {
                    p++;
                }
            }
            position[i] = p;
            positionWeight[p] = weight[i];
            moved |= p != i;
        }
        return moved ? position : null;
    }

    /** Reads of the next method's hidden locals: the local and the pc, and their number. */
    private int[] hiddenLocals = new int[4];
    private int[] hiddenUses = new int[4];
    /** How many eighths of a use at its pc each entry adds (negative: takes away). */
    private int[] hiddenFactors = new int[4];
    private int hiddenUseCount;

    /**
     * Counts a read of the next method's hidden local (one the generator adds past the
     * bytecode's) at pc, weighing twice a local's use there: it is read on every iteration.
     */
    void addHiddenUse(int local, int pc) {
        addWeight(local, pc, 16);
    }

    /**
     * Weighs the bytecode's read of local at pc as if it sat one loop further out: the
     * generator makes it only once in many iterations (a chunked loop's bound, read when a
     * chunk ends).
     */
    void discountUse(int local, int pc) {
        addWeight(local, pc, -7);
    }

    /** Records factor eighths of a use of local at pc for the next positions() call. */
    private void addWeight(int local, int pc, int factor) {
        if (hiddenUseCount == hiddenUses.length) {
            int[] grown = new int[2 * hiddenUses.length];
            System.arraycopy(hiddenUses, 0, grown, 0, hiddenUseCount);
            hiddenUses = grown;
            grown = new int[2 * hiddenLocals.length];
            System.arraycopy(hiddenLocals, 0, grown, 0, hiddenUseCount);
            hiddenLocals = grown;
            grown = new int[2 * hiddenFactors.length];
            System.arraycopy(hiddenFactors, 0, grown, 0, hiddenUseCount);
            hiddenFactors = grown;
        }
        hiddenLocals[hiddenUseCount] = local;
        hiddenFactors[hiddenUseCount] = factor;
        hiddenUses[hiddenUseCount++] = pc;
    }

    /** Weights of argument words 0-3 from the last positions() call, or null (no loops). */
    int[] argumentWeights() {
        return weighed ? argumentWeight : null;
    }

    /** Weight of the local at each frame position from the last positions() call, or null. */
    int[] positionWeights() {
        return weighed ? positionWeight : null;
    }

    /** Records every backward branch as a loop from its target to itself. */
    private void findLoops(ArmCodeGenerator g, byte[] code) {
        loopCount = 0;
        int p = 0;
        while (p < code.length) {
            int offset = Bytecode.branchOffset(code, p);
            if (offset < 0) {
                if (2 * loopCount + 2 > loops.length) {
                    int[] grown = new int[loops.length * 2];
                    System.arraycopy(loops, 0, grown, 0, loops.length);
                    loops = grown;
                }
                loops[2 * loopCount] = p + offset;
                loops[2 * loopCount + 1] = p;
                loopCount++;
            }
            p += g.instructionLength(p);
        }
    }

    /** Adds the weight of every load, store and increment of a local (the first four argument words too). */
    private void weighUses(ArmCodeGenerator g, byte[] code, int arguments, int count) {
        int p = 0;
        while (p < code.length) {
            int op = code[p] & 0xFF;
            int index = -1;
            int words = Bytecode.localWords(op == Bytecode.WIDE ? code[p + 1] & 0xFF : op);
            if ((op >= Bytecode.ILOAD && op <= Bytecode.ALOAD)
                    || (op >= Bytecode.ISTORE && op <= Bytecode.ASTORE) || op == Bytecode.IINC) {
                index = code[p + 1] & 0xFF;
            } else if (op >= Bytecode.ILOAD_0 && op <= Bytecode.ALOAD_3) {
                index = (op - Bytecode.ILOAD_0) & 3;
            } else if (op >= Bytecode.ISTORE_0 && op <= Bytecode.ASTORE_3) {
                index = (op - Bytecode.ISTORE_0) & 3;
            } else if (op == Bytecode.WIDE) {
                index = Bytecode.u2(code, p + 2);
            }
            if (index >= 0) {
                int w = weightAt(p);
                for (int k = 0; k < words; k++) {
                    int n = index + k - arguments;
                    if (n >= 0 && n < count && weight[n] <= Integer.MAX_VALUE - w) {
                        weight[n] += w;
                    } else if (n < 0 && index + k < argumentWeight.length
                            && argumentWeight[index + k] <= Integer.MAX_VALUE - w) {
                        argumentWeight[index + k] += w;
                    }
                }
            }
            p += g.instructionLength(p);
        }
    }

    /** Weight of a use at p: 0 outside loops, 8 to the power of the loops around it. */
    private int weightAt(int p) {
        int depth = 0;
        for (int i = 0; i < loopCount; i++) {
            if (loops[2 * i] <= p && p <= loops[2 * i + 1]) {
                depth++;
            }
        }
        if (depth > MAX_DEPTH) {
            depth = MAX_DEPTH;
        }
        return depth == 0 ? 0 : 1 << (3 * depth);
    }
}

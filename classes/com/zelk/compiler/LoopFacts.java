/*
 * Non-null facts about reference locals that hold throughout a loop, so that the checks made
 * once before the loop are not repeated in every iteration. A loop is the bytecode range from
 * the target of a backward branch to the last branch back to it. A local is known non-null
 * everywhere in the range when it is known non-null on every edge that enters the range from
 * outside and nothing in the range stores to it. Edges from before the range are seen as the
 * generator compiles them (branches and the fall-through into the loop's first instruction);
 * a loop that can be entered in any other way (a branch from after it, an exception handler
 * inside it whose protected code is not, a subroutine) gets no facts. Two loops that overlap
 * without nesting also give the range that joins them.
 */
package com.zelk.compiler;

final class LoopFacts {
    /** Locals beyond this index never carry facts (one bit each in a long). */
    static final int MAX_LOCALS = 64;

    /** Per loop: first pc, last branch pc, locals stored inside, facts on entry, usable. */
    private int[] start = new int[8];
    private int[] end = new int[8];
    private long[] stored = new long[8];
    private long[] entry = new long[8];
    private boolean[] usable = new boolean[8];
    private int count;

    /** Finds the method's loops and which of them can carry facts. */
    void scan(ArmCodeGenerator g, byte[] code, int[] handlers, int handlerCount) {
        count = 0;
        boolean subroutines = false;
        for (int p = 0; p < code.length; p += g.instructionLength(p)) {
            int op = code[p] & 0xFF;
            subroutines |= op == Bytecode.JSR || op == Bytecode.JSR_W || op == Bytecode.RET
                    || (op == Bytecode.WIDE && (code[p + 1] & 0xFF) == Bytecode.RET);
            int target = p + Bytecode.branchOffset(code, p);
            if (target < p || (target == p && Bytecode.isBranch(code[p] & 0xFF))) {
                addLoop(target, p);
            }
        }
        if (subroutines) {
            count = 0;
            return;
        }
        addUnions();
        for (int i = 0; i < count; i++) {
            usable[i] = true;
            entry[i] = -1L;
            stored[i] = 0;
        }
        for (int p = 0; p < code.length; p += g.instructionLength(p)) {
            markStore(code, p);
            markEntriesFromAfter(g, code, p);
        }
        for (int e = 0; e < handlerCount; e++) {
            int from = handlers[4 * e];
            int to = handlers[4 * e + 1];
            int handler = handlers[4 * e + 2];
            for (int i = 0; i < count; i++) {
                int limit = end[i] + g.instructionLength(end[i]);
                if (handler >= start[i] && handler <= end[i] && (from < start[i] || to > limit)) {
                    usable[i] = false;
                }
            }
        }
    }

    /** Most ranges one method gets from joining loops that overlap. */
    static final int MAX_UNIONS = 16;

    /**
     * Two loops that overlap without one holding the other (the increment of an inner scan
     * loop laid out just before the outer loop's first instruction, which the outer back branch
     * then enters from after) also make one range from the first's start to the second's end.
     * That range's only entries are the outer ones, so it may keep facts that neither loop
     * keeps alone; each range is judged on its own, so the narrower ones lose nothing.
     */
    private void addUnions() {
        int added = 0;
        for (int i = 0; i < count && added < MAX_UNIONS; i++) {
            for (int j = 0; j < count && added < MAX_UNIONS; j++) {
                if (start[i] < start[j] && start[j] <= end[i] && end[i] < end[j]
                        && !hasRange(start[i], end[j])) {
                    addRange(start[i], end[j]);
                    added++;
                }
            }
        }
    }

    /** True when a range [first, last] is already known. */
    private boolean hasRange(int first, int last) {
        for (int i = 0; i < count; i++) {
            if (start[i] == first && end[i] == last) {
                return true;
            }
        }
        return false;
    }

    /** Adds a loop, or widens the one that starts at the same pc. */
    private void addLoop(int first, int last) {
        for (int i = 0; i < count; i++) {
            if (start[i] == first) {
                if (last > end[i]) {
                    end[i] = last;
                }
                return;
            }
        }
        addRange(first, last);
    }

    /** Appends the range [first, last]. */
    private void addRange(int first, int last) {
        if (count == start.length) {
            start = grow(start);
            end = grow(end);
            long[] s = new long[2 * count];
            long[] e = new long[2 * count];
            boolean[] u = new boolean[2 * count];
            System.arraycopy(stored, 0, s, 0, count);
            System.arraycopy(entry, 0, e, 0, count);
            System.arraycopy(usable, 0, u, 0, count);
            stored = s;
            entry = e;
            usable = u;
        }
        start[count] = first;
        end[count] = last;
        count++;
    }

    /** A copy of a twice longer array. */
    private static int[] grow(int[] a) {
        int[] b = new int[2 * a.length];
        System.arraycopy(a, 0, b, 0, a.length);
        return b;
    }

    /** Records a store to a local at p in every loop around p. */
    private void markStore(byte[] code, int p) {
        int index = Bytecode.storedLocal(code, p);
        if (index < 0) {
            return;
        }
        // A two-word store also overwrites the next slot.
        long bits = index < MAX_LOCALS ? 1L << index : 0;
        if (index + 1 < MAX_LOCALS) {
            bits |= 1L << (index + 1);
        }
        for (int i = 0; i < count; i++) {
            if (p >= start[i] && p <= end[i]) {
                stored[i] |= bits;
            }
        }
    }

    /** A loop entered by a branch or switch from after its range carries nothing. */
    private void markEntriesFromAfter(ArmCodeGenerator g, byte[] code, int p) {
        int op = code[p] & 0xFF;
        if (op == Bytecode.TABLESWITCH || op == Bytecode.LOOKUPSWITCH) {
            int n = Bytecode.switchTargets(code, p);
            for (int k = 0; k < n; k++) {
                markTarget(p, p + Bytecode.switchOffset(code, p, k));
            }
        } else if (Bytecode.isBranch(op)) {
            markTarget(p, p + Bytecode.branchOffset(code, p));
        }
    }

    /** Disqualifies the loops that the edge p -> target enters from after their range. */
    private void markTarget(int p, int target) {
        for (int i = 0; i < count; i++) {
            if (p > end[i] && target >= start[i] && target <= end[i]) {
                usable[i] = false;
            }
        }
    }

    /** True when some loop starts at pc. */
    boolean startsLoop(int pc) {
        for (int i = 0; i < count; i++) {
            if (start[i] == pc) {
                return true;
            }
        }
        return false;
    }

    /**
     * An edge from pc from to target with the given non-null locals (bit n for local n): the
     * loops it enters from before their range keep only those facts.
     */
    void enter(int from, int target, long nonNull) {
        for (int i = 0; i < count; i++) {
            if (from < start[i] && target >= start[i] && target <= end[i]) {
                entry[i] &= nonNull;
            }
        }
    }

    /** True when an edge from pc from to target enters some loop from before it. */
    boolean entersLoop(int from, int target) {
        for (int i = 0; i < count; i++) {
            if (from < start[i] && target >= start[i] && target <= end[i]) {
                return true;
            }
        }
        return false;
    }

    /** Locals known non-null at pc because a loop around it keeps them (bit n for local n). */
    long nonNullAt(int pc) {
        long facts = 0;
        for (int i = 0; i < count; i++) {
            if (usable[i] && pc >= start[i] && pc <= end[i]) {
                facts |= entry[i] & ~stored[i];
            }
        }
        return facts;
    }
}

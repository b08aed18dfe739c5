/*
 * Bounds facts of counted loops: in a loop shaped "goto cond; body: ...; iinc i 1; cond: iload
 * i; <bound>; if_icmplt body", where the bound is "aload a; arraylength" or a local n that is
 * the length of array local a, every index a[i] in the body before the increment is in
 * bounds, so its check is left out. The proof, from the bytecode alone:
 * - i < bound on entry to the body: the only edge into the body is the back branch that
 *   compared them (nothing falls into it, no other branch, switch or handler reaches it);
 * - bound <= a.length: a is not stored in the loop (arraylength form), or a's one store in the
 *   method is "iload n; newarray" (or a multianewarray whose first count is n) and n is never
 *   stored (nor is either an argument, whose value comes from the caller);
 * - i >= 0: the increment is the only store to i in the loop, no inner loop repeats it, and
 *   every edge into the loop comes from before it (no switch among them) and lands after the
 *   increment, so the increment only runs after i < bound was checked (i + 1 cannot
 *   overflow); the generator confirms that i is a non-negative constant on each entry edge
 *   as it compiles them, before the body.
 * A loop counting down, "aload a; arraylength; iconst_1; isub; istore i; goto cond; body: ...;
 * iinc i -1; cond: iload i; ifge body", keeps every a[i] of its body before the decrement in
 * bounds too: i >= 0 on entry to the body (only the back branch reaches it), i starts at
 * a.length - 1 (the goto behind its store is the only edge into the loop, and no edge reaches
 * that sequence) and only ever decreases (the decrement is the only store to i in the loop,
 * no inner loop repeats it), and a is not stored in the loop.
 * Any handler inside the loop, any other edge into the body or any store the rules do not
 * allow leaves the loop without facts.
 * A counted loop up to a local n (or a constant) that is not stored in it, whose arrays a
 * (read as "aload a; iload i") are not stored in it either, is compiled twice: a guard at
 * its goto sends control to the plain copy unless i >= 0, and, for every such a, a is not
 * null and n <= a.length; the copy after a passing guard keeps every a[i] of the body before
 * the increment in bounds. n, a and the length cannot change inside the loop, and nothing
 * enters it but through the goto (no branch from outside, no handler, no handler range
 * starting or ending inside), so what the guard saw holds on every iteration.
 */
package com.zelk.compiler;

final class CountedLoops {
    /** Per fact: body pc, increment pc, back branch pc, index local, array local. */
    private int[] body = new int[8];
    private int[] increment = new int[8];
    private int[] last = new int[8];
    private int[] index = new int[8];
    private int[] array = new int[8];
    private int count;

    /**
     * Work arrays of one scan: instruction starts, branch edges into each pc (counted up to 2,
     * all this scan asks: none, one, more), stores. The first two are only made for a method
     * with a backward if_icmplt or ifge, and only as long as its scan lasts: a method of tens
     * of kilobytes of bytecode would otherwise keep several times its size for the whole run.
     */
    private static final int WORK_SIZE = 64;
    private int[] starts = new int[WORK_SIZE];
    private int startCount;
    private byte[] edgesInto = new byte[WORK_SIZE];
    private int[] storeCount = new int[16];
    private int[] storePc = new int[16];
    /** Per fact: false once an entry edge came without i known non-negative. */
    private boolean[] entryChecked = new boolean[8];
    /** Per fact: the loop counts down (its entry value is proven by the bytecode alone). */
    private boolean[] down = new boolean[8];
    /** Per fact: the guarded loop whose checked-once copy it holds in, or -1 for always. */
    private int[] guard = new int[8];

    /** Most arrays one guard checks. */
    static final int GUARD_ARRAYS = 4;
    /** Largest loop (bytecode bytes from its goto to the end) compiled twice. */
    static final int GUARD_LIMIT = 400;
    /** Per guarded loop: goto pc, end pc (after the back branch), index, bound local or -1. */
    private int[] guardStart = new int[4];
    private int[] guardEnd = new int[4];
    private int[] guardIndex = new int[4];
    private int[] guardBound = new int[4];
    /** Per guarded loop: the constant bound (bound local -1), the arrays (-1 past the last). */
    private int[] guardConstant = new int[4];
    /** Per guarded loop: the local it steps by, or -1 for a step of 1. */
    private int[] guardStep = new int[4];
    private int[] guardArrays = new int[4 * GUARD_ARRAYS];
    private int guardCount;
    /** The guarded loop whose checked-once copy is being compiled, or -1. */
    private int fastCopy = -1;

    /** Finds the counted loops of a method and the (index, array) pairs they keep in bounds. */
    void scan(GeneratorState g, byte[] code, int[] handlers, int handlerCount, int arguments,
            int maxLocals) {
        count = 0;
        guardCount = 0;
        fastCopy = -1;
        chunkCount = 0;
        if (!prepare(g, code, maxLocals)) {
            return;
        }
        for (int e = 0; e < handlerCount; e++) {
            int h = handlers[4 * e + 2];
            if (h >= 0 && h < code.length) {
                edgesInto[h] = 2;
            }
        }
        for (int k = 3; k < startCount; k++) {
            int e = starts[k];
            int op = code[e] & 0xFF;
            if (op != Bytecode.IF_ICMPLT && op != Bytecode.IFGE) {
                continue;
            }
            int s = e + Bytecode.s2(code, e + 1);
            if (s < e && op == Bytecode.IF_ICMPLT) {
                loop(g, code, k, s, handlers, handlerCount, arguments, maxLocals);
            } else if (s < e) {
                loopDown(code, k, s, handlers, handlerCount, maxLocals);
            }
        }
        dropOuterGuards();
        for (int k = 3; k < startCount; k++) {
            int e = starts[k];
            if ((code[e] & 0xFF) == Bytecode.IF_ICMPLT) {
                int s = e + Bytecode.s2(code, e + 1);
                if (s < e) {
                    chunked(code, k, s, handlers, handlerCount, maxLocals);
                }
            }
        }
        if (starts.length > WORK_SIZE) {
            starts = new int[WORK_SIZE];
        }
        if (edgesInto.length > WORK_SIZE) {
            edgesInto = new byte[WORK_SIZE];
        }
        startCount = 0;
    }

    /**
     * Counts the stores to each local; for a method with a backward if_icmplt or ifge (the back
     * branches of counted loops), also lists the instruction starts and counts the branch and
     * switch edges into every pc. Returns whether the method has such a branch.
     */
    private boolean prepare(GeneratorState g, byte[] code, int maxLocals) {
        if (storeCount.length < maxLocals + 1) {
            storeCount = new int[maxLocals + 1];
            storePc = new int[maxLocals + 1];
        }
        for (int i = 0; i <= maxLocals; i++) {
            storeCount[i] = 0;
            storePc[i] = -1;
        }
        startCount = 0;
        boolean loops = false;
        for (int p = 0; p < code.length; p += g.instructionLength(p)) {
            markStore(code, p, maxLocals);
            int op = code[p] & 0xFF;
            loops |= (op == Bytecode.IF_ICMPLT || op == Bytecode.IFGE) && code[p + 1] < 0;
        }
        if (!loops) {
            return false;
        }
        if (edgesInto.length < code.length + 1) {
            edgesInto = new byte[code.length + 1];
        }
        for (int i = 0; i <= code.length; i++) {
            edgesInto[i] = 0;
        }
        for (int p = 0; p < code.length; p += g.instructionLength(p)) {
            if (startCount == starts.length) {
                int[] b = new int[2 * starts.length];
                System.arraycopy(starts, 0, b, 0, startCount);
                starts = b;
            }
            starts[startCount++] = p;
            int op = code[p] & 0xFF;
            if (op == Bytecode.TABLESWITCH || op == Bytecode.LOOKUPSWITCH) {
                int n = Bytecode.switchTargets(code, p);
                for (int k = 0; k < n; k++) {
                    edge(code, p + Bytecode.switchOffset(code, p, k));
                }
            } else if (Bytecode.isBranch(op)) {
                edge(code, p + Bytecode.branchOffset(code, p));
            } else if (op == Bytecode.JSR || op == Bytecode.JSR_W || op == Bytecode.RET
                    || (op == Bytecode.WIDE && (code[p + 1] & 0xFF) == Bytecode.RET)) {
                // Methods with subroutines get no facts at all.
                edgesInto[code.length] = 1;
            }
        }
        return true;
    }

    /** How many instructions of the scanned method store to local n (0 past its locals). */
    int storesTo(int n) {
        return n < storeCount.length ? storeCount[n] : 0;
    }

    /** Counts one edge into target (a target outside the code poisons the method). */
    private void edge(byte[] code, int target) {
        int t = target >= 0 && target < code.length ? target : code.length;
        if (edgesInto[t] < 2) {
            edgesInto[t]++;
        }
    }

    /** Counts a store to a local at pc p (a two-word store writes two slots). */
    private void markStore(byte[] code, int p, int maxLocals) {
        int local = writtenLocal(code, p);
        int words = writtenWords(code, p);
        for (int w = 0; local >= 0 && w < words && local + w < maxLocals; w++) {
            storeCount[local + w]++;
            storePc[local + w] = p;
        }
    }

    /** The local a store or an increment (wide or not) at p writes, or -1. */
    private static int writtenLocal(byte[] code, int p) {
        int op = code[p] & 0xFF;
        if (op == Bytecode.IINC) {
            return code[p + 1] & 0xFF;
        }
        if (op == Bytecode.WIDE && (code[p + 1] & 0xFF) == Bytecode.IINC) {
            return Bytecode.u2(code, p + 2);
        }
        return Bytecode.storedLocal(code, p);
    }

    /** Locals the store or increment at p writes from writtenLocal on. */
    private static int writtenWords(byte[] code, int p) {
        int op = code[p] & 0xFF;
        return Bytecode.localWords(op == Bytecode.WIDE ? code[p + 1] & 0xFF : op);
    }

    /** The int constant an instruction pushes, or -1 for any other instruction. */
    private static int constantAt(byte[] code, int p) {
        int op = code[p] & 0xFF;
        if (op >= Bytecode.ICONST_0 && op <= Bytecode.ICONST_5) {
            return op - Bytecode.ICONST_0;
        }
        if (op == Bytecode.BIPUSH) {
            return code[p + 1];
        }
        if (op == Bytecode.SIPUSH) {
            return Bytecode.s2(code, p + 1);
        }
        return -1;
    }

    /** Local read by a one-word load of the given kind (0 int, 4 reference) at p, or -1. */
    private static int loadedLocal(byte[] code, int p, int kind) {
        int op = code[p] & 0xFF;
        if (op == Bytecode.ILOAD + kind) {
            return code[p + 1] & 0xFF;
        }
        if (op >= Bytecode.ILOAD_0 + 4 * kind && op <= Bytecode.ILOAD_3 + 4 * kind) {
            return op - Bytecode.ILOAD_0 - 4 * kind;
        }
        return -1;
    }

    /** Examines the loop whose back branch is instruction k, to body pc s. */
    private void loop(GeneratorState g, byte[] code, int k, int s, int[] handlers,
            int handlerCount, int arguments, int maxLocals) {
        int e = starts[k];
        if (edgesInto[code.length] != 0 || edgesInto[s] != 1 || edgesInto[e] != 0) {
            return;
        }
        int before = previous(s);
        if (before < 0 || (code[starts[before]] & 0xFF) != Bytecode.GOTO) {
            return;
        }
        for (int h = 0; h < handlerCount; h++) {
            int at = handlers[4 * h + 2];
            if (at >= s && at <= e) {
                return;
            }
        }
        int boundArray = -1;
        int boundLength = -1;
        int cond;
        if ((code[starts[k - 1]] & 0xFF) == Bytecode.ARRAYLENGTH) {
            boundArray = loadedLocal(code, starts[k - 2], 4);
            cond = k - 3;
            if (boundArray < 0 || edgesInto[starts[k - 1]] != 0
                    || edgesInto[starts[k - 2]] != 0) {
                return;
            }
        } else {
            boundLength = loadedLocal(code, starts[k - 1], 0);
            cond = k - 2;
            if ((boundLength < 0 && constantAt(code, starts[k - 1]) < 0)
                    || edgesInto[starts[k - 1]] != 0) {
                return;
            }
        }
        int i = loadedLocal(code, starts[cond], 0);
        if (i < 0 || i >= maxLocals || i >= 64) {
            return;
        }
        int p = onlyStep(code, s, e, i, 1);
        if (p < 0) {
            // A step by a local: "iload i; iload d; iadd; istore i" (either order), guarded
            // only, as i + d may overflow unless the guard proves n + d does not.
            int q = strideStep(code, s, e, i);
            int d = q < 0 ? -1 : strideLocal;
            if (d < 0 || boundLength < 0 || !entriesLandAfter(code, s, e, q, -1)
                    || !notRepeated(code, s, e, q) || storedBetween(code, s, e, d)) {
                return;
            }
            guarded(code, starts[before], s, q, e, i, boundLength, 0, handlers, handlerCount,
                    0);
            if (guardCount > 0 && guardStart[guardCount - 1] == starts[before]) {
                guardStep[guardCount - 1] = d;
            }
            return;
        }
        if (!entriesLandAfter(code, s, e, p, -1) || !notRepeated(code, s, e, p)) {
            return;
        }
        if (boundArray >= 0) {
            if (!storedBetween(code, s, e, boundArray)) {
                add(s, p, e, i, boundArray);
            }
            return;
        }
        long proven = 0;
        for (int a = arguments; a < maxLocals && boundLength >= 0; a++) {
            if (lengthLocal(code, a, arguments, maxLocals) == boundLength) {
                add(s, p, e, i, a);
                if (a < 64) {
                    proven |= 1L << a;
                }
            }
        }
        guarded(code, starts[before], s, p, e, i, boundLength,
                boundLength >= 0 ? 0 : constantAt(code, starts[k - 1]), handlers, handlerCount,
                proven);
    }

    /**
     * Records the loop from the goto at g (body s, increment p, back branch e, index i) as
     * guarded when it qualifies: bound local n (or constant c when n is -1) not stored in it,
     * only entered through g, no handler range edge inside, and some array local read as
     * "aload a; iload i" before the increment, not stored in it, not among proven (bit a).
     */
    private void guarded(byte[] code, int g, int s, int p, int e, int i, int n, int c,
            int[] handlers, int handlerCount, long proven) {
        int end = e + 3;
        int target = g + Bytecode.s2(code, g + 1);
        if (target <= p || target > e || end - g > GUARD_LIMIT || (n >= 0 && storedBetween(code, g, e, n))
                || !onlyEnteredAt(code, g, e)) {
            return;
        }
        for (int h = 0; h < handlerCount; h++) {
            int from = handlers[4 * h];
            int to = handlers[4 * h + 1];
            int at = handlers[4 * h + 2];
            if ((from > g && from < end) || (to > g && to < end) || (at >= g && at < end)) {
                return;
            }
        }
        int found = 0;
        int[] arrays = new int[GUARD_ARRAYS];
        for (int k = 0; k + 1 < startCount && found < GUARD_ARRAYS; k++) {
            int q = starts[k];
            if (q < s || starts[k + 1] >= p) {
                continue;
            }
            int a = loadedLocal(code, q, 4);
            if (a < 0 || loadedLocal(code, starts[k + 1], 0) != i
                    || (a < 64 && (proven & (1L << a)) != 0) || storedBetween(code, g, e, a)
                    || !indexesArray(code, k + 2)) {
                continue;
            }
            boolean seen = false;
            for (int j = 0; j < found; j++) {
                seen |= arrays[j] == a;
            }
            if (!seen) {
                arrays[found++] = a;
            }
        }
        if (found == 0) {
            return;
        }
        if (guardCount == guardStart.length) {
            guardStart = grow(guardStart);
            guardEnd = grow(guardEnd);
            guardIndex = grow(guardIndex);
            guardBound = grow(guardBound);
            guardConstant = grow(guardConstant);
            guardStep = grow(guardStep);
            guardArrays = grow(guardArrays);
        }
        int v = guardCount++;
        guardStart[v] = g;
        guardEnd[v] = end;
        guardIndex[v] = i;
        guardBound[v] = n;
        guardConstant[v] = c;
        guardStep[v] = -1;
        for (int j = 0; j < GUARD_ARRAYS; j++) {
            guardArrays[GUARD_ARRAYS * v + j] = j < found ? arrays[j] : -1;
            if (j < found) {
                add(s, p, e, i, arrays[j]);
                guard[count - 1] = v;
            }
        }
    }

    /** Step local of the last strideStep found. */
    private int strideLocal;

    /**
     * pc of the "iload i" that starts the only store to i in [s, e] when that store is
     * "iload i; iload d; iadd; istore i" or "iload d; iload i; iadd; istore i" (d != i, no
     * edge into the sequence after its start), with d in strideLocal; else -1.
     */
    private int strideStep(byte[] code, int s, int e, int i) {
        int found = -1;
        for (int k = 0; k < startCount; k++) {
            int p = starts[k];
            if (p < s || p > e || !storesTo(code, p, i)) {
                continue;
            }
            if (found >= 0 || k < 3 || storedIntLocal(code, p) != i
                    || (code[starts[k - 1]] & 0xFF) != Bytecode.IADD) {
                return -1;
            }
            int x = loadedLocal(code, starts[k - 3], 0);
            int y = loadedLocal(code, starts[k - 2], 0);
            int d = x == i ? y : y == i ? x : -1;
            if (d < 0 || d == i || starts[k - 3] < s || edgesInto[starts[k - 2]] != 0
                    || edgesInto[starts[k - 1]] != 0 || edgesInto[p] != 0) {
                return -1;
            }
            strideLocal = d;
            found = starts[k - 3];
        }
        return found;
    }

    /**
     * True when the reference and int pushed just before instruction k are an array and its
     * index: the straight-line code from k (constants, loads, int and float arithmetic and
     * narrowing, other array loads) reaches an array load or store that takes them. Anything
     * else, even a call that would take them, says no, so the guard only ever reads the
     * length word of an array.
     */
    private boolean indexesArray(byte[] code, int k) {
        int depth = 2;
        for (int n = 0; n < 16 && k < startCount; n++, k++) {
            int p = starts[k];
            int op = code[p] & 0xFF;
            if (n > 0 && edgesInto[p] != 0) {
                return false;
            }
            if ((op >= Bytecode.IALOAD && op <= Bytecode.SALOAD) && depth == 2) {
                return true;
            }
            if (op >= Bytecode.IASTORE && op <= Bytecode.SASTORE) {
                return depth == (op == Bytecode.LASTORE || op == Bytecode.DASTORE ? 4 : 3);
            }
            if ((op >= Bytecode.ICONST_M1 && op <= Bytecode.ICONST_5) || op == Bytecode.BIPUSH
                    || op == Bytecode.SIPUSH || op == Bytecode.ILOAD || op == Bytecode.FLOAD
                    || op == Bytecode.ALOAD || (op >= Bytecode.ILOAD_0 && op <= Bytecode.ILOAD_3)
                    || (op >= Bytecode.FLOAD_0 && op <= Bytecode.FLOAD_3)
                    || (op >= Bytecode.ALOAD_0 && op <= Bytecode.ALOAD_3)) {
                depth++;
            } else if (op == Bytecode.IALOAD || op == Bytecode.FALOAD
                    || (op >= Bytecode.AALOAD && op <= Bytecode.SALOAD)
                    // the int and float forms of iadd to frem
                    || (op >= Bytecode.IADD && op <= Bytecode.FREM && (op & 1) == 0)
                    || op == Bytecode.ISHL || op == Bytecode.ISHR || op == Bytecode.IUSHR
                    || op == Bytecode.IAND || op == Bytecode.IOR || op == Bytecode.IXOR) {
                depth--;
            } else if (!(op == Bytecode.INEG || op == Bytecode.FNEG || op == Bytecode.I2F
                    || op == Bytecode.F2I
                    || (op >= Bytecode.I2B && op <= Bytecode.I2S))) {
                return false;
            }
            if (depth < 2) {
                return false;
            }
        }
        return false;
    }

    /** True when no branch or switch from outside [g, e] lands in (g, e]. */
    private boolean onlyEnteredAt(byte[] code, int g, int e) {
        for (int k = 0; k < startCount; k++) {
            int from = starts[k];
            if (from >= g && from <= e) {
                continue;
            }
            int op = code[from] & 0xFF;
            if (op == Bytecode.TABLESWITCH || op == Bytecode.LOOKUPSWITCH) {
                int n = Bytecode.switchTargets(code, from);
                for (int j = 0; j < n; j++) {
                    if (lands(from + Bytecode.switchOffset(code, from, j), g + 1, e)) {
                        return false;
                    }
                }
            } else if (Bytecode.isBranch(op)) {
                if (lands(from + Bytecode.branchOffset(code, from), g + 1, e)) {
                    return false;
                }
            }
        }
        return true;
    }

    /** Keeps only innermost guarded loops: a loop compiled twice holds no other. */
    private void dropOuterGuards() {
        for (int v = 0; v < guardCount; v++) {
            for (int w = 0; w < guardCount; w++) {
                if (w != v && guardStart[v] >= 0 && guardStart[w] >= 0
                        && guardStart[w] > guardStart[v] && guardStart[w] < guardEnd[v]) {
                    guardStart[v] = -1;
                }
            }
        }
        for (int f = 0; f < count; f++) {
            if (guard[f] >= 0 && guardStart[guard[f]] < 0) {
                entryChecked[f] = false;
            }
        }
    }

    /** Examines the loop counting down whose "ifge" back branch is instruction k, to body s. */
    private void loopDown(byte[] code, int k, int s, int[] handlers, int handlerCount,
            int maxLocals) {
        int e = starts[k];
        int g = previous(s);
        if (edgesInto[code.length] != 0 || edgesInto[s] != 1 || edgesInto[e] != 0 || g < 5
                || (code[starts[g]] & 0xFF) != Bytecode.GOTO
                || !noHandlerIn(handlers, handlerCount, s, e)) {
            return;
        }
        int i = loadedLocal(code, starts[k - 1], 0);
        if (i < 0 || i >= maxLocals || i >= 64) {
            return;
        }
        int a = loadedLocal(code, starts[g - 5], 4);
        if (a < 0 || storedIntLocal(code, starts[g - 1]) != i
                || (code[starts[g - 2]] & 0xFF) != Bytecode.ISUB
                || (code[starts[g - 3]] & 0xFF) != Bytecode.ICONST_1
                || (code[starts[g - 4]] & 0xFF) != Bytecode.ARRAYLENGTH) {
            return;
        }
        for (int j = g - 4; j <= g; j++) {
            if (edgesInto[starts[j]] != 0) {
                return;
            }
        }
        int p = onlyStep(code, s, e, i, -1);
        if (p < 0 || !entriesLandAfter(code, s, e, p, starts[g]) || !notRepeated(code, s, e, p)
                || storedBetween(code, s, e, a)) {
            return;
        }
        add(s, p, e, i, a);
        down[count - 1] = true;
    }

    /** True when no handler of the method starts in [s, e]. */
    private static boolean noHandlerIn(int[] handlers, int handlerCount, int s, int e) {
        for (int h = 0; h < handlerCount; h++) {
            int at = handlers[4 * h + 2];
            if (at >= s && at <= e) {
                return false;
            }
        }
        return true;
    }

    /** Local an istore at p writes, or -1 for any other instruction. */
    private static int storedIntLocal(byte[] code, int p) {
        int op = code[p] & 0xFF;
        if (op == Bytecode.ISTORE) {
            return code[p + 1] & 0xFF;
        }
        return op >= Bytecode.ISTORE_0 && op <= Bytecode.ISTORE_3 ? op - Bytecode.ISTORE_0 : -1;
    }

    /** Index into starts of the instruction before pc, or -1. */
    private int previous(int pc) {
        int lo = 0;
        int hi = startCount - 1;
        while (lo <= hi) {
            int mid = (lo + hi) >>> 1;
            if (starts[mid] < pc) {
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        return lo - 1 >= 0 && lo < startCount && starts[lo] == pc ? lo - 1 : -1;
    }

    /** pc of the one store to local i in [s, e] when it is "iinc i step", else -1. */
    private int onlyStep(byte[] code, int s, int e, int i, int step) {
        int found = -1;
        for (int k = 0; k < startCount; k++) {
            int p = starts[k];
            if (p < s || p > e) {
                continue;
            }
            int op = code[p] & 0xFF;
            if (storesTo(code, p, i)) {
                if (found >= 0 || op != Bytecode.IINC || code[p + 2] != step) {
                    return -1;
                }
                found = p;
            }
        }
        return found;
    }

    /** True when the instruction at p (wide or not) writes local l; two-word stores write two. */
    private static boolean storesTo(byte[] code, int p, int l) {
        int n = writtenLocal(code, p);
        return n >= 0 && (n == l || (writtenWords(code, p) == 2 && n + 1 == l));
    }

    /** True when local l is written anywhere in [s, e]. */
    private boolean storedBetween(byte[] code, int s, int e, int l) {
        for (int k = 0; k < startCount; k++) {
            int p = starts[k];
            if (p >= s && p <= e && storesTo(code, p, l)) {
                return true;
            }
        }
        return false;
    }

    /**
     * True when every edge from outside [s, e] into it is a branch from before s that lands
     * after p, or, when only >= 0, the branch at only.
     */
    private boolean entriesLandAfter(byte[] code, int s, int e, int p, int only) {
        for (int k = 0; k < startCount; k++) {
            int from = starts[k];
            if ((from >= s && from <= e) || from == only) {
                continue;
            }
            int op = code[from] & 0xFF;
            if (op == Bytecode.TABLESWITCH || op == Bytecode.LOOKUPSWITCH) {
                int n = Bytecode.switchTargets(code, from);
                for (int j = 0; j < n; j++) {
                    if (lands(from + Bytecode.switchOffset(code, from, j), s, e)) {
                        return false;
                    }
                }
            } else if (Bytecode.isBranch(op)) {
                int t = from + Bytecode.branchOffset(code, from);
                if (lands(t, s, e) && (from > e || t <= p || only >= 0)) {
                    return false;
                }
            }
        }
        return true;
    }

    /** True for a target in [s, p]. */
    private static boolean lands(int t, int s, int p) {
        return t >= s && t <= p;
    }

    /** True when no backward branch but the loop's own makes a loop around p inside [s, e]. */
    private boolean notRepeated(byte[] code, int s, int e, int p) {
        for (int k = 0; k < startCount; k++) {
            int from = starts[k];
            int op = code[from] & 0xFF;
            if (!Bytecode.isBranch(op)) {
                continue;
            }
            int t = from + Bytecode.branchOffset(code, from);
            boolean around = t <= p && from >= p;
            boolean enclosing = t <= s && from >= e;
            if (around && !enclosing && from != e) {
                return false;
            }
        }
        return true;
    }

    /**
     * The local whose value is local a's length for good, or -1: a is stored once in the
     * method, by "iload n; newarray" or "iload n; ...; multianewarray" (n the first count),
     * with no branch into that sequence, and n is never stored.
     */
    private int lengthLocal(byte[] code, int a, int arguments, int maxLocals) {
        if (storeCount[a] != 1) {
            return -1;
        }
        int k = previous(storePc[a]);
        int store = code[storePc[a]] & 0xFF;
        if (k < 0 || store != Bytecode.ASTORE && !(store >= Bytecode.ASTORE_0
                && store <= Bytecode.ASTORE_3) || edgesInto[storePc[a]] != 0) {
            return -1;
        }
        int op = code[starts[k]] & 0xFF;
        int counts = op == Bytecode.NEWARRAY || op == Bytecode.ANEWARRAY ? 1
                : op == Bytecode.MULTIANEWARRAY ? code[starts[k] + 3] & 0xFF : 0;
        if (counts < 1 || k < counts || edgesInto[starts[k]] != 0) {
            return -1;
        }
        for (int j = 1; j < counts; j++) {
            if (edgesInto[starts[k - j]] != 0 || loadedLocal(code, starts[k - j], 0) < 0) {
                return -1;
            }
        }
        int n = loadedLocal(code, starts[k - counts], 0);
        return n >= 0 && n < maxLocals && storeCount[n] == 0 ? n : -1;
    }

    /** Appends a fact. */
    private void add(int s, int p, int e, int i, int a) {
        if (count == body.length) {
            body = grow(body);
            increment = grow(increment);
            last = grow(last);
            index = grow(index);
            array = grow(array);
            boolean[] c = new boolean[2 * count];
            System.arraycopy(entryChecked, 0, c, 0, count);
            entryChecked = c;
            boolean[] d = new boolean[2 * count];
            System.arraycopy(down, 0, d, 0, count);
            down = d;
            guard = grow(guard);
        }
        guard[count] = -1;
        body[count] = s;
        entryChecked[count] = true;
        down[count] = false;
        increment[count] = p;
        last[count] = e;
        index[count] = i;
        array[count] = a;
        count++;
    }

    /** A copy of a twice longer array. */
    private static int[] grow(int[] a) {
        int[] b = new int[2 * a.length];
        System.arraycopy(a, 0, b, 0, a.length);
        return b;
    }

    // ---- loops run in chunks ----

    /** Most index units (so iterations) a chunk of a chunked loop runs without a yield point. */
    static final int CHUNK = 1024;
    /** Per chunked loop: goto pc, condition pc, back branch pc, index local. */
    private int[] chunkGoto = new int[4];
    private int[] chunkCond = new int[4];
    private int[] chunkBack = new int[4];
    private int[] chunkIndex = new int[4];
    /** Per chunked loop: bound local, constant and array local (-1 for the forms not used). */
    private int[] chunkBound = new int[4];
    private int[] chunkConstant = new int[4];
    private int[] chunkArray = new int[4];
    /** Per chunked loop: the local it steps by (-1 for iinc by 1), the guard it needs or -1. */
    private int[] chunkStep = new int[4];
    private int[] chunkGuard = new int[4];
    /** Per chunked loop: no instruction of its body calls code that returns to it. */
    private boolean[] chunkCallFree = new boolean[4];
    /** Per chunked loop: pc of an int constant its body stores into an array, or -1. */
    private int[] chunkStoredConstant = new int[4];
    private int chunkCount;

    /**
     * Records the loop whose if_icmplt back branch is instruction k (body s) as run in chunks
     * when a chunk can be bounded: "goto cond; body: ...; step; cond: iload i; <bound>;
     * if_icmplt body", the goto the only edge into cond, the step (iinc i 1, or i += d with d
     * a local the loop does not store, taken only behind a guard that proves d > 0) the only
     * store to i and right before cond, so every iteration advances i by at least 1; the bound
     * a local or array the loop does not store, or a constant; no other backward branch in the
     * loop (innermost), nothing enters it but through the goto, no handler or handler range
     * edge inside. Then i < min(bound, i0 + CHUNK) bounds every chunk by CHUNK iterations.
     */
    private void chunked(byte[] code, int k, int s, int[] handlers, int handlerCount,
            int maxLocals) {
        int e = starts[k];
        int before = previous(s);
        if (edgesInto[code.length] != 0 || edgesInto[s] != 1 || edgesInto[e] != 0
                || before < 0 || (code[starts[before]] & 0xFF) != Bytecode.GOTO) {
            return;
        }
        int g = starts[before];
        int end = e + 3;
        int n = -1;
        int a = -1;
        int c = 0;
        int cond;
        if ((code[starts[k - 1]] & 0xFF) == Bytecode.ARRAYLENGTH) {
            a = loadedLocal(code, starts[k - 2], 4);
            cond = k - 3;
            if (a < 0 || edgesInto[starts[k - 1]] != 0 || edgesInto[starts[k - 2]] != 0
                    || storedBetween(code, g, e, a)) {
                return;
            }
        } else {
            n = loadedLocal(code, starts[k - 1], 0);
            cond = k - 2;
            if (n < 0) {
                c = constantAt(code, starts[k - 1]);
                if (c < 0) {
                    return;
                }
            }
            if (edgesInto[starts[k - 1]] != 0 || (n >= 0 && storedBetween(code, g, e, n))) {
                return;
            }
        }
        int target = g + Bytecode.s2(code, g + 1);
        int i = loadedLocal(code, starts[cond], 0);
        if (i < 0 || i >= maxLocals || i == n || target != starts[cond]
                || edgesInto[target] != 1 || !innermost(code, s, e)
                || !onlyEnteredAt(code, g, e)) {
            return;
        }
        for (int h = 0; h < handlerCount; h++) {
            int from = handlers[4 * h];
            int to = handlers[4 * h + 1];
            int at = handlers[4 * h + 2];
            if ((from > g && from < end) || (to > g && to < end) || (at >= g && at < end)) {
                return;
            }
        }
        int d = -1;
        int p = onlyStep(code, s, e, i, 1);
        if (p >= 0) {
            if (p + 3 != target) {
                return;
            }
        } else {
            int q = strideStep(code, s, e, i);
            d = q < 0 ? -1 : strideLocal;
            int m = q < 0 ? -1 : previous(target);
            if (d < 0 || d == n || starts[m] + instructionBytes(code, starts[m]) != target
                    || storedIntLocal(code, starts[m]) != i || storedBetween(code, g, e, d)) {
                return;
            }
        }
        if (chunkCount == chunkGoto.length) {
            chunkGoto = grow(chunkGoto);
            chunkCond = grow(chunkCond);
            chunkBack = grow(chunkBack);
            chunkIndex = grow(chunkIndex);
            chunkBound = grow(chunkBound);
            chunkConstant = grow(chunkConstant);
            chunkArray = grow(chunkArray);
            chunkStep = grow(chunkStep);
            chunkGuard = grow(chunkGuard);
            chunkStoredConstant = grow(chunkStoredConstant);
            boolean[] f = new boolean[2 * chunkCount];
            System.arraycopy(chunkCallFree, 0, f, 0, chunkCount);
            chunkCallFree = f;
        }
        int v = guardAt(g);
        if (d >= 0 && (v < 0 || guardStep[v] != d)) {
            return;
        }
        int w = chunkCount++;
        chunkGoto[w] = g;
        chunkCond[w] = target;
        chunkBack[w] = e;
        chunkIndex[w] = i;
        chunkBound[w] = n;
        chunkConstant[w] = c;
        chunkArray[w] = a;
        chunkStep[w] = d;
        chunkGuard[w] = v;
        chunkCallFree[w] = callFree(code, s, e);
        chunkStoredConstant[w] = chunkCallFree[w] ? storedConstant(code, s, e) : -1;
    }

    /**
     * pc of the first int constant in [s, e) that is the value of the array store right after
     * it (sieve's "composite[j] = true"), or -1.
     */
    private int storedConstant(byte[] code, int s, int e) {
        for (int k = 0; k + 1 < startCount; k++) {
            int p = starts[k];
            int op = code[p] & 0xFF;
            int next = code[starts[k + 1]] & 0xFF;
            boolean constant = (op >= Bytecode.ICONST_M1 && op <= Bytecode.ICONST_5)
                    || op == Bytecode.BIPUSH || op == Bytecode.SIPUSH;
            if (p >= s && p < e && constant
                    && (next == Bytecode.IASTORE
                            || (next >= Bytecode.BASTORE && next <= Bytecode.SASTORE))
                    && edgesInto[starts[k + 1]] == 0) {
                return p;
            }
        }
        return -1;
    }

    /** pc of the int constant chunked loop w's body stores into an array, or -1. */
    int chunkStoredConstant(int w) {
        return chunkStoredConstant[w];
    }

    /**
     * True when every instruction in [s, e] is translated without a call that returns (the
     * column "compiled inline" of Bytecode).
     */
    private boolean callFree(byte[] code, int s, int e) {
        for (int k = 0; k < startCount; k++) {
            int p = starts[k];
            if (p < s || p > e) {
                continue;
            }
            if (!Bytecode.isInline(code[p] & 0xFF)) {
                return false;
            }
        }
        return true;
    }

    /** True when no instruction of chunked loop w's body calls code that returns to it. */
    boolean chunkCallFree(int w) {
        return chunkCallFree[w];
    }

    /** Bytes of the (not wide) store or increment at p. */
    private static int instructionBytes(byte[] code, int p) {
        int op = code[p] & 0xFF;
        return op == Bytecode.IINC ? 3 : op >= Bytecode.ISTORE && op <= Bytecode.ASTORE ? 2 : 1;
    }

    /** True when no branch or switch in [s, e) leads backward (the loop holds no other). */
    private boolean innermost(byte[] code, int s, int e) {
        for (int k = 0; k < startCount; k++) {
            int from = starts[k];
            if (from < s || from >= e) {
                continue;
            }
            int op = code[from] & 0xFF;
            if (op == Bytecode.TABLESWITCH || op == Bytecode.LOOKUPSWITCH) {
                int m = Bytecode.switchTargets(code, from);
                for (int j = 0; j < m; j++) {
                    if (Bytecode.switchOffset(code, from, j) <= 0) {
                        return false;
                    }
                }
            } else if (Bytecode.isBranch(op) && Bytecode.branchOffset(code, from) <= 0) {
                return false;
            }
        }
        return true;
    }

    /** Number of chunked loops found. */
    int chunkCount() {
        return chunkCount;
    }

    /**
     * The chunked loop whose goto is at pc and runs in chunks in the copy being compiled, or
     * -1: a loop needing a guard runs in chunks only in the guard's checked-once copy.
     */
    int chunkAt(int pc) {
        for (int w = 0; w < chunkCount; w++) {
            if (chunkGoto[w] == pc && (chunkGuard[w] < 0 || chunkGuard[w] == fastCopy)) {
                return w;
            }
        }
        return -1;
    }

    /** pc of chunked loop w's condition (the goto's target). */
    int chunkCond(int w) {
        return chunkCond[w];
    }

    /** pc of chunked loop w's back branch. */
    int chunkBack(int w) {
        return chunkBack[w];
    }

    /** Index local of chunked loop w. */
    int chunkIndex(int w) {
        return chunkIndex[w];
    }

    /** Bound local of chunked loop w, or -1. */
    int chunkBound(int w) {
        return chunkBound[w];
    }

    /** Constant bound of chunked loop w (without bound local or array). */
    int chunkConstant(int w) {
        return chunkConstant[w];
    }

    /** Array local whose length bounds chunked loop w, or -1. */
    int chunkArray(int w) {
        return chunkArray[w];
    }

    /** Number of facts found. */
    int count() {
        return count;
    }

    /**
     * A branch from pc from to target, with the int locals known non-negative on it (bit n
     * for local n): a fact whose loop it enters without its index among them is dropped.
     */
    void edge(int from, int target, long nonNegative) {
        for (int f = 0; f < count; f++) {
            boolean enters = from < body[f] && target >= body[f] && target <= last[f];
            if (enters && !down[f] && guard[f] < 0 && (nonNegative & (1L << index[f])) == 0) {
                entryChecked[f] = false;
            }
        }
    }

    /** True when fact f holds at pc (from the body's start up to its increment). */
    boolean holdsAt(int f, int pc) {
        return entryChecked[f] && (guard[f] < 0 || guard[f] == fastCopy) && pc >= body[f]
                && pc <= increment[f];
    }

    /** The guarded loop whose goto is at pc, or -1. */
    int guardAt(int pc) {
        for (int v = 0; v < guardCount; v++) {
            if (guardStart[v] == pc) {
                return v;
            }
        }
        return -1;
    }

    /** Number of guarded loops recorded (a dropped one has a guardStart of -1). */
    int guardCount() {
        return guardCount;
    }

    /** pc of guarded loop v's goto. */
    int guardStart(int v) {
        return guardStart[v];
    }

    /** pc just after guarded loop v. */
    int guardEnd(int v) {
        return guardEnd[v];
    }

    /** Index local of guarded loop v. */
    int guardIndex(int v) {
        return guardIndex[v];
    }

    /** Bound local of guarded loop v, or -1 for a constant bound. */
    int guardBound(int v) {
        return guardBound[v];
    }

    /** Constant bound of guarded loop v (when it has no bound local). */
    int guardConstant(int v) {
        return guardConstant[v];
    }

    /** Step local of guarded loop v, or -1 when it steps by 1. */
    int guardStep(int v) {
        return guardStep[v];
    }

    /** Array local j of guarded loop v, or -1 past its last. */
    int guardArray(int v, int j) {
        return j < GUARD_ARRAYS ? guardArrays[GUARD_ARRAYS * v + j] : -1;
    }

    /** Starts (v) or ends (-1) the compiling of guarded loop v's checked-once copy. */
    void compileFastCopy(int v) {
        fastCopy = v;
    }

    /** Index local of fact f. */
    int indexLocal(int f) {
        return index[f];
    }

    /** Array local of fact f. */
    int arrayLocal(int f) {
        return array[f];
    }
}

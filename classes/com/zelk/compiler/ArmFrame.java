// Frames of the ARM back end: register homes, frame layout, stack maps, prologue and epilogue.
package com.zelk.compiler;

/**
 * Lays out a method's frame (which arguments, locals and operand-stack entries get r4-r9 and
 * where the rest lie), computes and records the stack maps of call sites, and emits the
 * sequences that build and tear down a frame: prologue, epilogue, lock enter and exit, yield
 * points. The single instructions come from ArmAssembler; this class keeps the state of the
 * method being translated. All state is static: one compilation at a time.
 */
public final class ArmFrame {
    // ---- method flags the frame depends on ----
    public static final int ACC_STATIC = 0x0008;
    public static final int ACC_SYNCHRONIZED = 0x0020;
    public static final int HAS_EXCEPTION_TABLE = 0x00010000;
    public static final int MAKES_CALLS = 0x00100000;
    public static final int STATIC_INITIALIZER = 0x10000000;

    // ---- type codes of results ----
    public static final int TYPE_VOID = 0;
    public static final int TYPE_REFERENCE = 2;
    public static final int TYPE_DOUBLE = 7;
    public static final int TYPE_LONG = 11;

    // ---- location kinds of locals and operand-stack entries ----
    public static final int LOCAL_ALIAS = 5;
    public static final int INT_CONSTANT = 6;
    public static final int OBJECT_CONSTANT = 7;
    public static final int SPILLED = 8;
    public static final int IN_REGISTER = 9;
    /** A call's stack argument already stored to its outgoing word (no register, no home). */
    public static final int PASSED = 10;

    /** Largest frame (I) that the short stack check guards. */
    public static final int SHORT_CHECK_LIMIT = 100;
    /** Offset of an object's lock word: 0 free, the owning thread's record, or a slow form. */
    public static final int OBJECT_LOCK = 0x08;

    // ---- the method being translated ----
    static int methodFlags;
    static int argumentWords;
    static int returnType;
    static int maxStack;
    static int maxLocals;

    // ---- frame values ----
    static int spillArea;
    static int pushedArgumentBytes;
    static int savedAreaBytes;
    static int frameSize;
    static int frameWords;
    static int keptArguments;
    /** Bit i: argument word i has a register home (a prefix unless loop weights moved one). */
    static int keptMask;
    /** Bit i: argument word i (below 4) is pushed by the prologue from its argument register. */
    static int pushedMask;
    /**
     * Loop weights for the next method's layout: of argument words 0-3, and of the local at
     * each frame position beyond the arguments (null: no loops, arguments keep their homes).
     */
    static int[] nextArgumentWeights;
    static int[] nextPositionWeights;
    /** The next prologue is a leaf's: no ADD fp, as no call site can walk its frame. */
    static boolean nextLeaf;
    /**
     * The method being translated has no frame at all: straight code without call sites whose
     * locals are its arguments, kept in r0-r3 where they arrive; lr keeps the return address.
     */
    static boolean bare;
    static boolean nextBare;
    static int localRegisters;
    /** Frame position of each local beyond the arguments (null: declaration order). */
    static int[] localPosition;
    /** Positions for the next method's frame, taken by its layout. */
    static int[] nextLocalPosition;
    static int stackRegisters;
    static int lockOffset;
    /** Operand-stack register homes the method's code asked for (entries 0 to n - 1). */
    static int stackHomesUsed;
    /** Addresses of the prologue's STMDB and fp set-up (-1 for none), and of every LDM that
     * releases the frame; prologueSwitches is ArmAssembler.areaSwitches at the prologue, so a
     * method that switched areas after its prologue is left alone. */
    static int pushAt = -1;
    static int frameSetAt = -1;
    static int[] releaseAt = new int[8];
    static int releaseCount;
    static int prologueSwitches;
    static int savedRegisters;
    static int frameAdjustment;
    static int bodyAddress;

    // ---- the last stack map recorded: -1 none, else its word count ----
    static int pendingMapCount = -1;
    static int[] pendingMap = new int[4];

    private ArmFrame() {
    }

    /** Address where the prologue proper starts (after a static initialiser's entry stub). */
    public static int bodyAddress() {
        return bodyAddress;
    }

    // =====================================================================================
    // Stack maps
    // =====================================================================================

    /**
     * Records the map of a call returning to returnAddress: one word below 1024 inline, else
     * as stored words. The map is kept so a code-area switch can record it again.
     */
    public static void recordMap(int returnAddress, int[] words, int count) {
        if (pendingMap.length < count) {
            pendingMap = new int[count];
        }
        System.arraycopy(words, 0, pendingMap, 0, count);
        pendingMapCount = count;
        recordMapAgain(returnAddress);
    }

    /** Hands the kept map to the writer for returnAddress (again after an area switch). */
    static void recordMapAgain(int returnAddress) {
        int count = pendingMapCount;
        if (count == 1 && pendingMap[0] >= 0 && pendingMap[0] < 1024) {
            ArmAssembler.target.recordStackMapWords(returnAddress, pendingMap[0]);
        } else {
            ArmAssembler.target.recordCallSite(returnAddress, pendingMap, count);
        }
    }

    /** Map bit of a home: register r gives r - 4, the frame word at o gives (o - adj) / 4 + 6. */
    public static int mapBit(int kind, int index) {
        int r = homeRegister(kind, index);
        if (r >= 0) {
            if (r < ArmAssembler.R4 || r > ArmAssembler.R9) {
                throw new Error("no map bit for register r" + r);
            }
            return r - ArmAssembler.R4;
        }
        int bit = (frameSlotOffset(kind, index) - frameAdjustment) / 4 + 6;
        if (bit < 6) {
            throw new Error("frame word below the frame in a stack map: kind " + kind + " index "
                    + index);
        }
        return bit;
    }

    /** Sets bit p of a map laid 31 bits to a word; returns the word count it needs. */
    static int setMapBit(int[] words, int count, int p) {
        int w = p / 31;
        while (count <= w) {
            words[count++] = 0;
        }
        words[w] |= 1 << (p % 31);
        return count;
    }

    /**
     * Computes the map of a call site from the homes of the method: reference locals, the lock
     * register of a synchronized method, and reference operand-stack entries below depth held
     * in homes (state >= -2 marks a reference; kinds SPILLED and IN_REGISTER). A negative depth
     * d gives the epilogue's map: bit ~d for a reference result, else empty. Returns the count
     * of words (at least 1) written to words.
     */
    public static int computeMap(byte[] localIsReference, int[] entryKind, int[] entryValue,
            int[] entryState, int depth, int[] words) {
        words[0] = 0;
        int count = 1;
        if (depth < 0) {
            if (returnType == TYPE_REFERENCE) {
                words[0] = 1 << ~depth;
            }
            return 1;
        }
        for (int i = 0; i < maxLocals; i++) {
            if (localIsReference[i] != 0) {
                count = setMapBit(words, count, mapBit(LOCAL_ALIAS, i));
            }
        }
        if ((methodFlags & ACC_SYNCHRONIZED) != 0) {
            words[0] |= 1;
        }
        for (int a = 0; a < depth; a++) {
            if (entryState[a] < -2) {
                continue;
            }
            int kind = entryKind[a];
            if (kind == SPILLED) {
                count = setMapBit(words, count, mapBit(SPILLED, entryValue[a]));
            } else if (kind == IN_REGISTER && entryValue[a] >= ArmAssembler.R4
                    && entryValue[a] <= ArmAssembler.R9) {
                count = setMapBit(words, count, entryValue[a] - ArmAssembler.R4);
            }
        }
        return count;
    }

    /** Words needed for maps of the current method. */
    public static int mapWordCount() {
        return (2 * maxStack + maxLocals) / 31 + 2;
    }

    // =====================================================================================
    // Frames
    // =====================================================================================

    /** First home register: r4, or r5 when r4 holds a synchronized method's lock. */
    static int homeBase() {
        return ArmAssembler.R4 + lockOffset;
    }

    /**
     * Home register of local index (LOCAL_ALIAS) or of operand-stack entry index (SPILLED); for
     * IN_REGISTER the index is the register. -1 when the home is a frame word.
     */
    public static int homeRegister(int kind, int index) {
        if (bare) {
            if (kind == IN_REGISTER) {
                return index;
            }
            return kind == LOCAL_ALIAS && index < argumentWords ? ArmAssembler.R0 + index : -1;
        }
        int base = homeBase();
        if (kind == IN_REGISTER) {
            return index;
        }
        if (kind == LOCAL_ALIAS) {
            if (index < argumentWords) {
                return isKept(index) ? base + keptRank(index) : -1;
            }
            int n = localPosition(index - argumentWords);
            return n < localRegisters ? base + keptArguments + n : -1;
        }
        if (kind == SPILLED) {
            if (index >= stackRegisters) {
                return -1;
            }
            stackHomesUsed = max(stackHomesUsed, index + 1);
            return base + keptArguments + localRegisters + index;
        }
        return -1;
    }

    /**
     * Sets the frame positions of the next method's locals beyond its arguments: local
     * arguments + n takes position[n], and the first positions get the registers. The next
     * frame layout takes them; without a call locals keep declaration order.
     */
    public static void setNextLocalPositions(int[] position) {
        nextLocalPosition = position;
    }

    /**
     * Hands the next method's loop weights to its layout: argumentWeights[i] for argument word
     * i < 4, positionWeights[p] for the local that setNextLocalPositions puts at position p.
     * An argument that weighs more than the last local given a register takes that register.
     */
    public static void setNextHomeWeights(int[] argumentWeights, int[] positionWeights) {
        nextArgumentWeights = argumentWeights;
        nextPositionWeights = positionWeights;
    }

    /** Makes the next method frameless (see bare); its translation must fail on any spill. */
    public static void setNextBare(boolean b) {
        nextBare = b;
    }

    /** True while a frameless method is translated. */
    public static boolean isBare() {
        return bare;
    }

    /** Registers a frameless method must not take as scratch: its arguments' and lr. */
    public static int bareReserved() {
        return bare ? ((1 << argumentWords) - 1) | 1 << ArmAssembler.LR : 0;
    }

    /** Makes the next prologue leave fp as it is (a method without a call site). */
    public static void setNextLeaf(boolean leaf) {
        nextLeaf = leaf;
    }

    /** True when argument word i has a register home. */
    static boolean isKept(int i) {
        return i < 32 && (keptMask & (1 << i)) != 0;
    }

    /** Registers below argument word i's among the kept arguments. */
    static int keptRank(int i) {
        return bitCount(keptMask & ((1 << i) - 1));
    }

    /** Frame position of local arguments + n. */
    private static int localPosition(int n) {
        return localPosition == null ? n : localPosition[n];
    }

    /** Offset from sp of a home that is a frame word, by the frame layout; 0 for other kinds. */
    public static int frameSlotOffset(int kind, int index) {
        if (kind == LOCAL_ALIAS) {
            if (index < argumentWords) {
                if (index >= 4) {
                    return frameSize + 4 * (index - 4);
                }
                return frameWords + 4 * bitCount(pushedMask & ((1 << index) - 1));
            }
            return spillArea + 4 * (localPosition(index - argumentWords) - localRegisters);
        }
        if (kind == SPILLED) {
            return spillArea - 4 - 4 * (index - stackRegisters);
        }
        return 0;
    }

    /** Bytes of the frame (saved registers, pushed arguments, locals and spill area). */
    public static int frameSize() {
        return frameSize;
    }

    /** Number of callee-saved registers the prologue saves (r4 upward). */
    public static int savedRegisters() {
        return savedRegisters;
    }

    /** Number of arguments that live in registers. */
    public static int keptArguments() {
        return keptArguments;
    }

    /** Number of locals (beyond the arguments) that live in registers. */
    public static int localRegisters() {
        return localRegisters;
    }

    /** Number of operand-stack entries that live in registers. */
    public static int stackRegisters() {
        return stackRegisters;
    }

    /** Bytes of the spill area at the bottom of the frame. */
    public static int spillArea() {
        return spillArea;
    }

    /**
     * Fixes the register homes and frame layout of a method: registers r4-r9 (r5-r9 when
     * synchronized) go to the arguments that stay in registers, the other locals and the
     * deepest operand-stack entries; a method with any frame word saves all six.
     */
    static void layoutFrame(int stack, int locals, int arguments, int flags, int result) {
        stackHomesUsed = 0;
        pushAt = -1;
        frameSetAt = -1;
        releaseCount = 0;
        maxStack = stack;
        maxLocals = locals;
        argumentWords = arguments;
        localPosition = nextLocalPosition;
        nextLocalPosition = null;
        methodFlags = flags;
        returnType = result;
        boolean sync = (flags & ACC_SYNCHRONIZED) != 0;
        lockOffset = sync ? 1 : 0;
        int r = sync ? 5 : 6;
        int m;
        int kept;
        if ((flags & ACC_STATIC) == 0) {
            m = r - 1;
            kept = 1;
        } else {
            m = r;
            kept = 0;
        }
        int otherLocals = locals - arguments > 0 ? locals - arguments : 0;
        int localRegs = otherLocals < m ? otherLocals : m;
        int u = m + kept - localRegs;
        kept = min(min(arguments, 4), u);
        int rest = u - kept;
        int stackRegs = min(stack, rest);
        kept = min(arguments, rest + kept - stackRegs);
        keptArguments = kept;
        localRegisters = localRegs;
        stackRegisters = stackRegs;

        int argumentRegisters = min(arguments, 4);
        int mask = kept >= 31 ? -1 : (1 << kept) - 1;
        int[] argumentWeight = nextArgumentWeights;
        int[] positionWeight = nextPositionWeights;
        nextArgumentWeights = null;
        nextPositionWeights = null;
        while (!sync && argumentWeight != null && positionWeight != null && localRegs > 0
                && kept < argumentRegisters) {
            // Trade the last local register for the heaviest argument left in the frame.
            int best = -1;
            for (int a = 0; a < argumentRegisters; a++) {
                if ((mask & (1 << a)) == 0 && (best < 0 || argumentWeight[a] > argumentWeight[best])) {
                    best = a;
                }
            }
            if (best < 0 || argumentWeight[best] <= positionWeight[localRegs - 1]) {
                break;
            }
            mask |= 1 << best;
            kept++;
            localRegs--;
        }
        keptArguments = kept;
        keptMask = mask;
        pushedMask = ((1 << argumentRegisters) - 1) & ~mask;
        localRegisters = localRegs;
        int d = kept + lockOffset + localRegs + stackRegs;
        if (sync && result != TYPE_VOID) {
            d = max(d, result == TYPE_LONG || result == TYPE_DOUBLE ? 3 : 2);
        }
        if ((flags & MAKES_CALLS) != 0 && result == TYPE_REFERENCE) {
            d = max(d, 1);
        }
        int outgoing = stack > 4 ? (stack - 4) * 4 : 0;
        spillArea = max(outgoing, (stack - stackRegs) * 4);
        int localWords = (otherLocals - localRegs) * 4;
        pushedArgumentBytes = 4 * bitCount(pushedMask);
        frameWords = localWords + spillArea;
        if (frameWords + pushedArgumentBytes >= 1) {
            d = 6;
        }
        savedRegisters = d;
        savedAreaBytes = d * 4 + 12;
        frameSize = savedAreaBytes + pushedArgumentBytes + frameWords;
        frameAdjustment = 0;
    }

    /** The smaller of a and b. */
    private static int min(int a, int b) {
        return a < b ? a : b;
    }

    /** The larger of a and b. */
    private static int max(int a, int b) {
        return a > b ? a : b;
    }

    /** Number of set bits. */
    static int bitCount(int v) {
        int n = 0;
        for (; v != 0; v &= v - 1) {
            n++;
        }
        return n;
    }

    /**
     * Emits the entry of a method (and, for a static initialiser, its entry stub); returns the
     * method's code address, which callers use. bodyAddress() then gives where the prologue
     * proper starts.
     */
    public static int emitPrologue(AssemblerClient generator, int stack, int locals,
            int arguments, int flags, int result) {
        ArmAssembler.startMethod(generator);
        layoutFrame(stack, locals, arguments, flags, result);
        pendingMapCount = -1;
        ArmAssembler.openArea(true, 128);
        int codeAddress = ArmAssembler.position;
        if ((flags & STATIC_INITIALIZER) != 0) {
            ArmAssembler.loadReference(ArmAssembler.R0, generator.classConstant());
            ArmAssembler.b(ArmAssembler.AL, generator.entryAddress("initializeClass"));
            ArmAssembler.flushPool();
        }
        bodyAddress = ArmAssembler.position;
        bare = nextBare;
        nextBare = false;
        if (bare) {
            if ((flags & (ACC_SYNCHRONIZED | HAS_EXCEPTION_TABLE | STATIC_INITIALIZER)) != 0
                    || arguments > 4 || locals != arguments) {
                bare = false;
                throw new Error("a frameless method with a frame's needs");
            }
            nextLeaf = false;
            nextEntryGuard = null;
            return codeAddress;
        }
        if (nextEntryGuard != null) {
            emitEntryGuard(nextEntryGuard);
            nextEntryGuard = null;
        }
        boolean sync = (flags & ACC_SYNCHRONIZED) != 0;

        int marker = ((flags & HAS_EXCEPTION_TABLE) != 0 ? 1 : 0) | (sync ? 2 : 0);
        if (marker == 1 || marker == 3) {
            ArmAssembler.loadLiteral(ArmAssembler.IP, marker, ArmAssembler.LITERAL_EXCEPTION_TABLE);
        } else if (marker == 2) {
            ArmAssembler.mov(ArmAssembler.IP, ArmAssembler.imm(2));
        }
        int pushedArgWords = pushedArgumentBytes / 4;
        int list = pushedMask | ArmAssembler.regRange(ArmAssembler.R4, 3 + savedRegisters)
                | 1 << ArmAssembler.FP | 1 << ArmAssembler.LR
                | (marker != 0 ? 1 << ArmAssembler.IP : 1 << ArmAssembler.SP);
        int subtract = frameWords;
        if (pushedArgWords == 0 && frameWords == 4) {
            list |= 1 << ArmAssembler.R0;
            subtract = 0;
        }
        ArmAssembler.stmdb(ArmAssembler.SP, list);
        pushAt = ArmAssembler.position - 4;
        prologueSwitches = ArmAssembler.areaSwitches;
        int pushedBytes = 4 * bitCount(list);

        int base = homeBase();
        for (int i = 0; i < argumentWords && i < 32; i++) {
            if (!isKept(i)) {
                continue;
            }
            if (i < 4) {
                ArmAssembler.mov(base + keptRank(i), ArmAssembler.reg(i));
            } else {
                ArmAssembler.ldr(base + keptRank(i), ArmAssembler.SP, pushedBytes + 4 * (i - 4));
            }
        }
        if (sync) {
            if ((flags & ACC_STATIC) == 0) {
                ArmAssembler.mov(ArmAssembler.R4, ArmAssembler.reg(ArmAssembler.R0));
            } else {
                ArmAssembler.loadReference(ArmAssembler.R4, generator.classConstant());
            }
        }
        boolean leaf = nextLeaf;
        nextLeaf = false;
        if (!leaf) {
            ArmAssembler.add(ArmAssembler.FP, ArmAssembler.SP, ArmAssembler.imm(pushedBytes));
            frameSetAt = ArmAssembler.position - 4;
        }

        if (subtract <= SHORT_CHECK_LIMIT) {
            if (subtract > 0) {
                ArmAssembler.sub(ArmAssembler.SP, ArmAssembler.SP, ArmAssembler.imm(subtract));
            }
            if ((flags & MAKES_CALLS) != 0) {
                ArmAssembler.reserve(8);
                ArmAssembler.cmp(ArmAssembler.SL, ArmAssembler.reg(ArmAssembler.SP));
                callWithMap(ArmAssembler.HI, generator.entryAddress("checkStackLimit"), 0);
            }
        } else {
            ArmAssembler.reserve(12);
            ArmAssembler.addImmediate(ArmAssembler.R0, ArmAssembler.SP, -subtract);
            ArmAssembler.cmp(ArmAssembler.SL, ArmAssembler.reg(ArmAssembler.R0));
            frameAdjustment = frameWords;
            callWithMap(ArmAssembler.HI, generator.entryAddress("checkStackLimitFor"), 0);
            frameAdjustment = 0;
            ArmAssembler.mov(ArmAssembler.SP, ArmAssembler.reg(ArmAssembler.R0));
        }
        if (sync) {
            emitLockEnter(ArmAssembler.R4, 0);
        }
        return codeAddress;
    }

    /**
     * The early return the next framed prologue starts with, or null: {condition, compared
     * register, operand (an operand-2 word), result (an operand-2 word)}. When the condition
     * holds on the compared register against the operand, the method returns the result
     * before it sets up its frame.
     */
    private static int[] nextEntryGuard;

    /** Sets the early return of the next framed prologue (null: none). */
    public static void setNextEntryGuard(int[] guard) {
        nextEntryGuard = guard;
    }

    /** CMP the guard's register and operand; on its condition r0 := result and return. */
    private static void emitEntryGuard(int[] guard) {
        int cond = guard[0];
        ArmAssembler.reserve(12);
        ArmAssembler.cmp(guard[1], guard[2]);
        if (guard[3] != ArmAssembler.reg(ArmAssembler.R0)) {
            ArmAssembler.mov(cond, ArmAssembler.R0, guard[3]);
        }
        ArmAssembler.mov(cond, ArmAssembler.PC, ArmAssembler.reg(ArmAssembler.LR));
    }

    /** BL{cond} to an entry with the stack map of depth recorded for its return address. */
    static void callWithMap(int cond, int entry, int depth) {
        ArmAssembler.reserve(4);
        ArmAssembler.client.recordStackMap(ArmAssembler.position + 4, depth);
        ArmAssembler.bl(cond, entry);
    }

    /**
     * Enters the lock of the object in register o inline when its lock word is free: the word
     * takes the running thread's record. Any other word (held, inflated, a lock-table slot)
     * calls monitorEnter with the object in r0 and the map of mapDepth. Green threads switch
     * only at calls and yield points, so the load and the store need no atomic form. r0 (when
     * the runtime is called), r1, ip and lr are lost.
     */
    static void emitLockEnter(int o, int mapDepth) {
        loadLockWords(o);
        ArmAssembler.cmp(ArmAssembler.R1, ArmAssembler.imm(0));
        ArmAssembler.str(ArmAssembler.EQ, ArmAssembler.IP, o, OBJECT_LOCK);
        callLockEntryUnlessDone(o, "monitorEnter", mapDepth);
    }

    /**
     * Leaves the lock of the object in register o inline when the running thread holds it
     * once (its record is the lock word); a re-entered, inflated or unowned lock calls
     * monitorExit with the object in r0 and the map of mapDepth. Loses r0, r1, ip and lr.
     */
    static void emitLockExit(int o, int mapDepth) {
        loadLockWords(o);
        ArmAssembler.cmp(ArmAssembler.R1, ArmAssembler.reg(ArmAssembler.IP));
        ArmAssembler.mov(ArmAssembler.EQ, ArmAssembler.R1, ArmAssembler.imm(0));
        ArmAssembler.str(ArmAssembler.EQ, ArmAssembler.R1, o, OBJECT_LOCK);
        callLockEntryUnlessDone(o, "monitorExit", mapDepth);
    }

    /**
     * The start of both inline lock paths: the room they reserve, the lock word of the object
     * in register o into r1 and the running thread's record into ip.
     */
    private static void loadLockWords(int o) {
        ArmAssembler.reserve(28);
        ArmAssembler.loadLiteral(ArmAssembler.IP,
                ArmAssembler.client.entryAddress("currentThreadWord"), ArmAssembler.LITERAL_STATIC);
        ArmAssembler.ldr(ArmAssembler.R1, o, OBJECT_LOCK);
        ArmAssembler.ldr(ArmAssembler.IP, ArmAssembler.IP, 0);
    }

    /**
     * The end of both inline lock paths: when the inline step did not apply (NE), calls the
     * runtime entry with the object in r0 and the map of mapDepth.
     */
    private static void callLockEntryUnlessDone(int o, String entry, int mapDepth) {
        if (o != ArmAssembler.R0) {
            ArmAssembler.mov(ArmAssembler.NE, ArmAssembler.R0, ArmAssembler.reg(o));
        }
        callWithMap(ArmAssembler.NE, ArmAssembler.client.entryAddress(entry), mapDepth);
    }

    /**
     * Emits the yield point: LDR ip of the time-slice flag through lr (lr first gets the flag's
     * address unless it holds it), test it, and call the preemption entry when it is set, with
     * the map of mapDepth recorded first. The entry hands lr back holding the address.
     */
    public static void emitYieldPoint(int mapDepth) {
        ArmAssembler.reserve(16);
        if (!ArmAssembler.flagInLr) {
            ArmAssembler.loadFlagAddress();
        }
        ArmAssembler.client.recordStackMap(ArmAssembler.position + 12, mapDepth);
        ArmAssembler.ldr(ArmAssembler.IP, ArmAssembler.LR, 0);
        ArmAssembler.cmp(ArmAssembler.IP, ArmAssembler.imm(0));
        ArmAssembler.bl(ArmAssembler.NE, ArmAssembler.client.entryAddress("checkTimeSlice"));
        // The entry returns with lr set to the flag's address again.
        ArmAssembler.flagInLr = true;
    }

    /**
     * A yield point fused with the jump to target after it: a clear flag branches straight to
     * target, so the usual path ends in one branch; a set flag calls checkTimeSlice (the map
     * of mapDepth recorded for it) and then jumps.
     */
    public static void emitYieldPointAndJump(int mapDepth, int target) {
        ArmAssembler.reserve(20);
        if (!ArmAssembler.flagInLr) {
            ArmAssembler.loadFlagAddress();
        }
        ArmAssembler.ldr(ArmAssembler.IP, ArmAssembler.LR, 0);
        ArmAssembler.cmp(ArmAssembler.IP, ArmAssembler.imm(0));
        ArmAssembler.b(ArmAssembler.EQ, target);
        ArmAssembler.client.recordStackMap(ArmAssembler.position + 4, mapDepth);
        ArmAssembler.bl(ArmAssembler.AL, ArmAssembler.client.entryAddress("checkTimeSlice"));
        // The entry returns with lr set to the flag's address again.
        ArmAssembler.flagInLr = true;
        ArmAssembler.b(ArmAssembler.AL, target);
    }

    /**
     * Emits the single exit of a method: monitor exit or return yield point, frame release and
     * return, then the literal pool and the far-branch veneers; closes the code area.
     */
    public static void emitEpilogue(AssemblerClient generator, int flags) {
        ArmAssembler.client = generator;
        boolean sync = (methodFlags & ACC_SYNCHRONIZED) != 0;
        if (sync) {
            emitLockExit(ArmAssembler.R4, -2);
            if (returnType != TYPE_VOID) {
                ArmAssembler.mov(ArmAssembler.R0, ArmAssembler.reg(ArmAssembler.R5));
                if (returnType == TYPE_LONG || returnType == TYPE_DOUBLE) {
                    ArmAssembler.mov(ArmAssembler.R1, ArmAssembler.reg(ArmAssembler.R6));
                }
            }
        } else if ((flags & MAKES_CALLS) != 0) {
            if (returnType == TYPE_REFERENCE) {
                ArmAssembler.mov(ArmAssembler.R4, ArmAssembler.reg(ArmAssembler.R0));
            }
            // The returns meet here through a plain label: what lr holds is not known.
            ArmAssembler.flagInLr = false;
            emitYieldPoint(-1);
            if (returnType == TYPE_REFERENCE) {
                ArmAssembler.mov(ArmAssembler.R0, ArmAssembler.reg(ArmAssembler.R4));
            }
        }
        releaseFrame();
        if (ArmAssembler.poolCount > 0) {
            ArmAssembler.flushPool();
        }
        ArmAssembler.emitVeneers();
        ArmAssembler.closeArea(ArmAssembler.position);
    }

    /**
     * Releases the frame and returns: the words below the saved registers (one of them popped
     * into r3, which no result uses), then one LDM of the saved registers, fp, the marker word
     * (into ip) and the return address (into pc). Without monitor exit or yield point, so a
     * return may use it in place of a branch to the epilogue only when it needs neither.
     */
    public static void emitFrameRelease() {
        if ((methodFlags & ACC_SYNCHRONIZED) != 0) {
            throw new Error("a synchronized method returns through its epilogue");
        }
        ArmAssembler.reserve(12);
        releaseFrame();
    }

    /** The frame release of emitFrameRelease, also after the epilogue's monitor exit. */
    private static void releaseFrame() {
        if (bare) {
            ArmAssembler.mov(ArmAssembler.PC, ArmAssembler.reg(ArmAssembler.LR));
            return;
        }
        int release = frameSize - savedAreaBytes;
        int list = ArmAssembler.regRange(ArmAssembler.R4, 3 + savedRegisters)
                | 1 << ArmAssembler.FP | 1 << ArmAssembler.IP | 1 << ArmAssembler.PC;
        if (release == 4) {
            list |= 1 << ArmAssembler.R3;
        } else if (release != 0) {
            ArmAssembler.addImmediate(ArmAssembler.SP, ArmAssembler.SP, release);
        }
        ArmAssembler.ldmia(ArmAssembler.SP, list);
        if (releaseCount == releaseAt.length) {
            int[] grown = new int[releaseCount * 2];
            System.arraycopy(releaseAt, 0, grown, 0, releaseCount);
            releaseAt = grown;
        }
        releaseAt[releaseCount++] = ArmAssembler.position - 4;
    }

    /**
     * Takes the operand-stack homes the code never used out of a frame that holds nothing but
     * the saved registers: the prologue's STMDB, its fp set-up and every releasing LDM save
     * and restore fewer registers. The registers dropped are the highest of the save area, and
     * the method never writes them, so they keep the caller's values; the walkers of frames
     * count a frame's saved registers from fp and sp. Methods with a lock, a handler, a frame
     * word, arguments beyond r0-r3 or code in more than one area keep their save area. The
     * generator calls it after the epilogue, when the body's use of the homes is known.
     */
    public static void trimSaveArea() {
        int keep = savedRegisters - (stackRegisters - stackHomesUsed);
        if ((methodFlags & MAKES_CALLS) != 0 && returnType == TYPE_REFERENCE) {
            keep = max(keep, 1);  // the epilogue parks the result in r4 over its yield point
        }
        if (bare || pushAt < 0 || keep >= savedRegisters || frameWords != 0
                || pushedArgumentBytes != 0 || lockOffset != 0 || argumentWords > 4
                || (methodFlags & HAS_EXCEPTION_TABLE) != 0
                || ArmAssembler.areaSwitches != prologueSwitches) {
            return;
        }
        int dropped = ArmAssembler.regRange(ArmAssembler.R4 + keep,
                ArmAssembler.R4 + savedRegisters - 1);
        int push = ArmAssembler.target.readInt(pushAt);
        if ((push & 0xFFFF0000) != 0xE92D0000 || (push & dropped) != dropped) {
            throw new Error("no prologue STMDB at " + Integer.toHexString(pushAt));
        }
        ArmAssembler.target.writeInt(pushAt, push & ~dropped);
        if (frameSetAt >= 0) {
            int set = ArmAssembler.target.readInt(frameSetAt);
            if ((set & 0xFFFFFF00) != 0xE28DB000) {
                throw new Error("no fp set-up at " + Integer.toHexString(frameSetAt));
            }
            ArmAssembler.target.writeInt(frameSetAt, set - 4 * bitCount(dropped));
        }
        for (int i = 0; i < releaseCount; i++) {
            int release = ArmAssembler.target.readInt(releaseAt[i]);
            if ((release & 0xFFFF0000) != 0xE8BD0000 || (release & dropped) != dropped) {
                throw new Error("no frame release at " + Integer.toHexString(releaseAt[i]));
            }
            ArmAssembler.target.writeInt(releaseAt[i], release & ~dropped);
        }
        savedRegisters = keep;
        savedAreaBytes = keep * 4 + 12;
        frameSize = savedAreaBytes;
    }
}

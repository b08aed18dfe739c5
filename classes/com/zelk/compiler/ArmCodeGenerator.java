/*
 * The code generator: turns the bytecode of every method of a class into ARM code in one
 * forward pass, with no intermediate form. The operand stack is modelled, not emitted: loads
 * and constants become entries that say where the value already is (a local, a constant, a
 * register, a spill home), and code is produced only when an instruction consumes them. At
 * every StackMap frame, branch and call the model is brought into one canonical shape, so
 * paths that meet agree on where every value lives. Null and bounds checks already made
 * between two frames are remembered and not made again. Calls record stack maps; methods with
 * handlers get exception tables behind their code. This class drives the translation of a
 * method (frames, handlers, the exception table); the instructions are translated by
 * ObjectTranslator and ValueTranslator over the model kept by GeneratorState.
 */
package com.zelk.compiler;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.FieldInfo;
import com.zelk.vm.MethodInfo;
import com.zelk.vm.VM;

public final class ArmCodeGenerator extends ObjectTranslator {
    /** Symbol serials of methods whose waiting calls were handed to the writer. */
    private final java.util.Hashtable methodSymbols = new java.util.Hashtable();

    // ---- per method ----
    /** Ranks the locals for the register homes by their use in loops. */
    private final LocalHomeOrder homeOrder = new LocalHomeOrder();

    // ---- pieces of a method that continues in other code areas ----
    /** (start, end) pairs of the finished pieces of the method being translated. */
    int[] pieces = new int[8];
    int pieceCount;
    /** Start of the area the method goes on in after its latest switch. */
    int pieceFrom;

    /** Statistics: bytes of code and of bytecode compiled, code-area switches inside methods. */
    public static long compiledBytes;
    public static long bytecodeBytes;
    public static int areaSwitches;
    /**
     * Methods the generator could not translate (its own fault, not the suite's linkage), and
     * the latest of them named with its class and signature and the reason. The installer and
     * the launch refuse a suite with such a method; the image build fails on one.
     */
    public static int failedTranslations;
    public static String lastFailure;
    /**
     * Methods that name a member nothing declares (or one of the wrong kind): as a missing
     * class, they get the stub that throws when called. The image build fails on one too.
     */
    public static int unlinkedMethods;
    public static String lastUnlinked;

    /** A generator calling the runtime entries where the VM facade says they are. */
    public ArmCodeGenerator() {
        this(vmEntries());
    }

    /** The VM's address of every runtime entry, in the order of ENTRY_NAMES. */
    static int[] vmEntries() {
        int[] a = new int[ENTRY_NAMES.length];
        for (int i = 0; i < a.length; i++) {
            a[i] = VM.runtimeEntry(i);
        }
        return a;
    }

    /** A generator calling the runtime entries at the given addresses (order of ENTRY_NAMES). */
    public ArmCodeGenerator(int[] addresses) {
        super(addresses);
    }

    // =====================================================================================
    // AssemblerClient
    // =====================================================================================

    /** The class being compiled. */
    public Object classConstant() {
        return currentClass;
    }

    /** Remembers where the exception-table literal went. */
    public void exceptionTableLiteral(int site, int marker) {
        tableLiteral = site;
        tableMarker = marker;
    }

    /**
     * Bytes the rest of the method may need, from the instruction being translated on: an
     * area opened in its middle (a switch's compare chain, a call's sequence) must hold what
     * it still emits, though pc has moved past its operands.
     */
    public int remainingCodeEstimate() {
        int from = pc == 0 ? 0 : instructionPc;
        int left = code == null ? 0 : code.length - from;
        return 10 * left + 12 * maxStack + 8 + inlinePathBytes(from);
    }

    /**
     * Bytes beyond ten per bytecode byte that the instructions from p on may need: aastore,
     * monitorenter, monitorexit, checkcast and instanceof carry their inline paths, static
     * accesses and new their class-initialisation test, new also its inline allocation.
     */
    int inlinePathBytes(int p) {
        if (code == null) {
            return 0;
        }
        int extra = 0;
        int from = p;
        while (p >= 0 && p < code.length) {
            int op = code[p] & 0xFF;
            if (op == Bytecode.AASTORE) {
                extra += 80;
            } else if (op == Bytecode.MONITORENTER || op == Bytecode.MONITOREXIT) {
                extra += 48;
            } else if (op == Bytecode.CHECKCAST || op == Bytecode.INSTANCEOF
                    || op == Bytecode.GETSTATIC || op == Bytecode.PUTSTATIC
                    || op == Bytecode.INVOKESTATIC || op == Bytecode.NEW) {
                // type checks; the class-initialisation test of statics and allocation
                extra += 24;
                if (op == Bytecode.NEW) {
                    extra += INLINE_NEW_BYTES;
                }
                if (op == Bytecode.INVOKESTATIC && isListedTailSite(p)) {
                    extra += TAIL_JUMP_BYTES;
                }
            }
            int n = instructionLength(p);
            if (n <= 0) {
                break;
            }
            p += n;
        }
        for (int v = 0; v < countedLoops.guardCount(); v++) {
            if (countedLoops.guardStart(v) >= from || (v == guarded && guardedFast)) {
                // A guarded loop is compiled twice: its second copy is still to come.
                extra += 10 * (countedLoops.guardEnd(v) - countedLoops.guardStart(v));
            }
        }
        for (int w = 0; w < countedLoops.chunkCount(); w++) {
            if (countedLoops.chunkCond(w) >= from) {
                extra += CHUNK_BYTES;
            }
        }
        return extra;
    }

    /** Bytes a tail call's jump may add: four stores, the sum, its yield point and jump. */
    static final int TAIL_JUMP_BYTES = 80;

    /** Bytes a chunked loop may add: the chunk's end set twice, the test past it, its yield point. */
    static final int CHUNK_BYTES = 160;

    /** Open exception-table records end at the switch and start again in the new area. */
    public void codeAreaSwitched(int pieceStart, int pieceEnd, int newStart) {
        areaSwitches++;
        addPiece(pieceStart, pieceEnd);
        pieceFrom = newStart;
        for (int e = 0; e < handlerCount; e++) {
            int r = openRecord[e];
            if (r >= 0) {
                records[r + 2] = pieceEnd;
                openRecord[e] = addRecord(e, newStart);
            }
        }
    }

    // =====================================================================================
    // Classes and methods
    // =====================================================================================

    /** Compiles every method of a class. */
    public void compileClass(ClassDescriptor c) {
        writer = CodeWriter.getDefault();
        if (writer != lastWriter) {
            ArmAssembler.reset(this, writer);
            lastWriter = writer;
        }
        currentClass = c;
        constantPool = (ConstantPool) c.constantPool;
        try {
            for (MethodInfo m = c.methods; m != null; m = m.next) {
                compileMethod(m);
                if ((m.flags & MethodInfo.CONSTRUCTOR) != 0
                        && m.signatureKey == ClassFileParser.VOID_SIGNATURE) {
                    c.noArgConstructor = m.code;
                    c.flags |= (m.flags & 3) << 14;
                }
            }
        } finally {
            method = null;
            code = null;
            constantPool = null;
            currentClass = null;
            for (int i = 0; i < entryObject.length; i++) {
                entryObject[i] = null;
            }
        }
    }

    /** Compiles one method and binds the calls that waited for it. */
    public void compileMethod(MethodInfo m) {
        ArmAssembler.setOwner(m);
        method = m;
        waitingCalls = m.code;
        int address;
        if (m.bytecode != null) {
            noteEmptyRootConstructor(m);
            m.code = 0;
            Linkage.setLinkContext(currentClass.name, m.nameKey);
            try {
                address = translateMethod(m);
            } catch (OutOfMemoryError e) {
                throw e;
            } catch (Throwable t) {
                address = failedMethod(t);
            } finally {
                ArmAssembler.endMethod();
                // The bytecode and its tables are not needed once the method has code.
                code = null;
                m.bytecode = null;
                m.handlers = null;
                m.stackMap = null;
                handlers = null;
                stackMap = null;
                Linkage.setLinkContext(null, 0);
            }
        } else if ((m.flags & (NATIVE_BOUND | NATIVE_STUB)) != 0 && m.code != 0 && (m.code & 1) == 0) {
            // A bound native keeps its function (a stub native its stub): calls compiled after
            // its class was compiled must still reach it, not the link-error stub.
            address = m.code;
        } else {
            address = entryAddress("throwIncompatibleClassChange");
            m.code = address;
        }
        if ((waitingCalls & 1) != 0) {
            ArmAssembler.bindChain(waitingCalls, address);
        }
        waitingCalls = 0;
        Integer serial = (Integer) methodSymbols.remove(m);
        if (serial != null) {
            writer.setSymbolValue(serial.intValue(), address);
        }
    }

    /** The method being compiled as class.name(signature), for the texts that name it. */
    String methodText() {
        return currentClass.name + "." + Linkage.methodName(method.nameKey)
                + SignatureUtil.toText(method.signatureKey);
    }

    /** A method whose translation failed gets the link-error stub and no code. */
    private int failedMethod(Throwable t) {
        String what = methodText();
        if (Linkage.isLinkFailure(t)) {
            if (!(t instanceof NoClassDefFoundError)) {
                unlinkedMethods++;
                lastUnlinked = what + ": " + t.getMessage();
            }
        } else {
            failedTranslations++;
            lastFailure = what + " could not be translated: " + t;
        }
        ArmAssembler.endFailedMethod();
        int stub = entryFor(ClassFileParser.linkErrorStub(t));
        method.code = stub;
        method.maxLocals = 0;
        return stub;
    }

    /**
     * Resolves what the run left open: at the end of the run everything; when the writer's
     * blocks below limit leave, what lies there (the open branches of the method being
     * translated and its exception-table literal, calls waiting for a method, far branches)
     * goes to the writer's symbols, to be bound when the targets are written.
     */
    public void finishRun(int limit) {
        if (lastWriter == null) {
            return;
        }
        boolean end = limit == 0x7fffffff;
        if (!end && ArmAssembler.methodCodeStart() != 0) {
            ArmAssembler.handOverOpenBranches(limit);
            if (tableLiteral != 0 && tableSymbol == 0 && tableLiteral - limit < 0) {
                tableSymbol = writer.writeSymbolRef(tableLiteral, 0);
            }
        }
        int stub = entryAddress("throwIncompatibleClassChange");
        if (!end && (waitingCalls & 1) != 0 && method != null) {
            // Calls that wait for the method being translated.
            waitingCalls = handOverChain(method, waitingCalls, limit);
        }
        for (int k = 0; k < VM.loadedClassCount(); k++) {
            ClassDescriptor c = VM.loadedClassAt(k);
            for (MethodInfo m = c == null || c.isArray() ? null : c.methods; m != null; m = m.next) {
                if ((m.code & 1) == 0) {
                    continue;
                }
                if (end) {
                    // Calls still waiting for a method that never got code (its class stopped
                    // compiling) go to the stub that throws, as for a failed translation.
                    ArmAssembler.bindChain(m.code, stub);
                    m.code = stub;
                } else {
                    m.code = handOverChain(m, m.code, limit);
                }
            }
        }
        if (end) {
            for (java.util.Enumeration e = methodSymbols.elements(); e.hasMoreElements();) {
                writer.setSymbolValue(((Integer) e.nextElement()).intValue(), stub);
            }
            methodSymbols.clear();
        }
        ArmAssembler.resolveFarBranches(limit);
    }

    /**
     * Hands the call sites of a chain waiting for m that lie below limit to the writer, under
     * m's symbol (whose value is set when m is compiled); returns the rest of the chain.
     */
    private int handOverChain(MethodInfo m, int chain, int limit) {
        Integer serial = (Integer) methodSymbols.get(m);
        ArmAssembler.setChainState(serial == null ? 0 : serial.intValue());
        int rest = ArmAssembler.resolveChain(chain, limit);
        int made = ArmAssembler.chainState();
        if (made != 0) {
            methodSymbols.put(m, new Integer(made));
        }
        ArmAssembler.setChainState(0);
        return rest;
    }

    // =====================================================================================
    // Translation loop
    // =====================================================================================

    /**
     * One attempt at translating m as a leaf (bare: with no frame at all); its code address,
     * or -1 when it turned out to be no leaf.
     */
    private int translateAsLeaf(MethodInfo m, boolean bare) {
        leafMode = true;
        if (bare) {
            ArmFrame.setNextBare(true);
        }
        try {
            return translateBody(m);
        } catch (Error e) {
            if (e != NOT_A_LEAF) {
                throw e;
            }
            if (ArmAssembler.areaOpen) {
                ArmAssembler.closeArea(ArmAssembler.position());
            }
            ArmAssembler.poolCount = 0;
            return -1;
        } finally {
            leafMode = false;
            if (bare) {
                ArmFrame.setNextBare(false);
                ArmFrame.bare = false;
            }
        }
    }

    /** Translates one method; returns its code address. */
    int translateMethod(MethodInfo m) {
        // First without any frame; a spill or a call site ends the attempt.
        if (LeafScan.mayBeBare(m)) {
            int address = translateAsLeaf(m, true);
            if (address != -1) {
                return address;
            }
        }
        // Then without setting fp: nothing can walk the frame of a method that calls nothing.
        // The first call site it records after all ends the attempt.
        if (LeafScan.mayBeLeaf(m)) {
            int address = translateAsLeaf(m, false);
            if (address != -1) {
                return address;
            }
        }
        return translateBody(m);
    }

    /** Translates one method's body between its prologue and epilogue; returns its address. */
    private int translateBody(MethodInfo m) {
        code = m.bytecode;
        maxStack = m.maxStack;
        maxLocals = m.maxLocals;
        isStatic = m.isStatic();
        thisIntact = !isStatic;
        trapDepth = -1;
        sizeArrays();
        readSignature(m);
        readFrames(m);
        readHandlers(m);
        loopFree = isLoopFree();
        loopFacts.scan(this, code, handlers, handlerCount);
        countedLoops.scan(this, code, handlers, handlerCount, argumentWords, maxLocals);
        countLocalStores();
        tailSumLocal = -1;
        if (findTailSites()) {
            tailSumLocal = maxLocals++;
            for (int i = 0; i < tailSiteCount; i++) {
                homeOrder.addHiddenUse(tailSumLocal, tailSites[i]);
            }
            growLocalFlags();
        }
        chunkEndLocal = -1;
        chunkConstantLocal = -1;
        activeChunk = -1;
        if (countedLoops.chunkCount() > 0) {
            // Hidden int locals past the method's own hold the running chunk's end and, when a
            // body stores a constant into an array, that constant.
            chunkEndLocal = maxLocals++;
            for (int w = 0; w < countedLoops.chunkCount(); w++) {
                int cond = countedLoops.chunkCond(w);
                homeOrder.addHiddenUse(chunkEndLocal, cond);
                // The condition reads the chunk's end; the bound only when a chunk ends.
                int bound = countedLoops.chunkBound(w) >= 0 ? countedLoops.chunkBound(w)
                        : countedLoops.chunkArray(w);
                if (bound >= 0) {
                    homeOrder.discountUse(bound, cond);
                }
            }
            for (int w = 0; w < countedLoops.chunkCount(); w++) {
                int k = countedLoops.chunkStoredConstant(w);
                if (k >= 0 && chunkConstantLocal < 0) {
                    chunkConstantLocal = maxLocals++;
                }
                if (k >= 0) {
                    homeOrder.addHiddenUse(chunkConstantLocal, k);
                }
            }
            growLocalFlags();
        }
        int flags = m.flags & ~(ArmFrame.HAS_EXCEPTION_TABLE);
        if (handlerCount > 0) {
            flags |= ArmFrame.HAS_EXCEPTION_TABLE;
        }
        pc = 0;
        instructionPc = 0;
        depth = 0;
        baseDepth = 0;
        tableLiteral = 0;
        tableSymbol = 0;
        flaggedCallCount = 0;
        returnLabel = 0;
        recordCount = 0;
        nonNullCount = 0;
        checkedCount = 0;
        nonNegativeLocals = 0;
        forgetFieldValues();
        pieceCount = 0;
        ArmFrame.setNextLocalPositions(homeOrder.positions(this, code, maxLocals, argumentWords));
        ArmFrame.setNextHomeWeights(homeOrder.argumentWeights(), homeOrder.positionWeights());
        ArmFrame.setNextLeaf(leafMode);
        ArmFrame.setNextEntryGuard(entryGuard(m));
        int address = ArmFrame.emitPrologue(this, maxStack, maxLocals, argumentWords, flags,
                resultKind(returnType));
        m.code = address;
        if ((m.flags & MethodInfo.STATIC_INITIALIZER) != 0) {
            currentClass.staticInitializer = ArmFrame.bodyAddress();
            storeConstantStatics();
        }
        if (tailSumLocal >= 0) {
            clearTailSum();
        }
        tailEntry = ArmAssembler.position();
        boolean fallsThrough = true;
        int lastReturnAt = lastInstructionPc();
        guarded = -1;
        while (pc < code.length) {
            if (fallsThrough && loopFacts.startsLoop(pc)) {
                loopFacts.enter(pc - 1, pc, nonNullLocals());
            }
            if (frameIndex < frameCount && stackMap[1 + frameIndex] == pc) {
                enterFrame(fallsThrough);
            }
            markHandlers();
            if (guarded < 0 && depth == 0 && countedLoops.guardAt(pc) >= 0) {
                startGuardedLoop(countedLoops.guardAt(pc), fallsThrough);
            }
            instructionPc = pc;
            baseDepth = depth;
            if (activeChunk >= 0 && pc == countedLoops.chunkCond(activeChunk) && depth == 0) {
                fallsThrough = chunkBackEdge(activeChunk);
            } else {
                lookAhead();
                fallsThrough = translate(pc == lastReturnAt);
            }
            storeHint = -1;
            if (guarded >= 0 && pc == countedLoops.guardEnd(guarded)) {
                fallsThrough = endGuardedCopy(fallsThrough);
            }
        }
        markHandlers();
        ArmAssembler.bindChain(returnLabel, ArmAssembler.position());
        closeRecords();
        int epilogueFlags = flags;
        if (flaggedCallCount < 2) {
            epilogueFlags &= ~ArmFrame.MAKES_CALLS;
        }
        ArmFrame.emitEpilogue(this, epilogueFlags);
        ArmFrame.trimSaveArea();
        int end = ArmAssembler.position();
        m.maxLocals = codeSizeWord(m, address, end);
        bytecodeBytes += code.length;
        writeExceptionTable();
        return address;
    }

    // =====================================================================================
    // Loops compiled twice
    // =====================================================================================

    /** The guarded loop being compiled, or -1. */
    private int guarded = -1;
    /** True while its checked-once copy is compiled, false for its plain copy. */
    private boolean guardedFast;
    /** Branches to the plain copy, and from the end of the checked-once copy past both. */
    private int slowChain, exitChain;
    /** Whether the checked-once copy falls through its end, with lr holding the flag then. */
    private boolean fastFallsThrough, fastExitFlag;
    /** The state at the guard, given again to the plain copy. */
    private int savedFrameIndex, savedNonNullCount, savedCheckedCount;
    private long savedNonNegative;
    private boolean savedThisIntact, savedFlag;
    private int[] savedNonNull = new int[SET_SIZE];
    private int[] savedCheckedArrays = new int[SET_SIZE];
    private int[] savedCheckedIndexes = new int[SET_SIZE];
    private byte[] savedReference = new byte[16];
    private int[] savedLabels = new int[8];
    private boolean[] savedFrameFlags = new boolean[8];

    /**
     * At the goto of guarded loop v (empty stack): keeps the state for the plain copy, emits
     * the guard (i >= 0, each array non-null and at least as long as the bound; any failure
     * branches to the plain copy) and starts the checked-once copy.
     */
    private void startGuardedLoop(int v, boolean fallsThrough) {
        forgetFieldValues();
        guarded = v;
        guardedFast = true;
        savedFrameIndex = frameIndex;
        savedNonNullCount = nonNullCount;
        savedCheckedCount = checkedCount;
        savedNonNegative = nonNegativeLocals;
        savedThisIntact = thisIntact;
        savedFlag = ArmAssembler.flagInLr;
        System.arraycopy(nonNullSet, 0, savedNonNull, 0, SET_SIZE);
        System.arraycopy(checkedArrays, 0, savedCheckedArrays, 0, SET_SIZE);
        System.arraycopy(checkedIndexes, 0, savedCheckedIndexes, 0, SET_SIZE);
        if (savedReference.length < localIsReference.length) {
            savedReference = new byte[localIsReference.length];
        }
        System.arraycopy(localIsReference, 0, savedReference, 0, localIsReference.length);
        if (savedLabels.length < frameCount) {
            savedLabels = new int[frameCount];
            savedFrameFlags = new boolean[frameCount];
        }
        System.arraycopy(frameLabels, 0, savedLabels, 0, frameCount);
        System.arraycopy(frameFlagInLr, 0, savedFrameFlags, 0, frameCount);
        slowChain = 0;
        exitChain = 0;
        baseDepth = 0;
        // Room for the whole guard (index, step, and per array its loads, compares and
        // branches) in this code area, so it is never split.
        ArmAssembler.reserve(4 * (4 + 8 + 10 * CountedLoops.GUARD_ARRAYS));
        int i = countedLoops.guardIndex(v);
        if ((nonNegativeLocals & (1L << i)) == 0 || i >= 64) {
            pushLocal(T_INT, i);
            int ri = materialize(0);
            ArmAssembler.reserve(8);
            ArmAssembler.cmp(ri, ArmAssembler.imm(0));
            slowChain = ArmAssembler.b(ArmAssembler.LT, slowChain);
            depth = 0;
        }
        int step = countedLoops.guardStep(v);
        if (step >= 0) {
            // i + step stays below the bound plus step, which must not overflow; a step of at
            // least 1 bounds the chunks of a chunked copy by iterations.
            pushLocal(T_INT, step);
            int rs = materialize(0);
            pushLocal(T_INT, countedLoops.guardBound(v));
            int rn = materialize(1, 1 << rs);
            int sum = allocate(0, (1 << rs) | (1 << rn));
            ArmAssembler.reserve(16);
            ArmAssembler.cmp(rs, ArmAssembler.imm(0));
            slowChain = ArmAssembler.b(ArmAssembler.LE, slowChain);
            ArmAssembler.adds(sum, rn, ArmAssembler.reg(rs));
            slowChain = ArmAssembler.b(ArmAssembler.VS, slowChain);
            depth = 0;
        }
        for (int j = 0; countedLoops.guardArray(v, j) >= 0; j++) {
            pushLocal(T_REF, countedLoops.guardArray(v, j));
            int ra = materialize(0);
            if (entryState[0] < 0) {
                ArmAssembler.reserve(8);
                ArmAssembler.cmp(ra, ArmAssembler.imm(0));
                slowChain = ArmAssembler.b(ArmAssembler.EQ, slowChain);
            }
            int length = allocate(0, 1 << ra);
            ArmAssembler.ldr(length, ra, ARRAY_LENGTH);
            int n = countedLoops.guardBound(v);
            if (n >= 0) {
                pushLocal(T_INT, n);
                int rn = materialize(1, (1 << ra) | (1 << length));
                ArmAssembler.reserve(8);
                ArmAssembler.cmp(length, ArmAssembler.reg(rn));
            } else {
                int c = countedLoops.guardConstant(v);
                int scratch = allocate(0, (1 << ra) | (1 << length));
                ArmAssembler.reserve(12);
                ArmAssembler.compareImmediate(length, c, scratch, ArmAssembler.LT);
            }
            slowChain = ArmAssembler.b(ArmAssembler.LT, slowChain);
            depth = 0;
        }
        if (ArmAssembler.flagInLr != savedFlag) {
            throw new Error("the loop guard changed lr");
        }
        countedLoops.compileFastCopy(v);
    }

    /**
     * At the end of a guarded loop's copy: after the checked-once copy, branches past the
     * plain copy and starts it from the state at the guard; after the plain copy, joins the
     * two exits. Returns whether control falls through to what follows the loop.
     */
    private boolean endGuardedCopy(boolean fallsThrough) {
        if (guardedFast) {
            if (depth != 0) {
                throw new Error("a guarded loop ends with operands on the stack");
            }
            fastFallsThrough = fallsThrough;
            fastExitFlag = ArmAssembler.flagInLr;
            if (fallsThrough) {
                ArmAssembler.reserve(4);
                exitChain = ArmAssembler.b(ArmAssembler.AL, exitChain);
                ArmAssembler.flushPoolIfFar();
            }
            guardedFast = false;
            countedLoops.compileFastCopy(-1);
            forgetFieldValues();
            pc = countedLoops.guardStart(guarded);
            frameIndex = savedFrameIndex;
            nonNullCount = savedNonNullCount;
            checkedCount = savedCheckedCount;
            nonNegativeLocals = savedNonNegative;
            thisIntact = savedThisIntact;
            System.arraycopy(savedNonNull, 0, nonNullSet, 0, SET_SIZE);
            System.arraycopy(savedCheckedArrays, 0, checkedArrays, 0, SET_SIZE);
            System.arraycopy(savedCheckedIndexes, 0, checkedIndexes, 0, SET_SIZE);
            System.arraycopy(savedReference, 0, localIsReference, 0, localIsReference.length);
            int end = countedLoops.guardEnd(guarded);
            for (int k = savedFrameIndex; k < frameCount && stackMap[1 + k] < end; k++) {
                frameLabels[k] = savedLabels[k];
                frameFlagInLr[k] = savedFrameFlags[k];
            }
            depth = 0;
            ArmAssembler.flagInLr = savedFlag;
            ArmAssembler.bindChain(slowChain, ArmAssembler.position());
            // The plain copy starts at the goto, whose frame and handlers were done once.
            instructionPc = pc;
            baseDepth = 0;
            lookAhead();
            boolean falls = translate(false);
            storeHint = -1;
            return falls;
        }
        ArmAssembler.bindChain(exitChain, ArmAssembler.position());
        if (fastFallsThrough) {
            ArmAssembler.flagInLr = fallsThrough ? ArmAssembler.flagInLr && fastExitFlag
                    : fastExitFlag;
        }
        guarded = -1;
        return fallsThrough || fastFallsThrough;
    }

    /** True when no branch or switch of the method leads backward and none is a subroutine's. */
    private boolean isLoopFree() {
        for (int p = 0; p < code.length; p += instructionLength(p)) {
            int op = code[p] & 0xFF;
            if (Bytecode.isBranch(op)) {
                if (Bytecode.branchOffset(code, p) <= 0) {
                    return false;
                }
            } else if (op == Bytecode.JSR || op == Bytecode.RET || op == Bytecode.JSR_W
                    || op == Bytecode.WIDE) {
                // subroutines return backward; wide forms (big methods) are not worth telling apart
                return false;
            } else if (op == Bytecode.TABLESWITCH || op == Bytecode.LOOKUPSWITCH) {
                int n = Bytecode.switchTargets(code, p);
                for (int i = 0; i < n; i++) {
                    if (Bytecode.switchOffset(code, p, i) <= 0) {
                        return false;
                    }
                }
            }
        }
        return true;
    }

    /** Appends a finished piece [start, end) of the current method. */
    private void addPiece(int start, int end) {
        if (2 * pieceCount + 2 > pieces.length) {
            int[] p = new int[2 * pieces.length];
            System.arraycopy(pieces, 0, p, 0, pieces.length);
            pieces = p;
        }
        pieces[2 * pieceCount] = start;
        pieces[2 * pieceCount + 1] = end;
        pieceCount++;
    }

    /**
     * The code-size word of a method whose code starts at address and ends at end. A method in
     * one piece below 64 KB keeps its size. Otherwise, when the run registers code ranges, its
     * pieces go to the runtime's code-range table and the word is the index of the first (the
     * method is flagged ranged); without ranges only the piece holding the entry is counted, as
     * a size reaching over other blocks would claim code that is not the method's own. A
     * writer that stores its code for later (a code image) keeps the pieces, so that the
     * loader can register them where the blocks land.
     */
    private int codeSizeWord(MethodInfo m, int address, int end) {
        if (pieceCount == 0) {
            compiledBytes += end - address;
            if (end - address < 0x10000) {
                return end - address;
            }
            addPiece(address, end);
        } else {
            addPiece(pieceFrom, end);
            for (int i = 0; i < pieceCount; i++) {
                compiledBytes += pieces[2 * i + 1] - pieces[2 * i];
            }
        }
        writer.keepPieces(m, pieces, pieceCount);
        if ((BytecodeCompiler.options() & BytecodeCompiler.OPTION_CODE_RANGES) != 0) {
            int first = CodeRanges.register(m, pieces, pieceCount);
            if (first >= 0) {
                return first;
            }
        }
        int size = pieces[1] - address;
        return size < 0xffff ? size : 0xffff;
    }

    // =====================================================================================
    // Early return before the frame
    // =====================================================================================

    /** ARM condition under which each Java compare's branch is not taken (eq ne lt ge gt le). */
    private static final int[] NOT_TAKEN = {ArmAssembler.NE, ArmAssembler.EQ, ArmAssembler.GE,
        ArmAssembler.LT, ArmAssembler.LE, ArmAssembler.GT};

    /**
     * The early return m's first instructions make, for the prologue to make before the
     * frame (see ArmFrame.setNextEntryGuard), or null: an int argument in r0-r3 compared
     * with zero, a small constant or another such argument, the compare's branch leading on
     * and its fall-through returning such an argument or a small constant at once.
     */
    private int[] entryGuard(MethodInfo m) {
        if ((m.flags & (MethodInfo.ACC_SYNCHRONIZED | MethodInfo.STATIC_INITIALIZER)) != 0) {
            return null;
        }
        int p = 0;
        int a = argumentRegisterAt(p);
        if (a < 0) {
            return null;
        }
        p += instructionLength(p);
        int operand = ArmAssembler.imm(0);
        int op = code[p] & 0xFF;
        if (op < Bytecode.IFEQ || op > Bytecode.IFLE) {
            operand = operandAt(p);
            if (operand < 0) {
                return null;
            }
            p += instructionLength(p);
            op = code[p] & 0xFF;
            if (op < Bytecode.IF_ICMPEQ || op > Bytecode.IF_ICMPLE) {
                return null;
            }
        }
        int cond = NOT_TAKEN[(op - Bytecode.IFEQ) % 6];
        if (Bytecode.s2(code, p + 1) <= 0) {
            return null;
        }
        p += 3;
        int result = operandAt(p);
        if (result < 0) {
            return null;
        }
        p += instructionLength(p);
        if (p < code.length && (code[p] & 0xFF) == Bytecode.GOTO) {
            p += Bytecode.s2(code, p + 1);
        }
        if (p < 0 || p >= code.length || (code[p] & 0xFF) != Bytecode.IRETURN) {
            return null;
        }
        return new int[] {cond, a, operand, result};
    }

    /** The register of the int argument the iload at p reads, when it is in r0-r3; else -1. */
    private int argumentRegisterAt(int p) {
        int op = code[p] & 0xFF;
        int n = op >= Bytecode.ILOAD_0 && op <= Bytecode.ILOAD_3 ? op - Bytecode.ILOAD_0
                : op == Bytecode.ILOAD && p + 1 < code.length ? code[p + 1] & 0xFF : -1;
        // The verifier lets iload read int words only: never a reference or half a long.
        return n >= 0 && n < argumentWords && n < 4 ? ArmAssembler.R0 + n : -1;
    }

    /**
     * The operand-2 word of what the instruction at p pushes when it is an int argument in a
     * register or a constant with an immediate form; else -1.
     */
    private int operandAt(int p) {
        if (p >= code.length) {
            return -1;
        }
        int r = argumentRegisterAt(p);
        if (r >= 0) {
            return ArmAssembler.reg(r);
        }
        int op = code[p] & 0xFF;
        if ((op < Bytecode.ICONST_M1 || op > Bytecode.ICONST_5) && op != Bytecode.BIPUSH
                && op != Bytecode.SIPUSH) {
            return -1;
        }
        int v = constantValue(p);
        return ArmAssembler.isImmediate(v) ? ArmAssembler.imm(v) : -1;
    }

    /** Makes the reference flags of the locals cover the hidden locals just added. */
    private void growLocalFlags() {
        if (localIsReference.length < maxLocals + 2) {
            byte[] r = new byte[maxLocals + 2];
            System.arraycopy(localIsReference, 0, r, 0, localIsReference.length);
            localIsReference = r;
        }
    }

    /** Sets the tail calls' running sum to 0 (before the body's start, where they jump). */
    private void clearTailSum() {
        int home = ArmFrame.homeRegister(ArmFrame.LOCAL_ALIAS, tailSumLocal);
        ArmAssembler.reserve(8);
        if (home >= 0) {
            ArmAssembler.mov(home, ArmAssembler.imm(0));
        } else {
            ArmAssembler.mov(ArmAssembler.IP, ArmAssembler.imm(0));
            ArmAssembler.str(ArmAssembler.IP, ArmAssembler.SP,
                    ArmFrame.frameSlotOffset(ArmFrame.LOCAL_ALIAS, tailSumLocal));
        }
    }

    /** Makes the work arrays large enough for the method. */
    private void sizeArrays() {
        int n = maxStack + 4;
        if (entryKind.length < n) {
            entryKind = new int[n];
            entryValue = new int[n];
            entryState = new int[n];
            entryIdentity = new int[n];
            entryObject = new Object[n];
        }
        if (localIsReference.length < maxLocals + 2) {
            localIsReference = new byte[maxLocals + 2];
        }
        for (int i = 0; i < localIsReference.length; i++) {
            localIsReference[i] = 0;
        }
    }

    /** Argument words, reference arguments and the return type from the signature. */
    private void readSignature(MethodInfo m) {
        int[] types = SignatureUtil.argumentTypes(m.signatureKey);
        int w = 0;
        intArgumentsOnly = true;
        if (!isStatic) {
            localIsReference[w++] = 1;
        }
        for (int i = 0; i < types.length; i++) {
            int t = SignatureUtil.clampTypeCode(types[i]);
            intArgumentsOnly &= t == T_INT || t == T_SHORT || t == T_CHAR || t == T_BYTE
                    || t == T_BOOLEAN;
            if (t == T_LONG || t == T_DOUBLE) {
                w += 2;
            } else {
                if (t == T_REF && w < localIsReference.length) {
                    localIsReference[w] = 1;
                }
                w++;
            }
        }
        argumentWords = w;
        if (w > maxLocals) {
            throw new Error("arguments exceed max_locals");
        }
        returnType = SignatureUtil.clampTypeCode(SignatureUtil.returnType(m.signatureKey));
    }

    /** The result kind the frame code knows: void, reference, long (two words) or one word. */
    static int resultKind(int type) {
        if (type == 0) {
            return ArmFrame.TYPE_VOID;
        }
        if (type == T_LONG || type == T_DOUBLE) {
            return ArmFrame.TYPE_LONG;
        }
        return type == T_REF ? ArmFrame.TYPE_REFERENCE : T_INT;
    }

    /** Reads the StackMap frame table and clears the labels. */
    private void readFrames(MethodInfo m) {
        stackMap = m.stackMap;
        frameCount = stackMap == null ? 0 : stackMap[0];
        frameIndex = 0;
        if (frameLabels.length < frameCount) {
            frameLabels = new int[frameCount];
            frameFlagInLr = new boolean[frameCount];
        }
        for (int i = 0; i < frameCount; i++) {
            frameLabels[i] = 0;
            frameFlagInLr[i] = true;
        }
    }

    /** Reads the handler table of the method. */
    private void readHandlers(MethodInfo m) {
        handlers = m.handlers;
        int n = 0;
        while (handlers != null && 4 * n + 3 < handlers.length && !(handlers[4 * n] == 0
                && handlers[4 * n + 1] == 0 && handlers[4 * n + 2] == 0)) {
            n++;
        }
        handlerCount = n;
        if (handlerAddress.length < n) {
            handlerAddress = new int[n];
            openRecord = new int[n];
        }
        for (int e = 0; e < n; e++) {
            handlerAddress[e] = 0;
            openRecord[e] = -1;
        }
    }

    /** pc of the method's last instruction (the one return that needs no branch). */
    private int lastInstructionPc() {
        int p = 0;
        int last = 0;
        while (p < code.length) {
            last = p;
            p += instructionLength(p);
        }
        return last;
    }

    /** Binds the frame at pc: canonical state, its types, empty check sets, its label. */
    private void enterFrame(boolean fallsThrough) {
        int k = frameIndex++;
        forgetFieldValues();
        baseDepth = depth;
        flushStack(fallsThrough);
        int n = stackMap[0];
        int locals = stackMap[n + 1 + 2 * k];
        int stack = stackMap[n + 2 + 2 * k];
        for (int i = 0; i < maxLocals; i++) {
            localIsReference[i] = 0;
        }
        if (locals != 0) {
            int count = stackMap[locals];
            int slot = 0;
            for (int i = 0; i < count && slot < maxLocals; i++) {
                int t = stackMap[locals + 1 + i];
                if (t == 3 || t == 4) {
                    slot += 2;
                } else {
                    localIsReference[slot++] = (byte) (t >= 5 && t != 5 ? 1 : 0);
                }
            }
        }
        int d = 0;
        if (stack != 0) {
            int count = stackMap[stack];
            for (int i = 0; i < count; i++) {
                int t = stackMap[stack + 1 + i];
                if (t == 1) {
                    setFrameEntry(d++, T_INT);
                } else if (t == 2) {
                    setFrameEntry(d++, T_FLOAT);
                } else if (t == 3) {
                    setFrameEntry(d++, T_DOUBLE);
                    setFrameEntry(d++, T_DOUBLE_HIGH);
                } else if (t == 4) {
                    setFrameEntry(d++, T_LONG);
                    setFrameEntry(d++, T_LONG_HIGH);
                } else {
                    setFrameEntry(d++, T_REF);
                }
            }
        }
        if (d != depth && fallsThrough) {
            throw new Error("stack depth disagrees with the frame at " + pc);
        }
        depth = d;
        flushStack(false);
        nonNullCount = 0;
        checkedCount = 0;
        nonNegativeLocals = 0;
        long carried = loopFacts.nonNullAt(pc);
        for (int l = 0; carried != 0 && l < LoopFacts.MAX_LOCALS && l < maxLocals; l++) {
            if ((carried & (1L << l)) != 0 && localIsReference[l] != 0) {
                addNonNull(l + 1);
            }
        }
        for (int f = 0; f < countedLoops.count(); f++) {
            int a = countedLoops.arrayLocal(f);
            if (countedLoops.holdsAt(f, pc) && localIsReference[a] != 0) {
                addNonNull(a + 1);
                addPair(a + 1, countedLoops.indexLocal(f) + 1);
            }
        }
        bindFlagFact(k, fallsThrough);
        int label = frameLabels[k];
        int here = ArmAssembler.position();
        ArmAssembler.bindChain(label, here);
        frameLabels[k] = here;
    }

    /**
     * Whether lr holds the time-slice flag's address at frame k: on every forward edge and the
     * fall-through (which first loads it when it enters a loop), and never at a handler, which
     * the runtime enters. Backward edges load it before they branch when the frame counts on it.
     */
    private void bindFlagFact(int k, boolean fallsThrough) {
        if (fallsThrough && !ArmAssembler.flagInLr && loopFacts.startsLoop(pc)) {
            loadFlagAddress();
        }
        boolean holds = frameFlagInLr[k] && (!fallsThrough || ArmAssembler.flagInLr);
        for (int e = 0; e < handlerCount && holds; e++) {
            holds = handlers[4 * e + 2] != pc;
        }
        frameFlagInLr[k] = holds;
        ArmAssembler.flagInLr = holds;
    }

    /** Entry d of a frame: its type, unknown properties. */
    private void setFrameEntry(int d, int type) {
        if (d >= entryKind.length) {
            throw new Error("frame stack deeper than max_stack");
        }
        entryState[d] = -type;
        entryIdentity[d] = 0;
        entryObject[d] = null;
    }

    /** Opens and closes exception-table records at pc; records handler addresses. */
    private void markHandlers() {
        for (int e = 0; e < handlerCount; e++) {
            int start = handlers[4 * e];
            int end = handlers[4 * e + 1];
            int handler = handlers[4 * e + 2];
            if (pc == end && openRecord[e] >= 0) {
                records[openRecord[e] + 2] = ArmAssembler.position();
                openRecord[e] = -1;
            }
            if (pc == start && pc < end && openRecord[e] < 0) {
                openRecord[e] = addRecord(e, ArmAssembler.position());
            }
            if (pc == handler && handlerAddress[e] == 0) {
                ArmAssembler.flagInLr = false;
                handlerAddress[e] = ArmAssembler.position();
                if (depth != 1) {
                    throw new Error("handler without the exception on the stack");
                }
                entryKind[0] = ArmFrame.IN_REGISTER;
                entryValue[0] = ArmAssembler.R0;
            }
        }
    }

    /** Appends a record [entry, start, end]; returns its index. */
    private int addRecord(int e, int start) {
        if (recordCount + 3 > records.length) {
            records = BlockStackMap.grow(records);
        }
        int r = recordCount;
        records[r] = e;
        records[r + 1] = start;
        records[r + 2] = 0;
        recordCount += 3;
        return r;
    }

    /** Ends every record still open at the end of the code. */
    private void closeRecords() {
        for (int e = 0; e < handlerCount; e++) {
            if (openRecord[e] >= 0) {
                records[openRecord[e] + 2] = ArmAssembler.position();
                openRecord[e] = -1;
            }
        }
    }

    /**
     * Writes the exception table: per class-file entry in order, its records as [start][end]
     * [handler][catch class], then a 0 word; the prologue's literal gets its address.
     */
    private void writeExceptionTable() {
        if (handlerCount == 0) {
            return;
        }
        int n = 0;
        for (int r = 0; r < recordCount; r += 3) {
            if (records[r + 2] != records[r + 1]) {
                n++;
            }
        }
        int table = writer.allocate(method, 16 * n + 4);
        if (table == 0) {
            throw new CodeSpaceError("exception table of " + methodText() + " (" + (16 * n + 4)
                    + " bytes) exceeds a block");
        }
        int at = table;
        for (int e = 0; e < handlerCount; e++) {
            int type = handlers[4 * e + 3];
            Object catchClass = type == 0 ? null : constantPool.resolveClass(type, false);
            for (int r = 0; r < recordCount; r += 3) {
                if (records[r] != e || records[r + 2] == records[r + 1]) {
                    continue;
                }
                writer.writeCodeAddress(at, records[r + 1], 0);
                writer.writeCodeAddress(at + 4, records[r + 2], 0);
                writer.writeCodeAddress(at + 8, handlerAddress[e], 0);
                writer.writeRef(at + 12, catchClass);
                at += 16;
            }
        }
        writer.writeInt(at, 0);
        if (tableSymbol != 0) {
            writer.setSymbolValue(tableSymbol, table + tableMarker);
        } else {
            writer.writeCodeAddress(tableLiteral, table + tableMarker, 0);
        }
        tableLiteral = 0;
        tableSymbol = 0;
    }

    /** A static initialiser first stores the constants of non-final statics. */
    private void storeConstantStatics() {
        for (FieldInfo f = currentClass.fields; f != null; f = f.next) {
            if (!f.isStatic() || (f.flags & FieldInfo.CONSTANT_STORED) == 0) {
                continue;
            }
            int t = SignatureUtil.clampTypeCode(f.typeCode);
            baseDepth = depth;
            if (t == T_LONG || t == T_DOUBLE) {
                pushConstant(t, f.valueLow);
                pushConstant(t == T_LONG ? T_LONG_HIGH : T_DOUBLE_HIGH, f.value);
            } else if (t == T_REF) {
                pushObject(VM.objectAt(f.value));
            } else {
                pushConstant(t, f.value);
            }
            putStatic(f, t);
        }
    }

    // =====================================================================================
    // Translation of one instruction
    // =====================================================================================

    /** Translates the instruction at pc; returns whether control falls through it. */
    boolean translate(boolean last) {
        int op = u1();
        boolean wide = false;
        if (op == Bytecode.WIDE) {
            wide = true;
            op = u1();
        }
        if (op <= Bytecode.LDC2_W) {
            constant(op);
            return true;
        }
        if (op <= Bytecode.ALOAD_3) {
            load(op, wide);
            return true;
        }
        if (op <= Bytecode.SALOAD) {
            arrayLoad(op);
            return true;
        }
        if (op <= Bytecode.ASTORE_3) {
            store(op, wide);
            return true;
        }
        if (op <= Bytecode.SASTORE) {
            arrayStore(op);
            return true;
        }
        if (op <= Bytecode.SWAP) {
            stackOp(op);
            return true;
        }
        if (op <= Bytecode.LXOR) {
            arithmetic(op);
            return true;
        }
        if (op == Bytecode.IINC) {
            iinc(wide);
            return true;
        }
        if (op <= Bytecode.DCMPG) {
            conversion(op);
            return true;
        }
        if (op <= Bytecode.IF_ACMPNE || op == Bytecode.IFNULL || op == Bytecode.IFNONNULL) {
            conditional(op);
            return true;
        }
        switch (op) {
            case Bytecode.GOTO:
                return jump(s2());
            case Bytecode.GOTO_W:
                return jump(s4());
            case Bytecode.JSR: case Bytecode.RET: case Bytecode.INVOKEDYNAMIC:
                throw new Error("unsupported instruction " + op);
            case Bytecode.TABLESWITCH:
                tableSwitch();
                return false;
            case Bytecode.LOOKUPSWITCH:
                lookupSwitch();
                return false;
            case Bytecode.IRETURN: case Bytecode.LRETURN: case Bytecode.FRETURN:
            case Bytecode.DRETURN: case Bytecode.ARETURN: case Bytecode.RETURN:
                doReturn(op, last);
                return false;
            case Bytecode.GETSTATIC: case Bytecode.PUTSTATIC: case Bytecode.GETFIELD:
            case Bytecode.PUTFIELD:
                field(op);
                return true;
            case Bytecode.INVOKESTATIC:
                if (tailSiteCount > 0 && tailJump()) {
                    return false;
                }
                invoke(op);
                return true;
            case Bytecode.INVOKEVIRTUAL: case Bytecode.INVOKESPECIAL: case Bytecode.INVOKEINTERFACE:
                invoke(op);
                return true;
            case Bytecode.NEW:
                newObject();
                return true;
            case Bytecode.NEWARRAY:
                newArray(ConstantPool.primitiveArrayClass(u1()));
                return true;
            case Bytecode.ANEWARRAY: {
                ClassDescriptor a = resolveOrNull(u2(), true);
                newArray(a);
                return true;
            }
            case Bytecode.ARRAYLENGTH:
                arrayLength();
                return true;
            case Bytecode.ATHROW:
                callHelper("throwException", 1, 0);
                return false;
            case Bytecode.CHECKCAST:
            case Bytecode.INSTANCEOF:
                typeCheck(op);
                return true;
            case Bytecode.MONITORENTER:
            case Bytecode.MONITOREXIT:
                monitor(op == Bytecode.MONITORENTER);
                return true;
            case Bytecode.MULTIANEWARRAY:
                multiNewArray();
                return true;
            default:
                if (op == 0) {
                    return true;
                }
                throw new Error("bad opcode " + op);
        }
    }
}

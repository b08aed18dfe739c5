/*
 * The code generator: turns the bytecode of every method of a class into ARM code in one
 * forward pass, with no intermediate form. The operand stack is modelled, not emitted: loads
 * and constants become entries that say where the value already is (a local, a constant, a
 * register, a spill home), and code is produced only when an instruction consumes them. At
 * every StackMap frame, branch and call the model is brought into one canonical shape, so
 * paths that meet agree on where every value lives. Null and bounds checks already made
 * between two frames are remembered and not made again. Calls record stack maps; methods with
 * handlers get exception tables behind their code.
 */
package com.zelk.compiler;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.FieldInfo;
import com.zelk.vm.MethodInfo;
import com.zelk.vm.RuntimeEntry;
import com.zelk.vm.VM;

public final class ArmCodeGenerator extends CodeGenerator implements AssemblerClient {
    // ---- type codes ----
    static final int T_REF = 2, T_DOUBLE_HIGH = 3, T_BOOLEAN = 4, T_CHAR = 5, T_FLOAT = 6;
    static final int T_DOUBLE = 7, T_BYTE = 8, T_SHORT = 9, T_INT = 10, T_LONG = 11;
    static final int T_LONG_HIGH = 15;

    /** State of an entry known to be non-null. */
    static final int KNOWN_NON_NULL = 0;
    /** Size of each check-elimination set. */
    static final int SET_SIZE = 16;
    /** Array header bytes: the length word is at 12, elements start at 16. */
    static final int ARRAY_LENGTH = 12, ARRAY_DATA = 16;
    /** Method flag of a native method bound directly to native code. */
    static final int NATIVE_BOUND = 0x20000000;
    /** Method flag of a native method reached through a generated stub. */
    static final int NATIVE_STUB = 0x00800000;
    /** Class flag of an initialised class of the class image. */
    static final int IMAGE_INITIALIZED = 0x20000000;
    /** The scratch registers in the order they are handed out. */
    static final int[] SCRATCH = {ArmAssembler.R0, ArmAssembler.R1, ArmAssembler.R2,
        ArmAssembler.R3, ArmAssembler.IP, ArmAssembler.LR};
    /** Runtime entries this generator calls, by name (the address table follows this order). */
    public static final String[] ENTRY_NAMES = RuntimeEntry.NAMES;

    /** Symbol serials of methods whose waiting calls were handed to the writer. */
    private final java.util.Hashtable methodSymbols = new java.util.Hashtable();

    /** Addresses of the runtime entries, parallel to ENTRY_NAMES. */
    private final int[] entryAddresses;

    // ---- per class ----
    CodeWriter writer;
    ClassDescriptor currentClass;
    ConstantPool constantPool;
    CodeWriter lastWriter;

    // ---- operand stack model ----
    int[] entryKind = new int[16];
    int[] entryValue = new int[16];
    int[] entryState = new int[16];
    int[] entryIdentity = new int[16];
    Object[] entryObject = new Object[16];
    int baseDepth;
    int depth;
    int storeHint;
    /**
     * While a call's stack arguments are stored: the highest outgoing word written so far
     * (-1 otherwise). A spill home at or below it now holds an argument, so an entry living
     * there must not be spilled back.
     */
    int outgoingWritten = -1;

    // ---- per method ----
    MethodInfo method;
    byte[] code;
    /** Ranks the locals for the register homes by their use in loops. */
    private final LocalHomeOrder homeOrder = new LocalHomeOrder();
    /** Non-null facts that hold throughout the method's loops. */
    private final LoopFacts loopFacts = new LoopFacts();
    int pc;
    int instructionPc;
    int returnType;
    int maxStack;
    int maxLocals;
    int argumentWords;
    boolean isStatic;
    boolean thisIntact;
    byte[] localIsReference = new byte[16];
    int[] mapWords = new int[4];
    int[] stackMap;
    int frameCount;
    int frameIndex;
    int[] frameLabels = new int[8];
    int returnLabel;
    int flaggedCallCount;
    int waitingCalls;

    // ---- exception table ----
    int[] handlers;
    int handlerCount;
    int[] handlerAddress = new int[8];
    int[] openRecord = new int[8];
    int[] records = new int[24];
    int recordCount;
    int tableLiteral;
    int tableMarker;

    // ---- check elimination ----
    int[] nonNullSet = new int[SET_SIZE];
    int nonNullCount;
    int[] checkedArrays = new int[SET_SIZE];
    int[] checkedIndexes = new int[SET_SIZE];
    int checkedCount;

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
        if (addresses.length != ENTRY_NAMES.length) {
            throw new Error("entry table needs " + ENTRY_NAMES.length + " addresses");
        }
        entryAddresses = addresses;
    }

    // =====================================================================================
    // AssemblerClient
    // =====================================================================================

    /** Address of a runtime entry by name. */
    public int entryAddress(String name) {
        for (int i = 0; i < ENTRY_NAMES.length; i++) {
            if (ENTRY_NAMES[i].equals(name)) {
                return entryAddresses[i];
            }
        }
        throw new Error("unknown runtime entry " + name);
    }

    /** Records the map of the current state for a call returning to returnAddress. */
    public void recordStackMap(int returnAddress, int mapDepth) {
        int need = ArmAssembler.mapWordCount() + 2;
        if (mapWords.length < need) {
            mapWords = new int[need];
        }
        int n = ArmAssembler.computeMap(localIsReference, entryKind, entryValue, entryState,
                mapDepth, mapWords);
        ArmAssembler.recordMap(returnAddress, mapWords, n);
    }

    /** The class being compiled. */
    public Object classConstant() {
        return currentClass;
    }

    /** Remembers where the exception-table literal went. */
    public void exceptionTableLiteral(int site, int marker) {
        tableLiteral = site;
        tableMarker = marker;
    }

    /** Bytes the rest of the method may need. */
    public int remainingCodeEstimate() {
        int left = code == null ? 0 : code.length - pc;
        return 10 * left + 12 * maxStack + 8;
    }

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
            m.code = 0;
            Linkage.setLinkContext(currentClass.name, m.nameKey);
            try {
                address = translateMethod(m);
            } catch (OutOfMemoryError e) {
                throw e;
            } catch (Throwable t) {
                address = failedMethod(t);
            } finally {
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

    /** A method whose translation failed gets the link-error stub and no code. */
    private int failedMethod(Throwable t) {
        if (ArmAssembler.areaOpen) {
            ArmAssembler.closeArea(ArmAssembler.position());
        }
        ArmAssembler.poolCount = 0;
        int stub = entryFor(ClassFileParser.linkErrorStub(t));
        method.code = stub;
        method.maxLocals = 0;
        return stub;
    }

    /** The generator's own address for a throwing stub the VM names by its entry number. */
    int entryFor(int code) {
        if (code == VM.runtimeEntry(RuntimeEntry.THROW_NO_CLASS_DEF)) {
            return entryAddress("throwNoClassDef");
        }
        if (code == VM.runtimeEntry(RuntimeEntry.THROW_INCOMPATIBLE_CLASS_CHANGE)) {
            return entryAddress("throwIncompatibleClassChange");
        }
        return code;
    }

    /** Resolves what the run left open. */
    public void finishRun(int limit) {
        if (lastWriter == null) {
            return;
        }
        boolean end = limit == 0x7fffffff;
        int stub = entryAddress("throwIncompatibleClassChange");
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
                    // Call sites below limit are handed to the writer under the method's
                    // symbol, whose value is set when the method is compiled.
                    Integer serial = (Integer) methodSymbols.get(m);
                    ArmAssembler.setChainState(serial == null ? 0 : serial.intValue());
                    m.code = ArmAssembler.resolveChain(m.code, limit);
                    int made = ArmAssembler.chainState();
                    if (made != 0) {
                        methodSymbols.put(m, new Integer(made));
                    }
                    ArmAssembler.setChainState(0);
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

    // =====================================================================================
    // Translation loop
    // =====================================================================================

    /** Translates one method; returns its code address. */
    int translateMethod(MethodInfo m) {
        code = m.bytecode;
        maxStack = m.maxStack;
        maxLocals = m.maxLocals;
        isStatic = m.isStatic();
        thisIntact = !isStatic;
        sizeArrays();
        readSignature(m);
        readFrames(m);
        readHandlers(m);
        loopFacts.scan(this, code, handlers, handlerCount);
        int flags = m.flags & ~(ArmAssembler.HAS_EXCEPTION_TABLE);
        if (handlerCount > 0) {
            flags |= ArmAssembler.HAS_EXCEPTION_TABLE;
        }
        pc = 0;
        depth = 0;
        baseDepth = 0;
        flaggedCallCount = 0;
        returnLabel = 0;
        recordCount = 0;
        nonNullCount = 0;
        checkedCount = 0;
        pieceCount = 0;
        ArmAssembler.setNextLocalPositions(homeOrder.positions(this, code, maxLocals, argumentWords));
        int address = ArmAssembler.emitPrologue(this, maxStack, maxLocals, argumentWords, flags,
                resultKind(returnType));
        m.code = address;
        if ((m.flags & MethodInfo.STATIC_INITIALIZER) != 0) {
            currentClass.staticInitializer = ArmAssembler.bodyAddress();
            storeConstantStatics();
        }
        boolean fallsThrough = true;
        int lastReturnAt = lastInstructionPc();
        while (pc < code.length) {
            if (fallsThrough && loopFacts.startsLoop(pc)) {
                loopFacts.enter(pc - 1, pc, nonNullLocals());
            }
            if (frameIndex < frameCount && stackMap[1 + frameIndex] == pc) {
                enterFrame(fallsThrough);
            }
            markHandlers();
            instructionPc = pc;
            baseDepth = depth;
            lookAhead();
            fallsThrough = translate(pc == lastReturnAt);
            storeHint = -1;
        }
        markHandlers();
        ArmAssembler.bindChain(returnLabel, ArmAssembler.position());
        closeRecords();
        int epilogueFlags = flags;
        if (flaggedCallCount < 2) {
            epilogueFlags &= ~ArmAssembler.MAKES_CALLS;
        }
        ArmAssembler.emitEpilogue(this, epilogueFlags);
        int end = ArmAssembler.position();
        m.maxLocals = codeSizeWord(m, address, end);
        bytecodeBytes += code.length;
        writeExceptionTable();
        return address;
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
     * a size reaching over other blocks would claim code that is not the method's own.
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
        if ((BytecodeCompiler.options() & BytecodeCompiler.OPTION_CODE_RANGES) != 0) {
            int first = VM.registerCodeRange(pieces[0], pieces[1]);
            for (int i = 1; i < pieceCount && first >= 0; i++) {
                if (VM.registerCodeRange(pieces[2 * i], pieces[2 * i + 1]) < 0) {
                    first = -1;
                }
            }
            if (first >= 0 && first <= 0xffff && VM.registerCodeRange(0, 0) >= 0) {
                m.flags |= MethodInfo.CODEGEN_RANGED;
                return first;
            }
        }
        int size = pieces[1] - address;
        return size < 0xffff ? size : 0xffff;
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
        if (!isStatic) {
            localIsReference[w++] = 1;
        }
        for (int i = 0; i < types.length; i++) {
            int t = SignatureUtil.clampTypeCode(types[i]);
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
            return ArmAssembler.TYPE_VOID;
        }
        if (type == T_LONG || type == T_DOUBLE) {
            return ArmAssembler.TYPE_LONG;
        }
        return type == T_REF ? ArmAssembler.TYPE_REFERENCE : T_INT;
    }

    /** Reads the StackMap frame table and clears the labels. */
    private void readFrames(MethodInfo m) {
        stackMap = m.stackMap;
        frameCount = stackMap == null ? 0 : stackMap[0];
        frameIndex = 0;
        if (frameLabels.length < frameCount) {
            frameLabels = new int[frameCount];
        }
        for (int i = 0; i < frameCount; i++) {
            frameLabels[i] = 0;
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
        long carried = loopFacts.nonNullAt(pc);
        for (int l = 0; carried != 0 && l < LoopFacts.MAX_LOCALS && l < maxLocals; l++) {
            if ((carried & (1L << l)) != 0 && localIsReference[l] != 0) {
                addNonNull(l + 1);
            }
        }
        int label = frameLabels[k];
        int here = ArmAssembler.position();
        ArmAssembler.bindChain(label, here);
        frameLabels[k] = here;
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
                handlerAddress[e] = ArmAssembler.position();
                if (depth != 1) {
                    throw new Error("handler without the exception on the stack");
                }
                entryKind[0] = ArmAssembler.IN_REGISTER;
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
            throw new CodeSpaceError("exception table exceeds a block");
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
        writer.writeCodeAddress(tableLiteral, table + tableMarker, 0);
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
    // Reading bytecode
    // =====================================================================================

    /** Next unsigned byte of the bytecode. */
    private int u1() {
        return code[pc++] & 0xFF;
    }

    /** Next signed byte. */
    private int s1() {
        return code[pc++];
    }

    /** Next unsigned 16-bit big-endian value. */
    private int u2() {
        int v = (code[pc] & 0xFF) << 8 | (code[pc + 1] & 0xFF);
        pc += 2;
        return v;
    }

    /** Next signed 16-bit value. */
    private int s2() {
        return (short) u2();
    }

    /** Next 32-bit value (of the switch instructions). */
    private int s4() {
        int v = (code[pc] << 24) | (code[pc + 1] & 0xFF) << 16 | (code[pc + 2] & 0xFF) << 8
                | (code[pc + 3] & 0xFF);
        pc += 4;
        return v;
    }

    /** Bytes of the instruction at p. */
    int instructionLength(int p) {
        int op = code[p] & 0xFF;
        switch (op) {
            case 0x10: case 0x12: case 0x15: case 0x16: case 0x17: case 0x18: case 0x19:
            case 0x36: case 0x37: case 0x38: case 0x39: case 0x3a: case 0xa9: case 0xbc:
                return 2;
            case 0x11: case 0x13: case 0x14: case 0x84: case 0xb2: case 0xb3: case 0xb4:
            case 0xb5: case 0xb6: case 0xb7: case 0xb8: case 0xbb: case 0xbd: case 0xc0:
            case 0xc1: case 0xc6: case 0xc7: case 0xa8:
                return 3;
            case 0xc5:
                return 4;
            case 0xb9: case 0xba: case 0xc8: case 0xc9:
                return 5;
            case 0xc4:
                return (code[p + 1] & 0xFF) == 0x84 ? 6 : 4;
            case 0xaa: {
                int q = (p + 4) & ~3;
                int low = read32(q + 4);
                int high = read32(q + 8);
                return q + 12 + 4 * (high - low + 1) - p;
            }
            case 0xab: {
                int q = (p + 4) & ~3;
                int n = read32(q + 4);
                return q + 8 + 8 * n - p;
            }
            default:
                if (op >= 0x99 && op <= 0xa7) {
                    return 3;
                }
                return 1;
        }
    }

    /** The 32-bit value at p, without moving pc. */
    private int read32(int p) {
        return (code[p] << 24) | (code[p + 1] & 0xFF) << 16 | (code[p + 2] & 0xFF) << 8
                | (code[p + 3] & 0xFF);
    }

    /**
     * Peeks at the instruction after the current one: a store to a local makes it the store
     * hint and moves every stack value that still depends on that local out of the way; a
     * value return gives the hint -2.
     */
    private void lookAhead() {
        storeHint = -1;
        int next = pc + instructionLength(pc);
        if (next >= code.length || isFrameAt(next)) {
            return;
        }
        int op = code[next] & 0xFF;
        int local = -1;
        if (op >= 0x36 && op <= 0x3a) {
            local = code[next + 1] & 0xFF;
        } else if (op >= 0x3b && op <= 0x4e) {
            local = (op - 0x3b) & 3;
        } else if (op == 0xc4 && (code[next + 1] & 0xFF) >= 0x36
                && (code[next + 1] & 0xFF) <= 0x3a) {
            local = (code[next + 2] & 0xFF) << 8 | (code[next + 3] & 0xFF);
        } else if (op >= 0xac && op <= 0xb0) {
            storeHint = -2;
            return;
        }
        if (local >= 0 && local < maxLocals) {
            int top = op == 0x37 || op == 0x39 || (op >= 0x3f && op <= 0x42)
                    || (op >= 0x47 && op <= 0x4a) ? 1 : 0;
            int consumed = top == 0 ? consumedInPlace(code[pc] & 0xFF) : 0;
            protectLocal(local, busyLimit() - consumed);
            if (top != 0) {
                protectLocal(local + 1);
                return;
            }
            storeHint = local;
        }
    }

    /**
     * Operands of an int instruction that reads all of them before it writes its result, so
     * that an operand may still be the local the result is stored to (0 for any other).
     */
    private int consumedInPlace(int op) {
        if (depth != baseDepth) {
            return 0;
        }
        switch (op) {
            case 0x60: case 0x64: case 0x68: case 0x6c: case 0x70: case 0x78: case 0x7a:
            case 0x7c: case 0x7e: case 0x80: case 0x82:
                return 2;
            case 0x74: case 0x91: case 0x92: case 0x93:
                return 1;
            default:
                return 0;
        }
    }

    /** True when a StackMap frame starts at p. */
    private boolean isFrameAt(int p) {
        for (int k = frameIndex; k < frameCount; k++) {
            if (stackMap[1 + k] == p) {
                return true;
            }
            if (stackMap[1 + k] > p) {
                break;
            }
        }
        return false;
    }

    /** Index of the frame at a branch target. */
    private int frameAt(int target) {
        int lo = 0;
        int hi = frameCount - 1;
        while (lo <= hi) {
            int mid = (lo + hi) >>> 1;
            int p = stackMap[1 + mid];
            if (p == target) {
                return mid;
            }
            if (p < target) {
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        throw new Error("branch target without a StackMap frame: " + target);
    }

    // =====================================================================================
    // Operand stack model
    // =====================================================================================

    /** Appends an entry. */
    private void setEntry(int i, int kind, int value, int state, int identity, Object object) {
        if (i >= entryKind.length) {
            throw new Error("operand stack exceeds max_stack");
        }
        entryKind[i] = kind;
        entryValue[i] = value;
        entryState[i] = state;
        entryIdentity[i] = identity;
        entryObject[i] = object;
    }

    /** Pushes a constant word of a type (a nonzero reference is an object constant). */
    void pushConstant(int type, int value) {
        int identity = type == T_INT && value >= -32768 && value <= 32767 ? value << 16 : 0;
        setEntry(depth++, ArmAssembler.INT_CONSTANT, value, type == T_REF ? -T_REF : -type,
                identity, null);
    }

    /** Pushes an object constant (String or class): always non-null. */
    void pushObject(Object o) {
        if (o == null) {
            pushConstant(T_REF, 0);
        } else {
            setEntry(depth++, ArmAssembler.OBJECT_CONSTANT, 0, KNOWN_NON_NULL, 0, o);
        }
    }

    /** Pushes an alias of a local. */
    void pushLocal(int type, int index) {
        if (index >= maxLocals) {
            throw new Error("local out of range");
        }
        int state = -type;
        int identity = index + 1;
        if (type == T_REF && ((index == 0 && thisIntact) || inSet(nonNullSet, nonNullCount,
                identity))) {
            state = KNOWN_NON_NULL;
        }
        setEntry(depth++, ArmAssembler.LOCAL_ALIAS, index, state, type == T_REF || type == T_INT
                ? identity : 0, null);
    }

    /** Pushes a value held in a register. */
    void pushRegister(int type, int r) {
        setEntry(depth++, ArmAssembler.IN_REGISTER, r, -type, 0, null);
    }

    /** True for a scratch register. */
    static boolean isScratch(int r) {
        return r <= ArmAssembler.R3 || r == ArmAssembler.IP || r == ArmAssembler.LR;
    }

    /** True when an entry below limit (other than skip) is held in register r. */
    private boolean held(int r, int limit, int skip) {
        for (int i = 0; i < limit; i++) {
            if (i != skip && entryKind[i] == ArmAssembler.IN_REGISTER && entryValue[i] == r) {
                return true;
            }
        }
        return false;
    }

    /** The protected part of the stack: entries below it keep their registers. */
    private int busyLimit() {
        return depth > baseDepth ? depth : baseDepth;
    }

    /**
     * A free scratch register, tried in the order r0, r1, r2, r3, ip, lr from the one for
     * stack index start; avoid is a mask of registers that must not be taken. When all are
     * held, the deepest entry in a scratch register is spilled.
     */
    int allocate(int start, int avoid) {
        return allocate(start, avoid, busyLimit());
    }

    /** The same, with the protected part of the stack ending at limit. */
    int allocate(int start, int avoid, int limit) {
        while (true) {
            for (int k = 0; k < SCRATCH.length; k++) {
                int r = SCRATCH[(start + k) % SCRATCH.length];
                if ((avoid & (1 << r)) == 0 && !held(r, limit, -1)) {
                    return r;
                }
            }
            int victim = -1;
            for (int i = 0; i < limit; i++) {
                if (entryKind[i] == ArmAssembler.IN_REGISTER && isScratch(entryValue[i])
                        && (avoid & (1 << entryValue[i])) == 0 && i < maxStack
                        && !homeOverwritten(i)) {
                    victim = i;
                    break;
                }
            }
            if (victim < 0) {
                throw new Error("no scratch register free");
            }
            start = entryValue[victim] & 3;
            spill(victim);
        }
    }

    /** Whether entry i's spill home is a frame word already taken by an outgoing argument. */
    private boolean homeOverwritten(int i) {
        return outgoingWritten >= 0 && ArmAssembler.homeRegister(ArmAssembler.SPILLED, i) < 0
                && ArmAssembler.frameSlotOffset(ArmAssembler.SPILLED, i) <= outgoingWritten;
    }

    /** Register holding entry i, loading it first when needed (register homes used in place). */
    int materialize(int i) {
        return materialize(i, 0);
    }

    /** The same, never loading into a register of the avoid mask. */
    int materialize(int i, int avoid) {
        int kind = entryKind[i];
        if (kind == ArmAssembler.IN_REGISTER) {
            return entryValue[i];
        }
        int home = homeOf(kind, entryValue[i]);
        if (home >= 0) {
            entryKind[i] = ArmAssembler.IN_REGISTER;
            entryValue[i] = home;
            return home;
        }
        int r = allocate(i & 3, avoid);
        loadInto(i, r);
        return r;
    }

    /** Home register of a local alias or spilled entry, or -1. */
    private static int homeOf(int kind, int value) {
        if (kind == ArmAssembler.LOCAL_ALIAS || kind == ArmAssembler.SPILLED) {
            return ArmAssembler.homeRegister(kind, value);
        }
        return -1;
    }

    /** Loads entry i into register r and makes it held there. */
    void loadInto(int i, int r) {
        int kind = entryKind[i];
        int v = entryValue[i];
        switch (kind) {
            case ArmAssembler.IN_REGISTER:
                if (v != r) {
                    ArmAssembler.mov(r, ArmAssembler.reg(v));
                }
                break;
            case ArmAssembler.INT_CONSTANT:
                ArmAssembler.loadConstant(r, v);
                break;
            case ArmAssembler.OBJECT_CONSTANT:
                ArmAssembler.loadReference(r, entryObject[i]);
                break;
            case ArmAssembler.LOCAL_ALIAS:
            case ArmAssembler.SPILLED: {
                int home = homeOf(kind, v);
                if (home >= 0) {
                    if (home != r) {
                        ArmAssembler.mov(r, ArmAssembler.reg(home));
                    }
                } else {
                    ArmAssembler.ldr(r, ArmAssembler.SP, slotOffset(kind, v));
                }
                break;
            }
            default:
                throw new Error("bad entry kind " + kind);
        }
        entryKind[i] = ArmAssembler.IN_REGISTER;
        entryValue[i] = r;
        entryObject[i] = null;
    }

    /** sp offset of a frame-word home, checked. */
    private int slotOffset(int kind, int v) {
        if (kind == ArmAssembler.SPILLED && v >= maxStack) {
            throw new Error("stack entry without a home: " + v);
        }
        return ArmAssembler.frameSlotOffset(kind, v);
    }

    /** Moves entry i to its spill home. */
    void spill(int i) {
        if (entryKind[i] == ArmAssembler.SPILLED && entryValue[i] == i) {
            return;
        }
        int home = ArmAssembler.homeRegister(ArmAssembler.SPILLED, i);
        if (home >= 0) {
            loadInto(i, home);
        } else {
            int r = materialize(i);
            ArmAssembler.str(r, ArmAssembler.SP, slotOffset(ArmAssembler.SPILLED, i));
        }
        entryKind[i] = ArmAssembler.SPILLED;
        entryValue[i] = i;
        entryObject[i] = null;
    }

    /**
     * Every stack value that still depends on local n (an alias, or a copy of its home
     * register) is moved to a scratch register, and facts about the local are forgotten.
     */
    void protectLocal(int n) {
        protectLocal(n, busyLimit());
    }

    /** The same for the entries below limit. */
    void protectLocal(int n, int limit) {
        int home = ArmAssembler.homeRegister(ArmAssembler.LOCAL_ALIAS, n);
        for (int i = 0; i < limit; i++) {
            boolean alias = entryKind[i] == ArmAssembler.LOCAL_ALIAS && entryValue[i] == n;
            boolean copy = home >= 0 && entryKind[i] == ArmAssembler.IN_REGISTER
                    && entryValue[i] == home;
            if (alias || copy) {
                int r = allocate(i & 3, 0);
                loadInto(i, r);
            }
        }
    }

    /**
     * Places a group of entries into consecutive registers from first, in passes; a cycle is
     * broken through a free scratch register.
     */
    void placeGroup(int from, int count, int first) {
        boolean[] done = new boolean[count];
        int left = count;
        while (left > 0) {
            boolean moved = false;
            for (int j = 0; j < count; j++) {
                if (done[j]) {
                    continue;
                }
                int e = from + j;
                int t = first + j;
                if (entryKind[e] == ArmAssembler.IN_REGISTER && entryValue[e] == t) {
                    done[j] = true;
                    left--;
                    moved = true;
                    continue;
                }
                if (!heldByGroup(t, from, count, done, j)) {
                    loadInto(e, t);
                    done[j] = true;
                    left--;
                    moved = true;
                }
            }
            if (!moved && left > 0) {
                breakCycle(from, count, first, done);
            }
        }
    }

    /** True when a not yet placed group entry other than skip reads register r. */
    private boolean heldByGroup(int r, int from, int count, boolean[] done, int skip) {
        for (int k = 0; k < count; k++) {
            if (k != skip && !done[k] && sourceRegister(from + k) == r) {
                return true;
            }
        }
        return false;
    }

    /** The register an entry's value is read from, or -1 (constants, frame words). */
    private int sourceRegister(int e) {
        return entryKind[e] == ArmAssembler.IN_REGISTER ? entryValue[e]
                : homeOf(entryKind[e], entryValue[e]);
    }

    /** Moves one blocked entry of a group into a scratch register outside the targets. */
    private void breakCycle(int from, int count, int first, boolean[] done) {
        int avoid = 0;
        for (int k = 0; k < count; k++) {
            avoid |= 1 << (first + k);
            int r = sourceRegister(from + k);
            if (r >= 0) {
                avoid |= 1 << r;
            }
        }
        for (int k = 0; k < count; k++) {
            int e = from + k;
            if (!done[k] && sourceRegister(e) >= 0) {
                loadInto(e, allocate(ArmAssembler.IP, avoid, from));
                return;
            }
        }
        throw new Error("cycle without a register entry");
    }

    /**
     * Brings the stack into the canonical state: entry 0 in r0, entry 1 in r1, every other
     * entry in its spill home. Without code only the model is set. Operands of the current
     * instruction (between depth and baseDepth) keep their values, out of r0 and r1.
     */
    void flushStack(boolean withCode) {
        if (!withCode) {
            for (int i = 0; i < depth; i++) {
                if (i < 2) {
                    entryKind[i] = ArmAssembler.IN_REGISTER;
                    entryValue[i] = i;
                } else {
                    entryKind[i] = ArmAssembler.SPILLED;
                    entryValue[i] = i;
                }
                entryObject[i] = null;
                entryIdentity[i] = 0;
            }
            return;
        }
        for (int i = 2; i < depth; i++) {
            spill(i);
        }
        int low = depth < 2 ? depth : 2;
        int avoid = 3;
        for (int i = depth; i < baseDepth; i++) {
            if (entryKind[i] == ArmAssembler.IN_REGISTER && entryValue[i] <= ArmAssembler.R1
                    && entryValue[i] < low) {
                int s = allocate(ArmAssembler.R2, avoid);
                ArmAssembler.mov(s, ArmAssembler.reg(entryValue[i]));
                entryValue[i] = s;
            }
        }
        placeGroup(0, low, ArmAssembler.R0);
        for (int i = 0; i < depth; i++) {
            entryIdentity[i] = 0;
        }
    }

    /** Spills every entry below limit held in a scratch register (before a call). */
    private void spillScratch(int limit) {
        for (int i = 0; i < limit; i++) {
            if (entryKind[i] == ArmAssembler.IN_REGISTER && isScratch(entryValue[i])) {
                spill(i);
            }
        }
    }

    /** Register for a result at stack index i: the home of the local about to be stored. */
    int resultRegister(int i, int avoid) {
        if (storeHint >= 0) {
            int home = ArmAssembler.homeRegister(ArmAssembler.LOCAL_ALIAS, storeHint);
            if (home >= 0 && (avoid & (1 << home)) == 0) {
                return home;
            }
        }
        return allocate(i & 3, avoid, i);
    }

    // =====================================================================================
    // Check elimination
    // =====================================================================================

    /** True when the identity is among the first count of set. */
    private static boolean inSet(int[] set, int count, int identity) {
        for (int i = 0; i < count; i++) {
            if (set[i] == identity) {
                return true;
            }
        }
        return false;
    }

    /** Adds an identity to the non-null set when there is room. */
    private void addNonNull(int identity) {
        if (identity == 0 || inSet(nonNullSet, nonNullCount, identity)) {
            return;
        }
        for (int i = 0; i < nonNullCount; i++) {
            if (nonNullSet[i] == 0) {
                nonNullSet[i] = identity;
                return;
            }
        }
        if (nonNullCount < SET_SIZE) {
            nonNullSet[nonNullCount++] = identity;
        }
    }

    /** The reference locals known non-null here, bit n for local n (the first 64 only). */
    private long nonNullLocals() {
        long bits = !isStatic && thisIntact ? 1L : 0;
        for (int i = 0; i < nonNullCount; i++) {
            int identity = nonNullSet[i];
            if (identity > 0 && identity <= LoopFacts.MAX_LOCALS) {
                bits |= 1L << (identity - 1);
            }
        }
        return bits;
    }

    /** True when the pair is known to be in bounds. */
    private boolean pairChecked(int array, int index) {
        for (int i = 0; i < checkedCount; i++) {
            if (checkedArrays[i] == array && checkedIndexes[i] == index) {
                return true;
            }
        }
        return false;
    }

    /** Adds a checked pair when there is room. */
    private void addPair(int array, int index) {
        for (int i = 0; i < checkedCount; i++) {
            if (checkedArrays[i] == 0) {
                checkedArrays[i] = array;
                checkedIndexes[i] = index;
                return;
            }
        }
        if (checkedCount < SET_SIZE) {
            checkedArrays[checkedCount] = array;
            checkedIndexes[checkedCount] = index;
            checkedCount++;
        }
    }

    /** True when an identity depends on local identity l (its low 16 bits). */
    private static boolean dependsOn(int identity, int l) {
        return identity != 0 && (identity & 0xFFFF) == l;
    }

    /** Forgets every fact built on local n. */
    private void forgetLocal(int n) {
        int l = n + 1;
        for (int i = 0; i < depth; i++) {
            if (dependsOn(entryIdentity[i], l)) {
                entryIdentity[i] = 0;
            }
        }
        for (int i = 0; i < nonNullCount; i++) {
            if (dependsOn(nonNullSet[i], l)) {
                nonNullSet[i] = 0;
            }
        }
        for (int i = 0; i < checkedCount; i++) {
            if (dependsOn(checkedArrays[i], l) || dependsOn(checkedIndexes[i], l)) {
                checkedArrays[i] = 0;
                checkedIndexes[i] = 0;
            }
        }
    }

    /** True for an identity derived from a field (a local's object plus a field name). */
    private static boolean fieldDerived(int identity) {
        return (identity & 0xFFFF) != 0 && (identity >>> 16) != 0;
    }

    /**
     * Forgets the field-derived facts: of every field (after a call) or of the fields with
     * one name (nameKey + 1 in the high half; after a reference store to a field of that
     * name, whichever class the reference names).
     */
    private void forgetFields(int nameTag) {
        for (int i = 0; i < nonNullCount; i++) {
            int v = nonNullSet[i];
            if (fieldDerived(v) && (nameTag == 0 || (v >>> 16) == nameTag)) {
                nonNullSet[i] = 0;
            }
        }
        for (int i = 0; i < checkedCount; i++) {
            int v = checkedArrays[i];
            if (fieldDerived(v) && (nameTag == 0 || (v >>> 16) == nameTag)) {
                checkedArrays[i] = 0;
                checkedIndexes[i] = 0;
            }
        }
        for (int i = 0; i < depth; i++) {
            int v = entryIdentity[i];
            if (fieldDerived(v) && (nameTag == 0 || (v >>> 16) == nameTag)) {
                entryIdentity[i] = 0;
            }
        }
    }

    /** What a call may change: reference entries lose identities, field facts are dropped. */
    private void forgetAfterCall() {
        for (int i = 0; i < depth; i++) {
            if (entryState[i] >= -T_REF) {
                entryIdentity[i] = 0;
            }
        }
        forgetFields(0);
    }

    /**
     * Null check of entry i held in register r, unless its state or identity says it is
     * non-null; afterwards it is known to be.
     */
    void nullCheck(int i, int r) {
        int identity = entryIdentity[i];
        if (entryState[i] >= 0 || (identity != 0 && inSet(nonNullSet, nonNullCount,
                identity))) {
            entryState[i] = entryState[i] >= 0 ? entryState[i] : KNOWN_NON_NULL;
            return;
        }
        ArmAssembler.reserve(8);
        ArmAssembler.cmp(r, ArmAssembler.imm(0));
        callEntry(ArmAssembler.EQ, "throwNullPointer", depth);
        entryState[i] = KNOWN_NON_NULL;
        addNonNull(identity);
    }

    /** BL{cond} to a runtime entry with the map of the given depth. */
    void callEntry(int cond, String name, int mapDepth) {
        ArmAssembler.reserve(4);
        recordStackMap(ArmAssembler.position() + 4, mapDepth);
        ArmAssembler.bl(cond, entryAddress(name));
    }

    // =====================================================================================
    // Calls
    // =====================================================================================

    /**
     * The frame of every call: pops argWords arguments, spills what lives in scratch
     * registers below them, stores argument words 4 and up to the outgoing area and places
     * the first four in r0-r3.
     */
    void prepareCall(int argWords) {
        int top = depth;
        depth -= argWords;
        if (depth < 0) {
            throw new Error("operand stack underflow");
        }
        baseDepth = top > baseDepth ? top : baseDepth;
        spillScratch(depth);
        for (int k = 4; k < argWords; k++) {
            int e = depth + k;
            int off = 4 * (k - 4);
            if (entryKind[e] == ArmAssembler.PASSED || (entryKind[e] == ArmAssembler.SPILLED
                    && ArmAssembler.homeRegister(ArmAssembler.SPILLED, entryValue[e]) < 0
                    && ArmAssembler.frameSlotOffset(ArmAssembler.SPILLED, entryValue[e]) == off)) {
                continue;
            }
            int r = materialize(e);
            rescueSpilledAt(depth, argWords, k, r);
            ArmAssembler.str(r, ArmAssembler.SP, off);
            passed(e);
            outgoingWritten = off;
        }
        outgoingWritten = -1;
        placeGroup(depth, argWords < 4 ? argWords : 4, ArmAssembler.R0);
    }

    /**
     * Spill homes descend from the top of the spill area while outgoing argument words rise
     * from sp, so a later argument may still sit in the word about to receive argument k
     * (held in keep). Such an argument goes to its own outgoing word at once: that word is
     * argument k's home, free now that k is in a register. Keeping it in a register instead
     * would let register pressure spill it back over argument k.
     */
    private void rescueSpilledAt(int base, int argWords, int k, int keep) {
        int off = 4 * (k - 4);
        for (int j = k + 1; j < argWords; j++) {
            int e = base + j;
            if (entryKind[e] == ArmAssembler.SPILLED
                    && ArmAssembler.homeRegister(ArmAssembler.SPILLED, entryValue[e]) < 0
                    && ArmAssembler.frameSlotOffset(ArmAssembler.SPILLED, entryValue[e]) == off) {
                int r = materialize(e, 1 << keep);
                ArmAssembler.str(r, ArmAssembler.SP, 4 * (j - 4));
                passed(e);
            }
        }
    }

    /** Marks a stack argument as stored to its outgoing word: it holds no register and is never spilled. */
    private void passed(int e) {
        entryKind[e] = ArmAssembler.PASSED;
        entryValue[e] = 0;
        entryObject[e] = null;
        entryIdentity[e] = 0;
    }

    /** After a call: the result (type, 0 for none) is pushed in r0 (and r1). */
    void finishCall(int type) {
        baseDepth = depth;
        forgetAfterCall();
        pushResult(type);
    }

    /** Pushes a call or helper result held in r0 (r0 and r1 for two words). */
    void pushResult(int type) {
        if (type == 0) {
            return;
        }
        if (type == T_LONG) {
            pushRegister(T_LONG, ArmAssembler.R0);
            pushRegister(T_LONG_HIGH, ArmAssembler.R1);
        } else if (type == T_DOUBLE) {
            pushRegister(T_DOUBLE, ArmAssembler.R0);
            pushRegister(T_DOUBLE_HIGH, ArmAssembler.R1);
        } else if (type == T_FLOAT || type == T_REF) {
            pushRegister(type, ArmAssembler.R0);
        } else {
            pushRegister(T_INT, ArmAssembler.R0);
        }
    }

    /** Calls a runtime helper with argWords arguments from the stack; pushes the result. */
    void callHelper(String entry, int argWords, int resultType) {
        prepareCall(argWords);
        callEntry(ArmAssembler.AL, entry, depth);
        finishCall(resultType);
    }

    // =====================================================================================
    // Translation of one instruction
    // =====================================================================================

    /** Translates the instruction at pc; returns whether control falls through it. */
    boolean translate(boolean last) {
        int op = u1();
        boolean wide = false;
        if (op == 0xc4) {
            wide = true;
            op = u1();
        }
        if (op <= 0x14) {
            constant(op);
            return true;
        }
        if (op <= 0x2d) {
            load(op, wide);
            return true;
        }
        if (op <= 0x35) {
            arrayLoad(op);
            return true;
        }
        if (op <= 0x4e) {
            store(op, wide);
            return true;
        }
        if (op <= 0x56) {
            arrayStore(op);
            return true;
        }
        if (op <= 0x5f) {
            stackOp(op);
            return true;
        }
        if (op <= 0x83) {
            arithmetic(op);
            return true;
        }
        if (op == 0x84) {
            iinc(wide);
            return true;
        }
        if (op <= 0x98) {
            conversion(op);
            return true;
        }
        if (op <= 0xa6 || op == 0xc6 || op == 0xc7) {
            conditional(op);
            return true;
        }
        switch (op) {
            case 0xa7:
                return jump(s2());
            case 0xc8:
                return jump(s4());
            case 0xa8: case 0xa9: case 0xba:
                throw new Error("unsupported instruction " + op);
            case 0xaa:
                tableSwitch();
                return false;
            case 0xab:
                lookupSwitch();
                return false;
            case 0xac: case 0xad: case 0xae: case 0xaf: case 0xb0: case 0xb1:
                doReturn(op, last);
                return false;
            case 0xb2: case 0xb3: case 0xb4: case 0xb5:
                field(op);
                return true;
            case 0xb6: case 0xb7: case 0xb8: case 0xb9:
                invoke(op);
                return true;
            case 0xbb:
                newObject();
                return true;
            case 0xbc:
                newArray(ConstantPool.primitiveArrayClass(u1()));
                return true;
            case 0xbd: {
                ClassDescriptor a = resolveOrNull(u2(), true);
                newArray(a);
                return true;
            }
            case 0xbe:
                arrayLength();
                return true;
            case 0xbf:
                callHelper("throwException", 1, 0);
                return false;
            case 0xc0:
            case 0xc1:
                typeCheck(op);
                return true;
            case 0xc2:
                callHelper("monitorEnter", 1, 0);
                return true;
            case 0xc3:
                callHelper("monitorExit", 1, 0);
                return true;
            case 0xc5:
                multiNewArray();
                return true;
            default:
                if (op == 0) {
                    return true;
                }
                throw new Error("bad opcode " + op);
        }
    }

    /** Constants: nothing emitted, a constant entry pushed. */
    private void constant(int op) {
        switch (op) {
            case 0x01:
                pushConstant(T_REF, 0);
                break;
            case 0x09: case 0x0a:
                pushConstant(T_LONG, op - 0x09);
                pushConstant(T_LONG_HIGH, 0);
                break;
            case 0x0b: case 0x0c: case 0x0d:
                pushConstant(T_FLOAT, Float.floatToIntBits((float) (op - 0x0b)));
                break;
            case 0x0e: case 0x0f:
                pushConstant(T_DOUBLE, 0);
                pushConstant(T_DOUBLE_HIGH, op == 0x0e ? 0 : 0x3ff00000);
                break;
            case 0x10:
                pushConstant(T_INT, s1());
                break;
            case 0x11:
                pushConstant(T_INT, s2());
                break;
            case 0x12:
                ldc(u1());
                break;
            case 0x13:
                ldc(u2());
                break;
            case 0x14: {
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
                if (op >= 0x02 && op <= 0x08) {
                    pushConstant(T_INT, op - 0x03);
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
    private void load(int op, boolean wide) {
        int index;
        int kind;
        if (op <= 0x19) {
            index = wide ? u2() : u1();
            kind = op - 0x15;
        } else {
            index = (op - 0x1a) & 3;
            kind = (op - 0x1a) >> 2;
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
    private void store(int op, boolean wide) {
        int index;
        int kind;
        if (op <= 0x3a) {
            index = wide ? u2() : u1();
            kind = op - 0x36;
        } else {
            index = (op - 0x3b) & 3;
            kind = (op - 0x3b) >> 2;
        }
        if (index >= maxLocals) {
            throw new Error("local out of range");
        }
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
        boolean nonNull = entryState[depth] >= 0;
        storeLocal(index, depth, depth);
        localIsReference[index] = (byte) (kind == 4 ? 1 : 0);
        forgetLocal(index);
        if (kind == 4 && nonNull) {
            addNonNull(index + 1);
        }
        if (index == 0) {
            thisIntact = false;
        }
    }

    /** Stores entry e (already popped) into local n's home; entries below limit are kept. */
    private void storeLocal(int n, int e, int limit) {
        if (entryKind[e] == ArmAssembler.LOCAL_ALIAS && entryValue[e] == n) {
            return;
        }
        protectLocal(n, limit);
        int home = ArmAssembler.homeRegister(ArmAssembler.LOCAL_ALIAS, n);
        if (home >= 0) {
            loadInto(e, home);
        } else {
            int r = materialize(e);
            ArmAssembler.str(r, ArmAssembler.SP,
                    ArmAssembler.frameSlotOffset(ArmAssembler.LOCAL_ALIAS, n));
        }
    }

    /** iinc: the sum goes straight into the local's home. */
    private void iinc(boolean wide) {
        int n = wide ? u2() : u1();
        int c = wide ? s2() : s1();
        if (n >= maxLocals) {
            throw new Error("local out of range");
        }
        protectLocal(n);
        int home = ArmAssembler.homeRegister(ArmAssembler.LOCAL_ALIAS, n);
        if (home >= 0) {
            int scratch = allocate(0, 0);
            ArmAssembler.addImmediate(home, home, c, scratch);
        } else {
            int off = ArmAssembler.frameSlotOffset(ArmAssembler.LOCAL_ALIAS, n);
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
            if (i >= 0 && (entryKind[i] == ArmAssembler.SPILLED
                    || (entryKind[i] == ArmAssembler.IN_REGISTER && isStackHome(entryValue[i])))) {
                loadInto(i, allocate(i & 3, 0));
            }
        }
    }

    /** True for a register that is the spill home of some stack entry. */
    private boolean isStackHome(int r) {
        for (int a = 0; a < maxStack; a++) {
            if (ArmAssembler.homeRegister(ArmAssembler.SPILLED, a) == r) {
                return true;
            }
        }
        return false;
    }

    /** pop, dup and swap forms, in the model only. */
    private void stackOp(int op) {
        int d = depth;
        switch (op) {
            case 0x57:
                depth--;
                break;
            case 0x58:
                depth -= 2;
                break;
            case 0x59:
                unspillTop(1);
                copyEntry(d - 1, d);
                depth++;
                break;
            case 0x5a:
                unspillTop(2);
                copyEntry(d - 1, d);
                exchange(d - 1, d - 2);
                depth++;
                break;
            case 0x5b:
                unspillTop(3);
                copyEntry(d - 1, d);
                exchange(d - 1, d - 2);
                exchange(d - 2, d - 3);
                depth++;
                break;
            case 0x5c:
                unspillTop(2);
                copyEntry(d - 2, d);
                copyEntry(d - 1, d + 1);
                depth += 2;
                break;
            case 0x5d:
                unspillTop(3);
                copyEntry(d - 2, d);
                copyEntry(d - 1, d + 1);
                // a b c -> b c a b c
                exchange(d - 3, d - 1);
                exchange(d - 3, d - 2);
                depth += 2;
                break;
            case 0x5e:
                unspillTop(4);
                copyEntry(d - 2, d);
                copyEntry(d - 1, d + 1);
                // a b c d -> c d a b c d
                exchange(d - 4, d - 2);
                exchange(d - 3, d - 1);
                depth += 2;
                break;
            case 0x5f:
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
    private void arithmetic(int op) {
        int type = (op - 0x60) & 3;
        int group = (op - 0x60) >> 2;
        if (op >= 0x74 && op <= 0x77) {
            negate(type);
            return;
        }
        if (op >= 0x7e) {
            int kind = (op - 0x7e) >> 1;
            if ((op & 1) == 0) {
                intBinary(kind == 0 ? ArmAssembler.OP_AND
                        : kind == 1 ? ArmAssembler.OP_ORR : ArmAssembler.OP_EOR);
            } else {
                String[] names = {"longAnd", "longOr", "longXor"};
                callHelper(names[kind], 4, T_LONG);
            }
            return;
        }
        if (op >= 0x78) {
            int kind = (op - 0x78) >> 1;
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

    /** ineg inline; lneg, fneg, dneg through helpers. */
    private void negate(int type) {
        if (type == 0) {
            depth--;
            int a = materialize(depth);
            int rd = resultRegister(depth, 0);
            ArmAssembler.rsb(rd, a, ArmAssembler.imm(0));
            pushRegister(T_INT, rd);
        } else if (type == 1) {
            callHelper("longNegate", 2, T_LONG);
        } else if (type == 2) {
            callHelper("floatNegate", 1, T_FLOAT);
        } else {
            callHelper("doubleNegate", 2, T_DOUBLE);
        }
    }

    /** True for a constant entry. */
    private boolean isConstant(int i) {
        return entryKind[i] == ArmAssembler.INT_CONSTANT;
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
        int rd = resultRegister(depth, 0);
        if (subtract) {
            ArmAssembler.sub(rd, ra, ArmAssembler.reg(rb));
        } else {
            ArmAssembler.add(rd, ra, ArmAssembler.reg(rb));
        }
        pushRegister(T_INT, rd);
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

    /** idiv and irem: shifts for a constant power of two, else the helpers. */
    private void divide(boolean quotient) {
        int b = depth - 1;
        int a = depth - 2;
        int k = isConstant(b) ? log2(entryValue[b]) : -1;
        if (k < 1 || k > 30) {
            callHelper(quotient ? "intDivide" : "intRemainder", 2, T_INT);
            return;
        }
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
                pushRegister(T_INT, rd);
                return;
            }
            if (opcode == ArmAssembler.OP_AND && ArmAssembler.isImmediate(~c)) {
                ArmAssembler.bic(rd, ra, ArmAssembler.imm(~c));
                pushRegister(T_INT, rd);
                return;
            }
            int s = allocate(0, (1 << rd) | (1 << ra), depth);
            ArmAssembler.loadConstant(s, c);
            ArmAssembler.emitDataOp(opcode, ra, rd, ArmAssembler.reg(s));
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
        return op == 0x91 ? next == 0x54 : next == 0x55 || next == 0x56;
    }

    /** Conversions: narrowing and widening of ints inline, the rest through helpers. */
    private void conversion(int op) {
        switch (op) {
            case 0x85: {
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
            case 0x86:
                callHelper("intToFloat", 1, T_FLOAT);
                break;
            case 0x87:
                callHelper("intToDouble", 1, T_DOUBLE);
                break;
            case 0x88:
                depth--;
                entryState[depth - 1] = -T_INT;
                entryIdentity[depth - 1] = 0;
                break;
            case 0x89:
                callHelper("longToFloat", 2, T_FLOAT);
                break;
            case 0x8a:
                callHelper("longToDouble", 2, T_DOUBLE);
                break;
            case 0x8b:
                callHelper("floatToInt", 1, T_INT);
                break;
            case 0x8c:
                callHelper("floatToLong", 1, T_LONG);
                break;
            case 0x8d:
                callHelper("floatToDouble", 1, T_DOUBLE);
                break;
            case 0x8e:
                callHelper("doubleToInt", 2, T_INT);
                break;
            case 0x8f:
                callHelper("doubleToLong", 2, T_LONG);
                break;
            case 0x90:
                callHelper("doubleToFloat", 2, T_FLOAT);
                break;
            case 0x91: case 0x92: case 0x93: {
                if (storesOnlyNarrowBits(op)) {
                    break;
                }
                int ra = materialize(depth - 1);
                depth--;
                int rd = resultRegister(depth, 0);
                int k = op == 0x91 ? 24 : 16;
                ArmAssembler.mov(rd, ArmAssembler.lsl(ra, k));
                ArmAssembler.mov(rd, op == 0x92 ? ArmAssembler.lsr(rd, k)
                        : ArmAssembler.asr(rd, k));
                pushRegister(T_INT, rd);
                break;
            }
            case 0x94:
                callHelper("longCompare", 4, T_INT);
                break;
            case 0x95:
                callHelper("floatCompareL", 2, T_INT);
                break;
            case 0x96:
                callHelper("floatCompareG", 2, T_INT);
                break;
            case 0x97:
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
    private void conditional(int op) {
        int offset = s2();
        int cond;
        if (op <= 0x9e) {
            pushConstant(T_INT, 0);
            cond = CONDITIONS[op - 0x99];
        } else if (op <= 0xa4) {
            cond = CONDITIONS[op - 0x9f];
        } else if (op <= 0xa6) {
            cond = op == 0xa5 ? ArmAssembler.EQ : ArmAssembler.NE;
        } else {
            pushConstant(T_REF, 0);
            cond = op == 0xc6 ? ArmAssembler.EQ : ArmAssembler.NE;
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
        if (loopFacts.entersLoop(instructionPc, target)) {
            loopFacts.enter(instructionPc, target, nonNullLocals());
        }
        int k = frameAt(target);
        frameLabels[k] = ArmAssembler.b(cond, frameLabels[k]);
    }

    /** goto: nothing for a goto to the next instruction. */
    private boolean jump(int offset) {
        int target = instructionPc + offset;
        if (target == pc) {
            return true;
        }
        baseDepth = depth;
        if (offset <= 0) {
            yieldPoint();
        }
        flushStack(true);
        branchTo(ArmAssembler.AL, target);
        ArmAssembler.flushPoolIfFar();
        return false;
    }

    /**
     * The yield point: references and whatever lives in ip or lr are spilled, the map is
     * recorded, then the time-slice flag is tested.
     */
    private void yieldPoint() {
        int limit = busyLimit();
        for (int i = 0; i < limit; i++) {
            if (entryKind[i] == ArmAssembler.IN_REGISTER && isScratch(entryValue[i])
                    && (entryState[i] >= -T_REF || entryValue[i] >= ArmAssembler.IP)) {
                spill(i);
            }
        }
        ArmAssembler.emitYieldPoint(limit);
    }

    /** tableswitch: a bounded jump table on a scratch copy of the key. */
    private void tableSwitch() {
        pc = (pc + 3) & ~3;
        int dflt = instructionPc + s4();
        int low = s4();
        int high = s4();
        int n = high - low + 1;
        if (n <= 0 || n > 65536) {
            throw new Error("bad tableswitch bounds");
        }
        int[] targets = new int[n];
        for (int i = 0; i < n; i++) {
            targets[i] = instructionPc + s4();
        }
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
    private void lookupSwitch() {
        pc = (pc + 3) & ~3;
        int dflt = instructionPc + s4();
        int n = s4();
        if (n < 0 || n > 65536) {
            throw new Error("bad lookupswitch");
        }
        int[] keys = new int[n];
        int[] targets = new int[n];
        for (int i = 0; i < n; i++) {
            keys[i] = s4();
            targets[i] = instructionPc + s4();
        }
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
            int upper = ArmAssembler.b(ArmAssembler.GT, 0);
            switchRange(rk, t, s, keys, targets, from, split, dflt);
            ArmAssembler.bindChain(upper, ArmAssembler.position());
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
    private void doReturn(int op, boolean last) {
        baseDepth = depth;
        int words = op == 0xb1 ? 0 : (op == 0xad || op == 0xaf) ? 2 : 1;
        depth -= words;
        int first = (method.flags & MethodInfo.ACC_SYNCHRONIZED) != 0 ? ArmAssembler.R5
                : ArmAssembler.R0;
        if (words > 0) {
            placeGroup(depth, words, first);
        }
        if (!last) {
            returnLabel = ArmAssembler.b(ArmAssembler.AL, returnLabel);
            ArmAssembler.flushPoolIfFar();
        }
    }

    // ---- fields ----

    /** getstatic, putstatic, getfield, putfield. */
    private void field(int op) {
        int index = u2();
        boolean isStaticField = op <= 0xb3;
        FieldInfo f = constantPool.resolveField(index, isStaticField);
        int t = SignatureUtil.clampTypeCode(f.typeCode);
        boolean put = op == 0xb3 || op == 0xb5;
        if (put && (f.flags & FieldInfo.ACC_FINAL) != 0 && f.owner != currentClass) {
            throw Linkage.incompatibleClassChangeIn(f.owner.name);
        }
        if (isStaticField) {
            if ((f.flags & FieldInfo.CONSTANT_INLINE) != 0) {
                if (put) {
                    depth -= t == T_LONG || t == T_DOUBLE ? 2 : 1;
                    return;
                }
                pushFieldConstant(f, t);
                return;
            }
            initBarrier(f.owner);
            if (put) {
                putStatic(f, t);
            } else {
                getStatic(f, t);
            }
            return;
        }
        if (put) {
            putField(f, t);
        } else {
            getField(f, t);
        }
    }

    /** Pushes the inline constant value of a final static field. */
    private void pushFieldConstant(FieldInfo f, int t) {
        if (t == T_LONG || t == T_DOUBLE) {
            pushConstant(t, f.valueLow);
            pushConstant(t == T_LONG ? T_LONG_HIGH : T_DOUBLE_HIGH, f.value);
        } else if (t == T_REF) {
            pushObject(f.value == 0 ? null : VM.objectAt(f.value));
        } else {
            pushConstant(t == T_FLOAT ? T_FLOAT : T_INT, f.value);
        }
    }

    /** Register holding the page of a static address (from the literal pool). */
    private int staticBase(int address, int avoid) {
        int r = allocate(depth & 3, avoid);
        ArmAssembler.loadLiteral(r, address & ~0xFFF, ArmAssembler.LITERAL_STATIC);
        return r;
    }

    /** getstatic. */
    private void getStatic(FieldInfo f, int t) {
        int address = f.offset;
        int base = staticBase(address, 0);
        int off = address & 0xFFF;
        loadTyped(t, base, off, depth);
    }

    /** putstatic. */
    private void putStatic(FieldInfo f, int t) {
        int words = t == T_LONG || t == T_DOUBLE ? 2 : 1;
        depth -= words;
        int avoid = 0;
        int[] regs = new int[2];
        for (int w = 0; w < words; w++) {
            regs[w] = materialize(depth + w, avoid);
            avoid |= 1 << regs[w];
        }
        int address = f.offset;
        int base = staticBase(address, avoid);
        storeTyped(t, base, address & 0xFFF, regs);
    }

    /** getfield: null check, then a load at the field's offset. */
    private void getField(FieldInfo f, int t) {
        int o = depth - 1;
        int ro = materialize(o);
        nullCheck(o, ro);
        int objectIdentity = entryIdentity[o];
        depth--;
        loadTyped(t, ro, f.offset, depth);
        if (t == T_REF && objectIdentity > 0 && objectIdentity <= 0xFFFF) {
            entryIdentity[depth - 1] = objectIdentity + ((f.nameKey + 1) << 16);
        }
    }

    /** putfield: null check, then a store; a reference store forgets that field's facts. */
    private void putField(FieldInfo f, int t) {
        int words = t == T_LONG || t == T_DOUBLE ? 2 : 1;
        int o = depth - 1 - words;
        int ro = materialize(o);
        nullCheck(o, ro);
        int avoid = 1 << ro;
        int[] regs = new int[2];
        for (int w = 0; w < words; w++) {
            regs[w] = materialize(o + 1 + w, avoid);
            avoid |= 1 << regs[w];
        }
        depth = o;
        storeTyped(t, ro, f.offset, regs);
        if (t == T_REF) {
            forgetFields(f.nameKey + 1);
        }
    }

    /**
     * True when the transfers of a value of type t reach [base + off] with their offset field:
     * 8 bits for the halfword and signed-byte forms, 12 bits otherwise (both words of a long).
     */
    static boolean transferReaches(int t, int off) {
        if (t == T_CHAR || t == T_SHORT || t == T_BYTE || t == T_BOOLEAN) {
            return off >= 0 && off < 256;
        }
        int last = t == T_LONG || t == T_DOUBLE ? off + 4 : off;
        return off >= 0 && last < 4096;
    }

    /** Loads a value of type t at [base + off] and pushes it (two words for long, double). */
    private void loadTyped(int t, int base, int off, int at) {
        int b = base;
        if (!transferReaches(t, off)) {
            // The offset does not fit the instruction: the address goes into a register.
            b = allocate(at & 3, 1 << base, at);
            ArmAssembler.addImmediate(b, base, off, allocate(0, (1 << base) | (1 << b), at));
            off = 0;
        }
        int rd = resultRegister(at, 0);
        if (t == T_LONG || t == T_DOUBLE) {
            rd = allocate(at & 3, 1 << b, at);
            int rh = allocate((at + 1) & 3, (1 << rd) | (1 << b), at);
            ArmAssembler.ldr(rd, b, off);
            ArmAssembler.ldr(rh, b, off + 4);
            pushRegister(t, rd);
            pushRegister(t == T_LONG ? T_LONG_HIGH : T_DOUBLE_HIGH, rh);
            return;
        }
        switch (t) {
            case T_BOOLEAN:
            case T_BYTE:
                ArmAssembler.ldrsb(rd, b, off);
                break;
            case T_CHAR:
                ArmAssembler.ldrh(rd, b, off);
                break;
            case T_SHORT:
                ArmAssembler.ldrsh(rd, b, off);
                break;
            default:
                ArmAssembler.ldr(rd, b, off);
                break;
        }
        pushRegister(t == T_REF ? T_REF : t == T_FLOAT ? T_FLOAT : T_INT, rd);
    }

    /** Stores regs (one or two words) of type t at [base + off]. */
    private void storeTyped(int t, int base, int off, int[] regs) {
        int b = base;
        if (!transferReaches(t, off)) {
            int avoid = (1 << base) | (1 << regs[0]) | (1 << regs[1]);
            b = allocate(0, avoid, baseDepth);
            int s = allocate(1, avoid | (1 << b), baseDepth);
            ArmAssembler.addImmediate(b, base, off, s);
            off = 0;
        }
        switch (t) {
            case T_BOOLEAN:
            case T_BYTE:
                ArmAssembler.strb(regs[0], b, off);
                break;
            case T_CHAR:
            case T_SHORT:
                ArmAssembler.strh(regs[0], b, off);
                break;
            case T_LONG:
            case T_DOUBLE:
                ArmAssembler.str(regs[0], b, off);
                ArmAssembler.str(regs[1], b, off + 4);
                break;
            default:
                ArmAssembler.str(regs[0], b, off);
                break;
        }
    }

    // ---- arrays ----

    /** Element type of an array load or store opcode. */
    private static int elementType(int k) {
        switch (k) {
            case 0: return T_INT;
            case 1: return T_LONG;
            case 2: return T_FLOAT;
            case 3: return T_DOUBLE;
            case 4: return T_REF;
            case 5: return T_BYTE;
            case 6: return T_CHAR;
            default: return T_SHORT;
        }
    }

    /** log2 of an element's size. */
    private static int elementShift(int t) {
        switch (t) {
            case T_LONG: case T_DOUBLE: return 3;
            case T_BYTE: case T_BOOLEAN: return 0;
            case T_CHAR: case T_SHORT: return 1;
            default: return 2;
        }
    }

    /**
     * Null and bounds checks of array entry a and index entry i (unless known), then the
     * element address: returns {base register, offset}.
     */
    private int[] elementAddress(int a, int i, int t, int avoid) {
        int ra = materialize(a, avoid);
        nullCheck(a, ra);
        int shift = elementShift(t);
        int arrayId = entryIdentity[a];
        int indexId = entryIdentity[i];
        boolean known = arrayId != 0 && indexId != 0 && pairChecked(arrayId, indexId);
        if (isConstant(i) && entryValue[i] >= 0 && entryValue[i] < 256) {
            int v = entryValue[i];
            int length = entryState[a];
            if (!(length > 0 && v < length) && !known) {
                int tmp = allocate(0, avoid | (1 << ra), baseDepth);
                ArmAssembler.reserve(12);
                ArmAssembler.ldr(tmp, ra, ARRAY_LENGTH);
                ArmAssembler.cmp(tmp, ArmAssembler.imm(v));
                callEntry(ArmAssembler.LE, "throwIndexOutOfBounds", depth);
            }
            if (arrayId != 0 && indexId != 0) {
                addPair(arrayId, indexId);
            }
            int off = (v << shift) + ARRAY_DATA;
            if (!transferReaches(t, off)) {
                int rb = allocate(0, avoid | (1 << ra), baseDepth);
                ArmAssembler.addImmediate(rb, ra, v << shift);
                return new int[] {rb, ARRAY_DATA};
            }
            return new int[] {ra, off};
        }
        int ri = materialize(i, avoid | (1 << ra));
        if (!known) {
            int tmp = allocate(0, avoid | (1 << ra) | (1 << ri), baseDepth);
            ArmAssembler.reserve(12);
            ArmAssembler.ldr(tmp, ra, ARRAY_LENGTH);
            ArmAssembler.cmp(tmp, ArmAssembler.reg(ri));
            callEntry(ArmAssembler.LS, "throwIndexOutOfBounds", depth);
            if (arrayId != 0 && indexId != 0) {
                addPair(arrayId, indexId);
            }
        }
        int rb = allocate(0, avoid | (1 << ra) | (1 << ri), baseDepth);
        ArmAssembler.add(rb, ra, ArmAssembler.lsl(ri, shift));
        return new int[] {rb, ARRAY_DATA};
    }

    /** xaload. */
    private void arrayLoad(int op) {
        int t = elementType(op - 0x2e);
        int i = depth - 1;
        int a = depth - 2;
        int[] at = elementAddress(a, i, t, 0);
        depth -= 2;
        loadTyped(t == T_BYTE ? T_BYTE : t, at[0], at[1], depth);
    }

    /** xastore; aastore through the helper that checks the element type. */
    private void arrayStore(int op) {
        int t = elementType(op - 0x4f);
        if (t == T_REF) {
            callHelper("checkArrayStore", 3, 0);
            return;
        }
        int words = t == T_LONG || t == T_DOUBLE ? 2 : 1;
        int v = depth - words;
        int i = v - 1;
        int a = v - 2;
        int avoid = 0;
        int[] regs = new int[2];
        for (int w = 0; w < words; w++) {
            regs[w] = materialize(v + w, avoid);
            avoid |= 1 << regs[w];
        }
        depth = a;
        int[] at = elementAddress(a, i, t, avoid);
        storeTyped(t, at[0], at[1], regs);
    }

    /** arraylength. */
    private void arrayLength() {
        int a = depth - 1;
        int ra = materialize(a);
        nullCheck(a, ra);
        depth--;
        int rd = resultRegister(depth, 0);
        ArmAssembler.ldr(rd, ra, ARRAY_LENGTH);
        pushRegister(T_INT, rd);
    }

    // ---- objects ----

    /** Class of a pool entry, or null when it cannot be resolved (the code then throws). */
    private ClassDescriptor resolveOrNull(int index, boolean arrayOf) {
        try {
            return arrayOf ? constantPool.resolveArrayClass(index)
                    : constantPool.resolveClass(index, false);
        } catch (OutOfMemoryError e) {
            throw e;
        } catch (Throwable t) {
            return null;
        }
    }

    /** new: allocateObject with the class; the result is known non-null. */
    private void newObject() {
        ClassDescriptor c = resolveOrNull(u2(), false);
        if (c == null || c.isInterface() || (c.flags & ClassDescriptor.ACC_ABSTRACT) != 0) {
            throwLinkError(c == null);
            pushConstant(T_REF, 0);
            return;
        }
        initBarrier(c);
        if ((c.flags & ClassDescriptor.LOADED) != 0) {
            // Instances exist even when every constructor is private: the class needs its table.
            c.flags |= ClassDescriptor.HAS_CONSTRUCTOR;
        }
        pushObject(c);
        callHelper("allocateObject", 1, T_REF);
        entryState[depth - 1] = KNOWN_NON_NULL;
    }

    /** Emits the call of the throwing stub of a failed resolution. */
    private void throwLinkError(boolean missing) {
        baseDepth = depth;
        spillScratch(depth);
        callEntry(ArmAssembler.AL, missing ? "throwNoClassDef" : "throwIncompatibleClassChange",
                depth);
    }

    /** newarray and anewarray: allocateArray with length and class; a constant length is kept. */
    private void newArray(ClassDescriptor arrayClass) {
        if (arrayClass == null) {
            depth--;
            throwLinkError(true);
            pushConstant(T_REF, 0);
            return;
        }
        int lengthEntry = depth - 1;
        int length = isConstant(lengthEntry) && entryValue[lengthEntry] > 0
                ? entryValue[lengthEntry] : 0;
        pushObject(arrayClass);
        callHelper("allocateArray", 2, T_REF);
        entryState[depth - 1] = length > 0 ? length : KNOWN_NON_NULL;
    }

    /** multianewarray: the inner dimensions first, as a template, then the outer copies. */
    private void multiNewArray() {
        ClassDescriptor c = resolveOrNull(u2(), false);
        int d = u1();
        if (c == null) {
            depth -= d;
            throwLinkError(true);
            pushConstant(T_REF, 0);
            return;
        }
        multi(c, d);
    }

    /** Array of class c with d counts on the stack. */
    private void multi(ClassDescriptor c, int d) {
        if (d == 1) {
            pushObject(c);
            callHelper("allocateArray", 2, T_REF);
            return;
        }
        ClassDescriptor element = VM.loadClass(c.name.substring(1), false);
        if (element == null) {
            throw Linkage.classNotFound(c.name.substring(1));
        }
        multi(element, d - 1);
        pushObject(c);
        callHelper("allocateMultiArray", 3, T_REF);
    }

    /** checkcast and instanceof through helpers. */
    private void typeCheck(int op) {
        ClassDescriptor c = resolveOrNull(u2(), false);
        if (c == null) {
            throwLinkError(true);
            if (op == 0xc1) {
                depth--;
                pushConstant(T_INT, 0);
            }
            return;
        }
        int state = entryState[depth - 1];
        pushObject(c);
        if (op == 0xc0) {
            callHelper("checkCast", 2, T_REF);
            entryState[depth - 1] = state >= 0 ? KNOWN_NON_NULL : -T_REF;
        } else {
            callHelper("isInstanceOf", 2, T_INT);
        }
    }

    /**
     * The class-initialisation barrier: the first class up the chain with a static
     * initialiser is initialised first, unless it is the current class or a superclass of it
     * or an initialised class is met on the way.
     */
    private void initBarrier(ClassDescriptor c) {
        int clinit = BytecodeCompiler.clinitKey();
        for (ClassDescriptor k = c; k != null; k = k.superclass) {
            if ((k.flags & IMAGE_INITIALIZED) != 0 || (writer.isImageBuilder() == 0
                    && (k.flags & ClassDescriptor.INITIALIZED) != 0)) {
                return;
            }
            MethodInfo m = MethodInfo.find(k, clinit, ClassFileParser.VOID_SIGNATURE);
            if (m == null) {
                continue;
            }
            for (ClassDescriptor s = currentClass; s != null; s = s.superclass) {
                if (s == k) {
                    return;
                }
            }
            baseDepth = depth;
            spillScratch(depth);
            ArmAssembler.reserve(4);
            recordStackMap(ArmAssembler.position() + 4, depth);
            if (m.code != 0 && (m.code & 1) == 0) {
                ArmAssembler.bl(ArmAssembler.AL, m.code);
            } else {
                m.code = ArmAssembler.bl(ArmAssembler.AL, m.code);
            }
            return;
        }
    }

    // ---- calls ----

    /** invokevirtual, invokespecial, invokestatic, invokeinterface. */
    private void invoke(int op) {
        int index = u2();
        if (op == 0xb9) {
            pc += 2;
        }
        int flags = op == 0xb9 ? ConstantPool.INVOKE_INTERFACE : op == 0xb8
                ? ConstantPool.INVOKE_STATIC : op == 0xb7 ? ConstantPool.INVOKE_SPECIAL : 0;
        if (op == 0xb7 && (currentClass.flags & ClassDescriptor.ACC_SUPER) == 0) {
            flags = ConstantPool.INVOKE_SPECIAL;
        }
        MethodInfo m = constantPool.resolveMethod(index, flags);
        int natIndex = constantPool.getValue(index) & 0xFFFF;
        int sigKey = constantPool.signatureKey(natIndex);
        int words = argumentWordsOf(sigKey) + (op == 0xb8 ? 0 : 1);
        int result = SignatureUtil.clampTypeCode(SignatureUtil.returnType(sigKey));
        if (op == 0xb8 && m.owner != null) {
            initBarrier(m.owner);
        }
        int receiver = depth - words;
        boolean check = op != 0xb8 && (m.flags & MethodInfo.CONSTRUCTOR) == 0
                && entryState[receiver] < 0
                && !(entryIdentity[receiver] != 0
                    && inSet(nonNullSet, nonNullCount, entryIdentity[receiver]));
        if (op != 0xb8 && (m.flags & MethodInfo.CONSTRUCTOR) == 0) {
            addNonNull(entryIdentity[receiver]);
        }
        prepareCall(words);
        // A virtual call through an abstract class may name an interface method the class
        // inherits without declaring; the method's number is then an interface index, not a
        // virtual slot, so the call must look up the receiver's interface block.
        boolean viaInterface = op == 0xb9 || (op == 0xb6 && m.owner != null && m.owner.isInterface());
        boolean dispatch = viaInterface || (op == 0xb6 && usesDispatch(m));
        ArmAssembler.reserve(28);
        recordStackMap(ArmAssembler.position() + 4, depth);
        if (check) {
            ArmAssembler.cmp(ArmAssembler.R0, ArmAssembler.imm(0));
            ArmAssembler.bl(ArmAssembler.EQ, entryAddress("throwNullPointer"));
        }
        if ((m.flags & NATIVE_BOUND) != 0) {
            ArmAssembler.bl(ArmAssembler.AL, entryAddress("saveNativeCallState"));
        }
        if (viaInterface) {
            ArmAssembler.loadReference(ArmAssembler.IP, m.owner);
            ArmAssembler.bl(ArmAssembler.AL, entryAddress("lookupInterfaceMethod"));
            dispatchCall(m.slot);
        } else if (dispatch) {
            ArmAssembler.ldr(ArmAssembler.IP, ArmAssembler.R0, 0);
            dispatchCall(m.slot);
        } else if (m.code != 0 && (m.code & 1) == 0) {
            ArmAssembler.bl(ArmAssembler.AL, entryFor(m.code));
        } else {
            m.code = ArmAssembler.bl(ArmAssembler.AL, m.code);
        }
        if ((m.flags & MethodInfo.CALLS_METHODS) != 0 && m.owner != null
                && (m.owner.flags & ClassDescriptor.LOADED) != 0) {
            flaggedCallCount++;
        }
        finishCall(result == 0 ? 0 : result);
    }

    /** MOV lr, pc; LDR pc, [ip, #(8 + 4 * slot)] (large offsets split through ip). */
    private void dispatchCall(int slot) {
        int off = 8 + 4 * slot;
        if (off >= 4096) {
            ArmAssembler.add(ArmAssembler.IP, ArmAssembler.IP, ArmAssembler.imm(off & ~0xFFF));
            off &= 0xFFF;
        }
        ArmAssembler.mov(ArmAssembler.LR, ArmAssembler.reg(ArmAssembler.PC));
        ArmAssembler.ldr(ArmAssembler.PC, ArmAssembler.IP, off);
    }

    /** Whether a virtual call goes through the dispatch table. */
    private static boolean usesDispatch(MethodInfo m) {
        if (m.slot < 0 || (m.flags & MethodInfo.ACC_FINAL) != 0 || m.owner == null
                || (m.owner.flags & ClassDescriptor.ACC_FINAL) != 0) {
            return false;
        }
        return (m.owner.flags & ClassDescriptor.LOADED) == 0
                || (m.flags & MethodInfo.DISPATCHED) != 0;
    }

    /** Argument words of a signature (without the receiver). */
    static int argumentWordsOf(int sigKey) {
        int[] types = SignatureUtil.argumentTypes(sigKey);
        int w = 0;
        for (int i = 0; i < types.length; i++) {
            int t = SignatureUtil.clampTypeCode(types[i]);
            w += t == T_LONG || t == T_DOUBLE ? 2 : 1;
        }
        return w;
    }
}

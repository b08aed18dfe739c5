/*
 * The state the code generator works on: the operand stack model (where each value lives,
 * which registers are free, spills and the canonical shape at frames), the null and bounds
 * facts already proven, reading the bytecode, and the frame of every call into a method or
 * a runtime entry. The translators of the instructions build on it.
 */
package com.zelk.compiler;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.MethodInfo;
import com.zelk.vm.RuntimeEntry;
import com.zelk.vm.VM;

abstract class GeneratorState extends CodeGenerator implements AssemblerClient {

    /** State for a generator calling the runtime entries at the given addresses. */
    GeneratorState(int[] addresses) {
        if (addresses.length != ENTRY_NAMES.length) {
            throw new Error("entry table needs " + ENTRY_NAMES.length + " addresses");
        }
        entryAddresses = addresses;
    }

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
    /** Offset of the class descriptor in a DispatchTable (an object's first word points there). */
    static final int DISPATCH_CLASS = 0;
    /** Offset of a DispatchTable's first interface block (0 for none). */
    static final int DISPATCH_INTERFACES = 4;
    /** Offset of an interface block's interface. */
    static final int BLOCK_INTERFACE = 0;
    /** Offset of an array class descriptor's element class (its superclass word). */
    static final int CLASS_ELEMENT = 0x14;
    /** Offset of a class descriptor's per-task initialisation state byte address (or 0). */
    static final int CLASS_INIT_STATE = 0x34;
    /** Offset of a class descriptor's DispatchTable address (0 for none). */
    static final int CLASS_DISPATCH = 0x24;
    /** A free block of the heap: the next block's and the size word's offsets, the mark. */
    static final int FREE_NEXT = 0x08, FREE_SIZE = 0x0c, FREE_MARK_DELTA = 16;
    /** The heap's block size unit. */
    static final int GRANULE = 32;
    /** The allocation words: the link word inline allocation carves from, the bytes in use. */
    static final int ALLOC_LINK = 0x00, ALLOC_IN_USE = 0x04;
    /** The state byte of an initialised class. */
    static final int STATE_DONE = 255;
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
    /** Argument words (with the receiver) of a call that is the next instruction, else 0. */
    int nextCallWords;
    /**
     * While a call's stack arguments are stored: the highest outgoing word written so far
     * (-1 otherwise). A spill home at or below it now holds an argument, so an entry living
     * there must not be spilled back.
     */
    int outgoingWritten = -1;

    // ---- per method ----
    /** Ends a translation as a leaf at its first call site. */
    static final Error NOT_A_LEAF = new Error("a call site in a method translated as a leaf");
    /** True while a method is translated as a leaf (its prologue leaves fp alone). */
    boolean leafMode;
    MethodInfo method;
    byte[] code;
    /** Non-null facts that hold throughout the method's loops. */
    final LoopFacts loopFacts = new LoopFacts();
    /** Index and array locals whose bounds check a counted loop makes once per iteration. */
    final CountedLoops countedLoops = new CountedLoops();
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
    /**
     * Per frame: whether lr holds the time-slice flag's address on every forward edge into it
     * seen so far; once the frame is bound, whether its code takes that for granted (backward
     * edges then load the address before they branch).
     */
    boolean[] frameFlagInLr = new boolean[8];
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
    /** The symbol the exception-table literal went to when its block left first (0 none). */
    int tableSymbol;

    // ---- check elimination ----
    int[] nonNullSet = new int[SET_SIZE];
    int nonNullCount;
    int[] checkedArrays = new int[SET_SIZE];
    int[] checkedIndexes = new int[SET_SIZE];
    int checkedCount;
    /** Int locals holding a non-negative constant stored since the last frame (bit n, n < 64). */
    long nonNegativeLocals;

    // ---- array lengths and index ranges known without a check ----
    /**
     * Per local: the length of the array it holds wherever it is read, 0 when not known. Only
     * a local that one instruction of the method stores (never an argument) gets one, from a
     * store of an array made with a constant length: every value it can hold is such an array.
     */
    int[] localLength = new int[16];
    /** Per local: how many instructions of the method store to it (2 for two or more). */
    byte[] localStores = new byte[16];
    /** A register holding a value in [0, boundedMax] since stamp boundedStamp, or -1. */
    int boundedRegister = -1;
    int boundedStamp;
    int boundedMax;

    /**
     * An element address (array local, index local, element size) kept in a register while
     * neither local is stored and no code branches, calls or writes the register (objects
     * move only at calls and yield points), or -1.
     */
    static final int ADDRESSES = 2;
    final int[] addressRegister = {-1, -1};
    final int[] addressArray = new int[ADDRESSES];
    final int[] addressIndex = new int[ADDRESSES];
    final int[] addressShift = new int[ADDRESSES];
    final int[] addressStamp = new int[ADDRESSES];

    // ---- field values known to be in registers, which a load of the same field may reuse ----
    /** Most field values remembered at once. */
    static final int FIELD_VALUES = 4;
    /** Register holding each remembered value, or -1 for a free row. */
    final int[] fieldRegister = {-1, -1, -1, -1};
    /** The identity of the local the object came from, the field's offset and type, the stamp. */
    final int[] fieldIdentity = new int[FIELD_VALUES];
    final int[] fieldOffset = new int[FIELD_VALUES];
    final int[] fieldType = new int[FIELD_VALUES];
    final int[] fieldStamp = new int[FIELD_VALUES];
    /** True for a value remembered from a store, which the allocator keeps while it can. */
    final boolean[] fieldStored = new boolean[FIELD_VALUES];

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

    /** Records the map of the current state for a call returning to returnAddress. */
    public void recordStackMap(int returnAddress, int mapDepth) {
        if (leafMode) {
            throw NOT_A_LEAF;
        }
        int need = ArmFrame.mapWordCount() + 2;
        if (mapWords.length < need) {
            mapWords = new int[need];
        }
        int n = ArmFrame.computeMap(localIsReference, entryKind, entryValue, entryState,
                mapDepth, mapWords);
        ArmFrame.recordMap(returnAddress, mapWords, n);
    }

    // =====================================================================================
    // Reading bytecode
    // =====================================================================================

    /** Next unsigned byte of the bytecode. */
    int u1() {
        return code[pc++] & 0xFF;
    }

    /** Next signed byte. */
    int s1() {
        return code[pc++];
    }

    /** Next unsigned 16-bit big-endian value. */
    int u2() {
        int v = (code[pc] & 0xFF) << 8 | (code[pc + 1] & 0xFF);
        pc += 2;
        return v;
    }

    /** Next signed 16-bit value. */
    int s2() {
        return (short) u2();
    }

    /** Next 32-bit value (of the switch instructions). */
    int s4() {
        int v = (code[pc] << 24) | (code[pc + 1] & 0xFF) << 16 | (code[pc + 2] & 0xFF) << 8
                | (code[pc + 3] & 0xFF);
        pc += 4;
        return v;
    }

    /** Bytes of the instruction at p (of verified code). */
    int instructionLength(int p) {
        return Bytecode.length(code, p, 0, code.length);
    }

    /** Whether the invokestatic at p is a self call in tail position that jumps back. */
    abstract boolean isListedTailSite(int p);

    /**
     * Peeks at the instruction after the current one: a store to a local makes it the store
     * hint and moves every stack value that still depends on that local out of the way; a
     * value return gives the hint -2; a self call that jumps back hints its last argument's
     * local.
     */
    void lookAhead() {
        storeHint = -1;
        nextCallWords = 0;
        int next = pc + instructionLength(pc);
        if (next >= code.length || isFrameAt(next)) {
            return;
        }
        int op = code[next] & 0xFF;
        if (op == Bytecode.INVOKESTATIC && argumentWords > 0 && isListedTailSite(next)) {
            // The arguments of a call that becomes a jump back go to the argument locals,
            // not to the registers of a call: the last one straight into its local's home.
            int local = argumentWords - 1;
            protectLocal(local, busyLimit() - consumedInPlace(code[pc] & 0xFF));
            storeHint = local;
            return;
        }
        if (op >= Bytecode.INVOKEVIRTUAL && op <= Bytecode.INVOKEINTERFACE) {
            int index = Bytecode.u2(code, next + 1);
            int sigKey = constantPool.signatureKey(constantPool.getValue(index) & 0xFFFF);
            nextCallWords = ObjectTranslator.argumentWordsOf(sigKey)
                    + (op == Bytecode.INVOKESTATIC ? 0 : 1);
            return;
        }
        if (op >= Bytecode.IRETURN && op <= Bytecode.ARETURN) {
            storeHint = -2;
            return;
        }
        int local = Bytecode.storedLocal(code, next);
        if (local >= 0 && local < maxLocals) {
            int top = Bytecode.localWords(op) - 1;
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
            case Bytecode.IADD: case Bytecode.ISUB: case Bytecode.IMUL: case Bytecode.IDIV:
            case Bytecode.IREM: case Bytecode.ISHL: case Bytecode.ISHR:
            case Bytecode.IUSHR: case Bytecode.IAND: case Bytecode.IOR: case Bytecode.IXOR:
                return 2;
            case Bytecode.INEG: case Bytecode.I2B: case Bytecode.I2C: case Bytecode.I2S:
                return 1;
            default:
                return 0;
        }
    }

    /** True when a StackMap frame starts at p. */
    boolean isFrameAt(int p) {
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
    int frameAt(int target) {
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
        setEntry(depth++, ArmFrame.INT_CONSTANT, value, type == T_REF ? -T_REF : -type,
                identity, null);
    }

    /** Pushes an object constant (String or class): always non-null. */
    void pushObject(Object o) {
        if (o == null) {
            pushConstant(T_REF, 0);
        } else {
            setEntry(depth++, ArmFrame.OBJECT_CONSTANT, 0, KNOWN_NON_NULL, 0, o);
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
        if (type == T_REF && index < localLength.length && localLength[index] > 0) {
            state = localLength[index];
        }
        setEntry(depth++, ArmFrame.LOCAL_ALIAS, index, state, type == T_REF || type == T_INT
                ? identity : 0, null);
    }

    /** Pushes a value held in a register. */
    void pushRegister(int type, int r) {
        setEntry(depth++, ArmFrame.IN_REGISTER, r, -type, 0, null);
    }

    /** True for a scratch register. */
    static boolean isScratch(int r) {
        return r <= ArmAssembler.R3 || r == ArmAssembler.IP || r == ArmAssembler.LR;
    }

    /** True when an entry below limit (other than skip) is held in register r. */
    boolean held(int r, int limit, int skip) {
        for (int i = 0; i < limit; i++) {
            if (i != skip && entryKind[i] == ArmFrame.IN_REGISTER && entryValue[i] == r) {
                return true;
            }
        }
        return false;
    }

    /** The protected part of the stack: entries below it keep their registers. */
    int busyLimit() {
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
        avoid |= ArmFrame.bareReserved();
        int kept = rememberedRegisters() | addressRegisters();
        if ((kept & ~avoid) != 0) {
            // Remembered field values stay put while another register is free.
            for (int k = 0; k < SCRATCH.length; k++) {
                int r = SCRATCH[(start + k) % SCRATCH.length];
                if (((avoid | kept) & (1 << r)) == 0 && !held(r, limit, -1)) {
                    return r;
                }
            }
        }
        while (true) {
            // lr goes last while it holds the time-slice flag's address for the yield points.
            int last = ArmAssembler.flagInLr ? 1 << ArmAssembler.LR : 0;
            for (int pass = 0; pass < 2; pass++) {
                for (int k = 0; k < SCRATCH.length; k++) {
                    int r = SCRATCH[(start + k) % SCRATCH.length];
                    if ((avoid & (1 << r)) == 0 && !held(r, limit, -1)
                            && (pass == 1 || (last & (1 << r)) == 0)) {
                        return r;
                    }
                }
            }
            int victim = -1;
            for (int i = 0; i < limit; i++) {
                if (entryKind[i] == ArmFrame.IN_REGISTER && isScratch(entryValue[i])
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
        return outgoingWritten >= 0 && ArmFrame.homeRegister(ArmFrame.SPILLED, i) < 0
                && ArmFrame.frameSlotOffset(ArmFrame.SPILLED, i) <= outgoingWritten;
    }

    /** Register holding entry i, loading it first when needed (register homes used in place). */
    int materialize(int i) {
        return materialize(i, 0);
    }

    /** The same, never loading into a register of the avoid mask. */
    int materialize(int i, int avoid) {
        int kind = entryKind[i];
        if (kind == ArmFrame.IN_REGISTER) {
            return entryValue[i];
        }
        int home = homeOf(kind, entryValue[i]);
        if (home >= 0) {
            entryKind[i] = ArmFrame.IN_REGISTER;
            entryValue[i] = home;
            return home;
        }
        int r = allocate(i & 3, avoid);
        loadInto(i, r);
        return r;
    }

    /** Home register of a local alias or spilled entry, or -1. */
    private static int homeOf(int kind, int value) {
        if (kind == ArmFrame.LOCAL_ALIAS || kind == ArmFrame.SPILLED) {
            return ArmFrame.homeRegister(kind, value);
        }
        return -1;
    }

    /** Loads entry i into register r and makes it held there. */
    void loadInto(int i, int r) {
        int kind = entryKind[i];
        int v = entryValue[i];
        switch (kind) {
            case ArmFrame.IN_REGISTER:
                if (v != r) {
                    ArmAssembler.mov(r, ArmAssembler.reg(v));
                }
                break;
            case ArmFrame.INT_CONSTANT:
                ArmAssembler.loadConstant(r, v);
                break;
            case ArmFrame.OBJECT_CONSTANT:
                ArmAssembler.loadReference(r, entryObject[i]);
                break;
            case ArmFrame.LOCAL_ALIAS:
            case ArmFrame.SPILLED: {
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
        entryKind[i] = ArmFrame.IN_REGISTER;
        entryValue[i] = r;
        entryObject[i] = null;
    }

    /** sp offset of a frame-word home, checked. */
    private int slotOffset(int kind, int v) {
        if (kind == ArmFrame.SPILLED && v >= maxStack) {
            throw new Error("stack entry without a home: " + v);
        }
        return ArmFrame.frameSlotOffset(kind, v);
    }

    /** Moves entry i to its spill home. */
    void spill(int i) {
        if (entryKind[i] == ArmFrame.SPILLED && entryValue[i] == i) {
            return;
        }
        if (ArmFrame.isBare()) {
            throw NOT_A_LEAF;  // no spill home without a frame: translated again with one
        }
        int home = ArmFrame.homeRegister(ArmFrame.SPILLED, i);
        if (home >= 0) {
            loadInto(i, home);
        } else {
            int r = materialize(i);
            ArmAssembler.str(r, ArmAssembler.SP, slotOffset(ArmFrame.SPILLED, i));
        }
        entryKind[i] = ArmFrame.SPILLED;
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
        int home = ArmFrame.homeRegister(ArmFrame.LOCAL_ALIAS, n);
        for (int i = 0; i < limit; i++) {
            boolean alias = entryKind[i] == ArmFrame.LOCAL_ALIAS && entryValue[i] == n;
            boolean copy = home >= 0 && entryKind[i] == ArmFrame.IN_REGISTER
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
                if (entryKind[e] == ArmFrame.IN_REGISTER && entryValue[e] == t) {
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
        return entryKind[e] == ArmFrame.IN_REGISTER ? entryValue[e]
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
                    entryKind[i] = ArmFrame.IN_REGISTER;
                    entryValue[i] = i;
                } else {
                    entryKind[i] = ArmFrame.SPILLED;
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
            if (entryKind[i] == ArmFrame.IN_REGISTER && entryValue[i] <= ArmAssembler.R1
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
    void spillScratch(int limit) {
        for (int i = 0; i < limit; i++) {
            if (entryKind[i] == ArmFrame.IN_REGISTER && isScratch(entryValue[i])) {
                spill(i);
            }
        }
    }

    /**
     * Register for a result at stack index i: the home of the local about to be stored, or the
     * argument register it is passed in when the next instruction is a call that takes it as
     * its last argument word (the call spills the values below its arguments anyway, so
     * that happens first when one of them holds that register).
     */
    int resultRegister(int i, int avoid) {
        if (storeHint >= 0) {
            int home = ArmFrame.homeRegister(ArmFrame.LOCAL_ALIAS, storeHint);
            if (home >= 0 && (avoid & (1 << home)) == 0) {
                return home;
            }
        }
        if (storeHint == -2 && (avoid & 1) == 0 && !held(ArmAssembler.R0, i, -1)) {
            return ArmAssembler.R0;  // a value about to be returned
        }
        int base = i + 1 - nextCallWords;
        int r = ArmAssembler.R0 + nextCallWords - 1;
        if (nextCallWords > 0 && nextCallWords <= 4 && base >= 0 && (avoid & (1 << r)) == 0
                && outgoingWritten < 0) {
            if (held(r, base, -1)) {
                spillScratch(base);
            }
            if (!held(r, i, -1)) {
                return r;
            }
        }
        return allocate(i & 3, avoid, i);
    }

    // =====================================================================================
    // Check elimination
    // =====================================================================================

    /** True when the identity is among the first count of set. */
    static boolean inSet(int[] set, int count, int identity) {
        for (int i = 0; i < count; i++) {
            if (set[i] == identity) {
                return true;
            }
        }
        return false;
    }

    /** Adds an identity to the non-null set when there is room. */
    void addNonNull(int identity) {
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
    long nonNullLocals() {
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
    boolean pairChecked(int array, int index) {
        for (int i = 0; i < checkedCount; i++) {
            if (checkedArrays[i] == array && checkedIndexes[i] == index) {
                return true;
            }
        }
        return false;
    }

    /**
     * Takes each local's store count from the loop scan, which has already counted the stores
     * of the whole method (two-word stores count for both words; iinc too). Arguments count as
     * stored twice: their first value comes from the caller.
     */
    void countLocalStores() {
        if (localStores.length < maxLocals + 1) {
            localStores = new byte[maxLocals + 1];
            localLength = new int[maxLocals + 1];
        }
        for (int n = 0; n <= maxLocals; n++) {
            int stores = countedLoops.storesTo(n);
            localStores[n] = (byte) (n < argumentWords || stores > 2 ? 2 : stores);
            localLength[n] = 0;
        }
        boundedRegister = -1;
    }

    /** After a store of entry e to local n: the length its every value has, if known. */
    void noteStoredLength(int n, int length) {
        localLength[n] = length > 0 && localStores[n] == 1 ? length : 0;
    }

    /** Register r now holds the element address of the locals' array and index. */
    void rememberAddress(int arrayId, int indexId, int shift, int r) {
        if (!(arrayId > 0 && arrayId <= 0xFFFF && indexId > 0 && indexId <= 0xFFFF)) {
            return;
        }
        // The older (or a lost) one gives way.
        int k = addressRegister[0] < 0 ? 0 : addressRegister[1] < 0 ? 1
                : addressStamp[0] <= addressStamp[1] ? 0 : 1;
        addressRegister[k] = r;
        addressArray[k] = arrayId;
        addressIndex[k] = indexId;
        addressShift[k] = shift;
        addressStamp[k] = ArmAssembler.stamp();
    }

    /** The register still holding that element address, or -1. */
    int rememberedAddress(int arrayId, int indexId, int shift) {
        for (int k = 0; k < ADDRESSES; k++) {
            int r = addressRegister[k];
            if (r >= 0 && !ArmAssembler.unchangedSince(r, addressStamp[k])) {
                addressRegister[k] = -1;
            } else if (r >= 0 && addressArray[k] == arrayId && addressIndex[k] == indexId
                    && addressShift[k] == shift) {
                return r;
            }
        }
        return -1;
    }

    /** The registers of the element addresses still kept, bit r for register r. */
    private int addressRegisters() {
        int mask = 0;
        for (int k = 0; k < ADDRESSES; k++) {
            int r = addressRegister[k];
            if (r >= 0 && ArmAssembler.unchangedSince(r, addressStamp[k])) {
                mask |= 1 << r;
            } else {
                addressRegister[k] = -1;
            }
        }
        return mask;
    }

    /** Register r now holds a value in [0, max] (written by the last emitted instruction). */
    void rememberBound(int r, int max) {
        boundedRegister = r;
        boundedStamp = ArmAssembler.stamp();
        boundedMax = max;
    }

    /** The largest value register r can hold here, or -1 when nothing is known. */
    int boundOf(int r) {
        if (r == boundedRegister && ArmAssembler.unchangedSince(r, boundedStamp)) {
            return boundedMax;
        }
        return -1;
    }

    /** Adds a checked pair when there is room. */
    void addPair(int array, int index) {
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

    // =====================================================================================
    // Field store forwarding
    // =====================================================================================

    /**
     * Remembers that the field at offset of the object from the local with identity holds the
     * value of register r, just stored (store true) or loaded. Only 32-bit values (int, float,
     * reference) are kept, as a narrow store drops bits the register still has; a store
     * forgets every value of a field at that offset, which another local may alias, and any
     * other store forgets all.
     */
    void rememberField(int identity, int offset, int type, int r, boolean store) {
        boolean kept = (type == T_INT || type == T_FLOAT || type == T_REF) && identity > 0
                && identity <= 0xFFFF;
        if (!kept && !store) {
            return;
        }
        int free = -1;
        for (int i = 0; i < FIELD_VALUES; i++) {
            if (fieldRegister[i] >= 0 && (!kept || fieldOffset[i] == offset && (store
                    || fieldIdentity[i] == identity))) {
                fieldRegister[i] = -1;
            }
            if (fieldRegister[i] < 0 || !ArmAssembler.unchangedSince(fieldRegister[i],
                    fieldStamp[i])) {
                fieldRegister[i] = -1;
                free = i;
            }
        }
        if (!kept) {
            return;
        }
        if (free < 0) {
            // The oldest value gives way.
            free = 0;
            for (int i = 1; i < FIELD_VALUES; i++) {
                if (fieldStamp[i] < fieldStamp[free]) {
                    free = i;
                }
            }
        }
        fieldRegister[free] = r;
        fieldIdentity[free] = identity;
        fieldOffset[free] = offset;
        fieldType[free] = type;
        fieldStamp[free] = ArmAssembler.stamp();
        fieldStored[free] = store;
    }

    /**
     * The register still holding the field at offset of the local's object, or -1; a value
     * is dropped once code that branches, calls or writes its register was emitted since.
     */
    int rememberedField(int identity, int offset, int type) {
        for (int i = 0; i < FIELD_VALUES; i++) {
            if (fieldRegister[i] >= 0 && fieldIdentity[i] == identity
                    && fieldOffset[i] == offset && fieldType[i] == type) {
                if (ArmAssembler.unchangedSince(fieldRegister[i], fieldStamp[i])) {
                    return fieldRegister[i];
                }
                fieldRegister[i] = -1;
            }
        }
        return -1;
    }

    /**
     * The registers of the remembered stored field values still valid, bit r for register r
     * (a loaded value is reused only while its register happens to survive: keeping it would
     * cost moves into the result and argument registers).
     */
    private int rememberedRegisters() {
        int mask = 0;
        for (int i = 0; i < FIELD_VALUES; i++) {
            if (fieldRegister[i] >= 0 && fieldStored[i]) {
                if (ArmAssembler.unchangedSince(fieldRegister[i], fieldStamp[i])) {
                    mask |= 1 << fieldRegister[i];
                } else {
                    fieldRegister[i] = -1;
                }
            }
        }
        return mask;
    }

    /** Forgets every remembered field value and element address (control joins here). */
    void forgetFieldValues() {
        addressRegister[0] = -1;
        addressRegister[1] = -1;
        for (int i = 0; i < FIELD_VALUES; i++) {
            fieldRegister[i] = -1;
        }
    }

    /** Forgets every fact built on local n. */
    void forgetLocal(int n) {
        int l = n + 1;
        for (int k = 0; k < ADDRESSES; k++) {
            if (addressArray[k] == l || addressIndex[k] == l) {
                addressRegister[k] = -1;
            }
        }
        for (int i = 0; i < FIELD_VALUES; i++) {
            if (fieldIdentity[i] == l) {
                fieldRegister[i] = -1;
            }
        }
        if (n < 64) {
            nonNegativeLocals &= ~(1L << n);
        }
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
    void forgetFields(int nameTag) {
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

    /** True when entry i's state or identity says it is non-null. */
    boolean knownNonNull(int i) {
        int identity = entryIdentity[i];
        return entryState[i] >= 0 || (identity != 0 && inSet(nonNullSet, nonNullCount,
                identity));
    }

    /** Entry i (a reference) is known non-null from here on, with its local's identity. */
    void provenNonNull(int i) {
        if (entryState[i] < 0) {
            entryState[i] = KNOWN_NON_NULL;
        }
        addNonNull(entryIdentity[i]);
    }

    /**
     * Null check of entry i held in register r, unless its state or identity says it is
     * non-null; afterwards it is known to be.
     */
    void nullCheck(int i, int r) {
        if (knownNonNull(i)) {
            entryState[i] = entryState[i] >= 0 ? entryState[i] : KNOWN_NON_NULL;
            return;
        }
        int identity = entryIdentity[i];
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
        if (name.startsWith("throw")) {
            ArmAssembler.blThrow(cond, entryAddress(name));
        } else {
            ArmAssembler.bl(cond, entryAddress(name));
        }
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
            if (entryKind[e] == ArmFrame.PASSED || (entryKind[e] == ArmFrame.SPILLED
                    && ArmFrame.homeRegister(ArmFrame.SPILLED, entryValue[e]) < 0
                    && ArmFrame.frameSlotOffset(ArmFrame.SPILLED, entryValue[e]) == off)) {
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
            if (entryKind[e] == ArmFrame.SPILLED
                    && ArmFrame.homeRegister(ArmFrame.SPILLED, entryValue[e]) < 0
                    && ArmFrame.frameSlotOffset(ArmFrame.SPILLED, entryValue[e]) == off) {
                int r = materialize(e, 1 << keep);
                ArmAssembler.str(r, ArmAssembler.SP, 4 * (j - 4));
                passed(e);
            }
        }
    }

    /** Marks a stack argument as stored to its outgoing word: it holds no register and is never spilled. */
    private void passed(int e) {
        entryKind[e] = ArmFrame.PASSED;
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

}

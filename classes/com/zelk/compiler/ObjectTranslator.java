/*
 * Translation of the instructions on objects: field access, array elements with their null
 * and bounds checks, allocation, type checks, the class-initialisation barrier and method
 * calls (direct, through the dispatch table, through an interface).
 */
package com.zelk.compiler;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.FieldInfo;
import com.zelk.vm.MethodInfo;
import com.zelk.vm.NameTable;
import com.zelk.vm.VM;

abstract class ObjectTranslator extends ValueTranslator {
    /** A translator calling the runtime entries at the given addresses. */
    ObjectTranslator(int[] addresses) {
        super(addresses);
    }

    // ---- fields ----

    /** getstatic, putstatic, getfield, putfield. */
    void field(int op) {
        int index = u2();
        boolean isStaticField = op <= Bytecode.PUTSTATIC;
        FieldInfo f = constantPool.resolveField(index, isStaticField);
        int t = SignatureUtil.clampTypeCode(f.typeCode);
        boolean put = op == Bytecode.PUTSTATIC || op == Bytecode.PUTFIELD;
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
    void putStatic(FieldInfo f, int t) {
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
        int objectIdentity = entryIdentity[o];
        int kept = rememberedField(objectIdentity, f.offset, t);
        if (kept >= 0) {
            // The same local's object and field, stored or loaded with nothing branching,
            // calling or writing the value's register since: that access proved it non-null.
            depth--;
            pushRegister(t, kept);
            if (t == T_REF) {
                entryIdentity[depth - 1] = objectIdentity + ((f.nameKey + 1) << 16);
            }
            return;
        }
        int ro = materialize(o);
        nullCheck(o, ro);
        depth--;
        loadTyped(t, ro, f.offset, depth);
        if (entryKind[depth - 1] == ArmFrame.IN_REGISTER) {
            rememberField(objectIdentity, f.offset, t, entryValue[depth - 1], false);
        }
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
        int objectIdentity = entryIdentity[o];
        depth = o;
        storeTyped(t, ro, f.offset, regs);
        if (t == T_REF) {
            forgetFields(f.nameKey + 1);
        }
        rememberField(objectIdentity, f.offset, t, regs[0], true);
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
            trapPoint();
            ArmAssembler.ldr(rd, b, off);
            ArmAssembler.ldr(rh, b, off + 4);
            pushRegister(t, rd);
            pushRegister(t == T_LONG ? T_LONG_HIGH : T_DOUBLE_HIGH, rh);
            return;
        }
        trapPoint();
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
        trapPoint();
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
     * element address: returns {base register, offset}. When both checks are needed they are
     * one: CMN of the array with 0 leaves Z set and C clear for null, which no compare of the
     * length leaves, and the index entry throws NullPointerException for those flags.
     */
    private int[] elementAddress(int a, int i, int t, int avoid) {
        int ra = materialize(a, avoid);
        int shift = elementShift(t);
        int arrayId = entryIdentity[a];
        int indexId = entryIdentity[i];
        boolean known = arrayId != 0 && indexId != 0 && pairChecked(arrayId, indexId);
        if (isConstant(i) && entryValue[i] >= 0 && entryValue[i] < 256) {
            int v = entryValue[i];
            int length = entryState[a];
            if (!(length > 0 && v < length) && !known) {
                int tmp = allocate(0, avoid | (1 << ra), baseDepth);
                lengthCheck(a, ra, tmp, v);
            } else {
                nullCheck(a, ra);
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
        if (known) {
            nullCheck(a, ra);
            int kept = rememberedAddress(arrayId, indexId, shift);
            if (kept >= 0) {
                // Checked and computed since, with neither local stored nor anything moved.
                return new int[] {kept, ARRAY_DATA};
            }
        }
        int ri = materialize(i, avoid | (1 << ra));
        int bound = boundOf(ri);
        if (!known && bound >= 0 && bound < entryState[a]) {
            // An index masked into [0, c] of an array known to be longer than c.
            known = true;
        }
        if (!known) {
            int tmp = allocate(0, avoid | (1 << ra) | (1 << ri), baseDepth);
            int rb = allocate(0, avoid | (1 << ra) | (1 << ri) | (1 << tmp), baseDepth);
            maskedAddress(a, ra, ri, tmp, rb, shift);
            if (arrayId != 0 && indexId != 0) {
                addPair(arrayId, indexId);
            }
            rememberAddress(arrayId, indexId, shift, rb);
            return new int[] {rb, ARRAY_DATA};
        }
        int rb = allocate(0, avoid | (1 << ra) | (1 << ri), baseDepth);
        ArmAssembler.add(rb, ra, ArmAssembler.lsl(ri, shift));
        rememberAddress(arrayId, indexId, shift, rb);
        return new int[] {rb, ARRAY_DATA};
    }

    /**
     * The element address of array entry a (register ra) at index ri into rb, with the null
     * and bounds checks made without a compare or branch, through tmp. The length load faults
     * on a null array; an index outside [0, length) masks the address to 0, so the element
     * access that follows faults on the low page at the data offset. Both faulting
     * instructions are recorded as call sites of the throw entries, where the runtime's fault
     * handler sends them; the element access's is recorded by trapPoint, just before it.
     */
    private void maskedAddress(int a, int ra, int ri, int tmp, int rb, int shift) {
        ArmAssembler.reserve(24);
        if (!knownNonNull(a)) {
            recordStackMap(ArmAssembler.position() + 4, depth);
        }
        ArmAssembler.ldr(tmp, ra, ARRAY_LENGTH);
        // The sign of (index - length) & ~index is set exactly when 0 <= index < length: the
        // subtraction cannot overflow for a non-negative index and length.
        ArmAssembler.sub(tmp, ri, ArmAssembler.reg(tmp));
        ArmAssembler.bic(tmp, tmp, ArmAssembler.reg(ri));
        ArmAssembler.add(rb, ra, ArmAssembler.lsl(ri, shift));
        ArmAssembler.and(rb, rb, ArmAssembler.asr(tmp, 31));
        provenNonNull(a);
        trapDepth = depth;
    }

    /** Records the element access about to be emitted as the trap site of maskedAddress. */
    private void trapPoint() {
        int mapDepth = trapDepth;
        trapDepth = -1;
        if (mapDepth >= 0) {
            ArmAssembler.reserve(4);
            recordStackMap(ArmAssembler.position() + 4, mapDepth);
        }
    }

    /**
     * The bounds check of array entry a in register ra against the constant index v, through
     * tmp; with the array's null check folded in when it is not known non-null. The array is
     * known non-null afterwards.
     */
    private void lengthCheck(int a, int ra, int tmp, int v) {
        int op2 = ArmAssembler.imm(v);
        ArmAssembler.reserve(16);
        if (knownNonNull(a)) {
            ArmAssembler.ldr(tmp, ra, ARRAY_LENGTH);
            ArmAssembler.cmp(tmp, op2);
        } else {
            ArmAssembler.cmn(ra, ArmAssembler.imm(0));
            ArmAssembler.ldr(ArmAssembler.NE, tmp, ra, ARRAY_LENGTH);
            ArmAssembler.cmp(ArmAssembler.NE, tmp, op2);
        }
        callEntry(ArmAssembler.LS, "throwIndexOutOfBounds", depth);
        provenNonNull(a);
    }

    /** xaload. */
    void arrayLoad(int op) {
        int t = elementType(op - Bytecode.IALOAD);
        int i = depth - 1;
        int a = depth - 2;
        int[] at = elementAddress(a, i, t, 0);
        depth -= 2;
        loadTyped(t == T_BYTE ? T_BYTE : t, at[0], at[1], depth);
    }

    /** xastore; aastore through the helper that checks the element type. */
    void arrayStore(int op) {
        int t = elementType(op - Bytecode.IASTORE);
        if (t == T_REF) {
            referenceStore();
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

    /**
     * aastore: the null and bounds checks of the array (unless known), then the store itself
     * when the value is null, of exactly the element class, or the elements are Objects; the
     * runtime's checkArrayStore decides (and stores) otherwise.
     */
    private void referenceStore() {
        int a = depth - 3;
        int arrayId = entryIdentity[a];
        int indexId = entryIdentity[a + 1];
        boolean known = arrayId != 0 && indexId != 0 && pairChecked(arrayId, indexId);
        boolean nonNull = knownNonNull(a);
        if (known) {
            nullCheck(a, materialize(a));
        }
        prepareCall(3);
        int r0 = ArmAssembler.R0, r1 = ArmAssembler.R1, r2 = ArmAssembler.R2;
        int ip = ArmAssembler.IP, lr = ArmAssembler.LR;
        if (!known) {
            // The array's null check joins the bounds check (see elementAddress).
            ArmAssembler.reserve(16);
            if (nonNull) {
                ArmAssembler.ldr(ip, r0, ARRAY_LENGTH);
                ArmAssembler.cmp(ip, ArmAssembler.reg(r1));
            } else {
                ArmAssembler.cmn(r0, ArmAssembler.imm(0));
                ArmAssembler.ldr(ArmAssembler.NE, ip, r0, ARRAY_LENGTH);
                ArmAssembler.cmp(ArmAssembler.NE, ip, ArmAssembler.reg(r1));
            }
            callEntry(ArmAssembler.LS, "throwIndexOutOfBounds", depth);
            addNonNull(arrayId);
            if (arrayId != 0 && indexId != 0) {
                addPair(arrayId, indexId);
            }
        }
        int ne = ArmAssembler.NE, eq = ArmAssembler.EQ;
        ArmAssembler.reserve(52);
        ArmAssembler.cmp(r2, ArmAssembler.imm(0));
        ArmAssembler.ldr(ne, ip, r0, 0);
        ArmAssembler.ldr(ne, ip, ip, DISPATCH_CLASS);
        ArmAssembler.ldr(ne, ip, ip, CLASS_ELEMENT);
        ArmAssembler.ldr(ne, lr, r2, 0);
        ArmAssembler.ldr(ne, lr, lr, DISPATCH_CLASS);
        ArmAssembler.cmp(ne, ip, ArmAssembler.reg(lr));
        // The literal load leaves the flags alone: still EQ for null or the exact class.
        ArmAssembler.loadReference(lr, rootClass());
        ArmAssembler.cmp(ne, ip, ArmAssembler.reg(lr));
        ArmAssembler.add(eq, ip, r0, ArmAssembler.lsl(r1, 2));
        ArmAssembler.str(eq, r2, ip, ARRAY_DATA);
        callEntry(ne, "checkArrayStore", depth);
        finishCall(0);
    }

    /** java.lang.Object, whose arrays take any reference. */
    private ClassDescriptor rootClass() {
        if (rootClass == null) {
            rootClass = VM.loadClass("java.lang.Object", false);
        }
        return rootClass;
    }

    private ClassDescriptor rootClass;
    /** Map depth of the element access that maskedAddress leaves to trapPoint; -1 for none. */
    int trapDepth = -1;

    /** arraylength. */
    void arrayLength() {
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
    ClassDescriptor resolveOrNull(int index, boolean arrayOf) {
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
    void newObject() {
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
        int size = inlineBlockSize(c);
        if (size == 0) {
            callHelper("allocateObject", 1, T_REF);
        } else {
            prepareCall(1);
            allocateInline(size);
            finishCall(T_REF);
        }
        entryState[depth - 1] = KNOWN_NON_NULL;
    }

    /** The largest block compiled code allocates itself; larger ones ask the runtime. */
    static final int INLINE_BLOCK_LIMIT = 128;
    /** The most bytes an inline allocation emits, its pool slot included. */
    static final int INLINE_NEW_BYTES = 4 * (32 + INLINE_BLOCK_LIMIT / 4) + 4;

    /**
     * The heap block size of an instance of c when compiled code may allocate it itself (its
     * size is settled and it needs nothing but a cleared block with its DispatchTable: no
     * backtrace, no finalization link), else 0.
     */
    static int inlineBlockSize(ClassDescriptor c) {
        int flags = c.flags;
        if ((flags & ClassDescriptor.LAID_OUT) == 0 || (flags & (ClassDescriptor.THROWABLE
                | ClassDescriptor.FINALIZABLE | ClassDescriptor.ARRAY)) != 0 || c.size <= 0) {
            return 0;
        }
        int block = (c.size + GRANULE - 1) & -GRANULE;
        return block <= INLINE_BLOCK_LIMIT ? block : 0;
    }

    /**
     * Allocates a block of the given size for the class in r0, leaving the object in r0: the
     * front of the free block the heap's inline link word names is taken when the block is
     * larger than the request (the rest is written as a free block in its place, so the heap
     * stays walkable), the bytes in use are counted and the object cleared. A closed link (an
     * empty block), a block too small and a class without a DispatchTable call
     * allocateObject, which also collects and grows the heap. Green threads switch only at
     * calls, so nothing runs between the loads and the stores. r1-r3, ip and lr are lost.
     */
    private void allocateInline(int size) {
        int r0 = ArmAssembler.R0, r1 = ArmAssembler.R1, r2 = ArmAssembler.R2;
        int r3 = ArmAssembler.R3, ip = ArmAssembler.IP, lr = ArmAssembler.LR;
        int gt = ArmAssembler.GT;
        int words = size / 4;
        ArmAssembler.reserve(INLINE_NEW_BYTES);
        ArmAssembler.loadLiteral(ip, entryAddress("allocationWords"), ArmAssembler.LITERAL_STATIC);
        ArmAssembler.ldr(ip, ip, 0);
        ArmAssembler.ldr(lr, r0, CLASS_DISPATCH);
        ArmAssembler.ldr(r1, ip, ALLOC_LINK);
        ArmAssembler.ldr(r2, r1, 0);
        ArmAssembler.ldr(r3, r2, FREE_SIZE);
        // GT only for a table and a block larger than the request (a size is a positive int).
        ArmAssembler.cmp(lr, ArmAssembler.imm(0));
        ArmAssembler.cmp(ArmAssembler.NE, r3, ArmAssembler.imm(size));
        ArmAssembler.sub(gt, r3, r3, ArmAssembler.imm(size));
        ArmAssembler.str(gt, r3, r2, size + FREE_SIZE);
        ArmAssembler.ldr(gt, r3, r2, FREE_NEXT);
        ArmAssembler.str(gt, r3, r2, size + FREE_NEXT);
        ArmAssembler.add(gt, r3, r2, ArmAssembler.imm(size));
        ArmAssembler.str(gt, r3, r1, 0);
        ArmAssembler.add(gt, r1, r3, ArmAssembler.imm(FREE_MARK_DELTA));
        ArmAssembler.str(gt, r1, r3, 0);
        ArmAssembler.ldr(gt, r1, ip, ALLOC_IN_USE);
        ArmAssembler.add(gt, r1, r1, ArmAssembler.imm(size));
        ArmAssembler.str(gt, r1, ip, ALLOC_IN_USE);
        ArmAssembler.str(gt, lr, r2, 0);
        ArmAssembler.mov(gt, r1, ArmAssembler.imm(0));
        ArmAssembler.str(gt, r1, r3, 4);
        ArmAssembler.mov(gt, r3, ArmAssembler.imm(0));
        ArmAssembler.mov(gt, ip, ArmAssembler.imm(0));
        ArmAssembler.mov(gt, lr, ArmAssembler.imm(0));
        int zeros = 1 << r1 | 1 << r3 | 1 << ip | 1 << lr;
        // Words 1 to 4 (status, lock and the first fields) at once, the rest by fours from r0.
        ArmAssembler.stm(gt, ArmAssembler.STM_IB, r2, zeros);
        int left = words - 5;
        if (left > 2) {
            ArmAssembler.add(gt, r0, r2, ArmAssembler.imm(20));
            for (; left >= 4; left -= 4) {
                ArmAssembler.stm(gt, ArmAssembler.STM_IA_WRITEBACK, r0, zeros);
            }
            if (left > 0) {
                ArmAssembler.stm(gt, ArmAssembler.STM_IA, r0, zeros & ~(1 << lr)
                        & (left == 1 ? 1 << r1 : left == 2 ? 1 << r1 | 1 << r3 : zeros));
            }
        } else {
            for (int k = words - left; k < words; k++) {
                ArmAssembler.str(gt, r1, r2, 4 * k);
            }
        }
        ArmAssembler.mov(gt, r0, ArmAssembler.reg(r2));
        callEntry(ArmAssembler.LE, "allocateObject", depth);
    }

    /** Emits the call of the throwing stub of a failed resolution. */
    private void throwLinkError(boolean missing) {
        baseDepth = depth;
        spillScratch(depth);
        callEntry(ArmAssembler.AL, missing ? "throwNoClassDef" : "throwIncompatibleClassChange",
                depth);
    }

    /** newarray and anewarray: allocateArray with length and class; a constant length is kept. */
    void newArray(ClassDescriptor arrayClass) {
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
    void multiNewArray() {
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
    void typeCheck(int op) {
        ClassDescriptor c = resolveOrNull(u2(), false);
        if (c == null) {
            throwLinkError(true);
            if (op == Bytecode.INSTANCEOF) {
                depth--;
                pushConstant(T_INT, 0);
            }
            return;
        }
        int state = entryState[depth - 1];
        pushObject(c);
        if (c.isInterface()) {
            // No object's own class is an interface: the runtime walks the interface lists.
            if (op == Bytecode.CHECKCAST) {
                callHelper("checkCast", 2, T_REF);
                entryState[depth - 1] = state >= 0 ? KNOWN_NON_NULL : -T_REF;
            } else {
                callHelper("isInstanceOf", 2, T_INT);
            }
            return;
        }
        prepareCall(2);
        if (op == Bytecode.CHECKCAST) {
            exactClassTest(state >= 0);
            callEntry(ArmAssembler.NE, "checkCast", depth);
            finishCall(T_REF);
            entryState[depth - 1] = state >= 0 ? KNOWN_NON_NULL : -T_REF;
        } else {
            exactClassTest(false);
            callEntry(ArmAssembler.NE, "isInstanceOf", depth);
            // Flags EQ: null (r0 is 0, false) or the exact class (r0 the object, true); the
            // runtime's answer is 0 or 1 already.
            ArmAssembler.cmp(ArmAssembler.R0, ArmAssembler.imm(0));
            ArmAssembler.mov(ArmAssembler.NE, ArmAssembler.R0, ArmAssembler.imm(1));
            finishCall(T_INT);
        }
    }

    /**
     * With the object in r0 and a class in r1: flags EQ when the object is null (unless
     * nonNull) or its class is exactly r1, NE when the runtime must decide. ip is lost.
     */
    private void exactClassTest(boolean nonNull) {
        ArmAssembler.reserve(24);
        if (nonNull) {
            ArmAssembler.ldr(ArmAssembler.IP, ArmAssembler.R0, 0);
            ArmAssembler.ldr(ArmAssembler.IP, ArmAssembler.IP, DISPATCH_CLASS);
            ArmAssembler.cmp(ArmAssembler.IP, ArmAssembler.reg(ArmAssembler.R1));
            return;
        }
        ArmAssembler.cmp(ArmAssembler.R0, ArmAssembler.imm(0));
        ArmAssembler.ldr(ArmAssembler.NE, ArmAssembler.IP, ArmAssembler.R0, 0);
        ArmAssembler.ldr(ArmAssembler.NE, ArmAssembler.IP, ArmAssembler.IP, DISPATCH_CLASS);
        ArmAssembler.cmp(ArmAssembler.NE, ArmAssembler.IP, ArmAssembler.reg(ArmAssembler.R1));
    }

    /**
     * monitorenter and monitorexit: the null check, then the lock word updated inline when
     * the lock is free (enter) or held once by this thread (exit); the runtime otherwise. The
     * runtime may switch threads, so the frame is a call's either way.
     */
    void monitor(boolean enter) {
        int o = depth - 1;
        nullCheck(o, materialize(o));
        prepareCall(1);
        if (enter) {
            ArmFrame.emitLockEnter(ArmAssembler.R0, depth);
        } else {
            ArmFrame.emitLockExit(ArmAssembler.R0, depth);
        }
        finishCall(0);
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
            // The runtime's own test, inline: a class with a per-task state byte is done when
            // the byte is 255; one without (a zero address) always asks the runtime, which
            // then reads its flags.
            int ip = ArmAssembler.IP;
            ArmAssembler.reserve(24);
            ArmAssembler.loadReference(ip, k);
            ArmAssembler.ldr(ip, ip, CLASS_INIT_STATE);
            ArmAssembler.cmp(ip, ArmAssembler.imm(0));
            ArmAssembler.ldrb(ArmAssembler.NE, ip, ip, 0);
            ArmAssembler.cmp(ip, ArmAssembler.imm(STATE_DONE));
            ArmAssembler.reserve(4);
            recordStackMap(ArmAssembler.position() + 4, depth);
            if (m.code != 0 && (m.code & 1) == 0) {
                ArmAssembler.bl(ArmAssembler.NE, m.code);
            } else {
                m.code = ArmAssembler.bl(ArmAssembler.NE, m.code);
            }
            return;
        }
    }

    // ---- calls ----

    /** invokevirtual, invokespecial, invokestatic, invokeinterface. */
    void invoke(int op) {
        int index = u2();
        if (op == Bytecode.INVOKEINTERFACE) {
            pc += 2;
        }
        int flags = op == Bytecode.INVOKEINTERFACE ? ConstantPool.INVOKE_INTERFACE
                : op == Bytecode.INVOKESTATIC ? ConstantPool.INVOKE_STATIC
                : op == Bytecode.INVOKESPECIAL ? ConstantPool.INVOKE_SPECIAL : 0;
        if (op == Bytecode.INVOKESPECIAL && (currentClass.flags & ClassDescriptor.ACC_SUPER) == 0) {
            flags = ConstantPool.INVOKE_SPECIAL;
        }
        MethodInfo m = constantPool.resolveMethod(index, flags);
        int natIndex = constantPool.getValue(index) & 0xFFFF;
        int sigKey = constantPool.signatureKey(natIndex);
        int words = argumentWordsOf(sigKey) + (op == Bytecode.INVOKESTATIC ? 0 : 1);
        int result = SignatureUtil.clampTypeCode(SignatureUtil.returnType(sigKey));
        if ((op == Bytecode.INVOKEVIRTUAL || op == Bytecode.INVOKESPECIAL)
                && isClassNewInstance(m)) {
            // The access rules of newInstance depend on who calls it: the caller is known here,
            // so it is passed along instead of being looked for on the stack at run time.
            m = callerCheckingNewInstance(m.owner);
            pushObject(currentClass);
            words++;
            if ((currentClass.flags & ClassDescriptor.LOADED) != 0) {
                currentClass.flags |= ClassDescriptor.HAS_CONSTRUCTOR;
            }
        }
        if (op == Bytecode.INVOKESTATIC && m.owner != null) {
            initBarrier(m.owner);
        }
        int receiver = depth - words;
        boolean check = op != Bytecode.INVOKESTATIC && (m.flags & MethodInfo.CONSTRUCTOR) == 0
                && entryState[receiver] < 0
                && !(entryIdentity[receiver] != 0
                    && inSet(nonNullSet, nonNullCount, entryIdentity[receiver]));
        if (op != Bytecode.INVOKESTATIC && (m.flags & MethodInfo.CONSTRUCTOR) == 0) {
            addNonNull(entryIdentity[receiver]);
        }
        if (op == Bytecode.INVOKESPECIAL && m == emptyRootConstructor) {
            // The root class's constructor does nothing: its call (every constructor's first
            // step) is left out, and its receiver is never null.
            depth -= words;
            return;
        }
        prepareCall(words);
        // A virtual call through an abstract class may name an interface method the class
        // inherits without declaring; the method's number is then an interface index, not a
        // virtual slot, so the call must look up the receiver's interface block.
        boolean viaInterface = op == Bytecode.INVOKEINTERFACE
                || (op == Bytecode.INVOKEVIRTUAL && m.owner != null && m.owner.isInterface());
        boolean dispatch = viaInterface || (op == Bytecode.INVOKEVIRTUAL && usesDispatch(m));
        // A call passing at most three words leaves r3 free for the inline first-block test.
        boolean firstBlockInline = viaInterface && words <= 3;
        ArmAssembler.reserve(firstBlockInline ? 52 : 28);
        recordStackMap(ArmAssembler.position() + 4, depth);
        if (check) {
            ArmAssembler.cmp(ArmAssembler.R0, ArmAssembler.imm(0));
            ArmAssembler.blThrow(ArmAssembler.EQ, entryAddress("throwNullPointer"));
        }
        boolean functionCall = op == Bytecode.INVOKESTATIC && isFunctionCall(m);
        if (op == Bytecode.INVOKESTATIC && isArrayCopy(m)) {
            // The runtime's own entry copies arrays of one class without the native-call record
            // and hands every other case to the native.
            ArmAssembler.bl(ArmAssembler.AL, entryAddress("copyArray"));
        } else if (functionCall) {
            // The entry jumps to the code (r0) with the argument (r1): the callee runs as a
            // plain Java callee, whose stack can grow, where under a native's call into Java
            // it could not (a constructor or the manager's whole run may recurse deeply).
            ArmAssembler.bl(ArmAssembler.AL, entryAddress("callFunction"));
        } else if ((m.flags & NATIVE_BOUND) != 0) {
            ArmAssembler.bl(ArmAssembler.AL, entryAddress("saveNativeCallState"));
        }
        if ((op == Bytecode.INVOKESTATIC && isArrayCopy(m)) || functionCall) {
            // called above
        } else if (firstBlockInline) {
            interfaceBlockByFirst(m.owner);
            dispatchCall(m.slot);
        } else if (viaInterface) {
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
        if (functionCall || mayCallOn(m, viaInterface || dispatch)) {
            flaggedCallCount++;
        }
        finishCall(result == 0 ? 0 : result);
    }

    // ---- self calls in tail position ----

    /**
     * Lists the self calls that may become jumps back to the body's start: in a static,
     * unsynchronized method without loops or handlers whose arguments are at most four int
     * words, an invokestatic of the method itself followed at once by its return, or by an
     * iadd and ireturn when the method returns int. Returns true when one of them adds
     * (the method then needs the running sum of what the jumps left to add).
     */
    boolean findTailSites() {
        tailSiteCount = 0;
        if (!isStatic || !loopFree || handlerCount != 0 || argumentWords > 4
                || (method.flags & (MethodInfo.ACC_SYNCHRONIZED | MethodInfo.STATIC_INITIALIZER)) != 0
                || !intArgumentsOnly) {
            return false;
        }
        boolean sums = false;
        for (int p = 0; p < code.length; p += instructionLength(p)) {
            if ((code[p] & 0xFF) == Bytecode.INVOKESTATIC && isTailSite(p)) {
                if (tailSiteCount == tailSites.length) {
                    int[] grown = new int[2 * tailSites.length];
                    System.arraycopy(tailSites, 0, grown, 0, tailSiteCount);
                    tailSites = grown;
                }
                tailSites[tailSiteCount++] = p;
                sums |= (code[p + 3] & 0xFF) == Bytecode.IADD;
            }
        }
        return sums;
    }

    /**
     * Whether the invokestatic at p calls this method and is followed by its return (or by
     * iadd and ireturn in a method returning int).
     */
    private boolean isTailSite(int p) {
        int after = p + 3;
        if (after >= code.length) {
            return false;
        }
        int next = code[after] & 0xFF;
        int ret = next;
        if (next == Bytecode.IADD) {
            if (returnType != T_INT || after + 1 >= code.length) {
                return false;
            }
            ret = code[after + 1] & 0xFF;
        }
        if (ret != returnOpcode()) {
            return false;
        }
        int index = Bytecode.u2(code, p + 1);
        int nat = constantPool.getValue(index) & 0xFFFF;
        if (constantPool.memberNameKey(nat) != method.nameKey
                || constantPool.signatureKey(nat) != method.signatureKey) {
            return false;
        }
        return constantPool.resolveMethod(index, ConstantPool.INVOKE_STATIC) == method;
    }

    /** The return instruction matching the method's result type. */
    private int returnOpcode() {
        switch (returnType) {
            case 0:
                return Bytecode.RETURN;
            case T_LONG:
                return Bytecode.LRETURN;
            case T_FLOAT:
                return Bytecode.FRETURN;
            case T_DOUBLE:
                return Bytecode.DRETURN;
            case T_REF:
                return Bytecode.ARETURN;
            default:
                return Bytecode.IRETURN;
        }
    }

    /** Whether the invokestatic at p is a listed tail site. */
    boolean isListedTailSite(int p) {
        for (int i = 0; i < tailSiteCount; i++) {
            if (tailSites[i] == p) {
                return true;
            }
        }
        return false;
    }

    /**
     * A listed self call in tail position (the opcode read, the stack holding just its
     * arguments, below them the int to add when it adds) becomes: the arguments stored into
     * the argument locals, the int added to the running sum, a yield point and a jump back to
     * the body's start. The result is the same, as int addition is associative; only the
     * frames between are gone. The iadd and return after the call are skipped up to the first
     * that other branches reach: that one is translated as usual, from its frame. False, with
     * nothing emitted, when the stack holds more (the call is then made as usual).
     */
    boolean tailJump() {
        if (!isListedTailSite(instructionPc)) {
            return false;
        }
        boolean sums = (code[instructionPc + 3] & 0xFF) == Bytecode.IADD;
        if (depth != argumentWords + (sums ? 1 : 0)) {
            return false;
        }
        pc = instructionPc + 3;
        baseDepth = depth;
        for (int i = argumentWords - 1; i >= 0; i--) {
            storeTo(i, 0);
        }
        if (sums) {
            pushLocal(T_INT, tailSumLocal);
            storeHint = tailSumLocal;
            arithmetic(Bytecode.IADD);
            storeTo(tailSumLocal, 0);
            storeHint = -1;
        }
        flushStack(true);
        yieldPointAndJump(tailEntry);
        ArmAssembler.flushPoolIfFar();
        int end = instructionPc + (sums ? 5 : 4);
        pc = instructionPc + 3;
        while (pc < end && !isFrameAt(pc)) {
            pc++;
        }
        return true;
    }

    /**
     * The root class's no-argument constructor when this generator compiled it and its body is
     * a lone return, else null: calls of it are left out.
     */
    static MethodInfo emptyRootConstructor;

    /** Records m as the empty root constructor when it is one (before its bytecode is dropped). */
    static void noteEmptyRootConstructor(MethodInfo m) {
        byte[] b = m.bytecode;
        if ((m.flags & MethodInfo.CONSTRUCTOR) != 0 && (m.flags & MethodInfo.ACC_SYNCHRONIZED) == 0
                && m.owner != null && m.owner.superclass == null && !m.owner.isInterface()
                && m.signatureKey == ClassFileParser.VOID_SIGNATURE
                && b != null && b.length == 1 && (b[0] & 0xFF) == Bytecode.RETURN) {
            emptyRootConstructor = m;
        }
    }

    /** Whether m is java.lang.Class.newInstance() (the only newInstance of that class). */
    private static boolean isClassNewInstance(MethodInfo m) {
        return m.owner != null && "java.lang.Class".equals(m.owner.name) && m.nameKey == methodKey("newInstance");
    }

    /** java.lang.Class.newInstanceFor(Class), the entry that takes its caller as an argument. */
    private static MethodInfo callerCheckingNewInstance(ClassDescriptor classClass) {
        int key = methodKey("newInstanceFor");
        for (MethodInfo m = classClass.methodList(); m != null; m = m.next) {
            if (m.nameKey == key) {
                return m;
            }
        }
        throw new Error("java.lang.Class has no newInstanceFor");
    }

    /** The key of a method name. */
    private static int methodKey(String name) {
        byte[] b = NameTable.utf8(name);
        return VM.internName(VM.METHOD_NAMES, b, 0, b.length, true);
    }

    /**
     * Whether m is VMRuntime.callFunction or callObjectFunction (code, argument) called by the
     * image's own code. A suite's code never gets the direct call: its address is taken on trust.
     */
    private static boolean isFunctionCall(MethodInfo m) {
        return BytecodeCompiler.systemPackagesAllowed() && m.owner != null
                && "com.zelk.system.VMRuntime".equals(m.owner.name)
                && (m.nameKey == methodKey("callFunction") || m.nameKey == methodKey("callObjectFunction"));
    }

    /** Whether m is System.arraycopy (suites cannot define classes of java.lang). */
    private static boolean isArrayCopy(MethodInfo m) {
        if (m.owner == null || !"java.lang.System".equals(m.owner.name)) {
            return false;
        }
        byte[] name = NameTable.utf8("arraycopy");
        return m.nameKey == VM.internName(VM.METHOD_NAMES, name, 0, name.length, true);
    }

    /**
     * Whether a call of m may run code that calls again, so that two such calls on a path make
     * the epilogue's yield point necessary: a dispatched call may reach any override, abstract
     * and interface methods have no code of their own to judge by, and a method not yet loaded
     * is not known; only a directly bound, loaded method without calls is known not to.
     */
    private static boolean mayCallOn(MethodInfo m, boolean dispatched) {
        return dispatched || (m.flags & (MethodInfo.CALLS_METHODS | MethodInfo.ACC_ABSTRACT)) != 0
                || m.owner == null || (m.owner.flags & ClassDescriptor.LOADED) == 0;
    }

    /**
     * ip := the receiver's interface block of iface, the receiver (non-null) in r0: most
     * receivers' classes list the interface first, so that block is tested inline and only
     * the rest of the list is left to the runtime's walk. r3 and lr are lost.
     */
    private void interfaceBlockByFirst(ClassDescriptor iface) {
        int ip = ArmAssembler.IP;
        int r3 = ArmAssembler.R3;
        int lr = ArmAssembler.LR;
        ArmAssembler.ldr(ip, ArmAssembler.R0, 0);
        ArmAssembler.loadReference(r3, iface);
        ArmAssembler.ldr(ip, ip, DISPATCH_INTERFACES);
        // Against 1, not 0: a class without blocks (0) leaves NE for the call, a block (an
        // aligned address, so never 1) leaves HS for the inline test.
        ArmAssembler.cmp(ip, ArmAssembler.imm(1));
        ArmAssembler.ldr(ArmAssembler.HS, lr, ip, BLOCK_INTERFACE);
        ArmAssembler.cmp(ArmAssembler.HS, lr, ArmAssembler.reg(r3));
        ArmAssembler.bl(ArmAssembler.NE, entryAddress("lookupInterfaceBeyondFirst"));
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

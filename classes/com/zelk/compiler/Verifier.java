/*
 * The bytecode verifier: one linear pass per method in the CLDC style, checking the abstract
 * state of locals and operand stack against the StackMap frames at every branch target,
 * handler and instruction after an unconditional transfer. A violation makes the class fail
 * with "verify error " + n. Besides the verdict it marks each method that calls others.
 *
 * Verification types: 0 top, 1 int, 2 float, 3/10 double, 4/9 long, 5 null, 6 uninitialised
 * this, 14 any reference (expected types only), a class descriptor address (even, large) for
 * a reference of that class, (offset << 4) + 17 for the object made by the new at offset.
 */
package com.zelk.compiler;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.FieldInfo;
import com.zelk.vm.MethodInfo;
import com.zelk.vm.VM;

public final class Verifier {
    public static final int TOP = 0;
    public static final int INT = 1;
    public static final int FLOAT = 2;
    public static final int DOUBLE = 3;
    public static final int LONG = 4;
    public static final int NULL = 5;
    public static final int UNINIT_THIS = 6;
    public static final int LONG2 = 9;
    public static final int DOUBLE2 = 10;
    public static final int ANY_REF = 14;
    /** Frame-matching mode bits. */
    static final int CHECK = 1;
    static final int LOAD = 2;
    static final int REQUIRED = 4;

    private MethodInfo method;
    private byte[] code;
    private int codeLength;
    private ConstantPool cp;
    private ClassDescriptor cls;
    private int returnType;
    private boolean returnsVoid;
    private boolean isConstructor;
    private int[] stack = new int[16];
    private int depth;
    private int maxStack;
    private int[] locals = new int[16];
    private int maxLocals;
    private int[] newBits = new int[8];
    private boolean thisUninit;
    private boolean frameThisUninit;
    private int[] map;
    private int frameCount;
    private int[] scratch = new int[16];
    /** The offset of the instruction being checked (for diagnostics). */
    int currentPc;
    private int objectType;
    private int throwableType;
    private int stringType;
    private int objectArrayType;

    /** Verifies every method with bytecode of a class. */
    public void verifyClass(ClassDescriptor c) {
        Linkage.setLinkContext(c.name, 0);
        try {
            cls = c;
            cp = (ConstantPool) c.constantPool;
            objectType = classType(VM.loadClass("java.lang.Object", true));
            throwableType = classType(VM.loadClass("java.lang.Throwable", true));
            stringType = classType(VM.loadClass("java.lang.String", true));
            objectArrayType = classType(VM.loadClass("[Ljava.lang.Object;", true));
            for (MethodInfo m = c.methods; m != null; m = m.next) {
                if (m.bytecode != null) {
                    currentPc = -1;
                    prepareMethod(m);
                    verifyMethod();
                    checkNewOffsets();
                }
            }
        } finally {
            Linkage.setLinkContext(null, 0);
            code = null;
            cp = null;
            cls = null;
            map = null;
        }
    }

    /** Keeps the method's data and sizes the work arrays. */
    private void prepareMethod(MethodInfo m) {
        method = m;
        code = m.bytecode;
        codeLength = code.length;
        depth = 0;
        maxStack = m.maxStack;
        maxLocals = m.maxLocals;
        if (stack.length < maxStack + 2) {
            stack = new int[maxStack + 2];
        }
        if (locals.length < maxLocals + 1) {
            locals = new int[maxLocals + 1];
        }
        int words = (codeLength + 31) >> 5;
        if (newBits.length < words) {
            newBits = new int[words];
        }
        for (int i = 0; i < words; i++) {
            newBits[i] = 0;
        }
        map = m.stackMap;
        frameCount = map == null ? 0 : map[0];
    }

    /** Raises verify error n. */
    private static NoClassDefFoundError fail(int n) {
        return Linkage.verifyError(n);
    }

    // ---- types ------------------------------------------------------------------------

    /** The type of a class reference, or null for no class. */
    private static int classType(ClassDescriptor c) {
        return c == null ? NULL : VM.addressOf(c);
    }

    /** Whether t is a class type. */
    static boolean isClassType(int t) {
        return t > ANY_REF && (t & 1) == 0;
    }

    /** Whether t is an object made by new and not yet initialised. */
    static boolean isUninitialized(int t) {
        return t > ANY_REF && (t & 1) != 0;
    }

    /** The class of a class type. */
    private static ClassDescriptor classOf(int t) {
        return (ClassDescriptor) VM.objectAt(t);
    }

    /** Whether a value of type v may stand where type e is expected. */
    boolean isAssignable(int v, int e) {
        if (v == e || e == TOP) {
            return true;
        }
        if (e == ANY_REF) {
            return v == NULL || v == UNINIT_THIS || v > ANY_REF;
        }
        if (isClassType(e)) {
            if (v == NULL) {
                return true;
            }
            if (isClassType(v)) {
                ClassDescriptor ec = classOf(e);
                return ec.isInterface() || ec.isAssignableFrom(classOf(v));
            }
        }
        return false;
    }

    /** The verification type of a type code or class number (first word for long and double). */
    int typeOfTypeCode(int code) {
        switch (code) {
            case SignatureUtil.T_BOOLEAN:
            case SignatureUtil.T_CHAR:
            case SignatureUtil.T_BYTE:
            case SignatureUtil.T_SHORT:
            case SignatureUtil.T_INT:
                return INT;
            case SignatureUtil.T_FLOAT:
                return FLOAT;
            case SignatureUtil.T_DOUBLE:
                return DOUBLE;
            case SignatureUtil.T_LONG:
                return LONG;
            case SignatureUtil.BAD_CLASS:
                return NULL;
            default: {
                ClassDescriptor c = VM.classForNumber(code);
                if (c == null || (c.size < 0 && c.size != ClassDescriptor.STATE_REGISTERED)) {
                    return NULL;
                }
                return classType(c);
            }
        }
    }

    /** The class of a Class entry allowing classes not yet defined; failures give null. */
    ClassDescriptor resolveClassOrNull(int index) {
        try {
            return cp.resolveClass(index, true);
        } catch (OutOfMemoryError e) {
            throw e;
        } catch (Error e) {
            return null;
        }
    }

    /** The type of the array class with the given element type (null stays null). */
    int arrayOf(int element) {
        if (!isClassType(element)) {
            return NULL;
        }
        ClassDescriptor e = classOf(element);
        String name = e.isArray() ? "[" + e.name : "[L" + e.name + ";";
        return classType(SignatureUtil.classNamed(name));
    }

    /** The element type of an array type: a class type, or int, float, long, double for primitives. */
    int elementType(int array) {
        if (!isArrayType(array)) {
            return NULL;
        }
        ClassDescriptor e = classOf(array).superclass;
        if (e == null) {
            return NULL;
        }
        if (e.isPrimitive()) {
            return typeOfTypeCode(e.classNumber);
        }
        if (e.size < 0 && e.size != ClassDescriptor.STATE_REGISTERED) {
            return NULL;
        }
        return classType(e);
    }

    /** Whether a type is an array of a primitive type (int[], byte[], ...). */
    boolean isPrimitiveArray(int t) {
        return isArrayType(t) && !isClassType(elementType(t));
    }

    /** Whether a type is an array class type. */
    boolean isArrayType(int t) {
        return isClassType(t) && classOf(t).isArray();
    }

    /** The type of a named array class (e.g. "[I"). */
    private int namedType(String name) {
        return classType(SignatureUtil.classNamed(name));
    }

    // ---- stack and locals -------------------------------------------------------------

    /** Pushes one word. */
    void push(int t) {
        if (depth >= maxStack) {
            throw fail(1);
        }
        stack[depth++] = t;
    }

    /** Pushes a value of a type, two words for long and double. */
    void pushValue(int t) {
        push(t);
        if (t == LONG) {
            push(LONG2);
        } else if (t == DOUBLE) {
            push(DOUBLE2);
        }
    }

    /** Pops one word that must be assignable to the expected type. */
    int pop(int expected) {
        if (depth == 0) {
            throw fail(2);
        }
        int t = stack[--depth];
        if (!isAssignable(t, expected)) {
            throw fail(4);
        }
        return t;
    }

    /** Pops a value of a type, two words for long and double. */
    int popValue(int t) {
        if (t == LONG) {
            pop(LONG2);
        } else if (t == DOUBLE) {
            pop(DOUBLE2);
        }
        return pop(t);
    }

    /** Pops a category-1 value: int, float, null, uninitialised this, or a reference. */
    int popCategory1() {
        if (depth == 0) {
            throw fail(2);
        }
        int t = stack[--depth];
        if (t == INT || t == FLOAT || t == NULL || t == UNINIT_THIS || t > ANY_REF) {
            return t;
        }
        throw fail(3);
    }

    /** Pops the top word of a pair; at least two words must be on the stack. */
    int popWord() {
        if (depth < 2) {
            throw fail(2);
        }
        return stack[--depth];
    }

    /** Pops the lower word of a pair, which must not be the second word of a long or double. */
    int popWordNoHalf() {
        if (depth == 0) {
            throw fail(2);
        }
        int t = stack[--depth];
        if (t == LONG2 || t == DOUBLE2) {
            throw fail(3);
        }
        return t;
    }

    /** Loads a local that must be assignable to the expected type; returns its type. */
    int loadLocal(int index, int expected) {
        if (index >= maxLocals) {
            throw fail(5);
        }
        int t = locals[index];
        if (!isAssignable(t, expected)) {
            throw fail(6);
        }
        return t;
    }

    /** Loads a long or double from two locals. */
    private void loadWide(int index, int first, int second) {
        loadLocal(index, first);
        loadLocal(index + 1, second);
        pushValue(first);
    }

    /** Stores a type into a local, breaking any long or double pair it overlaps. */
    void storeLocal(int index, int t) {
        if (index >= maxLocals) {
            throw fail(5);
        }
        int old = locals[index];
        if ((old == LONG || old == DOUBLE) && index + 1 < maxLocals) {
            locals[index + 1] = TOP;
        } else if (old == LONG2 || old == DOUBLE2) {
            if (index == 0) {
                throw fail(7);
            }
            locals[index - 1] = TOP;
        }
        locals[index] = t;
    }

    /** Stores a long or double: the second word at n + 1 first, then the first word at n. */
    private void storeWide(int index, int first, int second) {
        popValue(first);
        storeLocal(index + 1, second);
        storeLocal(index, first);
    }

    /** Replaces every occurrence of a type in locals and stack. */
    void replaceType(int old, int t) {
        for (int i = 0; i < maxLocals; i++) {
            if (locals[i] == old) {
                locals[i] = t;
            }
        }
        for (int i = 0; i < depth; i++) {
            if (stack[i] == old) {
                stack[i] = t;
            }
        }
    }

    // ---- frames -----------------------------------------------------------------------

    /** The initial state of a method: this, the arguments, top elsewhere, an empty stack. */
    void initialFrame() {
        thisUninit = false;
        for (int i = 0; i < maxLocals; i++) {
            locals[i] = TOP;
        }
        int n = 0;
        isConstructor = (method.flags & MethodInfo.CONSTRUCTOR) != 0;
        if (!method.isStatic()) {
            if (maxLocals < 1) {
                throw Linkage.classFormatError();
            }
            if (isConstructor && !cls.isRootClass()) {
                locals[0] = UNINIT_THIS;
                thisUninit = true;
            } else {
                locals[0] = classType(cls);
            }
            n = 1;
        }
        int[] args = SignatureUtil.argumentTypes(method.signatureKey);
        for (int i = 0; i < args.length; i++) {
            int t = typeOfTypeCode(args[i]);
            int words = (t == LONG || t == DOUBLE) ? 2 : 1;
            if (n + words > 255 || n + words > maxLocals) {
                throw Linkage.classFormatError();
            }
            locals[n++] = t;
            if (words == 2) {
                locals[n++] = t == LONG ? LONG2 : DOUBLE2;
            }
        }
        int r = SignatureUtil.returnType(method.signatureKey);
        returnsVoid = r == 0;
        returnType = returnsVoid ? TOP : typeOfTypeCode(r);
        depth = 0;
    }

    /** The index of the frame at an offset, or -1. */
    private int findFrame(int offset) {
        int lo = 0;
        int hi = frameCount - 1;
        while (lo <= hi) {
            int mid = (lo + hi) >>> 1;
            int o = map[1 + mid];
            if (o == offset) {
                return mid;
            }
            if (o < offset) {
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        return -1;
    }

    /** Reads a stored type list into scratch as verification types; returns the word count. */
    int readFrameList(int list) {
        if (list == 0) {
            return 0;
        }
        int count = map[list];
        int n = 0;
        for (int i = 1; i <= count; i++) {
            int c = map[list + i];
            if (n + 2 > scratch.length) {
                int[] g = new int[scratch.length * 2 + 4];
                System.arraycopy(scratch, 0, g, 0, n);
                scratch = g;
            }
            if (c <= 5) {
                scratch[n++] = c;
                if (c == DOUBLE) {
                    scratch[n++] = DOUBLE2;
                } else if (c == LONG) {
                    scratch[n++] = LONG2;
                }
            } else if (c == UNINIT_THIS) {
                scratch[n++] = UNINIT_THIS;
                frameThisUninit = true;
            } else if (c >= ClassFileParser.SM_UNINITIALIZED) {
                scratch[n++] = ((c - ClassFileParser.SM_UNINITIALIZED) << 4) + 17;
            } else {
                int index = c - ClassFileParser.SM_OBJECT;
                if (cp.tagAt(index) != ConstantPool.CLASS) {
                    throw fail(11);
                }
                scratch[n++] = classType(resolveClassOrNull(index));
            }
        }
        return n;
    }

    /** Matches (check), takes (load) or requires the StackMap frame at an offset. */
    void matchFrame(int offset, int mode, int error) {
        int f = findFrame(offset);
        if (f < 0) {
            if ((mode & REQUIRED) != 0) {
                throw fail(error);
            }
            return;
        }
        frameThisUninit = false;
        int localList = map[frameCount + 1 + 2 * f];
        int stackList = map[frameCount + 2 + 2 * f];
        int nl = readFrameList(localList);
        if (nl > maxLocals) {
            throw fail(error);
        }
        if ((mode & CHECK) != 0) {
            for (int i = 0; i < maxLocals; i++) {
                if (!isAssignable(locals[i], i < nl ? scratch[i] : TOP)) {
                    throw fail(error);
                }
            }
        }
        if ((mode & LOAD) != 0) {
            for (int i = 0; i < maxLocals; i++) {
                locals[i] = i < nl ? scratch[i] : TOP;
            }
        }
        int ns = readFrameList(stackList);
        if (ns > maxStack) {
            throw fail(error);
        }
        if ((mode & CHECK) != 0) {
            if (ns != depth) {
                throw fail(error);
            }
            for (int i = 0; i < ns; i++) {
                if (!isAssignable(stack[i], scratch[i])) {
                    throw fail(error);
                }
            }
            if (thisUninit && !frameThisUninit) {
                throw fail(error);
            }
        }
        if ((mode & LOAD) != 0) {
            System.arraycopy(scratch, 0, stack, 0, ns);
            depth = ns;
            thisUninit = frameThisUninit;
        }
    }

    /** A branch from pc to target: the target's frame must match; backward, no object made by new may be pending. */
    void checkBranch(int pc, int target) {
        matchFrame(target, CHECK | REQUIRED, 8);
        if (target < pc) {
            for (int i = 0; i < maxLocals; i++) {
                if (isUninitialized(locals[i])) {
                    throw fail(9);
                }
            }
            for (int i = 0; i < depth; i++) {
                if (isUninitialized(stack[i])) {
                    throw fail(9);
                }
            }
        }
    }

    /** Every uninitialised type in the StackMap must name a new instruction of the code. */
    void checkNewOffsets() {
        if (map == null) {
            return;
        }
        for (int p = 3 * frameCount + 1; p < map.length; p += map[p] + 1) {
            for (int i = 1; i <= map[p] && p + i < map.length; i++) {
                int c = map[p + i];
                if (c >= ClassFileParser.SM_UNINITIALIZED) {
                    int off = c - ClassFileParser.SM_UNINITIALIZED;
                    if (off >= codeLength || (newBits[off >> 5] & (1 << (off & 31))) == 0) {
                        throw fail(42);
                    }
                }
            }
        }
    }

    /** Marks a new instruction at pc. */
    void markNew(int pc) {
        newBits[pc >> 5] |= 1 << (pc & 31);
    }

    // ---- operands -----------------------------------------------------------------------

    /** The unsigned byte at p. */
    private int u1(int p) {
        return code[p] & 0xff;
    }

    /** The unsigned 16-bit value at p. */
    private int u2(int p) {
        return ((code[p] & 0xff) << 8) | (code[p + 1] & 0xff);
    }

    /** The signed 16-bit value at p. */
    private int s2(int p) {
        return (short) u2(p);
    }

    /** The signed 32-bit value at p. */
    private int s4(int p) {
        return (u2(p) << 16) | u2(p + 2);
    }

    /** The Class entry index at p, which must name a Class entry (error 11; outside the pool 120). */
    private int classOperand(int index) {
        if (index <= 0 || index >= cp.count) {
            throw fail(120);
        }
        if (cp.tags[index] != ConstantPool.CLASS) {
            throw fail(11);
        }
        return index;
    }

    // ---- the walk ---------------------------------------------------------------------

    /** Checks the handlers, then walks the code instruction by instruction. */
    void verifyMethod() {
        int[] h = method.handlers;
        int handlerCount = h == null ? 0 : (h.length - 1) / 4;
        for (int i = 0; i < handlerCount; i++) {
            int type = h[4 * i + 3];
            if (type != 0) {
                classOperand(type);
                if (!isAssignable(classType(resolveClassOrNull(type)), throwableType)) {
                    throw fail(12);
                }
            }
        }
        initialFrame();
        int pc = 0;
        int k = 0;
        boolean fallsThrough = true;
        while (pc < codeLength) {
            if (k < frameCount && map[1 + k] < pc) {
                throw fail(33);
            }
            boolean atFrame = k < frameCount && map[1 + k] == pc;
            matchFrame(pc, fallsThrough ? CHECK | LOAD : LOAD | REQUIRED, 10);
            if (atFrame) {
                k++;
            }
            for (int i = 0; i < handlerCount; i++) {
                if (h[4 * i] <= pc && pc < h[4 * i + 1]) {
                    checkHandler(h[4 * i + 2], h[4 * i + 3]);
                }
            }
            int op = u1(pc);
            if (op > Bytecode.GOTO_W || op == Bytecode.INVOKEDYNAMIC || op == Bytecode.JSR
                    || op == Bytecode.RET) {
                throw fail(26);
            }
            int length = Bytecode.length(code, pc, 0, codeLength);
            if (length < 0) {
                throw fail(41);
            }
            currentPc = pc;
            fallsThrough = execute(pc, op, length);
            if (handlerCount > 0 && length > 1) {
                for (int i = 0; i < handlerCount; i++) {
                    int s = h[4 * i];
                    int e = h[4 * i + 1];
                    if ((s > pc && s < pc + length) || (e > pc && e < pc + length)) {
                        throw fail(43);
                    }
                }
            }
            pc += length;
        }
        if (k < frameCount) {
            throw fail(33);
        }
        if (fallsThrough) {
            throw fail(34);
        }
    }

    /** The handler at handlerPc must accept the current locals with only the caught type on the stack. */
    private void checkHandler(int handlerPc, int catchType) {
        int savedDepth = depth;
        int[] saved = new int[depth];
        System.arraycopy(stack, 0, saved, 0, depth);
        depth = 0;
        int t = catchType == 0 ? throwableType : classType(resolveClassOrNull(catchType));
        if (maxStack < 1) {
            throw fail(8);
        }
        stack[depth++] = t;
        matchFrame(handlerPc, CHECK | REQUIRED, 8);
        System.arraycopy(saved, 0, stack, 0, savedDepth);
        depth = savedDepth;
    }

    /** Applies the rule of one instruction; returns whether it falls through. */
    private boolean execute(int pc, int op, int length) {
        switch (op) {
            case Bytecode.NOP:
                return true;
            case Bytecode.ACONST_NULL:
                push(NULL);
                return true;
            case Bytecode.ICONST_M1: case Bytecode.ICONST_0: case Bytecode.ICONST_1:
            case Bytecode.ICONST_2: case Bytecode.ICONST_3: case Bytecode.ICONST_4:
            case Bytecode.ICONST_5:
            case Bytecode.BIPUSH: case Bytecode.SIPUSH:
                push(INT);
                return true;
            case Bytecode.LCONST_0: case Bytecode.LCONST_1:
                pushValue(LONG);
                return true;
            case Bytecode.FCONST_0: case Bytecode.FCONST_1: case Bytecode.FCONST_2:
                push(FLOAT);
                return true;
            case Bytecode.DCONST_0: case Bytecode.DCONST_1:
                pushValue(DOUBLE);
                return true;
            case Bytecode.LDC:
                ldc(u1(pc + 1), false);
                return true;
            case Bytecode.LDC_W:
                ldc(u2(pc + 1), false);
                return true;
            case Bytecode.LDC2_W:
                ldc(u2(pc + 1), true);
                return true;
            case Bytecode.ILOAD: case Bytecode.LLOAD: case Bytecode.FLOAD: case Bytecode.DLOAD:
            case Bytecode.ALOAD:
                load(op - Bytecode.ILOAD, u1(pc + 1));
                return true;
            case Bytecode.ILOAD_0: case Bytecode.ILOAD_1: case Bytecode.ILOAD_2:
            case Bytecode.ILOAD_3: case Bytecode.LLOAD_0: case Bytecode.LLOAD_1:
            case Bytecode.LLOAD_2: case Bytecode.LLOAD_3:
            case Bytecode.FLOAD_0: case Bytecode.FLOAD_1: case Bytecode.FLOAD_2:
            case Bytecode.FLOAD_3: case Bytecode.DLOAD_0: case Bytecode.DLOAD_1:
            case Bytecode.DLOAD_2: case Bytecode.DLOAD_3:
            case Bytecode.ALOAD_0: case Bytecode.ALOAD_1: case Bytecode.ALOAD_2:
            case Bytecode.ALOAD_3:
                load((op - Bytecode.ILOAD_0) >> 2, (op - Bytecode.ILOAD_0) & 3);
                return true;
            case Bytecode.IALOAD:
                arrayLoad("[I", INT);
                return true;
            case Bytecode.LALOAD:
                arrayLoad("[J", LONG);
                return true;
            case Bytecode.FALOAD:
                arrayLoad("[F", FLOAT);
                return true;
            case Bytecode.DALOAD:
                arrayLoad("[D", DOUBLE);
                return true;
            case Bytecode.AALOAD: {
                pop(INT);
                int a = pop(objectType);
                if (a != NULL && !isAssignable(a, objectArrayType)) {
                    throw fail(16);
                }
                push(a == NULL ? NULL : elementType(a));
                return true;
            }
            case Bytecode.BALOAD: {
                pop(INT);
                int a = pop(objectType);
                if (!isByteArray(a)) {
                    throw fail(15);
                }
                push(INT);
                return true;
            }
            case Bytecode.CALOAD:
                arrayLoad("[C", INT);
                return true;
            case Bytecode.SALOAD:
                arrayLoad("[S", INT);
                return true;
            case Bytecode.ISTORE: case Bytecode.LSTORE: case Bytecode.FSTORE: case Bytecode.DSTORE:
            case Bytecode.ASTORE:
                store(op - Bytecode.ISTORE, u1(pc + 1));
                return true;
            case Bytecode.ISTORE_0: case Bytecode.ISTORE_1: case Bytecode.ISTORE_2:
            case Bytecode.ISTORE_3: case Bytecode.LSTORE_0: case Bytecode.LSTORE_1:
            case Bytecode.LSTORE_2: case Bytecode.LSTORE_3:
            case Bytecode.FSTORE_0: case Bytecode.FSTORE_1: case Bytecode.FSTORE_2:
            case Bytecode.FSTORE_3: case Bytecode.DSTORE_0: case Bytecode.DSTORE_1:
            case Bytecode.DSTORE_2: case Bytecode.DSTORE_3:
            case Bytecode.ASTORE_0: case Bytecode.ASTORE_1: case Bytecode.ASTORE_2:
            case Bytecode.ASTORE_3:
                store((op - Bytecode.ISTORE_0) >> 2, (op - Bytecode.ISTORE_0) & 3);
                return true;
            case Bytecode.IASTORE:
                arrayStore("[I", INT);
                return true;
            case Bytecode.LASTORE:
                arrayStore("[J", LONG);
                return true;
            case Bytecode.FASTORE:
                arrayStore("[F", FLOAT);
                return true;
            case Bytecode.DASTORE:
                arrayStore("[D", DOUBLE);
                return true;
            case Bytecode.AASTORE: {
                int v = pop(objectType);
                pop(INT);
                int a = pop(ANY_REF);
                if (a != NULL && !isAssignable(a, objectArrayType)) {
                    throw fail(18);
                }
                // Static types are only bounds of the run-time ones (a local typed String[][]
                // may hold the value of an Object[] expression that is a String[] at run
                // time), so the store check at run time decides; only a store that can never
                // succeed is refused here: a primitive array is exactly its static type.
                if (a != NULL && isPrimitiveArray(v) && !isAssignable(v, elementType(a))) {
                    throw fail(18);
                }
                return true;
            }
            case Bytecode.BASTORE: {
                pop(INT);
                pop(INT);
                int a = pop(objectType);
                if (!isByteArray(a)) {
                    throw fail(17);
                }
                return true;
            }
            case Bytecode.CASTORE:
                arrayStore("[C", INT);
                return true;
            case Bytecode.SASTORE:
                arrayStore("[S", INT);
                return true;
            case Bytecode.POP:
                popCategory1();
                return true;
            case Bytecode.POP2:
                popWord();
                popWordNoHalf();
                return true;
            default:
                return executeMore(pc, op, length);
        }
    }

    /** Whether a type is byte[], boolean[] or null. */
    private boolean isByteArray(int a) {
        return a == NULL || a == namedType("[B") || a == namedType("[Z");
    }

    /** xload of kind (0 int, 1 long, 2 float, 3 double, 4 reference). */
    private void load(int kind, int index) {
        switch (kind) {
            case 0:
                loadLocal(index, INT);
                push(INT);
                break;
            case 1:
                loadWide(index, LONG, LONG2);
                break;
            case 2:
                loadLocal(index, FLOAT);
                push(FLOAT);
                break;
            case 3:
                loadWide(index, DOUBLE, DOUBLE2);
                break;
            default:
                push(loadLocal(index, ANY_REF));
                break;
        }
    }

    /** xstore of kind (0 int, 1 long, 2 float, 3 double, 4 reference). */
    private void store(int kind, int index) {
        switch (kind) {
            case 0:
                pop(INT);
                storeLocal(index, INT);
                break;
            case 1:
                storeWide(index, LONG, LONG2);
                break;
            case 2:
                pop(FLOAT);
                storeLocal(index, FLOAT);
                break;
            case 3:
                storeWide(index, DOUBLE, DOUBLE2);
                break;
            default:
                storeLocal(index, pop(ANY_REF));
                break;
        }
    }

    /** Typed array load: index, array of the named class; pushes the element type. */
    private void arrayLoad(String arrayName, int element) {
        pop(INT);
        pop(namedType(arrayName));
        pushValue(element);
    }

    /** Typed array store: value, index, array of the named class. */
    private void arrayStore(String arrayName, int element) {
        popValue(element);
        pop(INT);
        pop(namedType(arrayName));
    }

    /** ldc, ldc_w (Integer, Float or String) and ldc2_w (Long or Double). */
    private void ldc(int index, boolean wide) {
        if (index <= 0 || index >= cp.count) {
            throw fail(120);
        }
        int tag = cp.tags[index];
        if (wide) {
            if (tag == ConstantPool.LONG) {
                pushValue(LONG);
            } else if (tag == ConstantPool.DOUBLE) {
                pushValue(DOUBLE);
            } else {
                throw fail(14);
            }
        } else if (tag == ConstantPool.INTEGER) {
            push(INT);
        } else if (tag == ConstantPool.FLOAT) {
            push(FLOAT);
        } else if (tag == ConstantPool.STRING) {
            push(stringType);
        } else {
            throw fail(14);
        }
    }

    /** The rules of the opcodes from dup on. */
    private boolean executeMore(int pc, int op, int length) {
        if (op >= Bytecode.DUP && op <= Bytecode.SWAP) {
            stackShuffle(op);
            return true;
        }
        if (op >= Bytecode.IADD && op <= Bytecode.LXOR) {
            arithmetic(op);
            return true;
        }
        if (op >= Bytecode.I2L && op <= Bytecode.DCMPG) {
            conversion(op);
            return true;
        }
        switch (op) {
            case Bytecode.IINC:
                loadLocal(u1(pc + 1), INT);
                return true;
            case Bytecode.IFEQ: case Bytecode.IFNE: case Bytecode.IFLT: case Bytecode.IFGE:
            case Bytecode.IFGT: case Bytecode.IFLE:
                pop(INT);
                checkBranch(pc, pc + s2(pc + 1));
                return true;
            case Bytecode.IF_ICMPEQ: case Bytecode.IF_ICMPNE: case Bytecode.IF_ICMPLT:
            case Bytecode.IF_ICMPGE: case Bytecode.IF_ICMPGT: case Bytecode.IF_ICMPLE:
                pop(INT);
                pop(INT);
                checkBranch(pc, pc + s2(pc + 1));
                return true;
            case Bytecode.IF_ACMPEQ: case Bytecode.IF_ACMPNE:
                pop(ANY_REF);
                pop(ANY_REF);
                checkBranch(pc, pc + s2(pc + 1));
                return true;
            case Bytecode.IFNULL: case Bytecode.IFNONNULL:
                pop(ANY_REF);
                checkBranch(pc, pc + s2(pc + 1));
                return true;
            case Bytecode.GOTO:
                checkBranch(pc, pc + s2(pc + 1));
                return false;
            case Bytecode.GOTO_W:
                checkBranch(pc, pc + s4(pc + 1));
                return false;
            case Bytecode.TABLESWITCH:
            case Bytecode.LOOKUPSWITCH:
                switchInstruction(pc, op);
                return false;
            case Bytecode.IRETURN:
                valueReturn(INT);
                return false;
            case Bytecode.LRETURN:
                valueReturn(LONG);
                return false;
            case Bytecode.FRETURN:
                valueReturn(FLOAT);
                return false;
            case Bytecode.DRETURN:
                valueReturn(DOUBLE);
                return false;
            case Bytecode.ARETURN:
                valueReturn(objectType);
                return false;
            case Bytecode.RETURN:
                if (!returnsVoid) {
                    throw fail(31);
                }
                if (isConstructor && thisUninit) {
                    throw fail(32);
                }
                return false;
            case Bytecode.GETSTATIC: case Bytecode.PUTSTATIC: case Bytecode.GETFIELD:
            case Bytecode.PUTFIELD:
                fieldInstruction(op, u2(pc + 1));
                return true;
            case Bytecode.INVOKEVIRTUAL: case Bytecode.INVOKESPECIAL: case Bytecode.INVOKESTATIC:
            case Bytecode.INVOKEINTERFACE:
                invoke(pc, op);
                return true;
            case Bytecode.NEW: {
                int index = classOperand(u2(pc + 1));
                if (cp.getClassName(index).startsWith("[")) {
                    throw fail(11);
                }
                markNew(pc);
                push((pc << 4) + 17);
                return true;
            }
            case Bytecode.NEWARRAY: {
                int t = u1(pc + 1);
                if (t < 4 || t > 11) {
                    throw fail(26);
                }
                pop(INT);
                push(classType(ConstantPool.primitiveArrayClass(t)));
                return true;
            }
            case Bytecode.ANEWARRAY: {
                int index = classOperand(u2(pc + 1));
                pop(INT);
                push(arrayOf(classType(resolveClassOrNull(index))));
                return true;
            }
            case Bytecode.ARRAYLENGTH: {
                int a = pop(objectType);
                if (a != NULL && !isArrayType(a)) {
                    throw fail(27);
                }
                push(INT);
                return true;
            }
            case Bytecode.ATHROW:
                pop(throwableType);
                return false;
            case Bytecode.CHECKCAST: {
                int index = classOperand(u2(pc + 1));
                pop(objectType);
                push(classType(resolveClassOrNull(index)));
                return true;
            }
            case Bytecode.INSTANCEOF:
                classOperand(u2(pc + 1));
                pop(objectType);
                push(INT);
                return true;
            case Bytecode.MONITORENTER: case Bytecode.MONITOREXIT:
                pop(objectType);
                return true;
            case Bytecode.WIDE:
                return wide(pc);
            case Bytecode.MULTIANEWARRAY: {
                int index = classOperand(u2(pc + 1));
                int dims = u1(pc + 3);
                String name = cp.getClassName(index);
                int have = 0;
                while (have < name.length() && name.charAt(have) == '[') {
                    have++;
                }
                if (dims < 1 || dims > have) {
                    throw fail(28);
                }
                for (int i = 0; i < dims; i++) {
                    pop(INT);
                }
                push(classType(resolveClassOrNull(index)));
                return true;
            }
            default:
                throw fail(26);
        }
    }

    /** wide forms of the loads, stores and iinc. */
    private boolean wide(int pc) {
        int op = u1(pc + 1);
        int index = u2(pc + 2);
        if (op >= Bytecode.ILOAD && op <= Bytecode.ALOAD) {
            load(op - Bytecode.ILOAD, index);
        } else if (op >= Bytecode.ISTORE && op <= Bytecode.ASTORE) {
            store(op - Bytecode.ISTORE, index);
        } else if (op == Bytecode.IINC) {
            loadLocal(index, INT);
        } else {
            throw fail(26);
        }
        return true;
    }

    /** dup, dup_x1, dup_x2, dup2, dup2_x1, dup2_x2 and swap. */
    private void stackShuffle(int op) {
        switch (op) {
            case Bytecode.DUP: {
                int v = popCategory1();
                push(v);
                push(v);
                break;
            }
            case Bytecode.DUP_X1: {
                int v1 = popCategory1();
                int v2 = popCategory1();
                push(v1);
                push(v2);
                push(v1);
                break;
            }
            case Bytecode.DUP_X2: {
                int v1 = popCategory1();
                int v2 = popWord();
                int v3 = popWordNoHalf();
                push(v1);
                push(v3);
                push(v2);
                push(v1);
                break;
            }
            case Bytecode.DUP2: {
                int v1 = popWord();
                int v2 = popWordNoHalf();
                push(v2);
                push(v1);
                push(v2);
                push(v1);
                break;
            }
            case Bytecode.DUP2_X1: {
                int v1 = popWord();
                int v2 = popWordNoHalf();
                int v3 = popCategory1();
                push(v2);
                push(v1);
                push(v3);
                push(v2);
                push(v1);
                break;
            }
            case Bytecode.DUP2_X2: {
                int v1 = popWord();
                int v2 = popWordNoHalf();
                int v3 = popWord();
                int v4 = popWordNoHalf();
                push(v2);
                push(v1);
                push(v4);
                push(v3);
                push(v2);
                push(v1);
                break;
            }
            default: {
                int v1 = popCategory1();
                int v2 = popCategory1();
                push(v1);
                push(v2);
                break;
            }
        }
    }

    /** The type that arithmetic opcode group member i (0 int, 1 long, 2 float, 3 double) works on. */
    private static int kindType(int i) {
        return i == 0 ? INT : i == 1 ? LONG : i == 2 ? FLOAT : DOUBLE;
    }

    /** Arithmetic, negation, shifts and bitwise operations (iadd to lxor). */
    private void arithmetic(int op) {
        if (op <= Bytecode.DREM) {
            int t = kindType((op - Bytecode.IADD) & 3);
            popValue(t);
            popValue(t);
            pushValue(t);
        } else if (op <= Bytecode.DNEG) {
            int t = kindType(op - Bytecode.INEG);
            popValue(t);
            pushValue(t);
        } else if (op <= Bytecode.LUSHR) {
            int t = ((op - Bytecode.ISHL) & 1) == 0 ? INT : LONG;
            pop(INT);
            popValue(t);
            pushValue(t);
        } else {
            int t = ((op - Bytecode.IAND) & 1) == 0 ? INT : LONG;
            popValue(t);
            popValue(t);
            pushValue(t);
        }
    }

    /** Conversions and comparisons (i2l to dcmpg). */
    private void conversion(int op) {
        final String from = "IIIJJJFFFDDDIII" + "JFFDD";
        final String to = "JFDIFDIJDIJFIII" + "IIIII";
        int i = op - Bytecode.I2L;
        int a = letterType(from.charAt(i));
        popValue(a);
        if (op >= Bytecode.LCMP) {
            popValue(a);
        }
        pushValue(letterType(to.charAt(i)));
    }

    /** The type of a descriptor letter I, J, F or D. */
    private static int letterType(char c) {
        return c == 'I' ? INT : c == 'J' ? LONG : c == 'F' ? FLOAT : DOUBLE;
    }

    /** tableswitch and lookupswitch: an int key; default and every target are branches. */
    private void switchInstruction(int pc, int op) {
        pop(INT);
        int targets = Bytecode.switchTargets(code, pc);
        for (int i = 0; i < targets; i++) {
            if (op == Bytecode.LOOKUPSWITCH && i > 1
                    && Bytecode.switchKey(code, pc, i) <= Bytecode.switchKey(code, pc, i - 1)) {
                throw fail(13);
            }
            checkBranch(pc, pc + Bytecode.switchOffset(code, pc, i));
        }
    }

    /** ireturn, lreturn, freturn, dreturn and areturn. */
    private void valueReturn(int t) {
        int v = popValue(t);
        if (returnsVoid) {
            throw fail(29);
        }
        if (!isAssignable(v, returnType)) {
            throw fail(30);
        }
    }

    /** getstatic, putstatic, getfield and putfield. */
    private void fieldInstruction(int op, int index) {
        if (index <= 0 || index >= cp.count) {
            throw fail(120);
        }
        if (cp.tags[index] != ConstantPool.FIELDREF) {
            throw fail(39);
        }
        int nat = cp.values[index] & 0xffff;
        int classIndex = cp.values[index] >>> 16;
        int type = typeOfTypeCode(cp.fieldTypeCode(nat));
        switch (op) {
            case Bytecode.GETSTATIC:
                pushValue(type);
                break;
            case Bytecode.PUTSTATIC:
                popValue(type);
                break;
            case Bytecode.GETFIELD:
                pop(fieldObjectType(index, classIndex));
                pushValue(type);
                break;
            default:
                popValue(type);
                if (depth > 0 && stack[depth - 1] == UNINIT_THIS) {
                    ClassDescriptor named = resolveClassOrNull(classIndex);
                    FieldInfo f = named == cls
                        ? ConstantPool.findField(cls, cp.memberNameKey(nat), cp.fieldTypeCode(nat)) : null;
                    if (f == null || f.owner != cls) {
                        throw fail(44);
                    }
                    depth--;
                } else {
                    pop(fieldObjectType(index, classIndex));
                }
                break;
        }
    }

    /** The object type of getfield and putfield: the named class, or this class for a protected field elsewhere. */
    private int fieldObjectType(int index, int classIndex) {
        ClassDescriptor named = resolveClassOrNull(classIndex);
        if (named != null && named != cls && isProtectedFieldElsewhere(index)) {
            return classType(cls);
        }
        return classType(named);
    }

    /** Whether the field of a Fieldref is protected and declared in another package. */
    boolean isProtectedFieldElsewhere(int index) {
        FieldInfo f = cp.resolveField(index, false);
        return (f.flags & FieldInfo.ACC_PROTECTED) != 0 && !ConstantPool.samePackage(f.owner, cls);
    }

    /** Whether the method of a reference is protected and declared in another package. */
    boolean isProtectedMethodElsewhere(int index, int invokeFlags) {
        MethodInfo m = cp.resolveMethod(index, invokeFlags);
        return (m.flags & MethodInfo.ACC_PROTECTED) != 0 && !ConstantPool.samePackage(m.owner, cls);
    }

    /** invokevirtual, invokespecial, invokestatic and invokeinterface. */
    private void invoke(int pc, int op) {
        int index = u2(pc + 1);
        if (index <= 0 || index >= cp.count) {
            throw fail(120);
        }
        int tag = cp.tags[index];
        if (tag != ConstantPool.METHODREF && tag != ConstantPool.INTERFACE_METHODREF) {
            throw fail(20);
        }
        method.flags |= MethodInfo.CALLS_METHODS;
        int nat = cp.values[index] & 0xffff;
        int classIndex = cp.values[index] >>> 16;
        int nameKey = cp.memberNameKey(nat);
        int sigKey = cp.signatureKey(nat);
        int words = popArguments(sigKey);
        boolean init = nameKey == BytecodeCompiler.initKey();
        if (init && op != Bytecode.INVOKESPECIAL) {
            throw fail(23);
        }
        String refName = cp.getClassName(classIndex);
        if (op == Bytecode.INVOKESPECIAL && init) {
            initialize(pc, classIndex, refName);
        } else if (op == Bytecode.INVOKESPECIAL) {
            if (!isSelfOrSuperclass(refName)) {
                throw fail(37);
            }
            ClassDescriptor named = resolveClassOrNull(classIndex);
            if (named != null && named != cls) {
                // A method missing from the superclass fails the class here.
                cp.resolveMethod(index, ConstantPool.INVOKE_SPECIAL);
            }
            // The call binds to the method seen from this class, so the receiver must be an
            // instance of this class: an object only of the named superclass could reach a
            // method that reads fields it does not have.
            pop(classType(cls));
        } else if (op == Bytecode.INVOKEVIRTUAL) {
            pop(receiverType(index, classIndex, 0));
        } else if (op == Bytecode.INVOKEINTERFACE) {
            pop(ANY_REF);
            if (u1(pc + 3) != words + 1) {
                throw fail(36);
            }
            if (u1(pc + 4) != 0) {
                throw fail(35);
            }
        }
        int r = SignatureUtil.returnType(sigKey);
        if (r != 0) {
            pushValue(typeOfTypeCode(r));
        }
    }

    /** Pops the arguments of a signature, last first; returns their word count. */
    private int popArguments(int sigKey) {
        int[] args = SignatureUtil.argumentTypes(sigKey);
        int words = 0;
        for (int i = args.length - 1; i >= 0; i--) {
            int t = typeOfTypeCode(args[i]);
            popValue(t);
            words += (t == LONG || t == DOUBLE) ? 2 : 1;
        }
        return words;
    }

    /** The receiver type of invokevirtual and invokespecial. */
    private int receiverType(int index, int classIndex, int invokeFlags) {
        ClassDescriptor named = resolveClassOrNull(classIndex);
        if (named != null && named != cls && isProtectedMethodElsewhere(index, invokeFlags)) {
            return classType(cls);
        }
        return classType(named);
    }

    /** Whether the named class is this class or one of its superclasses. */
    private boolean isSelfOrSuperclass(String name) {
        for (ClassDescriptor k = cls; k != null; k = k.superclass) {
            if (k.name.equals(name)) {
                return true;
            }
        }
        return false;
    }

    /** invokespecial of "<init>": the receiver must be an object made by new or uninitialised this. */
    private void initialize(int pc, int classIndex, String refName) {
        int r = popCategory1();
        if (isUninitialized(r)) {
            int at = (r - 17) >> 4;
            if (at >= codeLength || u1(at) != Bytecode.NEW) {
                throw fail(24);
            }
            int newIndex = classOperand(u2(at + 1));
            if (!cp.getClassName(newIndex).equals(refName)) {
                throw fail(38);
            }
            replaceType(r, classType(resolveClassOrNull(newIndex)));
        } else if (r == UNINIT_THIS) {
            boolean own = refName.equals(cls.name);
            boolean direct = cls.superclass != null && refName.equals(cls.superclass.name);
            if ((!own && !direct) || !thisUninit) {
                throw fail(38);
            }
            int[] h = method.handlers;
            for (int i = 0; h != null && i < (h.length - 1) / 4; i++) {
                if (h[4 * i] <= pc && pc < h[4 * i + 1]) {
                    throw fail(38);
                }
            }
            thisUninit = false;
            replaceType(UNINIT_THIS, classType(cls));
        } else {
            throw fail(25);
        }
    }
}

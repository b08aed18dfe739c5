/*
 * Turns the bytes of one class file (major versions 45 to 48, with the CLDC StackMap
 * attribute) into a class descriptor with its constant pool, field list and method list.
 * Every refusal is the class format error naming the class being parsed.
 */
package com.zelk.compiler;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.FieldInfo;
import com.zelk.vm.MethodInfo;
import com.zelk.vm.RuntimeEntry;
import com.zelk.vm.VM;

public final class ClassFileParser {
    /** The return instruction, the code of the synthetic static initialiser. */
    private static final byte RETURN = (byte) Bytecode.RETURN;
    /** Signature key of ()V. */
    public static final int VOID_SIGNATURE = 0xF00D;
    /** The longest code a method may have: its pcs are 16-bit everywhere else in the file. */
    public static final int MAX_CODE_LENGTH = 65535;
    /** Stack-map type codes. */
    public static final int SM_OBJECT = 7;
    /** Uninitialised objects: this base plus the offset of their new (above every object code). */
    public static final int SM_UNINITIALIZED = 0x20000;

    /** The count of non-final constant statics of the class being parsed (negative), until a static initialiser takes it. */
    private int pendingConstantStatics;

    /** One parser per class file, made by parseClass. */
    private ClassFileParser() {
    }

    /** Parses a whole class file into the given (registered) descriptor. */
    public static ClassDescriptor parseClass(ClassFileInput in, ClassDescriptor c) {
        ClassFileParser p = new ClassFileParser();
        try {
            return p.parse(in, c);
        } finally {
            Linkage.setLinkContext(null, 0);
        }
    }

    /** The runtime entry for a call site whose linkage failed. */
    public static int linkErrorStub(Throwable t) {
        if (t == null || t instanceof NoClassDefFoundError) {
            return VM.runtimeEntry(RuntimeEntry.THROW_NO_CLASS_DEF);
        }
        return VM.runtimeEntry(RuntimeEntry.THROW_INCOMPATIBLE_CLASS_CHANGE);
    }

    /** The steps of a class file, in order. */
    private ClassDescriptor parse(ClassFileInput in, ClassDescriptor c) {
        int magic = in.readU4();
        in.readU2();
        int major = in.readU2();
        Linkage.setLinkContext(c.name, 0);
        if (magic != 0xCAFEBABE || major < 45 || major > 48) {
            throw Linkage.classFormatError();
        }
        ConstantPool cp = parseConstantPool(in, c);
        int access = in.readU2() | ClassDescriptor.LOADED;
        boolean isInterface = (access & ClassDescriptor.ACC_INTERFACE) != 0;
        if (isInterface && ((access & ClassDescriptor.ACC_ABSTRACT) == 0 || (access & ClassDescriptor.ACC_FINAL) != 0)) {
            throw Linkage.classFormatError();
        }
        if ((access & (ClassDescriptor.ACC_FINAL | ClassDescriptor.ACC_ABSTRACT))
            == (ClassDescriptor.ACC_FINAL | ClassDescriptor.ACC_ABSTRACT)) {
            throw Linkage.classFormatError();
        }
        int thisClass = in.readU2();
        String thisName = cp.getClassName(thisClass);
        c.constantPool = cp;
        c.flags = access;
        if (thisName != c.name) {
            throw Linkage.classNotFound(c.name);
        }
        c.size = 0;
        int superIndex = in.readU2();
        String superName = null;
        if (superIndex != 0 || !allowsNoSuperclass(c)) {
            superName = cp.getClassName(superIndex);
        }
        int interfaceCount = in.readU2();
        String[] interfaceNames = null;
        if (interfaceCount > 0) {
            if (2 * interfaceCount > in.remaining()) {
                throw Linkage.classFormatError();
            }
            interfaceNames = new String[interfaceCount];
            for (int i = 0; i < interfaceCount; i++) {
                interfaceNames[i] = cp.getClassName(in.readU2());
            }
        }
        parseFields(in, c, cp, isInterface);
        parseMethods(in, c, cp, isInterface);
        parseAttributes(in, null, null, null, c);
        if (in.hasRemaining()) {
            throw Linkage.classFormatError();
        }
        c.pendingSuperName = superName;
        c.interfaceNamesOrError = interfaceNames;
        if (pendingConstantStatics != 0) {
            appendSyntheticInitializer(c);
        }
        cp.endParsing();
        return c;
    }

    /** Only java.lang.Object may lack a superclass, and only while the class image is built. */
    private static boolean allowsNoSuperclass(ClassDescriptor c) {
        return "java.lang.Object".equals(c.name) && BytecodeCompiler.systemPackagesAllowed();
    }

    /** Reads the constant pool in its four passes. */
    public static ConstantPool parseConstantPool(ClassFileInput in, ClassDescriptor c) {
        int count = in.readU2();
        if (count == 0 || count > in.remaining() + 1) {
            throw Linkage.classFormatError();
        }
        ConstantPool cp = new ConstantPool(c, count);
        for (int i = 1; i < count; ) {
            if (in.remaining() <= 0) {
                throw Linkage.classFormatError();
            }
            i = cp.readEntry(in, i);
        }
        cp.linkEntries();
        return cp;
    }

    /** The field table. */
    private void parseFields(ClassFileInput in, ClassDescriptor c, ConstantPool cp, boolean isInterface) {
        int count = in.readU2();
        FieldInfo last = null;
        for (int i = 0; i < count; i++) {
            if (in.remaining() < 6) {
                throw Linkage.classFormatError();
            }
            FieldInfo f = new FieldInfo();
            f.owner = c;
            f.flags = in.readU2();
            String name = cp.getUtf8(in.readU2());
            String descriptor = cp.getUtf8(in.readU2());
            ConstantPool.checkDescriptor(name, descriptor, ConstantPool.FIELDREF);
            f.nameKey = ConstantPool.internKey(VM.FIELD_NAMES, name);
            f.typeCode = SignatureUtil.typeCodeForSignature(descriptor);
            for (FieldInfo g = c.fields; g != null; g = g.next) {
                if (g.nameKey == f.nameKey && g.typeCode == f.typeCode) {
                    throw Linkage.classFormatError();
                }
            }
            int a = f.flags;
            if (isInterface && (a & 0xff) != 0x19) {
                throw Linkage.classFormatError();
            }
            if (bits(a, FieldInfo.ACC_PUBLIC | FieldInfo.ACC_PRIVATE)
                || bits(a, FieldInfo.ACC_PRIVATE | FieldInfo.ACC_PROTECTED)
                || bits(a, FieldInfo.ACC_PUBLIC | FieldInfo.ACC_PROTECTED)
                || bits(a, FieldInfo.ACC_FINAL | FieldInfo.ACC_VOLATILE)) {
                throw Linkage.classFormatError();
            }
            parseAttributes(in, f, null, null, c);
            if (last == null) {
                c.fields = f;
            } else {
                last.next = f;
            }
            last = f;
        }
        c.memberCounts = (count << 16) | (c.memberCounts & 0xffff);
    }

    /** Whether all of the given bits are set. */
    private static boolean bits(int flags, int mask) {
        return (flags & mask) == mask;
    }

    /** The method table. */
    private void parseMethods(ClassFileInput in, ClassDescriptor c, ConstantPool cp, boolean isInterface) {
        int count = in.readU2();
        MethodInfo last = null;
        int initKey = BytecodeCompiler.initKey();
        int clinitKey = BytecodeCompiler.clinitKey();
        for (int i = 0; i < count; i++) {
            if (in.remaining() < 6) {
                throw Linkage.classFormatError();
            }
            MethodInfo m = new MethodInfo();
            m.owner = c;
            m.flags = in.readU2();
            String name = cp.getUtf8(in.readU2());
            String descriptor = cp.getUtf8(in.readU2()).replace('/', '.');
            m.nameKey = ConstantPool.internKey(VM.METHOD_NAMES, name);
            boolean clinit = m.nameKey == clinitKey && descriptor.equals("()V");
            if (clinit) {
                m.flags = (m.flags & ~0x053F) | MethodInfo.STATIC_INITIALIZER | MethodInfo.ACC_STATIC;
                m.slot = pendingConstantStatics;
                pendingConstantStatics = 0;
            } else {
                if (m.nameKey != clinitKey) {
                    ConstantPool.checkDescriptor(name, descriptor, ConstantPool.METHODREF);
                }
                if (m.nameKey == initKey) {
                    m.flags |= MethodInfo.CONSTRUCTOR;
                }
            }
            m.signatureKey = SignatureUtil.encode(descriptor);
            for (MethodInfo g = c.methods; g != null; g = g.next) {
                if (g.nameKey == m.nameKey && g.signatureKey == m.signatureKey) {
                    throw Linkage.classFormatError();
                }
            }
            checkMethodFlags(m, isInterface, clinit);
            parseAttributes(in, null, m, null, c);
            if ((m.flags & (MethodInfo.ACC_ABSTRACT | MethodInfo.ACC_NATIVE)) == 0 && m.bytecode == null) {
                throw Linkage.classFormatError();
            }
            if (last == null) {
                c.methods = m;
            } else {
                last.next = m;
            }
            last = m;
        }
        c.memberCounts = (c.memberCounts & 0xffff0000) | count;
    }

    /** The access-flag rules of methods. */
    private static void checkMethodFlags(MethodInfo m, boolean isInterface, boolean clinit) {
        int a = m.flags;
        if (isInterface && !clinit && !bits(a, MethodInfo.ACC_PUBLIC | MethodInfo.ACC_ABSTRACT)) {
            throw Linkage.classFormatError();
        }
        if ((a & MethodInfo.ACC_ABSTRACT) != 0 && (a & 0x093A) != 0) {
            throw Linkage.classFormatError();
        }
        if ((a & MethodInfo.CONSTRUCTOR) != 0 && (a & 0x0538) != 0) {
            throw Linkage.classFormatError();
        }
        int access = a & (MethodInfo.ACC_PUBLIC | MethodInfo.ACC_PRIVATE | MethodInfo.ACC_PROTECTED);
        if ((access & (access - 1)) != 0) {
            throw Linkage.classFormatError();
        }
    }

    /** One attribute table; exactly one of field, method and code owner is given, or none for the class. */
    public void parseAttributes(ClassFileInput in, FieldInfo field, MethodInfo method, MethodInfo codeOwner,
                                ClassDescriptor c) {
        int count = in.readU2();
        ConstantPool cp = (ConstantPool) c.constantPool;
        boolean sawStackMap = false;
        for (int i = 0; i < count; i++) {
            String name = cp.getUtf8(in.readU2());
            int length = in.readU4();
            if (length < 0 || length > in.remaining()) {
                throw Linkage.classFormatError();
            }
            int end = in.position() + length;
            if (name.equals("Code") && method != null) {
                parseCode(in, method, c);
            } else if (name.equals("ConstantValue") && field != null && field.isStatic()) {
                parseConstantValue(in, field, cp);
            } else if (name.equals("StackMap") && codeOwner != null) {
                if (sawStackMap) {
                    throw Linkage.classFormatError();
                }
                sawStackMap = true;
                codeOwner.stackMap = parseStackMap(in, codeOwner);
            } else if (name.equals("StackMap") && method != null) {
                throw Linkage.classFormatError();
            } else if (name.equals("Exceptions") && method != null) {
                parseExceptions(in, method, cp);
            } else {
                in.skip(length);
            }
            if (in.position() != end || in.remaining() < 0) {
                throw Linkage.classFormatError();
            }
        }
    }

    /** The Code attribute of a method. */
    private void parseCode(ClassFileInput in, MethodInfo m, ClassDescriptor c) {
        if ((m.flags & (MethodInfo.ACC_ABSTRACT | MethodInfo.ACC_NATIVE)) != 0 || m.bytecode != null) {
            throw Linkage.classFormatError();
        }
        m.maxStack = in.readU2();
        m.maxLocals = in.readU2();
        int codeLength = in.readU4();
        if (codeLength <= 0 || codeLength > in.remaining()) {
            throw Linkage.classFormatError();
        }
        if (codeLength > MAX_CODE_LENGTH) {
            // Branch offsets, handler ranges and stack-map offsets are 16-bit: longer code
            // cannot be addressed by its own instructions.
            throw Linkage.classFormatError("code of " + Linkage.methodName(m.nameKey) + " is " + codeLength
                    + " bytes, more than " + MAX_CODE_LENGTH);
        }
        byte[] code = new byte[codeLength];
        in.readFully(code);
        m.bytecode = code;
        int handlerCount = in.readU2();
        if (handlerCount != 0) {
            if (8 * handlerCount > in.remaining()) {
                throw Linkage.classFormatError();
            }
            int[] h = new int[4 * handlerCount + 1];
            for (int i = 0; i < handlerCount; i++) {
                int start = in.readU2();
                int end = in.readU2();
                int handler = in.readU2();
                int type = in.readU2();
                if (start >= end || end > codeLength) {
                    throw Linkage.classFormatError();
                }
                h[4 * i] = start;
                h[4 * i + 1] = end;
                h[4 * i + 2] = handler;
                h[4 * i + 3] = type;
            }
            m.handlers = h;
            m.flags |= MethodInfo.HAS_HANDLERS;
        }
        parseAttributes(in, null, null, m, c);
    }

    /** The ConstantValue attribute of a static field. */
    private void parseConstantValue(ClassFileInput in, FieldInfo f, ConstantPool cp) {
        int index = in.readU2();
        int have = cp.getTypeCode(index);
        int t = f.typeCode;
        int want;
        if (t >= 4 && t <= 11) {
            want = (t & 3) >= 2 ? t : SignatureUtil.T_INT;
        } else {
            ClassDescriptor s = VM.loadClass("java.lang.String", false);
            want = s != null && t == (short) s.classNumber ? SignatureUtil.T_REFERENCE : -1;
        }
        if (have == 0 || have != want) {
            throw Linkage.classFormatError();
        }
        if ((f.flags & (FieldInfo.CONSTANT_INLINE | FieldInfo.CONSTANT_STORED)) != 0) {
            throw Linkage.classFormatError();
        }
        if ((f.flags & FieldInfo.ACC_FINAL) != 0) {
            f.flags |= FieldInfo.CONSTANT_INLINE;
        } else {
            f.flags |= FieldInfo.CONSTANT_STORED;
            pendingConstantStatics--;
        }
        f.value = cp.values[index];
        if (have == SignatureUtil.T_LONG || have == SignatureUtil.T_DOUBLE) {
            f.valueLow = cp.values[index + 1];
        }
    }

    /** The Exceptions attribute of a method. */
    private static void parseExceptions(ClassFileInput in, MethodInfo m, ConstantPool cp) {
        int count = in.readU2();
        if (count == 0) {
            return;
        }
        if (2 * count > in.remaining() || (m.flags & MethodInfo.HAS_EXCEPTIONS) != 0) {
            throw Linkage.classFormatError();
        }
        m.flags |= MethodInfo.HAS_EXCEPTIONS;
        for (int i = 0; i < count; i++) {
            if (cp.tagAt(in.readU2()) != ConstantPool.CLASS) {
                throw Linkage.classFormatError();
            }
        }
    }

    /**
     * Parses a StackMap into an int array: [n][n offsets][2n list indexes][type lists], each
     * list [count][codes]; equal lists are stored once. Codes: 0..6 as in the class file,
     * 7 + pool index for an object, 0x8000 + offset for an uninitialised object.
     */
    public static int[] parseStackMap(ClassFileInput in, MethodInfo m) {
        int n = in.readU2();
        if (6 * n > in.remaining()) {
            throw Linkage.classFormatError();
        }
        int[] buf = new int[8 * n + 1];
        buf[0] = n;
        int[] state = {3 * n + 1, 0};
        for (int i = 0; i < n; i++) {
            buf[i + 1] = in.readU2();
            buf = readTypeList(in, buf, n + 1 + 2 * i, state, 3 * n + 1, m.maxLocals);
            buf = readTypeList(in, buf, n + 2 + 2 * i, state, 3 * n + 1, m.maxStack);
            if (in.remaining() < 0) {
                throw Linkage.classFormatError();
            }
        }
        int used = state[0];
        int[] out = new int[used];
        System.arraycopy(buf, 0, out, 0, used);
        return out;
    }

    /**
     * Reads one type list into buf (grown when needed), storing its index at slot; state[0] is
     * the next free element. Returns the (possibly new) buffer.
     */
    static int[] readTypeList(ClassFileInput in, int[] buf, int slot, int[] state, int firstList, int limit) {
        int count = in.readU2();
        if (count == 0) {
            buf[slot] = 0;
            return buf;
        }
        if (count > in.remaining()) {
            throw Linkage.classFormatError();
        }
        int start = state[0];
        int need = start + count + 1;
        if (need > buf.length) {
            int[] g = new int[Math.max(need + 1, 2 * buf.length)];
            System.arraycopy(buf, 0, g, 0, buf.length);
            buf = g;
        }
        buf[start] = count;
        int words = count;
        for (int i = 0; i < count; i++) {
            int tag = in.readU1();
            int code;
            if (tag <= 6) {
                code = tag;
                if (tag == 3 || tag == 4) {
                    words++;
                }
            } else if (tag == 7) {
                code = SM_OBJECT + in.readU2();
            } else if (tag == 8) {
                code = SM_UNINITIALIZED + in.readU2();
            } else {
                throw Linkage.classFormatError();
            }
            buf[start + 1 + i] = code;
        }
        if (words > limit) {
            throw Linkage.classFormatError();
        }
        for (int p = firstList; p < start; p += buf[p] + 1) {
            if (buf[p] == count && sameList(buf, p, start, count)) {
                buf[slot] = p;
                return buf;
            }
        }
        buf[slot] = start;
        state[0] = start + count + 1;
        return buf;
    }

    /** Whether two stored lists have equal entries. */
    private static boolean sameList(int[] buf, int a, int b, int count) {
        for (int i = 1; i <= count; i++) {
            if (buf[a + i] != buf[b + i]) {
                return false;
            }
        }
        return true;
    }

    /** Appends the static initialiser that stores the non-final constant statics. */
    private void appendSyntheticInitializer(ClassDescriptor c) {
        MethodInfo m = new MethodInfo();
        m.owner = c;
        m.flags = MethodInfo.STATIC_INITIALIZER | MethodInfo.ACC_STATIC;
        m.nameKey = BytecodeCompiler.clinitKey();
        m.signatureKey = VOID_SIGNATURE;
        m.bytecode = new byte[] {RETURN};
        m.slot = pendingConstantStatics;
        pendingConstantStatics = 0;
        MethodInfo last = c.methods;
        if (last == null) {
            c.methods = m;
        } else {
            while (last.next != null) {
                last = last.next;
            }
            last.next = m;
        }
        c.memberCounts = (c.memberCounts & 0xffff0000) | ((c.memberCounts & 0xffff) + 1);
    }
}

/*
 * The run-time constant pool of one class defined by the compiler: the class-file tags, one
 * value word per entry, the form checks the parser applies to names and descriptors, and the
 * resolution of class, field and method references with the access rules. A method reference
 * that cannot be linked resolves to a substitute method whose code raises the linkage error
 * when the call runs, so compilation goes on.
 */
package com.zelk.compiler;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.FieldInfo;
import com.zelk.vm.MethodInfo;
import com.zelk.vm.NameTable;
import com.zelk.vm.RuntimeEntry;
import com.zelk.vm.VM;

public final class ConstantPool {
    public static final int UTF8 = 1;
    public static final int INTEGER = 3;
    public static final int FLOAT = 4;
    public static final int LONG = 5;
    public static final int DOUBLE = 6;
    public static final int CLASS = 7;
    public static final int STRING = 8;
    public static final int FIELDREF = 9;
    public static final int METHODREF = 10;
    public static final int INTERFACE_METHODREF = 11;
    public static final int NAME_AND_TYPE = 12;
    /** Invocation flags of resolveMethod. */
    public static final int INVOKE_INTERFACE = 0x0200;
    public static final int INVOKE_SPECIAL = 0x0020;
    public static final int INVOKE_STATIC = 0x0008;
    /** Name-check modes: plain member name, class name, class name inside a descriptor. */
    static final int NAME_MEMBER = 0;
    static final int NAME_CLASS = 1;
    static final int NAME_IN_DESCRIPTOR = 2;
    private static final int CLAIM_FIELD = 1;
    private static final int CLAIM_METHOD = 2;

    /** constant_pool_count (entry 0 unused). */
    public final int count;
    /** Class-file tag per entry; 0 for entry 0 and the second slot of a long or double. */
    public final byte[] tags;
    /** One value word per entry. */
    public final int[] values;
    /** The class this pool belongs to. */
    public final ClassDescriptor owner;
    /** The Utf8 Strings while the class is parsed; released afterwards. */
    String[] utf8;

    /** An empty pool of the given count for a class. */
    public ConstantPool(ClassDescriptor owner, int count) {
        SignatureUtil.shared();
        this.owner = owner;
        this.count = count;
        this.tags = new byte[count];
        this.values = new int[count];
        this.utf8 = new String[count];
    }

    /** A pool read back from a swap record: the tags and values as they were, no Utf8 Strings. */
    ConstantPool(ClassDescriptor owner, byte[] tags, int[] values) {
        SignatureUtil.shared();
        this.owner = owner;
        this.count = tags.length;
        this.tags = tags;
        this.values = values;
    }

    /** The tag of an entry, or 0 for an index outside the pool. */
    public int tagAt(int index) {
        return index > 0 && index < count ? tags[index] : 0;
    }

    /** Class format error unless index names an entry with the tag. */
    private void expect(int index, int tag) {
        if (index <= 0 || index >= count || tags[index] != tag) {
            throw Linkage.classFormatError();
        }
    }

    /** The Utf8 String of an entry (while parsing). */
    public String getUtf8(int index) {
        expect(index, UTF8);
        if (utf8 == null || utf8[index] == null) {
            throw Linkage.classFormatError();
        }
        return utf8[index];
    }

    /** The dotted name of a Class entry: the resolved class's name or the interned name. */
    public String getClassName(int index) {
        expect(index, CLASS);
        int v = values[index];
        if ((v & 1) == 0) {
            return ((ClassDescriptor) VM.objectAt(v)).name;
        }
        int nameIndex = v >>> 2;
        return (String) VM.objectAt(values[nameIndex]);
    }

    /** Integer 10, Float 6, Long 11, Double 7, String 2; any other entry 0. */
    public int getTypeCode(int index) {
        switch (tagAt(index)) {
            case INTEGER: return SignatureUtil.T_INT;
            case FLOAT: return SignatureUtil.T_FLOAT;
            case LONG: return SignatureUtil.T_LONG;
            case DOUBLE: return SignatureUtil.T_DOUBLE;
            case STRING: return SignatureUtil.T_REFERENCE;
            default: return 0;
        }
    }

    /** The raw value word. */
    public int getValue(int index) {
        return values[index];
    }

    /**
     * The high half of a value word (arithmetic shift); of a resolved NameAndType, its name
     * key.
     */
    public int getClassIndex(int index) {
        return values[index] >> 16;
    }

    /**
     * The low half of a value word, sign-extended; of a resolved NameAndType, its type code or
     * signature key.
     */
    public int getNameAndTypeIndex(int index) {
        return (short) values[index];
    }

    /** The name key of a resolved NameAndType (unsigned 16 bits). */
    public int memberNameKey(int natIndex) {
        return values[natIndex] >>> 16;
    }

    /** The signature key of a NameAndType claimed for methods (unsigned 16 bits). */
    public int signatureKey(int natIndex) {
        return values[natIndex] & 0xffff;
    }

    /** The type code of a NameAndType claimed for fields (signed 16 bits). */
    public int fieldTypeCode(int natIndex) {
        return (short) values[natIndex];
    }

    /** Makes an entry's String permanent and stores it back. */
    public String internUtf8(int index) {
        String s = makePermanent(getUtf8(index));
        utf8[index] = s;
        return s;
    }

    /** The entry's text with '/' turned into '.', interned and stored back. */
    public String internClassName(int index) {
        String s = makePermanent(getUtf8(index).replace('/', '.'));
        return s;
    }

    /** An interned, permanent copy of the String. */
    public static String makePermanent(String s) {
        return VM.internString(s);
    }

    // ---- form checks ------------------------------------------------------------------

    /** Checks a name from start; returns the position after it (mode 2: after its ';'). */
    public static int checkName(String text, int start, int mode) {
        int i = start;
        int n = text.length();
        while (i < n) {
            char c = text.charAt(i);
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
                || c == '_' || c == '$' || c >= 0xC0) {
                i++;
                continue;
            }
            if ((c == '.' || c == '/') && mode != NAME_MEMBER) {
                i++;
                continue;
            }
            if (c == ';' && mode == NAME_IN_DESCRIPTOR && i > start) {
                return i + 1;
            }
            throw Linkage.classFormatError();
        }
        if (mode == NAME_IN_DESCRIPTOR || i == start) {
            throw Linkage.classFormatError();
        }
        return i;
    }

    /** Checks one field type from start; returns the position after it. */
    public static int checkFieldType(String text, int start) {
        int i = start;
        int n = text.length();
        while (i < n && text.charAt(i) == '[') {
            i++;
        }
        if (i - start > 255 || i >= n) {
            throw Linkage.classFormatError();
        }
        char c = text.charAt(i);
        if (c == 'L') {
            return checkName(text, i + 1, NAME_IN_DESCRIPTOR);
        }
        if ("BCDFIJSZ".indexOf(c) < 0) {
            throw Linkage.classFormatError();
        }
        return i + 1;
    }

    /** Checks a name and descriptor pair (kind 7 class, 9 field, 10 and 11 methods). */
    public static void checkDescriptor(String name, String descriptor, int kind) {
        int n = descriptor.length();
        if (n == 0) {
            throw Linkage.classFormatError();
        }
        int end;
        if (kind == CLASS) {
            end = descriptor.charAt(0) == '[' ? checkFieldType(descriptor, 0)
                : checkName(descriptor, 0, NAME_CLASS);
        } else if (kind == FIELDREF) {
            if (checkName(name, 0, NAME_MEMBER) != name.length()) {
                throw Linkage.classFormatError();
            }
            end = checkFieldType(descriptor, 0);
        } else {
            if (!(name.equals("<init>") && descriptor.charAt(n - 1) == 'V')
                && checkName(name, 0, NAME_MEMBER) != name.length()) {
                throw Linkage.classFormatError();
            }
            if (descriptor.charAt(0) != '(') {
                throw Linkage.classFormatError();
            }
            int i = 1;
            while (i < n && descriptor.charAt(i) != ')') {
                i = checkFieldType(descriptor, i);
            }
            if (i >= n) {
                throw Linkage.classFormatError();
            }
            i++;
            end = i < n && descriptor.charAt(i) == 'V' ? i + 1 : checkFieldType(descriptor, i);
        }
        if (end != n) {
            throw Linkage.classFormatError();
        }
    }

    // ---- the four passes --------------------------------------------------------------

    /** Pass 1 for one entry: reads tag and body at index; returns the next index. */
    int readEntry(ClassFileInput in, int index) {
        int tag = in.readU1();
        tags[index] = (byte) tag;
        switch (tag) {
            case UTF8:
                utf8[index] = decodeUtf8(in);
                return index + 1;
            case INTEGER:
            case FLOAT:
                values[index] = in.readU4();
                return index + 1;
            case LONG:
            case DOUBLE:
                if (index + 1 >= count) {
                    throw Linkage.classFormatError();
                }
                values[index] = in.readU4();
                values[index + 1] = in.readU4();
                return index + 2;
            case CLASS:
            case STRING:
                values[index] = in.readU2();
                return index + 1;
            case FIELDREF:
            case METHODREF:
            case INTERFACE_METHODREF:
            case NAME_AND_TYPE:
                values[index] = (in.readU2() << 16) | in.readU2();
                return index + 1;
            default:
                throw Linkage.classFormatError();
        }
    }

    /**
     * Decodes one modified UTF-8 constant. A byte 0, a sequence that crosses the declared
     * length, a continuation byte that is not 10xxxxxx, and a lead byte that cannot start a
     * sequence are refused; the two-byte form of character 0 gives character 0.
     */
    private static String decodeUtf8(ClassFileInput in) {
        int len = in.readU2();
        if (len > in.remaining()) {
            throw Linkage.classFormatError();
        }
        byte[] b = new byte[len];
        in.readFully(b);
        char[] c = new char[len + 1];
        int n = 0;
        int i = 0;
        while (i < len) {
            int x = b[i] & 0xff;
            if (x == 0) {
                throw Linkage.classFormatError();
            }
            if (x < 0x80) {
                c[n++] = (char) x;
                i++;
            } else if (x >= 0xC0 && x < 0xE0) {
                if (i + 1 >= len || (b[i + 1] & 0xC0) != 0x80) {
                    throw Linkage.classFormatError();
                }
                c[n++] = (char) (((x & 0x1F) << 6) | (b[i + 1] & 0x3F));
                i += 2;
            } else if (x >= 0xE0 && x < 0xF0) {
                if (i + 2 >= len || (b[i + 1] & 0xC0) != 0x80 || (b[i + 2] & 0xC0) != 0x80) {
                    throw Linkage.classFormatError();
                }
                c[n++] = (char) (((x & 0x0F) << 12) | ((b[i + 1] & 0x3F) << 6) | (b[i + 2] & 0x3F));
                i += 3;
            } else {
                throw Linkage.classFormatError();
            }
        }
        String s = new String(c, 0, n);
        String image = VM.findInternedString(s);
        return image != null ? image : s;
    }

    /** Passes 2 to 4: Strings, class names and member references, NameAndType keys. */
    void linkEntries() {
        for (int i = 1; i < count; i++) {
            if (tags[i] == STRING) {
                values[i] = VM.addressOf(internUtf8(values[i]));
            }
        }
        byte[] claims = new byte[count];
        for (int i = 1; i < count; i++) {
            int tag = tags[i];
            if (tag == CLASS) {
                int nameIndex = values[i];
                String raw = getUtf8(nameIndex);
                checkDescriptor(null, raw, CLASS);
                values[nameIndex] = VM.addressOf(internClassName(nameIndex));
                values[i] = (nameIndex << 2) | 1;
            }
        }
        for (int i = 1; i < count; i++) {
            int tag = tags[i];
            if (tag == FIELDREF || tag == METHODREF || tag == INTERFACE_METHODREF) {
                int classIndex = values[i] >>> 16;
                int nat = values[i] & 0xffff;
                expect(classIndex, CLASS);
                expect(nat, NAME_AND_TYPE);
                int claim = tag == FIELDREF ? CLAIM_FIELD : CLAIM_METHOD;
                if (claims[nat] != 0 && claims[nat] != claim) {
                    throw Linkage.classFormatError();
                }
                claims[nat] = (byte) claim;
                checkDescriptor(getUtf8(values[nat] >>> 16), getUtf8(values[nat] & 0xffff), tag);
            }
        }
        for (int i = 1; i < count; i++) {
            if (tags[i] != NAME_AND_TYPE) {
                continue;
            }
            String name = getUtf8(values[i] >>> 16);
            String descriptor = getUtf8(values[i] & 0xffff);
            if (claims[i] == CLAIM_FIELD) {
                int key = internKey(VM.FIELD_NAMES, name);
                int type = SignatureUtil.typeCodeForSignature(descriptor);
                values[i] = (key << 16) | (type & 0xffff);
            } else if (claims[i] == CLAIM_METHOD) {
                int key = internKey(VM.METHOD_NAMES, name);
                int sig = SignatureUtil.encode(descriptor.replace('/', '.'));
                values[i] = (key << 16) | sig;
            }
        }
    }

    /** The key of a name in a name table, added when new. */
    static int internKey(int table, String name) {
        byte[] b = NameTable.utf8(name);
        return VM.internName(table, b, 0, b.length, true);
    }

    /** Releases the parse-time Utf8 table. */
    void endParsing() {
        utf8 = null;
    }

    // ---- resolution -------------------------------------------------------------------

    /** The class of a Class entry; a class not yet defined is returned only when allowed. */
    public ClassDescriptor resolveClass(int index, boolean allowUndefined) {
        expect(index, CLASS);
        int v = values[index];
        ClassDescriptor c;
        if ((v & 1) == 0) {
            c = (ClassDescriptor) VM.objectAt(v);
        } else {
            String name = getClassName(index);
            c = VM.loadClass(name, true);
            if (c == null) {
                throw Linkage.classNotFound(name);
            }
            if (c.size >= 0) {
                checkAccess(owner, c, c.flags & ~MethodInfo.ACC_PRIVATE);
            }
            values[index] = VM.addressOf(c);
        }
        return checkState(c, allowUndefined);
    }

    /** Applies the state rules of resolution to a found class. */
    static ClassDescriptor checkState(ClassDescriptor c, boolean allowUndefined) {
        if (c.size == ClassDescriptor.STATE_REGISTERED) {
            if (allowUndefined) {
                return c;
            }
            throw Linkage.classNotFound(c.name);
        }
        if (c.size < 0) {
            Throwable t = c.failure();
            if (t instanceof Error) {
                throw (Error) t;
            }
            throw Linkage.classNotFound(c.name);
        }
        return c;
    }

    /** The array class whose element is the class of a Class entry (anewarray). */
    public ClassDescriptor resolveArrayClass(int index) {
        ClassDescriptor e = resolveClass(index, false);
        String name = e.name.startsWith("[") ? "[" + e.name : "[L" + e.name + ";";
        ClassDescriptor a = VM.loadClass(name, false);
        if (a == null) {
            throw Linkage.classNotFound(name);
        }
        checkAccess(owner, a, a.flags & ~MethodInfo.ACC_PRIVATE);
        return a;
    }

    /** The array class of a newarray type code; other codes fail with "class not found: ". */
    public static ClassDescriptor primitiveArrayClass(int code) {
        String name = code >= 4 && code <= 11 ? "[" + "ZCFDBSIJ".charAt(code - 4) : "";
        ClassDescriptor a = VM.loadClass(name, false);
        if (a == null) {
            throw Linkage.classNotFound(name);
        }
        return a;
    }

    /** Resolves a Fieldref to its field, checking the static flag and access. */
    public FieldInfo resolveField(int index, boolean isStatic) {
        expect(index, FIELDREF);
        int classIndex = values[index] >>> 16;
        int nat = values[index] & 0xffff;
        ClassDescriptor c = resolveClass(classIndex, false);
        int nameKey = memberNameKey(nat);
        FieldInfo f = findField(c, nameKey, fieldTypeCode(nat));
        if (f == null || !f.isVisible()) {
            throw Linkage.fieldNotFound(c.name, nameKey);
        }
        if (f.isStatic() != isStatic) {
            throw Linkage.incompatibleClassChangeIn(c.name);
        }
        checkAccess(owner, f.owner, f.flags);
        return f;
    }

    /** Resolves a method reference; a failure becomes a substitute method that throws when called. */
    public MethodInfo resolveMethod(int index, int invokeFlags) {
        int tag = tagAt(index);
        if (tag != METHODREF && tag != INTERFACE_METHODREF) {
            throw Linkage.classFormatError();
        }
        int classIndex = values[index] >>> 16;
        int nat = values[index] & 0xffff;
        int nameKey = memberNameKey(nat);
        int sigKey = signatureKey(nat);
        ClassDescriptor c = null;
        try {
            c = resolveClass(classIndex, false);
            boolean interfaceCall = (invokeFlags & INVOKE_INTERFACE) != 0;
            if (c.isInterface() != interfaceCall) {
                throw Linkage.incompatibleClassChangeIn(c.name);
            }
            boolean init = nameKey == BytecodeCompiler.initKey();
            ClassDescriptor start = c;
            if ((invokeFlags & INVOKE_SPECIAL) != 0 && !init && c != owner && isSuperclassOf(c, owner)) {
                start = owner.superclass;
            }
            MethodInfo m = findMethod(start, nameKey, sigKey);
            if (m == null || !m.isVisible() || (init && m.owner != c)) {
                throw Linkage.methodNotFound(c.name, nameKey, sigKey);
            }
            if (m.isStatic() != ((invokeFlags & INVOKE_STATIC) != 0)) {
                throw Linkage.incompatibleClassChangeIn(c.name);
            }
            if (!interfaceCall && m.isAbstract() && (c.flags & ClassDescriptor.ACC_ABSTRACT) == 0) {
                throw Linkage.abstractMethodError(c.name, nameKey, sigKey);
            }
            checkAccess(owner, m.owner, m.flags);
            return m;
        } catch (OutOfMemoryError e) {
            throw e;
        } catch (Throwable t) {
            MethodInfo s = new MethodInfo();
            s.owner = c != null ? c : owner;
            s.flags = MethodInfo.ACC_PUBLIC | (invokeFlags & MethodInfo.ACC_STATIC);
            if (nameKey == BytecodeCompiler.initKey()) {
                s.flags |= MethodInfo.CONSTRUCTOR;
            }
            s.nameKey = nameKey;
            s.signatureKey = sigKey;
            s.slot = MethodInfo.NO_SLOT;
            s.code = ClassFileParser.linkErrorStub(t);
            return s;
        }
    }

    /** Whether s is a proper superclass of c. */
    static boolean isSuperclassOf(ClassDescriptor s, ClassDescriptor c) {
        for (ClassDescriptor k = c.superclass; k != null; k = k.superclass) {
            if (k == s) {
                return true;
            }
        }
        return false;
    }

    /** Finds a field in the class, its interfaces (recursively), then up the superclass chain. */
    public static FieldInfo findField(ClassDescriptor c, int nameKey, int typeCode) {
        for (; c != null && !c.isArray(); c = c.superclass) {
            FieldInfo f = findFieldHere(c, nameKey, typeCode);
            if (f != null) {
                return f;
            }
        }
        return null;
    }

    /** The field declared by c or its interfaces. */
    private static FieldInfo findFieldHere(ClassDescriptor c, int nameKey, int typeCode) {
        for (FieldInfo f = c.fieldList(); f != null; f = f.next) {
            if (f.nameKey == nameKey && f.typeCode == typeCode) {
                return f;
            }
        }
        ClassDescriptor[] list = c.interfaces;
        for (int i = 0; list != null && i < list.length; i++) {
            FieldInfo f = list[i] == null ? null : findFieldHere(list[i], nameKey, typeCode);
            if (f != null) {
                return f;
            }
        }
        return null;
    }

    /** Finds a method up the superclass chain, then through the interfaces of each class. */
    public static MethodInfo findMethod(ClassDescriptor c, int nameKey, int signatureKey) {
        for (ClassDescriptor k = c; k != null && !k.isArray(); k = k.superclass) {
            MethodInfo m = MethodInfo.find(k, nameKey, signatureKey);
            if (m != null) {
                return m;
            }
        }
        for (ClassDescriptor k = c; k != null && !k.isArray(); k = k.superclass) {
            MethodInfo m = findInInterfaces(k.interfaces, nameKey, signatureKey);
            if (m != null) {
                return m;
            }
        }
        return null;
    }

    /** Searches interfaces and their superinterfaces. */
    private static MethodInfo findInInterfaces(ClassDescriptor[] list, int nameKey, int signatureKey) {
        for (int i = 0; list != null && i < list.length; i++) {
            if (list[i] == null) {
                continue;
            }
            MethodInfo m = MethodInfo.find(list[i], nameKey, signatureKey);
            if (m == null) {
                m = findInInterfaces(list[i].interfaces, nameKey, signatureKey);
            }
            if (m != null) {
                return m;
            }
        }
        return null;
    }

    // ---- access -----------------------------------------------------------------------

    /** Java access: public; same class; protected from subclasses; package members within the package. */
    public static boolean isAccessible(ClassDescriptor from, ClassDescriptor target, int flags) {
        if ((flags & MethodInfo.ACC_PUBLIC) != 0 || from == target) {
            return true;
        }
        if ((flags & MethodInfo.ACC_PRIVATE) != 0) {
            return false;
        }
        if ((flags & MethodInfo.ACC_PROTECTED) != 0 && target.isAssignableFrom(from)) {
            return true;
        }
        return samePackage(from, target);
    }

    /** Whether two classes (arrays by their innermost element) lie in the same package. */
    public static boolean samePackage(ClassDescriptor a, ClassDescriptor b) {
        while (a.isArray()) {
            a = a.superclass;
        }
        while (b.isArray()) {
            b = b.superclass;
        }
        String x = a.name;
        String y = b.name;
        int i = x.lastIndexOf('.');
        if (i != y.lastIndexOf('.')) {
            return false;
        }
        return x.regionMatches(false, 0, y, 0, Math.max(i, 0));
    }

    /** Throws "incompatible class change in " + target when not accessible from the class. */
    public static void checkAccess(ClassDescriptor from, ClassDescriptor target, int flags) {
        if (!isAccessible(from, target, flags)) {
            throw Linkage.incompatibleClassChangeIn(target.name);
        }
    }
}

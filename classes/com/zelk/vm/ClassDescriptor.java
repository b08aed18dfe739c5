/*
 * The class descriptor as the compiler sees it: the words of a class record in layout order
 * (from offset 0x0c behind the object header), then the words kept only for classes that
 * the compiler defines. On the device java.lang.Class extends this class, so the fields
 * below must stay in this order.
 */
package com.zelk.vm;

public class ClassDescriptor {
    // Java access flags of a class and the state bits of the definition phases.
    public static final int ACC_PUBLIC = 0x0001;
    public static final int ACC_FINAL = 0x0010;
    public static final int ACC_SUPER = 0x0020;
    public static final int ACC_INTERFACE = 0x0200;
    public static final int ACC_ABSTRACT = 0x0400;
    public static final int ARRAY_BIT = 0x0008;
    public static final int PUBLIC_NO_ARG_CONSTRUCTOR = 0x4000;
    public static final int PRIVATE_NO_ARG_CONSTRUCTOR = 0x8000;
    public static final int VERIFYING = 0x00010000;
    public static final int PREPARING = 0x00020000;
    public static final int LAID_OUT = 0x00040000;
    public static final int PREPARED = 0x00080000;
    public static final int INIT_BEGUN = 0x00100000;
    public static final int INITIALIZED = 0x00200000;
    public static final int HAS_CONSTRUCTOR = 0x00400000;
    public static final int LOADED = 0x00800000;
    public static final int PRIMITIVE = 0x01000000;
    public static final int ARRAY = 0x02000000;
    /**
     * A failed class that stands for a name the suite's code refers to and the runtime does
     * not have (neither the suite nor the library defines it, or the suite brought it in a
     * package the runtime keeps for itself): lookups by name find no class there.
     */
    public static final int ABSENT = 0x04000000;
    public static final int THROWABLE = 0x08000000;
    public static final int FINALIZABLE = 0x10000000;
    public static final int FINISHED = 0x40000000;
    public static final int LISTED_API = 0x80000000;

    // Link states held in the size word while a class is being defined.
    public static final int STATE_REGISTERED = -3;
    public static final int STATE_FAILED = -1;
    public static final int STATE_FAILED_MEMORY = -2;

    /** 0x0c: access flags and state bits. */
    public int flags;
    /** 0x10: the dotted name. */
    public String name;
    /** 0x14: the superclass; for an array class the element class. */
    public ClassDescriptor superclass;
    /** 0x18: the direct interfaces, or null. */
    public ClassDescriptor[] interfaces;
    /** 0x1c: the instance size including the header; while defined, the link state. */
    public int size;
    /** 0x20: (virtual slot count << 16) | depth. */
    public int slotsAndDepth;
    /** 0x24: address of the DispatchTable, or 0. */
    public int dispatchTable;
    /** 0x28: code of the no-argument constructor, or 0. */
    public int noArgConstructor;
    /** 0x2c: code of the static initialiser, or 0. */
    public int staticInitializer;
    /** 0x30: the class number. */
    public int classNumber;
    /** 0x34: address of the per-task initialisation state byte, or 0. */
    public int initState;
    /** 0x38: (field count << 16) | method count. */
    public int memberCounts;
    /** 0x3c: the superclass name until prepare resolves it. */
    public String pendingSuperName;
    /** 0x40: the interface names (String[]) until prepare; after a failure the Throwable. */
    public Object interfaceNamesOrError;
    /** 0x44: the ConstantPool until the compile phase ends. */
    public Object constantPool;
    /** 0x48: the first field, fields linked in class-file order. */
    public FieldInfo fields;
    /** 0x4c: the first method, methods linked in class-file order. */
    public MethodInfo methods;
    /** 0x50: the code arrays of the compiled methods, a word of their own. */
    public Object codeArrays;

    /** The first method: linked records, made from the member table for image classes on the device. */
    public final MethodInfo methodList() {
        return ImageMembers.usesTable(this) ? ImageMembers.methods(this) : methods;
    }

    /** The first field: linked records, made from the member table for image classes on the device. */
    public final FieldInfo fieldList() {
        return ImageMembers.usesTable(this) ? ImageMembers.fields(this) : fields;
    }

    /** Returns the depth in the class tree (0 for java.lang.Object), read as signed 16 bits. */
    public final int depth() {
        return (short) slotsAndDepth;
    }

    /** Returns the number of virtual slots. */
    public final int slotCount() {
        return slotsAndDepth >>> 16;
    }

    /** Sets the slot count and the depth together. */
    public final void setSlotsAndDepth(int slots, int depth) {
        slotsAndDepth = (slots << 16) | (depth & 0xffff);
    }

    /** Tells whether this is an interface. */
    public final boolean isInterface() {
        return (flags & ACC_INTERFACE) != 0;
    }

    /** Tells whether this is an array class. */
    public final boolean isArray() {
        return (flags & ARRAY) != 0;
    }

    /** Tells whether this is one of the eight primitive classes. */
    public final boolean isPrimitive() {
        return (flags & PRIMITIVE) != 0;
    }

    /** Tells whether the compile phase completed (the class is usable). */
    public final boolean isPrepared() {
        return (flags & PREPARED) != 0;
    }

    /** The error that made this class fail, or null. */
    public final Throwable failure() {
        if (size >= 0 || size == STATE_REGISTERED || !(interfaceNamesOrError instanceof Throwable)) {
            return null;
        }
        return (Throwable) interfaceNamesOrError;
    }

    /** The element class of an array class, or null. */
    public final ClassDescriptor elementClass() {
        return isArray() ? superclass : null;
    }

    /** T.isAssignableFrom(S): whether a value of class s may be used where this class is expected. */
    public final boolean isAssignableFrom(ClassDescriptor s) {
        ClassDescriptor t = this;
        while (true) {
            if (t == s) {
                return true;
            }
            if (s == null || t.isPrimitive() || s.isPrimitive()) {
                return false;
            }
            if (t.isArray()) {
                if (!s.isArray()) {
                    return false;
                }
                t = t.superclass;
                s = s.superclass;
                continue;
            }
            if (t.isRootClass()) {
                return true;
            }
            if (s.isArray()) {
                return false;
            }
            for (ClassDescriptor c = s; c != null; c = c.superclass) {
                if (c == t) {
                    return true;
                }
                if (t.isInterface() && c.listsInterface(t)) {
                    return true;
                }
            }
            return false;
        }
    }

    /** Tells whether this is java.lang.Object (placeholders also lack a superclass, so go by name). */
    public final boolean isRootClass() {
        return superclass == null && !isInterface() && !isPrimitive() && "java.lang.Object".equals(name);
    }

    /** Whether this class or interface names target among its interfaces, directly or inherited by them. */
    private boolean listsInterface(ClassDescriptor target) {
        ClassDescriptor[] list = interfaces;
        if (list == null) {
            return false;
        }
        for (int i = 0; i < list.length; i++) {
            ClassDescriptor x = list[i];
            if (x == target || (x != null && x.listsInterface(target))) {
                return true;
            }
        }
        return false;
    }

    /** The name for messages. */
    public String toString() {
        return name;
    }
}

/*
 * One method of a class: what the parser reads, what layout and the verifier add, and the
 * lookups by name and signature key and by virtual slot that layout and linkage use.
 */
package com.zelk.vm;

public class MethodInfo {
    public static final int ACC_PUBLIC = 0x0001;
    public static final int ACC_PRIVATE = 0x0002;
    public static final int ACC_PROTECTED = 0x0004;
    public static final int ACC_STATIC = 0x0008;
    public static final int ACC_FINAL = 0x0010;
    public static final int ACC_SYNCHRONIZED = 0x0020;
    public static final int ACC_NATIVE = 0x0100;
    public static final int ACC_ABSTRACT = 0x0400;
    public static final int ACC_STRICT = 0x0800;
    public static final int HAS_HANDLERS = 0x00010000;
    public static final int CODEGEN_RANGED = 0x00080000;
    public static final int CALLS_METHODS = 0x00100000;
    public static final int DISPATCHED = 0x00200000;
    public static final int HAS_EXCEPTIONS = 0x00400000;
    public static final int CONSTRUCTOR = 0x04000000;
    public static final int STATIC_INITIALIZER = 0x10000000;
    public static final int LISTED_API = 0x80000000;
    /** The slot word of a method that is not called through a slot. */
    public static final int NO_SLOT = -1;

    /** The declaring class. */
    public ClassDescriptor owner;
    /** Access flags and the flags above. */
    public int flags;
    /** Key in the method-name table. */
    public int nameKey;
    /** The signature key of the descriptor. */
    public int signatureKey;
    /** Entry address of the compiled code. */
    public int code;
    /** Virtual slot; static methods hold -1, the static initialiser -1 - k before layout. */
    public int slot;
    /** max_locals, replaced by the code size once compiled. */
    public int maxLocals;
    /** max_stack. */
    public int maxStack;
    /** The bytecode, or null. */
    public byte[] bytecode;
    /** Handlers: four ints each (start, end, handler, catch-type index), then one 0. */
    public int[] handlers;
    /** The parsed StackMap (an int array, so large offsets and indexes cannot wrap), or null. */
    public int[] stackMap;
    /** The next method of the class. */
    public MethodInfo next;

    /** Finds the method of class c itself (not its superclasses) with the given keys. */
    public static MethodInfo find(ClassDescriptor c, int nameKey, int signatureKey) {
        for (MethodInfo m = c == null ? null : c.methodList(); m != null; m = m.next) {
            if (m.nameKey == nameKey && m.signatureKey == signatureKey) {
                return m;
            }
        }
        return null;
    }

    /** Finds the method that occupies a virtual slot, in c or its superclasses. */
    public static MethodInfo findBySlot(ClassDescriptor c, int slot) {
        for (; c != null && !c.isArray(); c = c.superclass) {
            for (MethodInfo m = c.methodList(); m != null; m = m.next) {
                if (m.slot == slot && (m.flags & (ACC_STATIC | CONSTRUCTOR)) == 0) {
                    return m;
                }
            }
        }
        return null;
    }

    /** The declaring class was defined by the compiler, or the method is a listed API member. */
    public boolean isVisible() {
        return (owner.flags & ClassDescriptor.LOADED) != 0 || (flags & LISTED_API) != 0;
    }

    /** Tells whether the method is static. */
    public final boolean isStatic() {
        return (flags & ACC_STATIC) != 0;
    }

    /** Tells whether the method is abstract. */
    public final boolean isAbstract() {
        return (flags & ACC_ABSTRACT) != 0;
    }
}

/*
 * One field of a class: its flags, name key and type code as parsed, its offset or static
 * address after layout, and its constant value when it has one.
 */
package com.zelk.vm;

public class FieldInfo {
    public static final int ACC_PUBLIC = 0x0001;
    public static final int ACC_PRIVATE = 0x0002;
    public static final int ACC_PROTECTED = 0x0004;
    public static final int ACC_STATIC = 0x0008;
    public static final int ACC_FINAL = 0x0010;
    public static final int ACC_VOLATILE = 0x0040;
    /** A final static field whose constant is held in the entry: it takes no storage. */
    public static final int CONSTANT_INLINE = 0x01000000;
    /** A non-final static field with a ConstantValue, stored by the static initialiser. */
    public static final int CONSTANT_STORED = 0x04000000;
    public static final int LISTED_API = 0x80000000;

    /** The declaring class. */
    public ClassDescriptor owner;
    /** Access flags and the constant flags above. */
    public int flags;
    /** Key in the field-name table. */
    public int nameKey;
    /** The field's type code: 4 to 11 for primitives, else a class number. */
    public int typeCode;
    /** Instance offset, or static address after layout. */
    public int offset;
    /** The constant value (the high word for long and double). */
    public int value;
    /** The low word of a long or double constant. */
    public int valueLow;
    /** The next field of the class. */
    public FieldInfo next;

    /** Tells whether the field is static. */
    public final boolean isStatic() {
        return (flags & ACC_STATIC) != 0;
    }

    /** Tells whether the field is visible to other classes (defined by the compiler or listed). */
    public boolean isVisible() {
        return (owner.flags & ClassDescriptor.LOADED) != 0 || (flags & LISTED_API) != 0;
    }
}

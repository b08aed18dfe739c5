/*
 * Members of the class image's classes as the compiler needs them on the device. Image class
 * records end in a read-only member table instead of the linked method and field records that
 * classes defined by the compiler keep, so the records are made here from the table, once per
 * class, and kept for the life of the VM.
 */
package com.zelk.vm;

import java.util.Hashtable;

public final class ImageMembers {
    /** Member entry flag of a constant held in the entry. */
    private static final int CONSTANT_INLINE = 0x01000000;
    /** Slot half-word of a method not called through a slot. */
    private static final int NO_SLOT = 0xffff;

    /** Class -> Object[] {first MethodInfo, first FieldInfo}. */
    private static final Hashtable LISTS = new Hashtable();

    /** Static operations only. */
    private ImageMembers() {
    }

    /** Whether c keeps its members in an image member table (and not in linked records). */
    public static boolean usesTable(ClassDescriptor c) {
        return (short) c.classNumber >= 16 && (c.flags & (ClassDescriptor.ARRAY | ClassDescriptor.PRIMITIVE)) == 0
                && VM.hasMemberTables();
    }

    /** The first method of image class c. */
    public static MethodInfo methods(ClassDescriptor c) {
        return (MethodInfo) lists(c)[0];
    }

    /** The first field of image class c. */
    public static FieldInfo fields(ClassDescriptor c) {
        return (FieldInfo) lists(c)[1];
    }

    /** The records of c, made from its member table on first use. */
    private static synchronized Object[] lists(ClassDescriptor c) {
        Object[] l = (Object[]) LISTS.get(c);
        if (l == null) {
            l = build(c, VM.memberWords(c));
            LISTS.put(c, l);
        }
        return l;
    }

    /** Linked method and field records of the member table words w (methods first). */
    static Object[] build(ClassDescriptor c, int[] w) {
        int methods = c.memberCounts & 0xffff;
        MethodInfo firstMethod = null;
        MethodInfo lastMethod = null;
        FieldInfo firstField = null;
        FieldInfo lastField = null;
        for (int e = 0; w != null && 4 * e + 3 < w.length; e++) {
            int flags = w[4 * e];
            int keys = w[4 * e + 1];
            int value = w[4 * e + 2];
            int extra = w[4 * e + 3];
            if (e < methods) {
                MethodInfo m = new MethodInfo();
                m.owner = c;
                m.flags = flags;
                m.nameKey = keys & 0xffff;
                m.signatureKey = keys >>> 16;
                m.code = value;
                m.slot = (extra & 0xffff) == NO_SLOT ? MethodInfo.NO_SLOT : extra & 0xffff;
                m.maxLocals = extra >>> 16;
                if (lastMethod == null) {
                    firstMethod = m;
                } else {
                    lastMethod.next = m;
                }
                lastMethod = m;
            } else {
                FieldInfo f = new FieldInfo();
                f.owner = c;
                f.flags = flags;
                f.nameKey = keys & 0xffff;
                f.typeCode = keys >>> 16;
                boolean wide = f.typeCode == 7 || f.typeCode == 11;
                if ((flags & CONSTANT_INLINE) != 0 && wide) {
                    f.value = extra;
                    f.valueLow = value;
                } else if ((flags & CONSTANT_INLINE) != 0) {
                    f.value = value;
                } else {
                    f.offset = value;
                }
                if (lastField == null) {
                    firstField = f;
                } else {
                    lastField.next = f;
                }
                lastField = f;
            }
        }
        return new Object[] {firstMethod, firstField};
    }
}

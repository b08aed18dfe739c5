/*
 * Class layout: instance fields, statics and virtual slots when a class is prepared, and
 * the contents of its DispatchTable (reference offsets, ancestor display, size word, slot
 * implementations, interface blocks) when it is finished.
 */
package com.zelk.compiler;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.FieldInfo;
import com.zelk.vm.MethodInfo;
import com.zelk.vm.VM;

public final class ClassLayout {
    /** Size of the object header in bytes. */
    public static final int HEADER_SIZE = 12;
    /** Size of the array header in bytes. */
    public static final int ARRAY_HEADER_SIZE = 16;
    private static final int VISIBILITY = MethodInfo.ACC_PUBLIC | MethodInfo.ACC_PRIVATE | MethodInfo.ACC_PROTECTED;
    /**
     * The finalization interface: marked finalizable here, the mark then passes to every class
     * that implements it and to their subclasses.
     */
    public static final String FINALIZATION_INTERFACE = "com.zelk.system.Finalizable";

    /** Static operations only. */
    private ClassLayout() {
    }

    /** The storage size of a field of the given type code. */
    public static int fieldSize(int typeCode) {
        return typeCode >= 4 && typeCode <= 11 ? 1 << (typeCode & 3) : 4;
    }

    /** Whether a type code names a reference type (anything but the eight primitives). */
    public static boolean isReferenceType(int typeCode) {
        return typeCode < 4 || typeCode > 11;
    }

    /** Lays out a prepared class: checks its superclass and interfaces, fields, statics, slots. */
    public static void layoutClass(ClassDescriptor c) {
        Linkage.setLinkContext(c.name, 0);
        try {
            c.flags |= ClassDescriptor.LAID_OUT;
            ClassDescriptor s = c.superclass;
            int slots;
            if (c.isInterface()) {
                if (s == null || s.depth() != 0) {
                    throw Linkage.classFormatError();
                }
                c.setSlotsAndDepth(0, 0);
                c.size = 0;
                slots = 0;
            } else if (s == null) {
                c.setSlotsAndDepth(0, 0);
                c.size = HEADER_SIZE;
                slots = 0;
            } else {
                if (!isPublicOrSamePackage(c, s) || s.isInterface() || (s.flags & ClassDescriptor.ACC_FINAL) != 0) {
                    throw Linkage.incompatibleClassChangeIn(s.name);
                }
                c.size = s.size;
                slots = s.slotCount();
                c.setSlotsAndDepth(slots, s.depth() + 1);
            }
            if (s != null) {
                c.flags |= s.flags & (ClassDescriptor.THROWABLE | ClassDescriptor.FINALIZABLE);
            }
            if ("java.lang.Throwable".equals(c.name)) {
                c.flags |= ClassDescriptor.THROWABLE;
            }
            if (c.isInterface() && FINALIZATION_INTERFACE.equals(c.name)) {
                c.flags |= ClassDescriptor.FINALIZABLE;
            }
            ClassDescriptor[] list = c.interfaces;
            for (int i = list == null ? -1 : list.length - 1; i >= 0; i--) {
                ClassDescriptor x = list[i];
                if (!isPublicOrSamePackage(c, x) || !x.isInterface()) {
                    throw Linkage.incompatibleClassChangeIn(x.name);
                }
                c.flags |= x.flags & ClassDescriptor.FINALIZABLE;
            }
            layoutFields(c);
            slots = assignSlots(c, slots);
            c.setSlotsAndDepth(slots, c.depth());
        } finally {
            Linkage.setLinkContext(null, 0);
        }
    }

    /**
     * Whether c is the topmost finalizable class of its chain: it reserves the word behind its
     * own fields, through which the collector links its instances (and those of every
     * subclass) into the finalization list. The word is no field, so it is in no reference list.
     */
    private static boolean ownsFinalizationLink(ClassDescriptor c) {
        return !c.isInterface() && (c.flags & ClassDescriptor.FINALIZABLE) != 0
            && (c.superclass == null || (c.superclass.flags & ClassDescriptor.FINALIZABLE) == 0);
    }

    /**
     * The byte offset of the finalization link word in instances of a laid-out class: the last
     * word of its topmost finalizable ancestor's instance; 0 when the class is not finalizable.
     */
    public static int finalizationLinkOffset(ClassDescriptor c) {
        if (c.isInterface() || (c.flags & ClassDescriptor.FINALIZABLE) == 0) {
            return 0;
        }
        ClassDescriptor top = c;
        while (top.superclass != null && (top.superclass.flags & ClassDescriptor.FINALIZABLE) != 0) {
            top = top.superclass;
        }
        return top.size - 4;
    }

    /** Whether target is public or in the package of c. */
    private static boolean isPublicOrSamePackage(ClassDescriptor c, ClassDescriptor target) {
        return (target.flags & ClassDescriptor.ACC_PUBLIC) != 0 || ConstantPool.samePackage(c, target);
    }

    /** Instance offsets from the superclass's size, then the two statics areas. */
    private static void layoutFields(ClassDescriptor c) {
        int size = c.size;
        int primitiveStatics = 0;
        int referenceStatics = 0;
        for (FieldInfo f = c.fields; f != null; f = f.next) {
            if ((f.flags & FieldInfo.CONSTANT_INLINE) != 0) {
                continue;
            }
            int n = fieldSize(f.typeCode);
            if (!f.isStatic()) {
                size = (size + n - 1) & -n;
                f.offset = size;
                size += n;
            } else if (isReferenceType(f.typeCode)) {
                f.offset = 4 * referenceStatics++;
            } else {
                primitiveStatics = (primitiveStatics + n - 1) & -n;
                f.offset = primitiveStatics;
                primitiveStatics += n;
            }
        }
        if (ownsFinalizationLink(c)) {
            size = ((size + 3) & ~3) + 4;
        }
        c.size = size;
        CodeWriter w = CodeWriter.getCurrent();
        w.registerClass(c);
        int primitiveBase = primitiveStatics > 0 ? w.allocatePrimitiveStatics(c, (primitiveStatics + 3) & ~3) : 0;
        int referenceBase = referenceStatics > 0 ? w.allocateReferenceStatics(c, referenceStatics) : 0;
        for (FieldInfo f = c.fields; f != null; f = f.next) {
            if (f.isStatic() && (f.flags & FieldInfo.CONSTANT_INLINE) == 0) {
                f.offset += isReferenceType(f.typeCode) ? referenceBase : primitiveBase;
            }
        }
    }

    /** Assigns the slot word of every method; returns the new slot count. */
    private static int assignSlots(ClassDescriptor c, int next) {
        boolean isInterface = c.isInterface();
        boolean abstractClass = (c.flags & ClassDescriptor.ACC_ABSTRACT) != 0;
        int voidSig = ClassFileParser.VOID_SIGNATURE;
        for (MethodInfo m = c.methods; m != null; m = m.next) {
            int a = m.flags;
            if ((a & MethodInfo.CONSTRUCTOR) != 0) {
                m.slot = MethodInfo.NO_SLOT;
                if ((a & MethodInfo.ACC_PRIVATE) == 0) {
                    c.flags |= ClassDescriptor.HAS_CONSTRUCTOR;
                }
                if (m.signatureKey == voidSig) {
                    if ((a & MethodInfo.ACC_PUBLIC) != 0) {
                        c.flags |= ClassDescriptor.PUBLIC_NO_ARG_CONSTRUCTOR;
                    } else if ((a & MethodInfo.ACC_PRIVATE) != 0) {
                        c.flags |= ClassDescriptor.PRIVATE_NO_ARG_CONSTRUCTOR;
                    }
                }
            } else if ((a & MethodInfo.ACC_STATIC) != 0) {
                m.slot--;
            } else if (isInterface) {
                m.slot = next++;
                m.flags |= MethodInfo.DISPATCHED;
            } else {
                if ((a & MethodInfo.ACC_ABSTRACT) != 0 || abstractClass) {
                    m.flags |= MethodInfo.DISPATCHED;
                }
                MethodInfo found = (a & MethodInfo.ACC_PRIVATE) != 0 ? null : findOverridden(c, m);
                if (found != null && (found.flags & MethodInfo.ACC_FINAL) != 0) {
                    throw Linkage.incompatibleClassChangeIn(c.name);
                }
                if (found != null && found.slot >= 0) {
                    if ((found.owner.flags & ClassDescriptor.LOADED) != 0) {
                        found.flags |= MethodInfo.DISPATCHED;
                    }
                    m.slot = found.slot;
                } else if ((a & (MethodInfo.ACC_PRIVATE | MethodInfo.ACC_FINAL)) != 0
                    || (c.flags & ClassDescriptor.ACC_FINAL) != 0) {
                    m.slot = MethodInfo.NO_SLOT;
                } else {
                    m.slot = next++;
                }
            }
        }
        return next;
    }

    /** The nearest superclass method that m overrides: same keys, not static, visible, accessible. */
    private static MethodInfo findOverridden(ClassDescriptor c, MethodInfo m) {
        for (ClassDescriptor k = c.superclass; k != null; k = k.superclass) {
            MethodInfo x = MethodInfo.find(k, m.nameKey, m.signatureKey);
            if (x != null && !x.isStatic() && (x.flags & MethodInfo.CONSTRUCTOR) == 0 && x.isVisible()
                && ConstantPool.isAccessible(c, k, x.flags)) {
                return x;
            }
        }
        return null;
    }

    /** Builds and places the DispatchTable of a class that gets one; no-op otherwise. */
    public static DispatchTableLayout buildDispatchTable(ClassDescriptor c) {
        if (c.dispatchTable != 0) {
            return null;
        }
        boolean array = c.isArray();
        if (!array && ((c.flags & ClassDescriptor.HAS_CONSTRUCTOR) == 0
            || (c.flags & (ClassDescriptor.ACC_ABSTRACT | ClassDescriptor.ACC_INTERFACE)) != 0)) {
            return null;
        }
        DispatchTableLayout t = new DispatchTableLayout();
        t.owner = c;
        ClassDescriptor root = VM.loadClass("java.lang.Object", false);
        if (array) {
            t.referenceOffsets = new int[0];
            t.sizeWord = arraySizeWord(c);
            t.ancestors[0] = c;
            t.slots = writeVirtualSlots(root, root == null ? 0 : root.slotCount());
        } else {
            t.referenceOffsets = referenceOffsets(c);
            fillAncestors(c, t.ancestors);
            t.sizeWord = c.size;
            t.slots = writeVirtualSlots(c, c.slotCount());
            DispatchTableLayout.InterfaceBlock[] last = new DispatchTableLayout.InterfaceBlock[1];
            for (ClassDescriptor k = c; k != null; k = k.superclass) {
                writeInterfaceBlocks(c, k, k.interfaces, t, last);
            }
        }
        c.dispatchTable = CodeWriter.getCurrent().writeDispatchTable(t);
        return t;
    }

    /** The size word of an array class: 0x80000000 | element shift, plus 0x100 for references. */
    public static int arraySizeWord(ClassDescriptor a) {
        ClassDescriptor e = a.superclass;
        if (e == null || !e.isPrimitive()) {
            return 0x80000102;
        }
        int n = e.size;
        int shift = n == 1 ? 0 : n == 2 ? 1 : n == 4 ? 2 : 3;
        return 0x80000000 | shift;
    }

    /** Offsets of the reference instance fields, superclass fields first, in field order. */
    public static int[] referenceOffsets(ClassDescriptor c) {
        int n = 0;
        for (ClassDescriptor k = c; k != null; k = k.superclass) {
            for (FieldInfo f = k.fieldList(); f != null; f = f.next) {
                if (!f.isStatic() && isReferenceType(f.typeCode)) {
                    n++;
                }
            }
        }
        int[] out = new int[n];
        int end = n;
        for (ClassDescriptor k = c; k != null; k = k.superclass) {
            int own = 0;
            for (FieldInfo f = k.fieldList(); f != null; f = f.next) {
                if (!f.isStatic() && isReferenceType(f.typeCode)) {
                    own++;
                }
            }
            int p = end - own;
            for (FieldInfo f = k.fieldList(); f != null; f = f.next) {
                if (!f.isStatic() && isReferenceType(f.typeCode)) {
                    out[p++] = f.offset;
                }
            }
            end -= own;
        }
        return out;
    }

    /** The ancestor display: depth d (1 to 4) holds the ancestor of that depth, the class at its own. */
    public static void fillAncestors(ClassDescriptor c, ClassDescriptor[] display) {
        for (ClassDescriptor k = c; k != null; k = k.superclass) {
            int d = k.depth();
            if (d >= 1 && d <= 4) {
                display[d - 1] = k;
            }
        }
    }

    /** The implementation of each virtual slot of class c. */
    public static MethodInfo[] writeVirtualSlots(ClassDescriptor c, int count) {
        MethodInfo[] out = new MethodInfo[count];
        for (int slot = 0; slot < count; slot++) {
            MethodInfo m = MethodInfo.findBySlot(c, slot);
            if (m != null && !m.isVisible()) {
                ClassDescriptor k = c;
                while (k != null && (k.flags & ClassDescriptor.LOADED) != 0) {
                    k = k.superclass;
                }
                m = MethodInfo.findBySlot(k, slot);
            }
            if (m == null) {
                continue;
            }
            MethodInfo impl = m;
            for (ClassDescriptor k = c; k != null && k != m.owner; k = k.superclass) {
                MethodInfo x = MethodInfo.find(k, m.nameKey, m.signatureKey);
                if (x == null || x.isStatic() || (x.flags & (MethodInfo.ACC_PRIVATE | MethodInfo.CONSTRUCTOR)) != 0) {
                    continue;
                }
                if ((x.flags & VISIBILITY) == 0 && !ConstantPool.samePackage(x.owner, m.owner)) {
                    continue;
                }
                impl = x;
                break;
            }
            out[slot] = impl.isAbstract() ? null : impl;
        }
        return out;
    }

    /**
     * Appends the interface blocks that ancestor k contributes to the table of c: for each
     * interface k lists (and their superinterfaces), when k is the nearest class from c
     * upward that lists it and no block for it exists yet.
     */
    public static void writeInterfaceBlocks(ClassDescriptor c, ClassDescriptor k, ClassDescriptor[] list,
                                            DispatchTableLayout t, DispatchTableLayout.InterfaceBlock[] last) {
        for (int i = 0; list != null && i < list.length; i++) {
            ClassDescriptor x = list[i];
            if (x == null) {
                continue;
            }
            if (nearestLister(c, x) == k && t.blockFor(x) == null) {
                DispatchTableLayout.InterfaceBlock b = new DispatchTableLayout.InterfaceBlock();
                b.iface = x;
                b.methods = new MethodInfo[x.slotCount()];
                for (MethodInfo im = x.methodList(); im != null; im = im.next) {
                    if (!im.isStatic() && im.slot >= 0 && im.slot < b.methods.length) {
                        MethodInfo impl = findPublicImplementation(c, im);
                        b.methods[im.slot] = impl == null || impl.isAbstract() ? null : impl;
                    }
                }
                if (last[0] == null) {
                    t.firstBlock = b;
                } else {
                    last[0].next = b;
                }
                last[0] = b;
            }
            writeInterfaceBlocks(c, k, x.interfaces, t, last);
        }
    }

    /** The nearest class from c upward for which implementsInterface answers 1. */
    private static ClassDescriptor nearestLister(ClassDescriptor c, ClassDescriptor x) {
        for (ClassDescriptor k = c; k != null; k = k.superclass) {
            if (implementsInterface(k, x) == 1) {
                return k;
            }
        }
        return null;
    }

    /** 1 when class k lists interface x itself or through the superinterfaces of what it lists, else 0. */
    public static int implementsInterface(ClassDescriptor k, ClassDescriptor x) {
        return listsInterface(k.interfaces, x) ? 1 : 0;
    }

    /** Whether x is in the list or a superinterface of a listed interface. */
    private static boolean listsInterface(ClassDescriptor[] list, ClassDescriptor x) {
        for (int i = 0; list != null && i < list.length; i++) {
            if (list[i] == x || (list[i] != null && listsInterface(list[i].interfaces, x))) {
                return true;
            }
        }
        return false;
    }

    /** The first public non-static method of the interface method's name and signature, from c upward. */
    private static MethodInfo findPublicImplementation(ClassDescriptor c, MethodInfo im) {
        for (ClassDescriptor k = c; k != null; k = k.superclass) {
            MethodInfo m = MethodInfo.find(k, im.nameKey, im.signatureKey);
            if (m != null && !m.isStatic() && (m.flags & MethodInfo.ACC_PUBLIC) != 0) {
                return m;
            }
        }
        return null;
    }
}

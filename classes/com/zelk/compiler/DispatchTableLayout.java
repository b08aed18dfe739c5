/*
 * The contents of one DispatchTable as the layout decides them, in address order: the
 * reference-field offsets (read downward from V-22 and closed by -2 * count), the ancestor
 * display for depths 4 to 1, the instance-size word, then at V the descriptor, the first
 * interface block, one code address per virtual slot, and the interface blocks. A code
 * writer turns it into words; a missing or abstract implementation stands for the runtime
 * entry that raises the incompatible-class-change error.
 */
package com.zelk.compiler;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.MethodInfo;
import com.zelk.vm.RuntimeEntry;
import com.zelk.vm.VM;

public final class DispatchTableLayout {
    /** One interface block: the interface and one implementation per interface method. */
    public static final class InterfaceBlock {
        public ClassDescriptor iface;
        public MethodInfo[] methods;
        public InterfaceBlock next;
    }

    /** The class the table belongs to. */
    public ClassDescriptor owner;
    /** Byte offsets of the reference fields, superclass fields first. */
    public int[] referenceOffsets;
    /** Ancestor display: element d - 1 is the ancestor at depth d (1 to 4), or null. */
    public final ClassDescriptor[] ancestors = new ClassDescriptor[4];
    /** The word at V - 4. */
    public int sizeWord;
    /** Implementation per virtual slot; null for the incompatible-class-change entry. */
    public MethodInfo[] slots;
    /** The first interface block, or null. */
    public InterfaceBlock firstBlock;

    /** The halfwords below the display in reading order (V-22, V-24, ...), terminator included. */
    public int[] referenceHalfwords() {
        int n = referenceOffsets.length;
        int[] h = new int[n + 1];
        System.arraycopy(referenceOffsets, 0, h, 0, n);
        h[n] = -2 * n;
        return h;
    }

    /** Bytes below V: halfwords padded to a word, the display and the size word. */
    public int bytesBelow() {
        int halfBytes = 2 * (referenceOffsets.length + 1);
        // The halfword list starts at V - 22, i.e. 2 bytes below the display.
        int below = 20 + 2 + halfBytes - 2;
        return (below + 3) & ~3;
    }

    /** Total bytes of the record: the area below V, the table and its interface blocks. */
    public int byteSize() {
        int size = bytesBelow() + 8 + 4 * slots.length;
        for (InterfaceBlock b = firstBlock; b != null; b = b.next) {
            size += 8 + 4 * b.methods.length;
        }
        return size;
    }

    /** The code address of a method for a slot word: its code, or the incompatible-class-change entry. */
    public static int codeAddress(MethodInfo m) {
        if (m == null || m.isAbstract()) {
            return VM.runtimeEntry(RuntimeEntry.THROW_INCOMPATIBLE_CLASS_CHANGE);
        }
        return m.code;
    }

    /** The number of interface blocks. */
    public int blockCount() {
        int n = 0;
        for (InterfaceBlock b = firstBlock; b != null; b = b.next) {
            n++;
        }
        return n;
    }

    /** The block of an interface, or null. */
    public InterfaceBlock blockFor(ClassDescriptor iface) {
        for (InterfaceBlock b = firstBlock; b != null; b = b.next) {
            if (b.iface == iface) {
                return b;
            }
        }
        return null;
    }
}

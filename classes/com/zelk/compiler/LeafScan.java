/*
 * Predicts from its bytecode alone that a method will have no call site at all (no call, no
 * runtime entry, no yield point, no exception table), so that its prologue need not set fp.
 * Only the simplest int code passes; the generator confirms it, as any call site it records
 * while translating a predicted leaf makes it translate the method again with a full frame.
 */
package com.zelk.compiler;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.MethodInfo;

final class LeafScan {
    private LeafScan() {
    }

    /** True when every instruction of m is one whose translation never calls. */
    static boolean mayBeLeaf(MethodInfo m) {
        byte[] code = m.bytecode;
        if (code == null || (m.flags & (ArmFrame.ACC_SYNCHRONIZED
                | ArmFrame.STATIC_INITIALIZER)) != 0
                || (m.handlers != null && m.handlers.length > 0)) {
            return false;
        }
        boolean isStatic = m.isStatic();
        int p = 0;
        while (p < code.length) {
            int op = code[p] & 0xFF;
            int length = callFreeLength(op, isStatic, code, p);
            if (length == 0 && op == 0xb7 && callsEmptyRootConstructor(m, p)) {
                length = 3;
            }
            if (length == 0) {
                return false;
            }
            p += length;
        }
        return true;
    }

    /**
     * Whether the invokespecial at p is a constructor's call of its superclass's constructor
     * when that is the empty root constructor, whose call the generator leaves out. Only a
     * constructor of a direct subclass of the root is asked, so resolving the call loads
     * nothing new (the class and its superclass are loaded already).
     */
    private static boolean callsEmptyRootConstructor(MethodInfo m, int p) {
        MethodInfo root = ObjectTranslator.emptyRootConstructor;
        ClassDescriptor c = m.owner;
        if (root == null || (m.flags & MethodInfo.CONSTRUCTOR) == 0 || c == null
                || c.superclass != root.owner || !(c.constantPool instanceof ConstantPool)
                || p + 2 >= m.bytecode.length) {
            return false;
        }
        int index = (m.bytecode[p + 1] & 0xFF) << 8 | (m.bytecode[p + 2] & 0xFF);
        ConstantPool pool = (ConstantPool) c.constantPool;
        try {
            return pool.resolveMethod(index, ConstantPool.INVOKE_SPECIAL) == root;
        } catch (OutOfMemoryError e) {
            throw e;
        } catch (Throwable t) {
            return false;
        }
    }

    /**
     * True when m may also go without a frame: a leaf without branches (so no frame joins
     * stack values in r0 and r1) whose locals are its at most four argument words.
     */
    static boolean mayBeBare(MethodInfo m) {
        int words = ObjectTranslator.argumentWordsOf(m.signatureKey) + (m.isStatic() ? 0 : 1);
        return words <= 4 && m.maxLocals == words
                && (m.stackMap == null || m.stackMap.length == 0 || m.stackMap[0] == 0)
                && mayBeLeaf(m);
    }

    /**
     * Length of the instruction at p when its translation never calls, else 0: int constants
     * and null, pool constants (one that needs the runtime is caught by the confirmation), int
     * and reference locals, int arithmetic other than division, fields (of `this` when the
     * generator keeps it non-null; another object is caught by the confirmation), forward
     * branches and int, reference and void returns. A method without call sites meets no
     * collection, so its references need no stack map.
     */
    private static int callFreeLength(int op, boolean isStatic, byte[] code, int p) {
        if (op == 0x00 || (op >= 0x01 && op <= 0x08) || (op >= 0x1a && op <= 0x1d)
                || (op >= 0x2b && op <= 0x2d) || (op >= 0x4c && op <= 0x4e) || op == 0xb0
                || (op >= 0x3b && op <= 0x3e) || op == 0x57 || op == 0x59
                || op == 0x60 || op == 0x64 || op == 0x68 || op == 0x74 || op == 0x78
                || op == 0x7a || op == 0x7c || op == 0x7e || op == 0x80 || op == 0x82
                || (op >= 0x91 && op <= 0x93) || op == 0xac || op == 0xb1) {
            return 1;
        }
        if (op == 0x2a) {
            return isStatic ? 0 : 1;
        }
        if (op == 0x10 || op == 0x15 || op == 0x36 || op == 0x19 || op == 0x3a || op == 0x12) {
            return p + 1 < code.length ? 2 : 0;
        }
        if (op == 0x11 || op == 0x84 || op == 0xb4 || op == 0xb5 || op == 0x13) {
            return p + 2 < code.length ? 3 : 0;
        }
        if ((op >= 0x99 && op <= 0xa4) || op == 0xa7) {
            if (p + 2 >= code.length) {
                return 0;
            }
            int offset = (short) ((code[p + 1] & 0xFF) << 8 | (code[p + 2] & 0xFF));
            return offset > 0 ? 3 : 0;
        }
        return 0;
    }
}

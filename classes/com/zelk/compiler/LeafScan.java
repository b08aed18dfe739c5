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
            if (length == 0 && op == Bytecode.INVOKESPECIAL && callsEmptyRootConstructor(m, p)) {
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
        int index = Bytecode.u2(m.bytecode, p + 1);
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
        if (!Bytecode.neverCalls(op) || (op == Bytecode.ALOAD_0 && isStatic)) {
            return 0;
        }
        int length = Bytecode.length(code, p, 0, code.length);
        if (length < 0 || (Bytecode.isBranch(op) && Bytecode.branchOffset(code, p) <= 0)) {
            return 0;
        }
        return length;
    }
}

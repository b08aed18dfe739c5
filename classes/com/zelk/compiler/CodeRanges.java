/*
 * The runtime's code-range table as the code generator and the image loader fill it: a method
 * continued in other code blocks registers each of its pieces, so that lookups by code address
 * (stack maps, stack traces, exception handlers) find the method in any of them.
 */
package com.zelk.compiler;

import com.zelk.vm.MethodInfo;
import com.zelk.vm.VM;

public final class CodeRanges {
    private CodeRanges() {
    }

    /**
     * Registers count pieces of m (pairs of start and end addresses in pieces) and ends its
     * list; the index of the first piece, with m flagged ranged, or -1 when the table is full
     * or the index does not fit the 16 bits that name it.
     */
    public static int register(MethodInfo m, int[] pieces, int count) {
        int first = -1;
        for (int i = 0; i < count; i++) {
            int k = VM.registerCodeRange(pieces[2 * i], pieces[2 * i + 1]);
            if (k < 0) {
                return -1;
            }
            if (first < 0) {
                first = k;
            }
        }
        if (first < 0 || first > 0xffff || VM.registerCodeRange(0, 0) < 0) {
            return -1;
        }
        m.flags |= MethodInfo.CODEGEN_RANGED;
        return first;
    }
}

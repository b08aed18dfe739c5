/*
 * A method's pieces and the runtime's code-range table. A method that does not fit the code
 * area it starts in continues in other areas behind a branch; its code is then a list of
 * (start, end) pieces, the entry's piece first. One rule holds for such a list wherever it is
 * made, stored or read, and it is stated here only (pieceFault): the image writer keeps no
 * list that breaks it, the image loader refuses a file whose list breaks it, and registering a
 * list with the runtime checks it first.
 *
 * The code generator and the image loader register a method's pieces through register, so
 * that lookups by code address (stack maps, stack traces, exception handlers) find the method
 * in any of them.
 */
package com.zelk.compiler;

import com.zelk.vm.MethodInfo;
import com.zelk.vm.VM;

public final class CodeRanges {
    /**
     * The block size to give pieceFault for code placed in memory: its blocks are separate
     * arrays at heap addresses in any order, so only the code space knows their bounds.
     */
    public static final int PLACED = 0;

    private CodeRanges() {
    }

    /**
     * Why count pieces (start, end pairs) break the rule for a method's pieces, or null when
     * they keep it. The rule: at least one piece; each piece a nonempty range of whole words
     * that does not start at 0; no two pieces overlap, any number of them may share a block.
     * With blockSize > 0 the addresses are a code image's, laid out by a writer that only moves
     * forward: each piece lies inside one aligned block of that size and each starts at or after
     * the end of the one before (the pieces ascend). With PLACED the pieces lie in blocks
     * whose order in memory is the heap's, so they may come in any order.
     */
    public static String pieceFault(int[] pieces, int count, int blockSize) {
        if (count < 1 || 2 * count > pieces.length) {
            return count + " pieces";
        }
        for (int i = 0; i < count; i++) {
            int start = pieces[2 * i];
            int end = pieces[2 * i + 1];
            if (start == 0 || ((start | end) & 3) != 0 || !below(start, end)) {
                return "piece " + hex(start) + ".." + hex(end) + " is no range of whole words";
            }
            if (blockSize > 0 && (start & -blockSize) != ((end - 4) & -blockSize)) {
                return "piece " + hex(start) + ".." + hex(end) + " crosses a block";
            }
            if (blockSize > 0 && i > 0 && below(start, pieces[2 * i - 1])) {
                return "piece " + hex(start) + " does not follow the piece before it";
            }
            for (int j = 0; blockSize <= 0 && j < i; j++) {
                if (below(start, pieces[2 * j + 1]) && below(pieces[2 * j], end)) {
                    return "pieces " + hex(pieces[2 * j]) + " and " + hex(start) + " overlap";
                }
            }
        }
        return null;
    }

    /** Whether a lies below b, both taken as unsigned addresses. */
    private static boolean below(int a, int b) {
        return (a ^ 0x80000000) < (b ^ 0x80000000);
    }

    /** An address in hex. */
    private static String hex(int a) {
        return Integer.toHexString(a);
    }

    /**
     * Registers count pieces of m placed in memory (pairs of start and end addresses in
     * pieces) and ends its list; the index of the first piece, with m flagged ranged, or -1
     * when the table is full or the index does not fit the 16 bits that name it. Pieces that
     * break the rule are IllegalArgumentException with the fault, before anything is registered.
     */
    public static int register(MethodInfo m, int[] pieces, int count) {
        String fault = pieceFault(pieces, count, PLACED);
        if (fault != null) {
            throw new IllegalArgumentException(fault);
        }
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

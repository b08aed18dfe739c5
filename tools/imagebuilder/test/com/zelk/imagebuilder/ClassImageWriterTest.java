/*
 * The class image's code writer: code fills its blocks (a method begins in the room a block has
 * left when that room holds the part it must keep whole, and continues in the next), and the
 * pieces of a method in more than one are kept for the image's list of later pieces.
 */
package com.zelk.imagebuilder;

import static org.junit.jupiter.api.Assertions.*;

import com.zelk.vm.MethodInfo;
import org.junit.jupiter.api.Test;

class ClassImageWriterTest {
    @Test
    void codeBeginsInTheRoomABlockHasLeftWhenItsWholePartFits() {
        // {size, minimum, start, limit} after 0x1F00 bytes of the first block are taken.
        int[][] cases = {
            {0x200, 0x80, 0x40001F00, 0x40002000},   // 0x100 left: more than the part kept whole
            {0x200, 0x180, 0x40002000, 0x40002200},  // less than it: the next block
            {0x80, 0x80, 0x40001F00, 0x40001F80},    // the whole size fits
        };
        for (int[] c : cases) {
            ClassImageWriter w = new ClassImageWriter();
            assertEquals(0x40000000, w.allocate("a", 0x1F00));
            assertEquals(c[2], w.reserve("b", c[0], c[1]), "start of " + Integer.toHexString(c[0]));
            assertEquals(c[3], w.limit(), "limit of " + Integer.toHexString(c[0]));
        }
    }

    @Test
    void onlyMethodsInMoreThanOnePieceAreKept() {
        ClassImageWriter w = new ClassImageWriter();
        MethodInfo whole = new MethodInfo();
        MethodInfo split = new MethodInfo();
        w.keepPieces(whole, new int[] {0x40000000, 0x40000100}, 1);
        w.keepPieces(split, new int[] {0x40001F00, 0x40002000, 0x40002000, 0x40002100, 0, 0}, 2);
        assertEquals(1, w.splitMethods().size());
        assertSame(split, w.splitMethods().get(0));
        assertArrayEquals(new int[] {0x40001F00, 0x40002000, 0x40002000, 0x40002100}, w.splitPieces().get(0));
    }
}

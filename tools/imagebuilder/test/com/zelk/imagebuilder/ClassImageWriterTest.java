/*
 * The class image's code writer: a library method's member entry holds one code size, so code
 * that fits a block never comes out in pieces, and a method that still does is named.
 */
package com.zelk.imagebuilder;

import static org.junit.jupiter.api.Assertions.*;

import org.junit.jupiter.api.Test;

class ClassImageWriterTest {
    @Test
    void codeThatFitsABlockStartsTheNextBlockRatherThanSplit() {
        ClassImageWriter w = new ClassImageWriter();
        assertEquals(0x40000000, w.allocate("a", 0x1F00));
        // 0x100 bytes are left: more than the minimum, less than the size.
        assertEquals(0x40002000, w.reserve("b", 0x200, 0x80));
        assertEquals(0x40002200, w.limit(), "all of it, in one piece");
        w.setPosition("b", 0x40002200);
        // Code larger than a block still continues behind a branch.
        assertEquals(0x40002200, w.reserve("c", 0x3000, 0x100));
        assertEquals(0x40004000, w.limit());
        assertTrue(w.splitMethods().isEmpty());
    }
}

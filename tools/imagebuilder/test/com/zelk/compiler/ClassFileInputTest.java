/*
 * Reading class-file bytes: big-endian values, reads past the end that yield zeros and
 * drive the remaining count negative, and ranges cut to the array.
 */
package com.zelk.compiler;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.api.Test;

class ClassFileInputTest {
    @Test
    void readsBigEndianAndCountsPastTheEnd() {
        byte[] b = {(byte) 0xca, (byte) 0xfe, (byte) 0xba, (byte) 0xbe, 1, 2, 3};
        ClassFileInput in = new ClassFileInput(b, 0, 100);
        assertEquals(7, in.remaining(), "a length past the array is cut");
        assertEquals(0xcafebabe, in.readU4());
        assertEquals(0x0102, in.readU2());
        assertEquals(3, in.readU1());
        assertTrue(!in.hasRemaining());
        assertEquals(0, in.readU2(), "past the end: zeros");
        assertEquals(-2, in.remaining());
        assertTrue(in.hasRemaining(), "a negative count still counts as remaining");
        ClassFileInput part = new ClassFileInput(b, 4, 2);
        byte[] two = new byte[2];
        part.readFully(two);
        assertEquals(2, two[1]);
        byte[] more = new byte[1];
        part.readFully(more);
        assertEquals(0, more[0], "nothing copied once the count is negative");
        assertEquals(-1, part.remaining());
    }
}

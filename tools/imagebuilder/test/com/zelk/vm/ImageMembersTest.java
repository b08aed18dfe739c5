/*
 * Member records made from an image class's member table, as the compiler reads library
 * classes on the device: methods first (keys, code, slot or none, code size), then fields
 * (instance offset, static address, inline constants of one and two words).
 */
package com.zelk.vm;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertSame;

import org.junit.jupiter.api.Test;

class ImageMembersTest {
    @Test
    void recordsFollowTheMemberTable() {
        ClassDescriptor c = new ClassDescriptor();
        c.memberCounts = (3 << 16) | 2;
        int[] words = {
            // run()V: slot 3, 0x40 bytes of code
            0x0001, (0xf00d << 16) | 0x0123, 0x10000, (0x40 << 16) | 3,
            // static helper: no slot
            0x0008, (0x2345 << 16) | 0x0456, 0x10040, 0xffff,
            // instance int field at 0x14
            0x0002, (10 << 16) | 0x0011, 0x14, 0,
            // long constant 0x0000000500000007
            0x01000018, (11 << 16) | 0x0012, 7, 5,
            // static reference field at a statics address
            0x0008, (16 << 16) | 0x0013, 0x7f001000, 0,
        };
        Object[] lists = ImageMembers.build(c, words);
        MethodInfo m = (MethodInfo) lists[0];
        assertSame(c, m.owner);
        assertEquals(0x0123, m.nameKey);
        assertEquals(0xf00d, m.signatureKey);
        assertEquals(0x10000, m.code);
        assertEquals(3, m.slot);
        assertEquals(0x40, m.maxLocals);
        MethodInfo h = m.next;
        assertEquals(MethodInfo.NO_SLOT, h.slot);
        assertEquals(0x2345, h.signatureKey);
        assertNull(h.next);
        FieldInfo f = (FieldInfo) lists[1];
        assertEquals(10, f.typeCode);
        assertEquals(0x14, f.offset);
        FieldInfo k = f.next;
        assertEquals(11, k.typeCode);
        assertEquals(5, k.value, "high word");
        assertEquals(7, k.valueLow, "low word");
        FieldInfo s = k.next;
        assertEquals(0x7f001000, s.offset);
        assertEquals(16, s.typeCode);
        assertNull(s.next);
    }

    @Test
    void noTableGivesNoRecords() {
        ClassDescriptor c = new ClassDescriptor();
        Object[] lists = ImageMembers.build(c, null);
        assertNull(lists[0]);
        assertNull(lists[1]);
    }
}

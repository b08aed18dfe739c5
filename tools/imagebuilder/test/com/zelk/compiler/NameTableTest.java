/*
 * The name tables: the hash and keys of the class image, the length encoding of entries,
 * the dynamic part's blocks, and the limits of both key forms, which must fail cleanly.
 */
package com.zelk.compiler;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.zelk.vm.NameTable;
import com.zelk.vm.VM;
import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.Test;

class NameTableTest {
    /** Names whose hash falls in the given bucket of a mask, made by search. */
    private static List<String> namesInBucket(int bucket, int mask, int count, boolean dynamic) {
        List<String> out = new ArrayList<>();
        for (int i = 0; out.size() < count; i++) {
            String s = "n" + i;
            byte[] b = NameTable.utf8(s);
            int h = NameTable.hash(b, 0, b.length);
            int where = dynamic ? NameTable.dynamicBlock(h) : h & mask;
            if (where == bucket) {
                out.add(s);
            }
        }
        return out;
    }

    @Test
    void specialMethodNamesHaveTheImageKeys() {
        VM.reset();
        assertEquals(0x1391, BytecodeCompiler.initKey());
        assertEquals(0x7549, BytecodeCompiler.clinitKey());
        assertEquals("<init>", Linkage.methodName(0x1391));
        NameTable t = NameTable.forMethodNames();
        assertEquals(0x272, NameTable.hash(NameTable.utf8("<init>"), 0, 6) & 0xfff);
        assertEquals(0x1391, t.intern("<init>", true));
    }

    @Test
    void entryLengthsAreBase128() {
        NameTable t = NameTable.forFieldNames();
        String n127 = "a".repeat(127);
        String n128 = "b".repeat(128);
        int k127 = t.intern(n127, true);
        int k128 = t.intern(n128, true);
        byte[] bucket127 = t.imageBucket(k127 >> 3);
        assertEquals((byte) 0xff, bucket127[0]);
        byte[] bucket128 = t.imageBucket(k128 >> 3);
        assertEquals(0x01, bucket128[0]);
        assertEquals((byte) 0x80, bucket128[1]);
        assertEquals(n127, t.getString(k127));
        assertEquals(n128, t.getString(k128));
        assertEquals(0, bucket128[bucket128.length - 1], "a bucket ends with 0");
        assertEquals(0, t.intern("absent", false), "lookup without adding");
        assertEquals(-1, t.getBytes(0x0009, null), "unknown key");
    }

    @Test
    void aFullImageBucketIsRefusedCleanly() {
        NameTable t = NameTable.forMethodNames();
        List<String> names = namesInBucket(5, 0xfff, 8, false);
        for (int i = 0; i < 7; i++) {
            assertEquals((5 << 3) | (i + 1), t.intern(names.get(i), true));
        }
        Error e = assertThrows(Error.class, () -> t.intern(names.get(7), true));
        assertTrue(e.getMessage().startsWith(NameTable.FULL_MESSAGE), e.getMessage());
        assertEquals((5 << 3) | 3, t.intern(names.get(2), false), "the others keep their keys");
        NameTable sigs = NameTable.forSignatures();
        List<String> sixteen = namesInBucket(9, 0x7ff, 16, false);
        for (int i = 0; i < 15; i++) {
            assertEquals((9 << 4) | (i + 1), sigs.intern(sixteen.get(i), true));
        }
        assertThrows(Error.class, () -> sigs.intern(sixteen.get(15), true));
    }

    @Test
    void dynamicNamesAvoidTheTopBlocksAndStopAtPosition255() {
        assertEquals(0x3a, NameTable.dynamicBlock(0x75), "low bits 0x75: shifted once");
        assertEquals(0x3f, NameTable.dynamicBlock(0x1ff), "0x7f, then 0xff >> 1 = 0x7f again, then 0x3f");
        for (int h = 0; h < 100000; h += 7) {
            int b = NameTable.dynamicBlock(h * 31 + 0x70);
            assertTrue(b < 0x70, "block " + b);
        }
        NameTable t = NameTable.forFieldNames();
        t.seal();
        List<String> names = namesInBucket(3, 0, 256, true);
        for (int i = 0; i < 255; i++) {
            int key = t.intern(names.get(i), true);
            assertEquals(0x8000 | (3 << 8) | (i + 1), key);
        }
        Error e = assertThrows(Error.class, () -> t.intern(names.get(255), true));
        assertTrue(e.getMessage().startsWith(NameTable.FULL_MESSAGE));
        assertEquals(names.get(254), t.getString(0x8000 | (3 << 8) | 255));
        t.clearDynamic();
        assertEquals(0, t.intern(names.get(0), false), "the dynamic part is forgotten");
    }

    @Test
    void imageNamesKeepTheirKeysAfterSealing() {
        NameTable t = NameTable.forMethodNames();
        int run = t.intern("run", true);
        t.seal();
        assertEquals(run, t.intern("run", true));
        int late = t.intern("lateName", true);
        assertTrue((late & 0x8000) != 0);
        assertArrayEquals(NameTable.utf8("lateName"), t.bytesOf(late));
    }
}

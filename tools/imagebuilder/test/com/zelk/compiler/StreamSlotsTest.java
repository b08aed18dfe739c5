/*
 * The virtual slots and field offsets of the internal stream classes, which compiled code and
 * the natives use by number: the compression streams override exactly the slots they should
 * and their finalisers follow the inherited slots.
 */
package com.zelk.compiler;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.FieldInfo;
import com.zelk.vm.MethodInfo;
import com.zelk.vm.VM;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

class StreamSlotsTest {
    @BeforeAll
    static void boot() throws Exception {
        Harness.bootLibrary();
    }

    /** The method name+desc declared in class c, or null. */
    private static MethodInfo declared(ClassDescriptor c, String name, String desc) {
        return MethodInfo.find(c, ConstantPool.internKey(VM.METHOD_NAMES, name), SignatureUtil.encode(desc));
    }

    /** The class, loaded. */
    private static ClassDescriptor cls(String name) {
        ClassDescriptor c = VM.loadClass(name, false);
        assertNotNull(c, name);
        return c;
    }

    /** Asserts the slot of a method of c and the class that declares the version c uses. */
    private static void slot(ClassDescriptor c, String name, String desc, int slot, String owner) {
        MethodInfo m = declared(cls(owner), name, desc);
        assertNotNull(m, owner + "." + name + desc);
        assertEquals(slot, m.slot, owner + "." + name + desc + " slot");
        if (!owner.equals(c.name)) {
            assertNull(declared(c, name, desc), c.name + " must not override " + name + desc);
        }
    }

    @Test
    void inflatingStreamSlots() {
        ClassDescriptor c = cls("com.zelk.io.InflatingInputStream");
        String self = c.name;
        slot(c, "read", "()I", 3, self);
        slot(c, "read", "([BII)I", 5, self);
        slot(c, "skip", "(J)J", 6, "java.io.InputStream");
        slot(c, "available", "()I", 7, "java.io.InputStream");
        slot(c, "close", "()V", 8, self);
        slot(c, "length", "()I", 12, "com.zelk.io.InputStreamBase");
        slot(c, "seek", "(I)V", 13, "com.zelk.io.InputStreamBase");
        slot(c, "position", "()I", 22, "com.zelk.io.InputStreamBase");
        slot(c, "finalize", "()V", 23, self);
        assertEquals(24, c.slotCount());
    }

    @Test
    void deflatingStreamSlots() {
        ClassDescriptor c = cls("com.zelk.io.DeflatingOutputStream");
        String self = c.name;
        slot(c, "write", "(I)V", 3, "com.zelk.io.OutputStreamBase");
        slot(c, "write", "([BII)V", 5, self);
        slot(c, "flush", "()V", 6, self);
        slot(c, "close", "()V", 7, self);
        slot(c, "size", "()I", 8, "com.zelk.io.OutputStreamBase");
        slot(c, "position", "()I", 9, self);
        slot(c, "seek", "(I)V", 10, "com.zelk.io.OutputStreamBase");
        slot(c, "setLength", "(I)V", 11, "com.zelk.io.OutputStreamBase");
        slot(c, "writeIntBE", "(I)V", 16, "com.zelk.io.OutputStreamBase");
        slot(c, "finalize", "()V", 17, self);
        assertEquals(18, c.slotCount());
    }

    @Test
    void nativeFieldsLieWhereTheLayoutTableSaysInDeclarationOrder() {
        String[] inflater = {"input", "inPos", "inEnd", "output", "outPos", "outEnd", "finished", "source",
            "inflater", "consumed", "produced"};
        int[] inflaterAt = {0x14, 0x18, 0x1c, 0x20, 0x24, 0x28, 0x2c, 0x30,
            com.zelk.imagebuilder.Layout.INFLATER_HANDLE, com.zelk.imagebuilder.Layout.INFLATER_CONSUMED,
            com.zelk.imagebuilder.Layout.INFLATER_PRODUCED};
        checkFields(cls("com.zelk.io.InflatingInputStream"), inflater, inflaterAt);
        String[] deflater = {"buffer", "target", "deflater", "consumed", "produced", "compressedCount"};
        int[] deflaterAt = {0x10, 0x14, com.zelk.imagebuilder.Layout.DEFLATER_HANDLE,
            com.zelk.imagebuilder.Layout.DEFLATER_CONSUMED, com.zelk.imagebuilder.Layout.DEFLATER_PRODUCED, 0x24};
        checkFields(cls("com.zelk.io.DeflatingOutputStream"), deflater, deflaterAt);
    }

    /** Asserts each named field of c (declared in c) at its offset. */
    private static void checkFields(ClassDescriptor c, String[] names, int[] offsets) {
        for (int i = 0; i < names.length; i++) {
            int key = ConstantPool.internKey(VM.FIELD_NAMES, names[i]);
            FieldInfo found = null;
            for (FieldInfo f = c.fields; f != null; f = f.next) {
                if (f.nameKey == key && !f.isStatic()) {
                    found = f;
                }
            }
            assertNotNull(found, c.name + "." + names[i]);
            assertEquals(offsets[i], found.offset, c.name + "." + names[i] + " offset");
        }
    }
}

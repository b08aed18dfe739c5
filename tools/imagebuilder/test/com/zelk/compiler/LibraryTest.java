/*
 * Every class of our own preverified class library parses, lays out, verifies and gets its
 * DispatchTable when the library is built as the class image.
 */
package com.zelk.compiler;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.VM;
import java.util.Map;
import org.junit.jupiter.api.Test;

class LibraryTest {
    @Test
    void everyLibraryClassLinksWithoutFailure() throws Exception {
        Harness.freshVm();
        Map<String, byte[]> lib = Harness.readClasses(Harness.classesJar());
        assertTrue(lib.size() >= 4, "the library jar holds classes");
        Map<String, ClassDescriptor> defined = Harness.defineAndLink(lib);
        assertEquals("[]", Harness.failures().toString());
        assertEquals("", Harness.output());
        for (ClassDescriptor c : defined.values()) {
            int expect = ClassDescriptor.LOADED | ClassDescriptor.LAID_OUT | ClassDescriptor.VERIFYING
                | ClassDescriptor.PREPARED | ClassDescriptor.FINISHED;
            assertEquals(expect, c.flags & expect, c.name + " passed every phase");
            assertTrue(c.size >= ClassLayout.HEADER_SIZE || c.isInterface(), c.name + " has its size");
            assertTrue(c.classNumber >= VM.FIRST_IMAGE_NUMBER, c.name + " has an image class number");
        }
        ClassDescriptor object = defined.get("java.lang.Object");
        assertEquals(0, object.depth());
        assertEquals(ClassLayout.HEADER_SIZE, object.size);
        ClassDescriptor string = defined.get("java.lang.String");
        assertEquals(1, string.depth());
        // value, offset, length and the intern link as words, then the interned and image bytes.
        assertEquals("[12, 16, 20, 24, 28, 29]", instanceFieldOffsets(string), "String field offsets");
        assertEquals(30, string.size, "String instance size");
        assertEquals("[12, 16]", instanceFieldOffsets(defined.get("java.lang.Throwable")), "backtrace, detailMessage");
        // Two links, the waiting and signalled bytes, the monitor, the two values, the six
        // words of the asynchronous-call context from 36: 60 bytes.
        ClassDescriptor event = defined.get("com.zelk.system.SignalEvent");
        assertEquals("[12, 16, 20, 21, 24, 28, 32, 36, 40, 44, 48, 52, 56]", instanceFieldOffsets(event));
        assertEquals(60, event.size, "SignalEvent instance size");
    }

    /** The offsets of the instance fields of c, in declaration order. */
    private static String instanceFieldOffsets(ClassDescriptor c) {
        java.util.List<Integer> offsets = new java.util.ArrayList<>();
        for (com.zelk.vm.FieldInfo f = c.fields; f != null; f = f.next) {
            if (!f.isStatic()) {
                offsets.add(f.offset);
            }
        }
        return offsets.toString();
    }
}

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
        assertEquals(ClassLayout.HEADER_SIZE + 12, string.size, "String has value, offset and count");
    }
}

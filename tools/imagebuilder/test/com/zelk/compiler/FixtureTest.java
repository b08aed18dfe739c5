/*
 * Classes compiled and preverified by the real pipeline (the fixture under
 * tools/imagebuilder/fixture) are defined on the device side of the host VM: every one
 * must lay out, verify and get its DispatchTable, with the results the code generator uses.
 */
package com.zelk.compiler;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.FieldInfo;
import com.zelk.vm.MethodInfo;
import com.zelk.vm.VM;
import java.nio.file.Paths;
import java.util.Map;
import org.junit.jupiter.api.Test;

class FixtureTest {
    private static MethodInfo method(ClassDescriptor c, String name) {
        int key = ConstantPool.internKey(VM.METHOD_NAMES, name);
        for (MethodInfo m = c.methods; m != null; m = m.next) {
            if (m.nameKey == key) {
                return m;
            }
        }
        throw new AssertionError(c.name + "." + name);
    }

    @Test
    void realCompilerOutputLinks() throws Exception {
        Harness.bootLibrary();
        Map<String, byte[]> classes = Harness.readClasses(
            Paths.get(System.getenv("ZELK_JAVA_DIR"), "suites", "compiler_fixture.jar"));
        assertTrue(classes.size() >= 8, "the fixture's classes: " + classes.keySet());
        Map<String, ClassDescriptor> c = Harness.defineAndLink(classes);
        assertEquals("", Harness.output());
        for (ClassDescriptor d : c.values()) {
            assertTrue((d.flags & ClassDescriptor.FINISHED) != 0, d.name);
            assertTrue(d.classNumber < 0, d.name);
        }
        ClassDescriptor flow = c.get("com.zelk.fixture.Flow");
        assertEquals(0, method(flow, "classify").flags & MethodInfo.CALLS_METHODS, "no call in classify");
        assertNotEquals(0, method(flow, "locked").flags & MethodInfo.CALLS_METHODS);
        assertNotEquals(0, method(flow, "guarded").flags & MethodInfo.HAS_HANDLERS);
        assertTrue(method(flow, "<clinit>").slot < 0);
        int constants = 0;
        for (FieldInfo f = flow.fields; f != null; f = f.next) {
            if ((f.flags & FieldInfo.CONSTANT_INLINE) != 0) {
                constants++;
            }
        }
        assertEquals(3, constants, "ANSWER, BIG and NAME are held inline");

        ClassDescriptor rect = c.get("com.zelk.fixture.Shapes$Rect");
        ClassDescriptor square = c.get("com.zelk.fixture.Shapes$Square");
        ClassDescriptor scaled = c.get("com.zelk.fixture.Shapes$Scaled");
        ClassDescriptor named = c.get("com.zelk.fixture.Shapes$Named");
        ClassDescriptor shape = c.get("com.zelk.fixture.Shapes$Shape");
        assertEquals(0, shape.dispatchTable, "abstract");
        DispatchTableLayout st = (DispatchTableLayout) VM.objectAt(square.dispatchTable);
        MethodInfo area = method(rect, "area");
        assertSame(area, st.slots[area.slot], "Square inherits Rect.area");
        DispatchTableLayout sc = (DispatchTableLayout) VM.objectAt(scaled.dispatchTable);
        assertSame(method(scaled, "area"), sc.slots[area.slot], "Scaled overrides it");
        assertSame(method(shape, "id"), sc.blockFor(named).methods[0], "the interface block names Shape.id");
        assertEquals(3, square.depth(), "Object > Shape > Rect > Square");
        assertSame(shape, st.ancestors[0]);
        ClassDescriptor anonymous = c.get("com.zelk.fixture.Shapes$1");
        assertSame(named, anonymous.interfaces[0]);
        assertTrue(((DispatchTableLayout) VM.objectAt(anonymous.dispatchTable)).blockFor(named).methods[0] != null);
    }
}

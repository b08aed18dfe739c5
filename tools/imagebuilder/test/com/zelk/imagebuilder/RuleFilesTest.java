/*
 * The rule files of the image builder: the table of natives, the listed-API rules and the
 * property file, with their refusals, and the files kept in the source tree.
 */
package com.zelk.imagebuilder;

import static org.junit.jupiter.api.Assertions.*;

import java.nio.file.Path;
import java.util.List;
import org.junit.jupiter.api.Test;

class RuleFilesTest {
    @Test
    void nativeTableReadsFormsAndSymbols() {
        NativeTable t = NativeTable.parse(List.of(
            "# comment", "", "a.B.m(I)V direct A_B_m", "  a.B.n([Ljava/lang/String;)Ljava/lang/Object;  stub  A_B_n  "), "t");
        assertEquals(NativeTable.Form.DIRECT, t.lookup("a.B.m(I)V").form);
        assertEquals("A_B_m", t.lookup("a.B.m(I)V").symbol);
        assertEquals(NativeTable.Form.STUB, t.lookup("a.B.n([Ljava/lang/String;)Ljava/lang/Object;").form);
        assertNull(t.lookup("a.B.m(J)V"));
    }

    @Test
    void nativeTableRefusesMalformedLines() {
        String[][] bad = {
            {"a.B.m(I)V direct", "expected"},
            {"a.B.m(I)V inline sym", "direct or stub"},
            {"a.B.m(I)V direct 9sym", "bad symbol"},
            {"m(I)V direct sym", "bad method"},
            {"a.B.m direct sym", "bad method"},
        };
        for (String[] c : bad) {
            IllegalArgumentException e = assertThrows(IllegalArgumentException.class,
                () -> NativeTable.parse(List.of(c[0]), "f"), c[0]);
            assertTrue(e.getMessage().startsWith("f:1: ") && e.getMessage().contains(c[1]), e.getMessage());
        }
        IllegalArgumentException twice = assertThrows(IllegalArgumentException.class,
            () -> NativeTable.parse(List.of("a.B.m()V direct x", "a.B.m()V stub y"), "f"));
        assertTrue(twice.getMessage().startsWith("f:2: native listed twice"), twice.getMessage());
    }

    @Test
    void apiRulesListClassesAndMembersByPatternLaterRulesWinning() {
        ApiRules r = ApiRules.parse(List.of(
            "+ java.lang.*", "+ javax.microedition.**", "- javax.microedition.lcdui.Hidden",
            "- java.lang.String#internalHelper", "+ java.lang.Thread#packageHook"), "r");
        Object[][] classes = {
            {"java.lang.String", 1, true},
            {"java.lang.ref.WeakReference", 1, false},
            {"javax.microedition.lcdui.Form", 1, true},
            {"javax.microedition.lcdui.Hidden", 1, false},
            {"java.lang.Helper", 0, false},
            {"com.zelk.Internal", 1, false},
        };
        for (Object[] c : classes) {
            assertEquals(c[2], r.isListedClass((String) c[0], (Integer) c[1]), (String) c[0]);
        }
        assertTrue(r.isListedMember("java.lang.String", "length", 0x0001));
        assertTrue(r.isListedMember("java.lang.String", "finalize", 0x0004));
        assertFalse(r.isListedMember("java.lang.String", "value", 0x0002));
        assertFalse(r.isListedMember("java.lang.String", "internalHelper", 0x0001));
        assertTrue(r.isListedMember("java.lang.Thread", "packageHook", 0));
        assertThrows(IllegalArgumentException.class, () -> ApiRules.parse(List.of("java.lang.*"), "r"));
        assertThrows(IllegalArgumentException.class, () -> ApiRules.parse(List.of("- java.*#x"), "r"));
    }

    @Test
    void sourceTreeFilesParse() throws Exception {
        NativeTable.read(Fixtures.source("tools/imagebuilder/natives.tbl"));
        ApiRules.read(Fixtures.source("tools/imagebuilder/api.rules"));
        List<String[]> p = Main.readProperties(Fixtures.source("tools/imagebuilder/properties.txt"));
        assertEquals(21, p.size(), "the built-in property table holds 21 pairs");
    }

    @Test
    void aTestImagesTableAddsToTheLibrarysAndMayNotRepeatIt() throws Exception {
        Path library = Fixtures.source("tools/imagebuilder/natives.tbl");
        Path tests = Fixtures.source("src/vmtests/natives.tbl");
        NativeTable both = NativeTable.read(List.of(library, tests));
        assertNotNull(both.lookup("java.lang.Object.hashCode()I"));
        assertNotNull(both.lookup("com.zelk.vmtests.EventQueueTest.postNative(I)V"));
        assertNull(NativeTable.read(library).lookup("com.zelk.vmtests.EventQueueTest.postNative(I)V"),
            "test natives stay out of the library's table");
        IllegalArgumentException e = assertThrows(IllegalArgumentException.class,
            () -> NativeTable.read(List.of(library, library)));
        assertTrue(e.getMessage().contains("native listed twice"), e.getMessage());
    }
}

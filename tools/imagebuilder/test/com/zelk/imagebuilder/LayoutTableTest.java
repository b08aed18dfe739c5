/*
 * The builder's layout table and the runtime's layout.h hold the same rows with the same
 * values in the same order, so the generated header can stand in for the hand-written one.
 */
package com.zelk.imagebuilder;

import static org.junit.jupiter.api.Assertions.*;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.FieldInfo;
import com.zelk.vm.NameTable;
import com.zelk.vm.VM;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.List;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import org.junit.jupiter.api.Test;

class LayoutTableTest {
    @Test
    void rowsMatchTheRuntimeLayoutTable() throws Exception {
        String text = Files.readString(Fixtures.source("base/src/vm/layout.h"));
        Matcher m = Pattern.compile("X\\((\\w+),\\s*([-0-9a-fx]+)\\)").matcher(text);
        List<String> runtime = new ArrayList<>();
        while (m.find()) {
            runtime.add(m.group(1) + "=" + Integer.decode(m.group(2)));
        }
        List<String> builder = new ArrayList<>();
        for (Layout.Row r : Layout.rows()) {
            builder.add(r.name + "=" + r.value);
        }
        assertFalse(runtime.isEmpty());
        assertEquals(runtime, builder);
    }

    @Test
    void builderHeaderWordsAvoidTheWordsTheRuntimeReads() {
        List<Integer> read = new ArrayList<>();
        for (Layout.Row r : Layout.rows()) {
            if (r.name.startsWith("HDR_") && !r.name.equals("HDR_SENTINEL")) {
                read.add(r.value);
            }
        }
        for (Layout.Row r : Layout.extraRows()) {
            if (!r.name.equals("HDR_SIZE")) {
                assertFalse(read.contains(r.value), r.name + " overlaps a header word the runtime reads");
            }
        }
    }

    @Test
    void generatedHeaderCarriesEveryRowAndClass() throws Exception {
        Main.Build b = Fixtures.library();
        for (Layout.Row r : Layout.rows()) {
            assertTrue(b.header.contains("X(" + r.name + ", " + r.value + ")"), r.name);
        }
        assertTrue(b.header.contains("X(java_lang_Object, 16, \"java.lang.Object\")"));
        assertTrue(b.header.contains("X(A_Ljava_lang_String, "));
        assertTrue(b.header.contains("kLockCount = " + b.result.lockCount + ";"));
    }

    @Test
    void fieldsTheRuntimeReadsMustStayWhereTheTableSays() throws Exception {
        Fixtures.buildLibrary();  // leaves the library's classes in the registry
        ClassDescriptor event = VM.loadClass("com.zelk.system.SignalEvent", false);
        NameTable names = VM.nameTable(VM.FIELD_NAMES);
        FieldInfo signalled = null;
        for (FieldInfo f = event.fields; f != null; f = f.next) {
            if ("signalled".equals(names.getString(f.nameKey))) {
                signalled = f;
            }
        }
        assertNotNull(signalled);
        List<String> errors = new ArrayList<>();
        Main.checkKnownLayouts(errors);
        assertEquals(List.of(), errors, "the library agrees with the table");
        // A field declared elsewhere (e.g. a new field before it).
        signalled.offset++;
        Main.checkKnownLayouts(errors);
        signalled.offset--;
        assertEquals(List.of("com.zelk.system.SignalEvent.signalled lies at offset 22, the runtime reads it at 21"), errors);
        // A renamed field: the runtime would read a word nobody declares.
        errors.clear();
        int key = signalled.nameKey;
        signalled.nameKey = names.intern("signalledRenamed", true);
        Main.checkKnownLayouts(errors);
        signalled.nameKey = key;
        assertEquals(List.of("com.zelk.system.SignalEvent at offset 21 declares none of the fields the runtime reads there"),
            errors);
    }

    @Test
    void classIdentifiersAreCIdentifiers() {
        String[][] cases = {
            {"java.lang.Object", "java_lang_Object"},
            {"[I", "A_I"},
            {"[[Ljava.lang.String;", "A_A_Ljava_lang_String"},
            {"int", "primitive_int"},
            {"a.B$C", "a_B_C"},
        };
        for (String[] c : cases) {
            assertEquals(c[1], HeaderWriter.identifier(c[0]));
        }
    }
}

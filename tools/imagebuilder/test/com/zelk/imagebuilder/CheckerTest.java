/*
 * The checker finds each kind of fault in an otherwise sound image: a pointer into the middle
 * of a record, a statics address outside the area, a name key that does not decode, a String
 * missing from its intern bucket, a class table element that is no class, and a call in
 * compiled code that no stack map covers.
 */
package com.zelk.imagebuilder;

import static org.junit.jupiter.api.Assertions.*;

import java.util.List;
import java.util.function.BiConsumer;
import org.junit.jupiter.api.Test;

class CheckerTest {
    /** A fresh, sound image of the library. */
    private static Main.Build fresh() throws Exception {
        Main.Build b = Fixtures.buildLibrary();
        assertEquals(List.of(), ImageChecker.check(b.result.data, b.result.staticsSize));
        return b;
    }

    /** The first record of a kind. */
    private static ImageData.Record first(ImageData d, String kind, String name) {
        return d.records().stream().filter(r -> r.kind.equals(kind) && (name == null || r.name.startsWith(name)))
            .findFirst().orElseThrow();
    }

    /** Appends a code record of the given words; the image's end pointers move with it. */
    private static int appendCode(ImageData d, int... words) {
        int oldEnd = d.size();
        int code = d.allocateRecord(4 * words.length, 32, "code", "test code");
        for (int i = 0; i < words.length; i++) {
            d.putWord(code + 4 * i, words[i]);
        }
        for (java.util.Map.Entry<Integer, ImageData.Reloc> e : new java.util.ArrayList<>(d.relocs().entrySet())) {
            if (e.getValue().target == ImageData.Target.IMAGE && e.getValue().addend == oldEnd) {
                d.putImageRef(e.getKey(), d.size());
            }
        }
        return code;
    }

    /** Applies a fault to a fresh image and expects a report containing the text. */
    private static void expectFault(String text, BiConsumer<ImageData, Main.Build> damage) throws Exception {
        Main.Build b = fresh();
        damage.accept(b.result.data, b);
        List<String> faults = ImageChecker.check(b.result.data, b.result.staticsSize);
        assertTrue(faults.stream().anyMatch(f -> f.contains(text)), "expected '" + text + "' in " + faults);
    }

    @Test
    void pointerIntoTheMiddleOfARecordLandsNowhere() throws Exception {
        expectFault("pointer lands nowhere", (d, b) -> {
            ImageData.Record c = first(d, "class", "java.lang.String");
            d.putImageRef(c.offset + Layout.CLASS_NAME, c.offset + 4);
        });
    }

    @Test
    void staticsAddressOutsideTheArea() throws Exception {
        expectFault("statics address outside", (d, b) ->
            d.putStaticsRef(first(d, "class", "java.lang.Object").offset + Layout.CLASS_INIT_STATE, b.result.staticsSize + 4));
    }

    @Test
    void memberNameKeyThatDoesNotDecode() throws Exception {
        expectFault("does not decode", (d, b) -> {
            int m = first(d, "class", "java.lang.Object").offset + Layout.CLASS_MEMBERS;
            d.putWord(m + Layout.MEMBER_KEYS, (d.word(m + Layout.MEMBER_KEYS) & 0xffff0000) | 0x7ff7);
        });
    }

    @Test
    void signatureKeyThatDoesNotDecode() throws Exception {
        expectFault("signature key", (d, b) -> {
            int m = first(d, "class", "java.lang.Object").offset + Layout.CLASS_MEMBERS;
            d.putWord(m + Layout.MEMBER_KEYS, (d.word(m + Layout.MEMBER_KEYS) & 0xffff) | 0x7ff70000);
        });
    }

    @Test
    void stringMissingFromTheInternTable() throws Exception {
        expectFault("is not in the intern table", (d, b) -> {
            int table = first(d, "String[]", "intern table").offset;
            for (int i = 0; i < ImageLayouter.INTERN_BUCKETS; i++) {
                if (d.reloc(table + Layout.ARRAY_DATA + 4 * i) != null) {
                    d.putWord(table + Layout.ARRAY_DATA + 4 * i, 0);
                    d.relocs().remove(table + Layout.ARRAY_DATA + 4 * i);
                    return;
                }
            }
        });
    }

    @Test
    void classTableElementThatIsNoClass() throws Exception {
        expectFault("not a class record", (d, b) -> {
            int table = first(d, "Class[]", "class table").offset;
            d.putImageRef(table + Layout.ARRAY_DATA, first(d, "String", null).offset);
        });
    }

    @Test
    void codePointerOutsideTheCode() throws Exception {
        expectFault("code address outside the code", (d, b) -> {
            int m = first(d, "class", "java.lang.Object").offset + Layout.CLASS_MEMBERS;
            d.putImageRef(m + Layout.MEMBER_VALUE, first(d, "String", null).offset);
        });
    }

    @Test
    void arrayHeaderThatNamesNoArrayClass() throws Exception {
        expectFault("header names no array class", (d, b) -> {
            int t = first(d, "String[]", "intern table").offset;
            d.putImageRef(t + Layout.OBJ_DISPATCH, d.reloc(first(d, "class", "java.lang.Object").offset
                + Layout.CLASS_DISPATCH).addend);
        });
    }

    @Test
    void callWithoutStackMapIsReported() throws Exception {
        expectFault("call not covered by a stack map", (d, b) -> {
            int code = appendCode(d, 0xe1a00000, 0xeb000000);
            int m = first(d, "class", "java.lang.Object").offset + Layout.CLASS_MEMBERS;
            d.putImageRef(m + Layout.MEMBER_VALUE, code);
            d.putWord(m + Layout.MEMBER_EXTRA, (8 << 16) | 0xffff);
        });
    }

    @Test
    void codeWithoutCallsNeedsNoStackMap() throws Exception {
        Main.Build b = fresh();
        ImageData d = b.result.data;
        int code = appendCode(d, 0xe1a00000, 0xe12fff1e);
        int m = first(d, "class", "java.lang.Object").offset + Layout.CLASS_MEMBERS;
        d.putImageRef(m + Layout.MEMBER_VALUE, code);
        d.putWord(m + Layout.MEMBER_EXTRA, (8 << 16) | 0xffff);
        assertEquals(List.of(), ImageChecker.check(d, b.result.staticsSize));
    }

    /** Fields are checked by their own width: the library's boolean and byte fields end its
     *  instances (the fresh image passes), while an int that would reach past the end fails. */
    @Test
    void wideFieldReachingPastTheInstance() throws Exception {
        expectFault("instance offset outside the instance", (d, b) -> {
            int c = first(d, "class", "java.lang.Integer").offset;
            int counts = d.word(c + Layout.CLASS_MEMBER_COUNTS);
            int m = c + Layout.CLASS_MEMBERS + Layout.MEMBER_SIZE * (counts & 0xffff);
            for (int i = 0; i < counts >>> 16; i++, m += Layout.MEMBER_SIZE) {
                boolean isStatic = (d.word(m + Layout.MEMBER_FLAGS) & 0x0008) != 0;
                if (!isStatic) {
                    d.putWord(m + Layout.MEMBER_VALUE, d.word(c + Layout.CLASS_INSTANCE_SIZE) - 2);
                    return;
                }
            }
            fail("java.lang.Integer has no instance field");
        });
    }
    /** A class marked finalizable without the compiler's link word: the word the runtime
     *  would link through lies under a field, or in the header when there is no field. */
    @Test
    void finalizableClassWithoutItsLinkWord() throws Exception {
        String[][] cases = {
            {"java.lang.Integer", "finalization link word at 12 under a field"},
            {"java.lang.Object", "finalization link word at 8 outside the instance"},
            {"java.lang.Integer", "finalizable without the finalization interface block"},
        };
        for (String[] k : cases) {
            expectFault(k[1], (d, b) -> {
                int c = first(d, "class", k[0]).offset;
                d.putWord(c + Layout.CLASS_FLAGS, d.word(c + Layout.CLASS_FLAGS) | com.zelk.vm.ClassDescriptor.FINALIZABLE);
            });
        }
    }
}

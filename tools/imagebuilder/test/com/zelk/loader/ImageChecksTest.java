/*
 * Forged code images the loader's checks once let through although the runtime follows their
 * records without checks of its own (found by the code-image fuzz run): each must be refused,
 * and the intact image they are made from must pass.
 */
package com.zelk.loader;

import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.zelk.compiler.ImageBuilder;
import java.util.Random;
import org.junit.jupiter.api.Test;

class ImageChecksTest {
    private static final int BASE = ImageBuilder.CODE_BASE;

    /** A three-block image of the fuzz run's seed whose defined class has the given records. */
    private static CodeImageFuzz.Image image(int[] defined) throws Exception {
        return image(defined, BASE + BLOCK + 0x40, CodeImageFuzz.TABLE_WORDS);
    }

    /** Bytes of a block. */
    private static final int BLOCK = ImageBuilder.BLOCK_SIZE;

    /** The image with its stack-map table's code start and further words given. */
    private static CodeImageFuzz.Image image(int[] defined, int codeStart, int[] table) throws Exception {
        CodeImageFuzz.Builder b = new CodeImageFuzz.Builder();
        Random r = new Random(5);
        b.allocatePrimitiveStatics(null, 64);
        b.allocateReferenceStatics(null, 8);
        for (int k = 0; k < 3; k++) {
            int start = b.reserve("case", ImageBuilder.BLOCK_SIZE, -1);
            int end = start + (k == 2 ? 0x400 : 0x1800);
            for (int site = start; site < end; site += 4) {
                b.writeInt(site, r.nextInt());
            }
            b.writeSymbolRef(start + 8, 0);
            if (k == 0) {
                CodeImageFuzz.writeTable(b, codeStart, table);
            }
            b.setPosition("case", end);
        }
        return new CodeImageFuzz.Image(b.body(), CodeImageFuzz.tail(r, b, defined));
    }

    /** The seed's defined-class records with one of them replaced. */
    private static int[] with(int index, int value) {
        int[] d = CodeImageFuzz.DEFINED.clone();
        d[index] = value;
        return d;
    }

    @Test
    void intactImagePasses() throws Exception {
        assertNull(CodeImageFuzz.check(image(CodeImageFuzz.DEFINED)));
    }

    @Test
    void recordsOutsideTheBlocksCodeAreRefused() throws Exception {
        Object[][] cases = {
            {"slots of the dispatch table past its block", with(1, 39171 << 16 | 1)},
            {"dispatch table whose size word lies before its block", with(0, BASE + 0x2000)},
            {"dispatch table past the block's used bytes", with(0, BASE + 0x17F8)},
            {"constructor at an odd address", with(2, BASE + 0x301)},
            {"constructor past the last block's used bytes", with(2, BASE + 0x4400)},
            {"method code at an unaligned address", with(3, BASE + 0x401)},
            {"method code in the unused end of a block", with(3, BASE + 0x1FFC)},
        };
        for (Object[] c : cases) {
            CodeImageFuzz.Image forged = image((int[]) c[1]);
            ImageFormatException e = assertThrows(ImageFormatException.class,
                () -> new CodeImageFuzz.Checks().run(forged.tail, forged.body), (String) c[0]);
            assertTrue(e.getMessage().contains("z.Defined"), c[0] + ": " + e.getMessage());
        }
    }

    /** The seed's table words with one of them replaced. */
    private static int[] table(int index, int value) {
        int[] t = CodeImageFuzz.TABLE_WORDS.clone();
        t[index] = value;
        return t;
    }

    @Test
    void stackMapTablesThatCoverNoBlocksCodeAreRefused() throws Exception {
        // The collector looks call sites up by these ranges: one that reaches past a block's
        // used bytes, or a chain the loader does not follow, is refused before registration.
        Object[][] cases = {
            {"code past the block's used bytes", BASE + BLOCK + 0x40, table(1, 0x17C4)},
            {"code of a block's unused end", BASE + 2 * BLOCK + 0x500, CodeImageFuzz.TABLE_WORDS},
            {"code size wrapping around", BASE + BLOCK + 0x40, table(1, 0xFFFFFFF0)},
            {"chained table", BASE + BLOCK + 0x40, table(0, 0x40)},
        };
        for (Object[] c : cases) {
            String refusal = CodeImageFuzz.check(image(CodeImageFuzz.DEFINED, (Integer) c[1], (int[]) c[2]));
            assertTrue(refusal != null && refusal.contains("stack map table"), c[0] + ": " + refusal);
        }
        assertNull(CodeImageFuzz.check(image(CodeImageFuzz.DEFINED, BASE + BLOCK + 0x40, table(1, 0x17C0))),
            "code up to the block's used end");
    }
}

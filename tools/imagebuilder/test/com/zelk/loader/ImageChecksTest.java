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
}

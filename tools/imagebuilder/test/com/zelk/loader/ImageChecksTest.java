/*
 * Forged code images the loader's checks once let through although the runtime follows their
 * records without checks of its own (found by the code-image fuzz run): each must be refused,
 * and the intact image they are made from must pass.
 */
package com.zelk.loader;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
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

    /** The pieces as the tail holds them: big-endian (start, end) words. */
    private static byte[] words(int... pieces) {
        byte[] b = new byte[4 * pieces.length];
        for (int i = 0; i < pieces.length; i++) {
            b[4 * i] = (byte) (pieces[i] >>> 24);
            b[4 * i + 1] = (byte) (pieces[i] >>> 16);
            b[4 * i + 2] = (byte) (pieces[i] >>> 8);
            b[4 * i + 3] = (byte) pieces[i];
        }
        return b;
    }

    @Test
    void methodPiecesAreReadByTheirRule() throws Exception {
        // The loader of a three-block image reads a method's pieces as the writer keeps them:
        // any number, several in one block, ascending without overlap.
        Object[][] cases = {
            {"one piece", true, new int[] {BASE + 0x100, BASE + 0x400}},
            {"many in one block", true, new int[] {BASE + 0x100, BASE + 0x400, BASE + 0x400, BASE + 0x800,
                BASE + 0x900, BASE + 0xA00, BASE + 0xA80, BASE + 0x1000, BASE + 0x1100, BASE + 0x1200}},
            {"several blocks, several pieces in each", true, new int[] {BASE + 0x1F00, BASE + 0x1F80,
                BASE + 0x1F80, BASE + 0x2000, BASE + 0x2000, BASE + 0x2100, BASE + 0x2180, BASE + 0x2400,
                BASE + 0x4000, BASE + 0x4004}},
            {"overlapping", false, new int[] {BASE + 0x100, BASE + 0x400, BASE + 0x3FC, BASE + 0x800}},
            {"descending", false, new int[] {BASE + 0x2100, BASE + 0x2200, BASE + 0x100, BASE + 0x200}},
            {"spanning blocks", false, new int[] {BASE + 0x1F00, BASE + 0x2100}},
            {"past the image's blocks", false, new int[] {BASE + 0x100, BASE + 0x200, BASE + 0x6000, BASE + 0x6100}},
            {"empty", false, new int[] {BASE + 0x100, BASE + 0x100}},
        };
        for (Object[] c : cases) {
            int[] p = (int[]) c[2];
            CodeImageFuzz.Checks checks = new CodeImageFuzz.Checks();
            checks.blockCount = 3;
            byte[] b = words(p);
            ImageChecks.Cursor cursor = new ImageChecks.Cursor(b, 0, b.length);
            if ((Boolean) c[1]) {
                assertArrayEquals(p, checks.readPieces(cursor, p.length / 2, p[0]), (String) c[0]);
            } else {
                assertThrows(ImageFormatException.class, () -> checks.readPieces(cursor, p.length / 2, p[0]),
                    (String) c[0]);
            }
        }
        CodeImageFuzz.Checks checks = new CodeImageFuzz.Checks();
        checks.blockCount = 3;
        byte[] b = words(BASE + 0x100, BASE + 0x200);
        ImageFormatException e = assertThrows(ImageFormatException.class,
            () -> checks.readPieces(new ImageChecks.Cursor(b, 0, b.length), 1, BASE + 0x104));
        assertTrue(e.getMessage().contains("do not start at its code"), e.getMessage());
    }

    @Test
    void aMethodPiecePastItsBlocksUsedBytesIsRefused() throws Exception {
        // The seed's ranged method continues at the start of the last block, which uses 0x400
        // bytes: a piece up to that end passes, one beyond it would claim bytes of no code.
        assertNull(CodeImageFuzz.check(piecesImage(BASE + 2 * BLOCK + 0x400)));
        String refusal = CodeImageFuzz.check(piecesImage(BASE + 2 * BLOCK + 0x404));
        assertTrue(refusal != null && refusal.contains("outside its block's code"), refusal);
    }

    /** The seed image whose ranged method's last piece ends at end. */
    private static CodeImageFuzz.Image piecesImage(int end) throws Exception {
        CodeImageFuzz.lastPieceEnd = end;
        try {
            return image(CodeImageFuzz.DEFINED);
        } finally {
            CodeImageFuzz.lastPieceEnd = 0;
        }
    }

    @Test
    void anImageJustWrittenIsCheckedWithoutPlacingIt() throws Exception {
        // Every chain walked and every table head checked with the blocks at their own image
        // addresses, where external branches are out of reach: reach is not judged.
        CodeImageFuzz.Image intact = image(CodeImageFuzz.DEFINED);
        CodeImageFuzz.Checks c = new CodeImageFuzz.Checks();
        c.parseTail(intact.tail, 0, intact.tail.length);
        c.scanGroups(new java.io.DataInputStream(new java.io.ByteArrayInputStream(intact.body)));
        c.relocateUnplaced(new java.io.DataInputStream(new java.io.ByteArrayInputStream(intact.body)));
        assertEquals(0, c.placed, "no block is placed");
        CodeImageFuzz.Image forged = image(CodeImageFuzz.DEFINED, BASE + BLOCK + 0x40, table(1, 0x17C4));
        CodeImageFuzz.Checks f = new CodeImageFuzz.Checks();
        f.parseTail(forged.tail, 0, forged.tail.length);
        f.scanGroups(new java.io.DataInputStream(new java.io.ByteArrayInputStream(forged.body)));
        ImageFormatException e = assertThrows(ImageFormatException.class,
            () -> f.relocateUnplaced(new java.io.DataInputStream(new java.io.ByteArrayInputStream(forged.body))));
        assertTrue(e.getMessage().contains("stack map table"), e.getMessage());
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

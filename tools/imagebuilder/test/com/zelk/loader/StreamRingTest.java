/*
 * The stream image builder's ring against the loader's relocation: an image of many more
 * blocks than the ring, written as its blocks leave, whose words refer to code anywhere in
 * the image (before and after them, across groups), outside it, to statics and to symbols,
 * some fixups later overwritten by plain words, must come out of the loader's relocation with
 * every word holding exactly what it refers to where the blocks landed. Groups hold at most
 * four blocks, and the builder never keeps more than its eight. Most groups end with a full
 * block whose last word, the group's last, is a fixup (each kind in turn), so that a fixup
 * there is written like any other.
 */
package com.zelk.loader;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.zelk.compiler.ImageBuilder;
import com.zelk.compiler.StreamImageBuilder;
import java.util.ArrayList;
import java.util.List;
import java.util.Random;
import org.junit.jupiter.api.Test;

class StreamRingTest {
    private static final int BASE = ImageBuilder.CODE_BASE;
    private static final int BLOCK = ImageBuilder.BLOCK_SIZE;
    private static final int BLOCKS = 27;
    private static final int GROUP = StreamImageBuilder.GROUP_BLOCKS;
    private static final int PRIMITIVE = CodeImageFuzz.PRIMITIVE_BASE;
    private static final int REFERENCE = CodeImageFuzz.REFERENCE_BASE;

    /** What a site must hold once relocated. */
    private static final class Site {
        final int address;
        final int kind;
        final int value;
        final int branchKind;

        Site(int address, int kind, int value, int branchKind) {
            this.address = address;
            this.kind = kind;
            this.value = value;
            this.branchKind = branchKind;
        }
    }

    private static final int PLAIN = 0;
    private static final int CODE = 1;
    private static final int BRANCH = 2;
    private static final int EXTERNAL = 3;
    private static final int STATIC = 4;
    private static final int SYMBOL = 5;

    @Test
    void everyWordIsRelocatedAcrossTheRing() throws Exception {
        Random r = new Random(11);
        CodeImageFuzz.Builder b = new CodeImageFuzz.Builder();
        b.allocatePrimitiveStatics(null, 64);
        b.allocateReferenceStatics(null, 8);
        int imageEnd = BASE + BLOCKS * BLOCK;
        List<Site> sites = new ArrayList<>();
        int mostBlocksHeld = 0;
        int fullGroupEnds = 0;
        for (int k = 0; k < BLOCKS; k++) {
            // The last block of a group (the group of blocks 4 to 7 aside, and the image's
            // last block) is full, and the group's last word a fixup.
            boolean full = k % GROUP == GROUP - 1 && k != 2 * GROUP - 1 && k != BLOCKS - 1;
            int size = k == BLOCKS - 1 ? 4 * 300 : full ? BLOCK : BLOCK - 4 * (1 + r.nextInt(100));
            int start = b.reserve("ring", BLOCK, -1);
            assertEquals(BASE + k * BLOCK, start, "block " + k + " starts where it should");
            int end = start + size;
            for (int site = start; site < end; site += 4) {
                int what = full && site == end - 4 ? fullGroupEnds++ % 5 : r.nextInt(7);
                int target = BASE + 4 * r.nextInt((imageEnd - BASE) / 4 - 1);
                int kind = r.nextInt(32);
                if (what == 0) {
                    b.writeCodeAddress(site, target, 0);
                    sites.add(new Site(site, CODE, target, 0));
                } else if (what == 1) {
                    b.writeBranch(site, encode(site, target, kind), 0);
                    sites.add(new Site(site, BRANCH, target, kind));
                } else if (what == 2) {
                    int outside = CodeImageFuzz.EXTERNAL_CODE + 4 * r.nextInt(0x10000);
                    b.writeBranch(site, encode(site, outside, kind), 1);
                    sites.add(new Site(site, EXTERNAL, outside, kind));
                } else if (what == 3) {
                    boolean primitive = r.nextBoolean();
                    int offset = primitive ? 4 * r.nextInt(16) : 4 * r.nextInt(8);
                    b.writeStaticAddress(site, (primitive ? ImageBuilder.PRIMITIVE_STATICS : ImageBuilder.REFERENCE_STATICS)
                            + offset);
                    sites.add(new Site(site, STATIC, (primitive ? PRIMITIVE : REFERENCE) + offset, 0));
                } else if (what == 4) {
                    int serial = b.writeSymbolRef(site, b.symbolCount() > 0 && r.nextBoolean()
                            ? 1 + r.nextInt(b.symbolCount()) : 0);
                    sites.add(new Site(site, SYMBOL, serial, 0));
                } else {
                    int v = r.nextInt();
                    b.writeInt(site, v);
                    sites.add(new Site(site, PLAIN, v, 0));
                }
                if (r.nextInt(50) == 0 && site - start >= 64) {
                    // A plain word over an earlier fixup of this block takes it out of its chain.
                    int back = site - 4 * (1 + r.nextInt(16));
                    int v = r.nextInt();
                    b.writeInt(back, v);
                    sites.set(sites.size() - 1 - (site - back) / 4, new Site(back, PLAIN, v, 0));
                }
            }
            b.setPosition("ring", end);
            assertEquals(0, b.writtenBlocks() % GROUP, "blocks leave in whole groups");
            int held = k + 1 - b.writtenBlocks();
            mostBlocksHeld = Math.max(mostBlocksHeld, held);
        }
        assertTrue(mostBlocksHeld <= StreamImageBuilder.RING_BLOCKS, "at most eight blocks held: " + mostBlocksHeld);
        assertTrue(b.writtenBlocks() >= BLOCKS - StreamImageBuilder.RING_BLOCKS, "blocks left as the image grew");
        assertEquals(5, fullGroupEnds, "groups ending with a fixup in their last word, one of each kind");
        byte[] body = b.body();
        RingLoader l = new RingLoader();
        l.run(CodeImageFuzz.tail(r, b, CodeImageFuzz.DEFINED), body);
        assertEquals(BLOCKS, l.blockCount);
        for (Site s : sites) {
            int expected;
            switch (s.kind) {
                case CODE:
                    expected = l.memory(s.value);
                    break;
                case BRANCH:
                    expected = ImageBuilder.encodeBranch(l.memory(s.address), l.memory(s.value), s.branchKind);
                    break;
                case EXTERNAL:
                    expected = ImageBuilder.encodeBranch(l.memory(s.address), s.value, s.branchKind);
                    break;
                case SYMBOL:
                    expected = l.symbols[s.value];
                    break;
                default:
                    expected = s.value;
                    break;
            }
            assertEquals(expected, l.word(s.address), "kind " + s.kind + " at " + Integer.toHexString(s.address));
        }
    }

    /** A branch instruction of kind (condition << 1 | link) from site to target. */
    private static int encode(int site, int target, int kind) {
        return (kind >>> 1) << 28 | 0x0A000000 | (kind & 1) << 24 | (((target - site - 8) >> 2) & 0x00FFFFFF);
    }
}

/*
 * The in-memory code space over stand-in blocks: where reservations land (shared blocks,
 * what is left of a block, new blocks, areas of their own beyond a block), refusals, the
 * used size that may never shrink, and the per-block stack-map tables written when the code
 * is finished.
 */
package com.zelk.compiler;

import static org.junit.jupiter.api.Assertions.*;

import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

class MemoryCodeSpaceTest {
    /** Blocks from the stand-in heap, at most max of them. */
    static final class FakeBlocks implements CodeBlockSource {
        final WriterTest.FakeHeap heap;
        final List<byte[]> taken = new ArrayList<>();
        int max = Integer.MAX_VALUE;

        FakeBlocks(WriterTest.FakeHeap heap) {
            this.heap = heap;
        }

        public byte[] takeBlock(int size) {
            if (taken.size() == max) {
                return null;
            }
            byte[] b = heap.newCodeBytes(size);
            taken.add(b);
            return b;
        }
    }

    private WriterTest.FakeHeap heap;
    private FakeBlocks blocks;
    private MemoryCodeSpace space;

    @BeforeEach
    void makeSpace() {
        heap = new WriterTest.FakeHeap();
        CodeWriter.setHeap(heap);
        blocks = new FakeBlocks(heap);
        space = new MemoryCodeSpace(blocks);
    }

    /** The code heap is a static of the writer: later tests must not find this test's fake. */
    @AfterEach
    void forgetHeap() {
        CodeWriter.setHeap(null);
    }

    @Test
    void smallRequestsShareABlockFromTheNextWord() {
        int a = space.allocate("first", 10);
        int b = space.reserve("second", 100, 100);
        assertEquals(a + 12, b, "the second starts at the first's used end rounded up to 4");
        assertEquals(b + 100, space.limit());
        space.setPosition("second", b + 40);
        assertEquals(List.of(8192), heap.sizes, "one block for both");
        assertEquals(52, space.usedBytes(0));
        assertEquals(b + 40, space.position());
    }

    @Test
    void reservationsTakeTheFirstFitThenWhatIsLeftThenANewBlock() {
        int s0 = space.reserve("m", 8000, 8000);
        space.setPosition("m", s0 + 8000);
        // 192 bytes left: enough for the 128 that must fit of a 1000-byte request.
        assertEquals(s0 + 8000, space.reserve("n", 1000, 128));
        assertEquals(s0 + 8192, space.limit(), "the rest of the block, not the whole request");
        space.setPosition("n", s0 + 8100);
        // 92 bytes left: too few, so a new block grants the whole request.
        int s1 = space.reserve("o", 1000, 128);
        assertEquals(2, space.blockCount());
        assertEquals(space.blockStart(1), s1);
        assertEquals(s1 + 1000, space.limit());
        space.setPosition("o", s1 + 1000);
        // A small request goes to the first block where it fits whole.
        assertEquals(s0 + 8100, space.reserve("p", 60, 60));
        space.setPosition("p", s0 + 8160);
        // No block has 7192 bytes free: the one with the most free bytes grants them all.
        assertEquals(s1 + 1000, space.reserve("q", 7193, 100));
        assertEquals(s1 + 8192, space.limit());
    }

    @Test
    void aPartThatMustFitBeyondABlockGetsAnAreaOfItsOwn() {
        int t = space.allocate("table", 9000);
        assertEquals(List.of(9000), heap.sizes);
        assertEquals(12288, space.blockSize(0), "a large area is rounded up to whole pages");
        assertEquals(9000, space.usedBytes(0));
        assertEquals(space.blockStart(0), t);
        // A large request whose minimum fits a block is block-limited instead.
        int m = space.reserve("m", 20000, 8000);
        assertEquals(List.of(9000, 8192), heap.sizes);
        assertEquals(m + 8192, space.limit());
        space.setPosition("m", m + 8192);
        int big = space.reserve("big", 20000, 9000);
        assertEquals(List.of(9000, 8192, 20000), heap.sizes);
        assertEquals(big + 20000, space.limit());
    }

    @Test
    void aRefusedBlockIsCodeSpaceErrorAndNothingIsHalfMade() {
        blocks.max = 1;
        int a = space.reserve("m", 8100, 8100);
        space.setPosition("m", a + 8100);
        CodeSpaceError e = assertThrows(CodeSpaceError.class, () -> space.reserve("n", 1000, 200));
        assertTrue(e instanceof OutOfMemoryError);
        assertEquals(1, space.blockCount());
        assertEquals(0, space.limit(), "no reservation is open after a refusal");
        // What still fits is still handed out.
        assertEquals(a + 8100, space.reserve("o", 90, 90));
    }

    @Test
    void usedSizeNeverDecreases() {
        int a = space.reserve("m", 200, 200);
        space.setPosition("m", a + 100);
        assertEquals(a + 100, space.reserve("n", 200, 200));
        Error e = assertThrows(Error.class, () -> space.setPosition("n", a + 50));
        assertEquals("code block usage must never decrease.\n - before: 100\n - after: 50", e.getMessage());
        assertThrows(Error.class, () -> space.writeInt(a + 8192, 0), "no write outside the blocks");
    }

    @Test
    void onlyUsedBytesAndTheOpenReservationAreWritten() {
        int a = space.reserve("m", 64, 64);
        space.writeInt(a + 60, 1);
        Error e = assertThrows(Error.class, () -> space.writeInt(a + 64, 2));
        assertTrue(e.getMessage().startsWith("write beyond the granted code"));
        space.setPosition("m", a + 32);
        space.writeShort(a + 30, 3);
        assertThrows(Error.class, () -> space.writeByte(a + 32, 4), "past the used end once closed");
        assertEquals(1, space.readInt(a + 60), "a word written inside the reservation stays");
    }

    @Test
    void eachBlockGetsATableCoveringItsCodeWhenFinished() {
        int a = space.reserve("m", 8192, 128);
        space.recordStackMapWords(a + 8, 1);
        space.recordCallSite(a + 40, new int[] {0, 1}, 2);
        space.setPosition("m", a + 8000);
        int b = space.reserve("m", 500, 300);
        assertEquals(space.blockStart(1), b, "192 bytes left are too few for 300");
        space.recordStackMapWords(b + 4, 3);
        space.setPosition("m", b + 64);
        assertEquals(0, heap.tables.size(), "tables wait for the end of the code");
        space.finishCode();
        assertEquals(2, heap.tables.size());
        StackMapDecoder first = new StackMapDecoder(bytes(heap.tables.get(0), 64));
        assertEquals(a + 8, first.codeStart);
        assertEquals(8000 - 8, first.covered, "closed at the block's used end");
        assertArrayEquals(new int[] {1, 0}, first.lookup(a + 8));
        assertArrayEquals(new int[] {0, 1}, first.lookup(a + 7996));
        StackMapDecoder second = new StackMapDecoder(bytes(heap.tables.get(1), 32));
        assertEquals(b + 4, second.codeStart);
        assertEquals(60, second.covered);
        assertArrayEquals(new int[] {3}, second.lookup(b + 60));
        for (int t : heap.tables) {
            assertFalse(first.covers(t) || second.covers(t), "a table lies outside the code it covers");
        }
        // Both blocks' used bytes (tables included) were flushed; a later patch flushes itself.
        assertEquals(space.usedBytes(0) + space.usedBytes(1), heap.flushedBytes);
        space.writeInt(a + 8, 0xE1A00000);
        assertEquals(space.usedBytes(0) + space.usedBytes(1) + 4, heap.flushedBytes);
        assertEquals(0xE1A00000, space.readInt(a + 8));
    }

    /** n bytes at address t of the stand-in heap's blocks. */
    private byte[] bytes(int t, int n) {
        for (Map.Entry<Object, Integer> e : heap.addresses.entrySet()) {
            if (e.getKey() instanceof byte[] b && t >= e.getValue() && t < e.getValue() + b.length) {
                byte[] out = new byte[n];
                System.arraycopy(b, t - e.getValue(), out, 0, Math.min(n, b.length - (t - e.getValue())));
                return out;
            }
        }
        throw new AssertionError("no block at " + Integer.toHexString(t));
    }
}

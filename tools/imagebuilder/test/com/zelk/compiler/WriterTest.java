/*
 * The plain code writer over a stand-in heap (buffers, symbols, data sizes, installation
 * and its stack-map table) and the image builder's own operations: statics areas and their
 * limits, reservations that never cross a block, block stack-map tables, references to
 * objects of the class image and to loaded classes.
 */
package com.zelk.compiler;

import static org.junit.jupiter.api.Assertions.*;

import java.util.ArrayList;
import java.util.IdentityHashMap;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;

class WriterTest {
    /** The code heap is a static of the writer: later tests must not find this test's fake. */
    @AfterEach
    void forgetHeap() {
        CodeWriter.setHeap(null);
    }
    /**
     * Makes a fake heap and the writer sink builds over it the compiler's current writer, with
     * the back end of the image's entries (and code ranges when the writer is memory); returns
     * the heap.
     */
    static FakeHeap installArmSink(java.util.function.Function<FakeHeap, CodeWriter> sink) {
        FakeHeap heap = new FakeHeap();
        CodeWriter.setHeap(heap);
        CodeWriter writer = sink.apply(heap);
        CodeWriter.setCurrent(writer);
        if (writer instanceof MemoryCodeSpace) {
            BytecodeCompiler.setOptions(BytecodeCompiler.OPTION_CODE_RANGES);
        }
        BytecodeCompiler.setBackEnd(new ArmCodeGenerator(DiffImage.entryTable()));
        return heap;
    }

    /** A heap that hands out addresses for arrays and records what the writer asks of it. */
    static final class FakeHeap implements CodeHeap {
        final Map<Object, Integer> addresses = new IdentityHashMap<>();
        final List<Integer> sizes = new ArrayList<>();
        final List<Object> installedOwners = new ArrayList<>();
        final List<Integer> tables = new ArrayList<>();
        int flushedBytes;
        int next = 0x10000;
        boolean moveOnShrink;

        public byte[] newPinnedBytes(int length) {
            byte[] b = new byte[length];
            addresses.put(b, next + 16);
            next += length + 32;
            sizes.add(length);
            return b;
        }

        /** As the device's heap: whole pages of code from CODE_INDEX on, starting a page. */
        public byte[] newCodeBytes(int codeBytes) {
            int page = CodeHeap.CODE_PAGE;
            byte[] b = new byte[CodeHeap.CODE_INDEX + (codeBytes + page - 1) / page * page];
            int code = (next + 32 + page - 1) / page * page;
            addresses.put(b, code - CodeHeap.CODE_INDEX);
            next = code + b.length;
            sizes.add(codeBytes);
            return b;
        }

        public int dataAddress(Object array) {
            return addresses.get(array);
        }

        public int addressOf(Object object) {
            return addresses.computeIfAbsent(object, o -> (next += 32));
        }

        public byte[] shrink(byte[] array, int length) {
            return moveOnShrink ? new byte[length] : array;
        }

        public void flushInstructionCache(int address, int length) {
            flushedBytes += length;
        }

        public void installCodeArray(Object owner, byte[] code) {
            installedOwners.add(owner);
        }

        public void registerStackMapTable(int address) {
            tables.add(address);
        }

        public int allocateStatics(Object classInfo, int size, boolean references) {
            return references ? 0x7000 : 0x6000;
        }
    }

    @Test
    void plainWriterBuffersAreAtLeast16000Bytes() {
        FakeHeap heap = new FakeHeap();
        CodeWriter.setHeap(heap);
        CodeWriter w = new CodeWriter();
        int a = w.reserve("m", 100, 100);
        assertEquals(List.of(16000), heap.sizes);
        assertEquals(heap.dataAddress(w.buffer) + CodeHeap.CODE_INDEX, a);
        w.setPosition("m", a + 10);
        assertEquals(a + 12, w.position(), "positions are rounded up to words");
        int b = w.reserve("m2", 20000, 20000);
        assertEquals(List.of(16000, 20000), heap.sizes);
        assertEquals(List.of("m"), heap.installedOwners, "the full buffer is installed first");
        assertEquals(12, heap.flushedBytes);
        assertNotEquals(a, b);
        heap.moveOnShrink = true;
        Error e = assertThrows(Error.class, w::finishCode);
        assertTrue(e.getMessage().contains("trimmed"));
    }

    @Test
    void symbolTableGrowsToFourTimesTheSerial() {
        CodeWriter w = new CodeWriter();
        w.symbolValues = new int[] {7, 8};
        w.setSymbolValue(3, 99);
        assertEquals(12, w.symbolValues.length);
        assertEquals(7, w.symbolValues[0]);
        assertEquals(8, w.symbolValues[1]);
        assertEquals(99, w.symbolValue(3));
        assertEquals(1, w.nextSymbol());
        assertThrows(Error.class, () -> w.writeSymbolRef(0, 1));
        assertThrows(Error.class, () -> w.writeSymbolBranch(0, 0xEA000000, 1));
    }

    @Test
    void dataOfOtherSizesIsFatal() {
        CodeWriter.setHeap(new FakeHeap());
        CodeWriter w = new CodeWriter();
        int a = w.allocate("m", 16);
        w.writeData(a, 0x11223344, 4);
        w.writeData(a + 4, 0x5566, 2);
        w.writeData(a + 6, 0x77, 1);
        assertEquals(0x11223344, w.readInt(a));
        assertEquals(0x00775566, w.readInt(a + 4));
        Error e = assertThrows(Error.class, () -> w.writeData(a, 1, 3));
        assertEquals("writeData, size not supported: 3", e.getMessage());
    }

    @Test
    void finishedCodeCarriesItsStackMapTable() {
        FakeHeap heap = new FakeHeap();
        CodeWriter.setHeap(heap);
        CodeWriter w = new CodeWriter();
        int a = w.reserve("m", 64, 64);
        w.recordStackMapWords(a + 8, 1);
        w.recordCallSite(a + 16, new int[] {0, 1}, 2);
        w.setPosition("m", a + 20);
        w.finishCode();
        assertEquals(1, heap.tables.size());
        int t = heap.tables.get(0);
        assertEquals(a + 20, t);
        byte[] table = java.util.Arrays.copyOf(heapBytes(heap, t), 4 * 9);
        StackMapDecoder d = new StackMapDecoder(table);
        assertEquals(a + 8, d.codeStart);
        assertEquals(8 + 16, d.covered, "the plain writer's table reaches 16 bytes past its last site");
        assertArrayEquals(new int[] {0, 1}, d.lookup(a + 16));
        assertEquals(0, w.stackMap.entryCount(), "the stack map is cleared after writing");
        assertEquals(List.of("m"), heap.installedOwners);
    }

    /** The bytes the plain writer wrote at address t, read back from its installed buffer. */
    private static byte[] heapBytes(FakeHeap heap, int t) {
        for (Map.Entry<Object, Integer> e : heap.addresses.entrySet()) {
            if (e.getKey() instanceof byte[] b && t >= e.getValue() && t < e.getValue() + b.length) {
                byte[] out = new byte[b.length - (t - e.getValue())];
                System.arraycopy(b, t - e.getValue(), out, 0, out.length);
                return out;
            }
        }
        throw new AssertionError("no buffer at " + Integer.toHexString(t));
    }

    @Test
    void staticsAreasGrowToTheirLimit() {
        TestImage image = new TestImage();
        assertEquals(0x55400000, image.allocatePrimitiveStatics(null, 3));
        assertEquals(0x55400004, image.allocatePrimitiveStatics(null, 8));
        assertEquals(0x55400000 + 12, image.allocatePrimitiveStatics(null, 0x400000 - 12));
        assertThrows(CodeSpaceError.class, () -> image.allocatePrimitiveStatics(null, 1));
        assertEquals(0x55000000, image.allocateReferenceStatics(null, 2));
        assertEquals(0x55000008, image.allocateReferenceStatics(null, 0x100000 - 2));
        assertThrows(CodeSpaceError.class, () -> image.allocateReferenceStatics(null, 1));
        assertEquals(0x55C00000, image.allocateAbsoluteStatics(3));
        image.closeStatics();
        assertEquals(0x400000, image.reader().primitiveStaticsSize());
        assertEquals(0x400000, image.reader().referenceStaticsSize());
        assertEquals(3, image.reader().absoluteStaticsSize());
        assertTrue(ImageBuilder.isStaticsAddress(0x55C00000));
        assertFalse(ImageBuilder.isStaticsAddress(0x40000000));
    }

    @Test
    void reservationsNeverCrossABlock() {
        TestImage image = new TestImage();
        assertEquals(0x40000000, image.allocate("a", 0x1F00));
        assertEquals(0x40001F00, image.reserve("b", 0x200, 0x80));
        assertEquals(0x40002000, image.limit(), "the rest of the block when the minimum fits");
        image.setPosition("b", 0x40001F10);
        assertEquals(0x40002000, image.reserve("c", 0x200, -1), "next block when it does not");
        assertEquals(0x40002200, image.limit());
        image.setPosition("c", 0x40002004);
        assertEquals(0x1F10, image.usedBytes(0x40000000));
        assertEquals(4, image.usedBytes(0x40002000));
        assertEquals(0, image.allocate("d", 8193));
        assertThrows(CodeSpaceError.class, () -> image.reserve("e", 9000, 8200));
        image.writeInt(0x40002000, 0xE1A01002);
        assertEquals(0xE1A01002, image.readInt(0x40002000));
        assertThrows(Error.class, () -> image.writeInt(0x40000000 + 256 * 8192, 0));
    }

    @Test
    void blockTableCoversTheBlockUpToItsUsedEnd() {
        TestImage image = new TestImage();
        int a = image.allocate("m", 0x300);
        image.recordStackMapWords(a + 0x10, 1);
        image.recordStackMapWords(a + 0x100, 2);
        image.writeBlockStackMap(a);
        assertEquals(1, image.reader().stackMapCount());
        int t = image.reader().stackMapAddress(0);
        StackMapDecoder d = new StackMapDecoder(image.bytes(t, t + 28));
        assertEquals(a + 0x10, d.codeStart);
        assertEquals(0x300 - 0x10, d.covered);
        assertArrayEquals(new int[] {2}, d.lookup(a + 0x2FC));
        assertTrue(image.fixups.contains(new TestImage.Fixup("code", t, a + 0x10, 0)));
    }

    /** Objects of a small class model: classes with names, superclasses and interfaces. */
    record Cls(String name, Cls superclass, Cls[] interfaces, boolean loaded) {
    }

    static final class FakeModel implements ImageObjectModel {
        final Object resident = new Object();

        public boolean isImageResident(Object o) {
            return o == resident || (o instanceof Cls c && !c.loaded());
        }

        public int imageAddress(Object o) {
            return 0x01234560;
        }

        public boolean isClass(Object o) {
            return o instanceof Cls;
        }

        public boolean isRegistrableClass(Object c) {
            return c instanceof Cls k && k.loaded();
        }

        public Object nameOf(Object c) {
            return ((Cls) c).name();
        }

        public Object superclassOf(Object c) {
            return ((Cls) c).superclass();
        }

        public Object[] interfacesOf(Object c) {
            return ((Cls) c).interfaces();
        }
    }

    static final class ModelImage extends ImageBuilder {
        final List<int[]> symbolFixups = new ArrayList<>();

        ModelImage(ImageObjectModel model) {
            super(model, 8, 100);
        }

        public void writeStaticAddress(int site, int address) {
            writeInt(site, address);
        }

        public void writeCodeAddress(int site, int target, int flag) {
            writeInt(site, target);
        }

        public void writeBranch(int site, int instruction, int flag) {
            writeInt(site, instruction);
        }

        public void addSymbolFixup(int site, int serial, int kind) {
            symbolFixups.add(new int[] {site, serial, kind});
        }
    }

    @Test
    void referencesGoToImageObjectsOrToSymbolsOfLoadedClasses() {
        FakeModel model = new FakeModel();
        Cls object = new Cls("java.lang.Object", null, new Cls[0], false);
        Cls iface = new Cls("I", null, new Cls[0], true);
        Cls base = new Cls("B", object, new Cls[0], true);
        Cls cls = new Cls("C", base, new Cls[] {iface}, true);
        ModelImage image = new ModelImage(model);
        int a = image.allocate("m", 16);
        image.writeRef(a, model.resident);
        image.writeRef(a + 4, cls);
        image.writeRef(a + 8, null);
        image.writeRef(a + 12, cls);
        assertEquals(0x01234560, image.readInt(a));
        ImageReader r = image.reader();
        List<Object> order = new ArrayList<>();
        for (int i = 0; i < r.objectCount(); i++) {
            order.add(r.objectAt(i));
        }
        assertEquals(List.of("C", "B", base, "I", iface, cls), order);
        assertEquals(3, r.classCount());
        assertEquals(2, image.symbolFixups.size());
        assertArrayEquals(new int[] {a + 4, 6, 0}, image.symbolFixups.get(0));
        assertArrayEquals(new int[] {a + 12, 6, 0}, image.symbolFixups.get(1));
        int serial = image.writeSymbolBranch(a, 0x1B000000, 0);
        assertArrayEquals(new int[] {a, serial, (3 << 10) | 0x200}, image.symbolFixups.get(2));
    }
}

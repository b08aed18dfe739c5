/*
 * Stack-map tables of methods made of try/catch blocks (the generated suite of
 * tests/suites/trysuite.cmake: 10 to 500 blocks in a row, 30 to 100 nested): each method's class
 * alone, and the whole suite in one run (where sites were recorded out of address order), is
 * compiled into a code image through the image writer's ring and into the in-memory code
 * space, and every table written must pass the collector's check (BlockStackMap.tableFault:
 * entries in address order, inside the code, maps inside the table), which a launch applies to
 * every table of an image. Then the collector of one block is given sites out of address order
 * and twice at one address, as code written again over a call site gives them: the table it
 * writes ascends and answers each site with the map last recorded for it.
 */
package com.zelk.compiler;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.MethodSource;

class TryBlockTablesTest {
    private static Map<String, byte[]> suite;

    @BeforeAll
    static void boot() throws Exception {
        Path jar = Paths.get(System.getenv("ZELK_JAVA_DIR"), "suites", "trysuite.jar");
        suite = Harness.readClasses(jar);
        Harness.bootLibrary();
    }

    @AfterEach
    void reset() {
        BytecodeCompiler.setBackEnd(null);
        CodeWriter.setCurrent(null);
        CodeWriter.setHeap(null);
    }

    /** The classes of the suite holding a method of try/catch blocks, and ALL of them at once. */
    static Stream<String> methods() throws Exception {
        if (suite == null) {
            suite = Harness.readClasses(Paths.get(System.getenv("ZELK_JAVA_DIR"), "suites", "trysuite.jar"));
        }
        List<String> names = new ArrayList<>();
        for (String n : suite.keySet()) {
            if (n.contains(".Row") || n.contains(".Nest")) {
                names.add(n);
            }
        }
        assertTrue(names.size() >= 10, "the suite holds its methods: " + names);
        names.add(ALL);
        return names.stream();
    }

    /** The whole suite compiled in one run, where its methods lie in other layouts than alone. */
    static final String ALL = "the whole suite";

    /** The image writer of code image files over no object model, its body kept in memory. */
    static final class StreamImage extends StreamImageBuilder {
        final ByteArrayOutputStream body = new ByteArrayOutputStream();

        StreamImage() {
            super(null);
            setGroupOutput(new DataOutputStream(body));
        }
    }

    /**
     * Compiles class name (with the interface it implements) alone through the current sink, or
     * for ALL the whole suite.
     */
    static void compileAlone(String name) {
        BytecodeCompiler.resetState();
        BytecodeCompiler.setBackEnd(new ArmCodeGenerator(DiffImage.entryTable()));
        Map<String, byte[]> run = new LinkedHashMap<>();
        if (name.equals(ALL)) {
            run.putAll(suite);
        } else {
            run.put("zelk.trysuite.Blocks", suite.get("zelk.trysuite.Blocks"));
            run.put(name, suite.get(name));
        }
        Harness.defineAndLink(run);
        assertEquals(List.of(), Harness.failures(), name + " compiles");
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("methods")
    void everyTableOfTheImagePassesTheCollectorsCheck(String name) throws Exception {
        CodeWriter.setHeap(new WriterTest.FakeHeap());
        StreamImage image = new StreamImage();
        CodeWriter.setCurrent(image);
        compileAlone(name);
        int blocks = image.finishBlocks();
        byte[][] block = new byte[blocks][];
        int[] used = new int[blocks];
        DataInputStream in = new DataInputStream(new ByteArrayInputStream(image.body.toByteArray()));
        for (int done = 0; done < blocks;) {
            in.skipNBytes(in.readInt());
            int count = in.readInt();
            for (int k = 0; k < count; k++, done++) {
                used[done] = in.readInt();
                block[done] = new byte[ImageBuilder.BLOCK_SIZE];
                in.readFully(block[done], 0, used[done]);
            }
        }
        ImageReader reader = image.reader();
        assertTrue(reader.stackMapCount() > 0, name + ": the image has stack-map tables");
        for (int i = 0; i < reader.stackMapCount(); i++) {
            int offset = reader.stackMapAddress(i) - ImageBuilder.CODE_BASE;
            int b = offset >>> ImageBuilder.BLOCK_SHIFT;
            int at = offset & (ImageBuilder.BLOCK_SIZE - 1);
            assertNull(BlockStackMap.tableFault(block[b], at, used[b] - at),
                name + ": the table at " + Integer.toHexString(reader.stackMapAddress(i)));
        }
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("methods")
    void everyTableInMemoryPassesTheCollectorsCheck(String name) {
        WriterTest.FakeHeap heap = new WriterTest.FakeHeap();
        // Code blocks within a branch's reach of the runtime entries, as on the device.
        heap.next = DiffImage.ENTRY_BASE + 0x800000;
        CodeWriter.setHeap(heap);
        MemoryCodeSpaceTest.FakeBlocks blocks = new MemoryCodeSpaceTest.FakeBlocks(heap);
        MemoryCodeSpace space = new MemoryCodeSpace(blocks);
        CodeWriter.setCurrent(space);
        compileAlone(name);
        space.finishCode();
        assertFalse(heap.tables.isEmpty(), name + ": tables were registered");
        for (int table : heap.tables) {
            boolean found = false;
            for (byte[] b : blocks.taken) {
                int at = table - heap.dataAddress(b);
                if (at >= 0 && at < b.length) {
                    assertNull(BlockStackMap.tableFault(b, at, b.length - at), name + ": the table at "
                        + Integer.toHexString(table));
                    found = true;
                }
            }
            assertTrue(found, name + ": the table at " + Integer.toHexString(table) + " lies in a block");
        }
    }

    @Test
    void sitesOutOfOrderOrRecordedAgainMakeAnAscendingTable() {
        BlockStackMap map = new BlockStackMap();
        int b = ImageBuilder.CODE_BASE;
        // Recorded in the order code written again over a call site would record them.
        int[][] sites = {{b + 0x40, 3}, {b + 0x80, 5}, {b + 0xC0, 5}, {b + 0x60, 7}, {b + 0x80, 3}, {b + 0x20, 7},
            {b + 0xC0, 9}, {b + 0xA0, 3}};
        for (int[] s : sites) {
            assertEquals(1, map.addEntry(s[0], s[1] * 4), "site " + Integer.toHexString(s[0]));
        }
        TestImage image = new TestImage();
        image.allocate("code", 0x400);
        int a = map.write(image);
        byte[] bytes = image.bytes(a, a + map.tableSize());
        assertNull(BlockStackMap.tableFault(bytes, 0, bytes.length), "the table passes the collector's check");
        StackMapDecoder d = new StackMapDecoder(bytes);
        assertEquals(b + 0x20, d.codeStart, "the table starts at the lowest site");
        int[][] want = {{0x20, 7}, {0x40, 3}, {0x60, 7}, {0x80, 3}, {0xA0, 3}, {0xC0, 9}};
        for (int[] w : want) {
            assertArrayEquals(new int[] {w[1]}, d.lookup(b + w[0]), "the map at +" + Integer.toHexString(w[0]));
        }
        assertEquals(5, d.count, "0x80 and 0xA0 share an entry, nothing else does");
    }

    @Test
    void theCollectorsCheckRefusesWhatTheLaunchRefuses() {
        int b = ImageBuilder.CODE_BASE;
        // A table of three entries (inline maps) and one stored map of two words.
        int[] table = {b, 0, 0x100, 3, 2, 1 | 3 << 22, 2 | 1 << 20, 4 | 5 << 22, 0x80000001, 2};
        assertNull(BlockStackMap.tableFault(bytes(table), 0, 4 * table.length), "the sound table");
        Object[][] faults = {
            {3, 3, 4, "stack map table truncated"},
            {3, 6, 0, "stack map entries beyond the table"},
            {4, 0, 0, "bad longest map"},
            {4, BlockStackMap.MAX_LONGEST_MAP + 1, 0, "bad longest map"},
            {2, 4 * 0xFFFFF + 4, 0, "code size beyond the entry range"},
            {6, 1 | 1 << 20, 0, "stack map entries out of order"},
            {7, 2 | 5 << 22, 0, "stack map entries out of order"},
            {7, 0x41 | 5 << 22, 0, "stack map entry beyond the code"},
            {6, 2 | 5 << 21 | 1 << 20, 0, "stack map beyond the maps area"},
            {9, 0x80000002, 0, "stack map beyond the maps area"},
            {4, 1, 0, "stack map longer than the longest map"},
            {5, 1 | 1 << 21, 0, "first stack map entry is a delta"},
            {6, 2 | 1 << 21 | 58 << 26, 0, "stack map delta beyond the longest map"},
        };
        for (Object[] f : faults) {
            int[] t = table.clone();
            t[(Integer) f[0]] = (Integer) f[1];
            int words = (Integer) f[2] == 0 ? t.length : (Integer) f[2];
            String got = BlockStackMap.tableFault(bytes(t), 0, Math.min(4 * words, 4 * t.length));
            assertEquals(f[3], got, "word " + f[0] + " = " + Integer.toHexString((Integer) f[1]));
        }
    }

    /** The words as the device holds them (little-endian). */
    static byte[] bytes(int[] words) {
        java.nio.ByteBuffer b = java.nio.ByteBuffer.allocate(4 * words.length).order(java.nio.ByteOrder.LITTLE_ENDIAN);
        for (int w : words) {
            b.putInt(w);
        }
        return b.array();
    }
}

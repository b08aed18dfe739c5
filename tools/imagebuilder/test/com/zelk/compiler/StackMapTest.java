/*
 * Stack maps of compiled code: maps computed from the homes of a frame, their collection per
 * block (equal neighbours merge, equal stored maps are shared, limits refuse), and the tables
 * written from them. The tables are kept as golden byte files with the lookups they must
 * answer (resources/stackmaps/NAME.bin and NAME.txt), so the runtime's reader can be checked
 * against exactly what this writer produces. ZELK_UPDATE_GOLDEN=1 rewrites the files.
 */
package com.zelk.compiler;

import static org.junit.jupiter.api.Assertions.*;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.Test;

class StackMapTest {
    /** One call site: return address and map words. */
    record Site(int pc, int... words) {
    }

    static Path golden(String name) {
        String top = System.getenv("ZELK_SOURCE_DIR");
        Path root = top != null ? Path.of(top) : Path.of(".");
        return root.resolve("tools/imagebuilder/test/resources/stackmaps").resolve(name);
    }

    /** Records the sites into a fresh block map, writes the table and returns its bytes. */
    static byte[] table(TestImage image, BlockStackMap map, Site[] sites, int closeAt) {
        for (Site s : sites) {
            int ok = s.words().length == 1 && s.words()[0] >= 0 && s.words()[0] < 1024
                    ? map.addEntry(s.pc(), s.words()[0] * 4)
                    : map.addMap(s.pc(), s.words(), s.words().length);
            assertEquals(1, ok, "site " + Integer.toHexString(s.pc()));
        }
        if (closeAt != 0) {
            map.close(closeAt);
        }
        image.allocate("code", 0x400);
        int a = map.write(image);
        return image.bytes(a, a + map.tableSize());
    }

    /** Text of the lookups a reader must answer: "pc: words" per line. */
    static String queries(byte[] bytes, int[] pcs, StackMapDecoder d) {
        StringBuilder sb = new StringBuilder();
        sb.append(String.format("# code start %08x, covered %d bytes, %d entries, longest map %d%n",
                d.codeStart, d.covered, d.count, d.longest));
        for (int pc : pcs) {
            sb.append(String.format("%08x:", pc));
            for (int w : d.lookup(pc)) {
                sb.append(String.format(" %08x", w));
            }
            sb.append('\n');
        }
        return sb.toString();
    }

    /** Compares (or with ZELK_UPDATE_GOLDEN rewrites) a golden table and its lookups. */
    static void checkGolden(String name, byte[] bytes, String lookups) throws IOException {
        Path bin = golden(name + ".bin");
        Path txt = golden(name + ".txt");
        if ("1".equals(System.getenv("ZELK_UPDATE_GOLDEN"))) {
            Files.createDirectories(bin.getParent());
            Files.write(bin, bytes);
            Files.writeString(txt, lookups);
        }
        assertArrayEquals(Files.readAllBytes(bin), bytes, name + ".bin");
        assertEquals(Files.readString(txt, StandardCharsets.UTF_8), lookups, name + ".txt");
    }

    /** Checks that every site decodes to its own map and returns the lookup text. */
    static String decodeAll(byte[] bytes, Site[] sites, int... extraPcs) {
        StackMapDecoder d = new StackMapDecoder(bytes);
        List<Integer> pcs = new ArrayList<>();
        for (Site s : sites) {
            int[] got = d.lookup(s.pc());
            int[] want = new int[d.longest];
            System.arraycopy(s.words(), 0, want, 0, s.words().length);
            assertArrayEquals(want, got, "map at " + Integer.toHexString(s.pc()));
            assertTrue(d.covers(s.pc()));
            pcs.add(s.pc());
        }
        for (int pc : extraPcs) {
            pcs.add(pc);
        }
        return queries(bytes, pcs.stream().mapToInt(Integer::intValue).toArray(), d);
    }

    @Test
    void consecutiveEqualMapsMakeOneEntry() throws Exception {
        TestImage image = new TestImage();
        BlockStackMap map = new BlockStackMap();
        Site[] sites = {new Site(0x40000010, 3), new Site(0x40000020, 3), new Site(0x40000030, 0x41),
                new Site(0x40000040, 0)};
        byte[] bytes = table(image, map, sites, 0);
        assertEquals(3, map.entryCount());
        StackMapDecoder d = new StackMapDecoder(bytes);
        assertEquals(0x40000010, d.codeStart);
        assertEquals(0x30 + 16, d.covered, "an open table reaches 16 bytes past its last site");
        assertArrayEquals(new int[] {3 << 22, (8 >> 0) | 0x41 << 22, 12}, d.entries);
        String text = decodeAll(bytes, sites, 0x40000018, 0x4000004C);
        checkGolden("consecutive", bytes, text);
    }

    @Test
    void equalStoredMapsAreShared() throws Exception {
        TestImage image = new TestImage();
        BlockStackMap map = new BlockStackMap();
        Site[] sites = {new Site(0x40000100, 1, 2), new Site(0x40000180, 5),
                new Site(0x40000200, 1, 2), new Site(0x40000280, 1, 4), new Site(0x40000300, 0x40000)};
        byte[] bytes = table(image, map, sites, 0);
        StackMapDecoder d = new StackMapDecoder(bytes);
        assertArrayEquals(new int[] {0x80000001, 2, 0x80000001, 4, 0x40000}, d.maps);
        assertEquals(1, d.entries[0] >>> 20);
        assertEquals(1, d.entries[2] >>> 20, "the second equal map reuses index 0");
        assertEquals(2 * 2 + 1, d.entries[3] >>> 20);
        assertEquals(4 * 2 + 1, d.entries[4] >>> 20);
        assertEquals(2, d.longest);
        checkGolden("shared", bytes, decodeAll(bytes, sites));
    }

    @Test
    void framesWithManyWordsGetMultiWordMaps() throws Exception {
        ArmFrame.layoutFrame(2, 40, 0, ArmFrame.ACC_STATIC | ArmFrame.MAKES_CALLS, 0);
        byte[] refs = new byte[40];
        int[] kind = new int[4];
        int[] value = new int[4];
        int[] state = new int[4];
        int[] words = new int[ArmFrame.mapWordCount()];
        refs[39] = 1;
        int n1 = ArmFrame.computeMap(refs, kind, value, state, 0, words);
        assertEquals(2, n1);
        assertArrayEquals(new int[] {0, 1 << 10}, java.util.Arrays.copyOf(words, 2),
                "local 39 lives at sp + 140: bit 41, the first word stays 0");
        int[] first = java.util.Arrays.copyOf(words, n1);
        refs[0] = 1;
        refs[6] = 1;
        kind[0] = ArmFrame.SPILLED;
        value[0] = 0;
        state[0] = 0;
        kind[1] = ArmFrame.SPILLED;
        value[1] = 1;
        state[1] = -10;
        int n2 = ArmFrame.computeMap(refs, kind, value, state, 2, words);
        int[] second = java.util.Arrays.copyOf(words, n2);
        assertArrayEquals(new int[] {1 | 1 << 7 | 1 << 8, 1 << 10}, second,
                "r4, stack entry 0 at sp + 4, local 6 at sp + 8; the int entry is left out");
        TestImage image = new TestImage();
        BlockStackMap map = new BlockStackMap();
        Site[] sites = {new Site(0x40000008, first), new Site(0x40000010, second),
                new Site(0x40000018, 1)};
        byte[] bytes = table(image, map, sites, 0);
        checkGolden("wide", bytes, decodeAll(bytes, sites));
    }

    @Test
    void tableClosedAtTheBlockEndCoversAllItsCode() throws Exception {
        TestImage image = new TestImage();
        BlockStackMap map = new BlockStackMap();
        Site[] sites = {new Site(0x40000400, 0), new Site(0x40000800, 2)};
        byte[] bytes = table(image, map, sites, 0x40001F00);
        StackMapDecoder d = new StackMapDecoder(bytes);
        assertEquals(0x40001F00 - 0x40000400, d.covered);
        checkGolden("closed", bytes, decodeAll(bytes, sites, 0x40001EFC));
    }

    @Test
    void deltaEntriesApplyOverThePrecedingMap() throws Exception {
        // The writers never produce delta entries, but the reader must decode them: bit 21
        // set alone, the 5-bit value at bits 21-25 applied at the bit position in bits 26-31.
        int[] entries = {0x41 << 22, 1 | (28 << 26) | (0x5 << 21), 2 | (2 << 26) | (0x3 << 21)};
        byte[] bytes = new byte[(5 + entries.length) * 4];
        java.nio.ByteBuffer b = java.nio.ByteBuffer.wrap(bytes).order(java.nio.ByteOrder.LITTLE_ENDIAN);
        b.putInt(0x40000100).putInt(0).putInt(8 + 16).putInt(entries.length).putInt(2);
        for (int e : entries) {
            b.putInt(e);
        }
        StackMapDecoder d = new StackMapDecoder(bytes);
        assertArrayEquals(new int[] {0x41, 0}, d.lookup(0x40000100));
        assertArrayEquals(new int[] {0x41 | 1 << 28 | 1 << 30, 0}, d.lookup(0x40000104));
        assertArrayEquals(new int[] {0x41 | 1 << 28 | 1 << 30 | 1 << 2 | 1 << 3, 0},
                d.lookup(0x40000108));
        byte[] crossing = java.util.Arrays.copyOf(bytes, 28);
        java.nio.ByteBuffer.wrap(crossing).order(java.nio.ByteOrder.LITTLE_ENDIAN)
                .putInt(12, 2).putInt(24, 1 | (29 << 26) | (0x7 << 21));
        StackMapDecoder two = new StackMapDecoder(crossing);
        assertArrayEquals(new int[] {0x41 | 1 << 29 | 1 << 30, 1}, two.lookup(0x40000104),
                "bits 29 to 31: the last lands in the second word");
        checkGolden("delta", bytes, queries(bytes, new int[] {0x40000100, 0x40000104,
                0x40000108}, d));
    }

    @Test
    void limitsRefuseNewSites() {
        BlockStackMap small = new BlockStackMap(24 + 4 * 3);
        assertEquals(1, small.addEntry(0x40000004, 4));
        assertEquals(1, small.addEntry(0x40000008, 8));
        assertEquals(1, small.addEntry(0x4000000C, 12));
        assertEquals(1, small.addEntry(0x40000010, 12), "an equal map adds nothing");
        assertEquals(0, small.addEntry(0x40000014, 16));
        BlockStackMap maps = new BlockStackMap(1 << 20);
        int[] w = new int[1];
        for (int i = 0; i < 2048; i++) {
            w[0] = 1024 + i;
            assertEquals(1, maps.addMap(0x40000000 + 4 * i, w, 1));
        }
        w[0] = 5000;
        assertEquals(0, maps.addMap(0x40004000, w, 1), "map index 2048 is refused");
        w[0] = 1024;
        assertEquals(1, maps.addMap(0x40004004, w, 1), "an existing map is still found");
        CodeWriter writer = new TestImage();
        writer.setPosition(null, 0x40000000);
        for (int i = 0; i < 2042; i++) {
            writer.recordStackMapWords(0x40000004 + 4 * i, i & 1);
        }
        CodeSpaceError e = assertThrows(CodeSpaceError.class,
                () -> writer.recordStackMapWords(0x40000004 + 4 * 2042, 0));
        assertNotNull(e.getMessage());
    }
}

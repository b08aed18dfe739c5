/*
 * Collects the stack maps of the call sites in one code block and writes them as the block's
 * stack-map table: [code start][0][covered size][entry count][longest map][entries][maps].
 * An entry holds (return address - code start) / 4 in bits 0-19 and a map code in bits 20-31:
 * a small map (below 1024) inline as value * 4, or a stored map as word index * 2 + 1. An entry
 * covers the call sites that follow it up to the next entry, so equal neighbours collapse.
 * Sites may be recorded in any order (code written again over a call site records it again):
 * every site is kept sorted by address, the latest record of an address wins, and the entries
 * are made from them when the table is written, so a table's entries always ascend. tableFault
 * is the collector's check of a table, which a code image's tables must pass.
 */
package com.zelk.compiler;

public final class BlockStackMap {
    /** Bytes a table may take in its block. */
    public static final int DEFAULT_LIMIT = 8192;
    /** Stored maps are addressed by an 11-bit word index. */
    public static final int MAX_MAP_INDEX = 2048;
    /** A stored map word carries this bit when another word follows. */
    public static final int CONTINUED = 0x80000000;

    /** Return addresses of the recorded sites, ascending, and the map code of each. */
    int[] sites;
    int[] codes;
    int siteCount;
    /** Entries the table would have: the runs of equal map codes among the sites. */
    int entryCount;
    int[] maps;
    int mapWords;
    int lastReturn;
    int tableAddress;
    int longestMap;
    byte closed;
    int limit;

    // The table format as the collector reads it (base/src/vm/stackmap.h).
    /** Bytes of a table's head: code start, next offset, covered size, entry count, longest map. */
    public static final int HEAD_BYTES = 20;
    /** Entry bits 0-19: (return address - code start) / 4. */
    public static final int OFFSET_MASK = 0xFFFFF;
    /** Entry bit 20: the map starts at word (entry >>> 21) of the maps area. */
    public static final int IN_MAPS_AREA = 1 << 20;
    /** Entry bit 21 without bit 20: a 5-bit delta at bits 21-25 applied at bit (entry >>> 26). */
    public static final int DELTA = 1 << 21;
    /** Map bits per map word. */
    public static final int BITS_PER_WORD = 31;
    /**
     * The most words a map may take: the register bits (r4-r9) and the largest frame a class
     * file can declare (65535 locals and 65535 stack words), 31 bits to a word.
     */
    public static final int MAX_LONGEST_MAP = (6 + 2 * 65535 + BITS_PER_WORD - 1) / BITS_PER_WORD;

    /** Creates an empty collector whose table may take limit bytes. */
    public BlockStackMap(int limit) {
        this.sites = new int[256];
        this.codes = new int[256];
        this.maps = new int[256];
        this.longestMap = 1;
        this.limit = limit;
    }

    /** Creates an empty collector for a whole 8 KB block. */
    public BlockStackMap() {
        this(DEFAULT_LIMIT);
    }

    /** Number of entries recorded. */
    public int entryCount() {
        return entryCount;
    }

    /** Return address of the latest call site (the block's code end once closed). */
    public int lastReturn() {
        return lastReturn;
    }

    /** Code start of the table: the lowest return address recorded. */
    public int blockStart() {
        return siteCount == 0 ? 0 : sites[0];
    }

    /** Address where the table was last written, 0 before. */
    public int tableAddress() {
        return tableAddress;
    }

    /** Size in bytes of the table as it would be written now. */
    public int tableSize() {
        return (mapWords + entryCount) * 4 + 20;
    }

    /** True when a table with these counts, plus a spare word, still fits the limit. */
    private boolean fits(int words, int count) {
        return (words + count) * 4 + 24 <= limit;
    }

    /**
     * Records a call site whose map is given by its 12-bit map code; returns 1, or 0 when the
     * table would no longer fit. A site after the others whose map code equals the one before
     * it adds no entry; a site at or before another is put in its place by address.
     */
    public int addEntry(int returnAddress, int mapCode) {
        int last = siteCount - 1;
        if (last >= 0 && returnAddress - sites[last] <= 0) {
            return insertSite(returnAddress, mapCode);
        }
        boolean newEntry = last < 0 || codes[last] != mapCode;
        if (newEntry && !fits(mapWords, entryCount + 1)) {
            return 0;
        }
        checkSpan(returnAddress, last < 0 ? returnAddress : sites[0]);
        if (siteCount == sites.length) {
            sites = grow(sites);
            codes = grow(codes);
        }
        sites[siteCount] = returnAddress;
        codes[siteCount++] = mapCode;
        if (newEntry) {
            entryCount++;
        }
        lastReturn = returnAddress;
        return 1;
    }

    /**
     * Records a site at or before the latest one: a site of the same address takes the new map
     * code (the code there was written again), any other is inserted in address order. Returns
     * 1, or 0 (nothing changed) when the table would no longer fit.
     */
    private int insertSite(int returnAddress, int mapCode) {
        int at = 0;
        while (at < siteCount && returnAddress - sites[at] > 0) {
            at++;
        }
        boolean same = at < siteCount && sites[at] == returnAddress;
        int oldCode = same ? codes[at] : 0;
        if (same) {
            codes[at] = mapCode;
        } else {
            checkSpan(returnAddress, sites[siteCount - 1]);
            if (siteCount == sites.length) {
                sites = grow(sites);
                codes = grow(codes);
            }
            System.arraycopy(sites, at, sites, at + 1, siteCount - at);
            System.arraycopy(codes, at, codes, at + 1, siteCount - at);
            sites[at] = returnAddress;
            codes[at] = mapCode;
            siteCount++;
        }
        int count = countEntries();
        if (count > entryCount && !fits(mapWords, count)) {
            if (same) {
                codes[at] = oldCode;
            } else {
                siteCount--;
                System.arraycopy(sites, at + 1, sites, at, siteCount - at);
                System.arraycopy(codes, at + 1, codes, at, siteCount - at);
            }
            return 0;
        }
        entryCount = count;
        return 1;
    }

    /** Entry i as the table would hold it now. */
    int entryWord(int i) {
        int start = sites[0];
        for (int k = 0, n = -1; k < siteCount; k++) {
            if ((k == 0 || codes[k] != codes[k - 1]) && ++n == i) {
                return ((sites[k] - start) >> 2) | (codes[k] << 20);
            }
        }
        throw new IndexOutOfBoundsException("stack map entry " + i);
    }

    /** The runs of equal map codes among the sites: the entries of the table. */
    private int countEntries() {
        int n = 0;
        for (int i = 0; i < siteCount; i++) {
            if (i == 0 || codes[i] != codes[i - 1]) {
                n++;
            }
        }
        return n;
    }

    /** Refuses a site that is no word address or lies too far from another for an entry. */
    private static void checkSpan(int returnAddress, int other) {
        int span = returnAddress - other;
        if (span < 0) {
            span = -span;
        }
        if ((returnAddress & 3) != 0 || (span >> 2) > OFFSET_MASK) {
            throw new Error("stack map site out of range: " + Integer.toHexString(returnAddress));
        }
    }

    /**
     * Records a call site with a map of count words (31 bits each); equal maps are stored once.
     * Returns 1, or 0 when the map index or the table size runs out.
     */
    public int addMap(int returnAddress, int[] words, int count) {
        if (count < 1) {
            throw new Error("stack map without words");
        }
        int start = mapWords;
        while (maps.length < start + count) {
            maps = grow(maps);
        }
        for (int i = 0; i < count; i++) {
            int w = words[i] & ~CONTINUED;
            maps[start + i] = i < count - 1 ? w | CONTINUED : w;
        }
        int index = findMap(start, count);
        if (index < 0) {
            if (start >= MAX_MAP_INDEX || !fits(start + count, entryCount + 1)) {
                return 0;
            }
            index = start;
            mapWords = start + count;
        }
        int longest = longestMap;
        if (index == start && count > longestMap) {
            longestMap = count;
        }
        int ok = addEntry(returnAddress, index * 2 + 1);
        if (ok == 0 && index == start) {
            mapWords = start;
            longestMap = longest;
        }
        return ok;
    }

    /** Index of a stored map equal to the count words at start, or -1. */
    private int findMap(int start, int count) {
        int i = 0;
        while (i < start) {
            int j = 0;
            while (j < count && i + j < start && maps[i + j] == maps[start + j]) {
                j++;
            }
            if (j == count) {
                return i;
            }
            while (i < start && (maps[i] & CONTINUED) != 0) {
                i++;
            }
            i++;
        }
        return -1;
    }

    /** Makes the table cover the code up to end (the block's used end). */
    public void close(int end) {
        lastReturn = end;
        closed = 1;
    }

    /**
     * Writes the table through the writer into room it allocates; returns the table's
     * address, or 0 when no entry was recorded.
     */
    public int write(CodeWriter writer) {
        if (entryCount == 0) {
            return 0;
        }
        int size = tableSize();
        int a = writer.allocate(writer.owner, size);
        if (a == 0) {
            throw new CodeSpaceError("no room for a stack-map table of " + size + " bytes");
        }
        int start = sites[0];
        writer.writeCodeAddress(a, start, 0);
        writer.writeInt(a + 4, 0);
        writer.writeInt(a + 8, lastReturn - start + (closed != 0 ? 0 : 16));
        writer.writeInt(a + 12, entryCount);
        writer.writeInt(a + 16, longestMap);
        int p = a + HEAD_BYTES;
        for (int i = 0; i < siteCount; i++) {
            if (i == 0 || codes[i] != codes[i - 1]) {
                writer.writeInt(p, ((sites[i] - start) >> 2) | (codes[i] << 20));
                p += 4;
            }
        }
        for (int i = 0; i < mapWords; i++, p += 4) {
            writer.writeInt(p, maps[i]);
        }
        tableAddress = a;
        return a;
    }

    /** Forgets the recorded sites after the table was written. */
    public void clear() {
        siteCount = 0;
        entryCount = 0;
        mapWords = 0;
        lastReturn = 0;
        closed = 0;
        longestMap = 1;
    }

    /**
     * The collector's check of a table that came from outside the run (a code image file),
     * over the little-endian words of b from at, within bytes bytes: the head and entries lie
     * within them, the longest map is sound, entries ascend and lie in the covered code, the
     * first is no delta and every stored map lies in the maps area within the longest map.
     * Null when sound, else the collector's words for the fault.
     */
    public static String tableFault(byte[] b, int at, int bytes) {
        if (bytes < HEAD_BYTES) {
            return "stack map table truncated";
        }
        long codeSize = word(b, at + 8) & 0xFFFFFFFFL;
        long count = word(b, at + 12) & 0xFFFFFFFFL;
        long longest = word(b, at + 16) & 0xFFFFFFFFL;
        long room = (bytes - HEAD_BYTES) / 4;
        if (count > room) {
            return "stack map entries beyond the table";
        }
        if (longest == 0 || longest > MAX_LONGEST_MAP) {
            return "bad longest map";
        }
        if (codeSize > 4L * OFFSET_MASK) {
            return "code size beyond the entry range";
        }
        long mapsWords = room - count;
        int mapsAt = at + HEAD_BYTES + 4 * (int) count;
        long prev = 0;
        for (int i = 0; i < count; i++) {
            int e = word(b, at + HEAD_BYTES + 4 * i);
            long off = e & OFFSET_MASK;
            if (i > 0 && off <= prev) {
                return "stack map entries out of order";
            }
            if (4 * off > codeSize) {
                return "stack map entry beyond the code";
            }
            prev = off;
            if ((e & IN_MAPS_AREA) != 0) {
                long w = e >>> 21;
                for (long n = 0;;) {
                    if (w + n >= mapsWords) {
                        return "stack map beyond the maps area";
                    }
                    if (++n > longest) {
                        return "stack map longer than the longest map";
                    }
                    if ((word(b, mapsAt + 4 * (int) (w + n - 1)) & CONTINUED) == 0) {
                        break;
                    }
                }
            } else if ((e & DELTA) != 0) {
                if (i == 0) {
                    return "first stack map entry is a delta";
                }
                if ((e >>> 26) + 5 > longest * BITS_PER_WORD) {
                    return "stack map delta beyond the longest map";
                }
            }
        }
        return null;
    }

    /** The little-endian word of b at i (tables are in the device's order). */
    private static int word(byte[] b, int i) {
        return (b[i] & 0xFF) | (b[i + 1] & 0xFF) << 8 | (b[i + 2] & 0xFF) << 16 | (b[i + 3] & 0xFF) << 24;
    }

    /** Returns a copy of the array with twice the length. */
    static int[] grow(int[] a) {
        int[] b = new int[a.length * 2];
        System.arraycopy(a, 0, b, 0, a.length);
        return b;
    }
}

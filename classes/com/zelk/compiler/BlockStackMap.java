/*
 * Collects the stack maps of the call sites in one code block and writes them as the block's
 * stack-map table: [code start][0][covered size][entry count][longest map][entries][maps].
 * An entry holds (return address - code start) / 4 in bits 0-19 and a map code in bits 20-31:
 * a small map (below 1024) inline as value * 4, or a stored map as word index * 2 + 1. An entry
 * covers the call sites that follow it up to the next entry, so equal neighbours collapse.
 */
package com.zelk.compiler;

public final class BlockStackMap {
    /** Bytes a table may take in its block. */
    public static final int DEFAULT_LIMIT = 8192;
    /** Stored maps are addressed by an 11-bit word index. */
    public static final int MAX_MAP_INDEX = 2048;
    /** A stored map word carries this bit when another word follows. */
    public static final int CONTINUED = 0x80000000;

    int[] entries;
    int[] maps;
    int entryCount;
    int mapWords;
    int blockStart;
    int lastReturn;
    int tableAddress;
    int longestMap;
    byte closed;
    int limit;

    /** Creates an empty collector whose table may take limit bytes. */
    public BlockStackMap(int limit) {
        this.entries = new int[256];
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

    /** Code start of the table: the return address of the first recorded call site. */
    public int blockStart() {
        return blockStart;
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
     * table would no longer fit. A site with the same map code as the latest entry adds nothing.
     */
    public int addEntry(int returnAddress, int mapCode) {
        if (entryCount == 0) {
            blockStart = returnAddress;
        } else if ((entries[entryCount - 1] >>> 20) == mapCode) {
            lastReturn = returnAddress;
            return 1;
        }
        if (!fits(mapWords, entryCount + 1)) {
            return 0;
        }
        int delta = returnAddress - blockStart;
        if (delta < 0 || (delta >> 2) >= (1 << 20) || (delta & 3) != 0) {
            throw new Error("stack map site out of order: " + Integer.toHexString(returnAddress));
        }
        if (entryCount == entries.length) {
            entries = grow(entries);
        }
        entries[entryCount++] = (delta >> 2) | (mapCode << 20);
        lastReturn = returnAddress;
        return 1;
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
            if (count > longestMap) {
                longestMap = count;
            }
        }
        int ok = addEntry(returnAddress, index * 2 + 1);
        if (ok == 0 && index == start) {
            mapWords = start;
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
        writer.writeCodeAddress(a, blockStart, 0);
        writer.writeInt(a + 4, 0);
        writer.writeInt(a + 8, lastReturn - blockStart + (closed != 0 ? 0 : 16));
        writer.writeInt(a + 12, entryCount);
        writer.writeInt(a + 16, longestMap);
        int p = a + 20;
        for (int i = 0; i < entryCount; i++, p += 4) {
            writer.writeInt(p, entries[i]);
        }
        for (int i = 0; i < mapWords; i++, p += 4) {
            writer.writeInt(p, maps[i]);
        }
        tableAddress = a;
        return a;
    }

    /** Forgets the recorded sites after the table was written. */
    public void clear() {
        entryCount = 0;
        mapWords = 0;
        blockStart = 0;
        lastReturn = 0;
        closed = 0;
        longestMap = 1;
    }

    /** Returns a copy of the array with twice the length. */
    static int[] grow(int[] a) {
        int[] b = new int[a.length * 2];
        System.arraycopy(a, 0, b, 0, a.length);
        return b;
    }
}

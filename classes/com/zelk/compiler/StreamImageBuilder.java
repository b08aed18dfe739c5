/*
 * The image builder whose output is stored and placed later: every word that holds an
 * address is kept as a fixup of one of four chains (code addresses inside the image, symbols,
 * branches to addresses outside the image, statics), and writeGroups turns the blocks into
 * groups of at most four blocks, each led by its fixup tables, with the fixup words threaded
 * through the image words themselves.
 *
 * All blocks stay in memory until the image is closed (the ring grows, up to MAX_BLOCKS), so
 * the code generator never has to be told that blocks left; a suite's code is a few hundred
 * KB at most.
 *
 * Fixup word: bits 0-8 the target's offset in its 512-byte page (statics: bits 0-14 in the
 * 32 KB page), bit 9 a branch to re-encode, bits 10-14 the branch kind, bits 15-31 the signed
 * distance to the next site of the same chain in the group (0 ends the chain).
 */
package com.zelk.compiler;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.MethodInfo;
import java.io.DataOutputStream;
import java.io.IOException;

public abstract class StreamImageBuilder extends ImageBuilder {
    /** Most blocks an image may have (what the loader's block array holds). */
    public static final int MAX_BLOCKS = 512;
    /** Blocks per group of the stored image. */
    public static final int GROUP_BLOCKS = 4;
    /** Chain tables: code, symbols, external branches, statics. */
    public static final int CODE_CHAIN = 1;
    public static final int SYMBOL_CHAIN = 2;
    public static final int EXTERNAL_CHAIN = 3;
    public static final int STATICS_CHAIN = 4;
    /** Page sizes of the chains' keys. */
    public static final int CODE_PAGE_SHIFT = 9;
    public static final int STATICS_PAGE_MASK = 0xFFFF8000;

    /** Fixups by number: site, chain table (0 once dropped), key and payload. */
    private int[] fixSite = new int[256];
    private int[] fixTable = new int[256];
    private int[] fixKey = new int[256];
    private int[] fixPayload = new int[256];
    private int fixCount;
    /** Per ring slot, one bit per word: a fixup sits there (its number is found by search). */
    private int[][] fixBits;
    /** The pieces of methods continued in other blocks: MethodInfo to (start, end) pairs. */
    private final java.util.Hashtable pieces = new java.util.Hashtable();

    /** A builder with a ring of 8 blocks that grows as code needs. */
    protected StreamImageBuilder(ImageObjectModel model) {
        super(model, 8, 0);
        fixBits = new int[8][BLOCK_SIZE / 128];
    }

    /** The ring grows instead of writing blocks out: every block stays until the image closes. */
    protected void blockOutsideRing(int address) {
        int needed = (address >>> BLOCK_SHIFT) - firstBlock + 1;
        if (needed > MAX_BLOCKS || needed <= 0) {
            throw new CodeSpaceError("image code exceeds " + MAX_BLOCKS + " blocks");
        }
        int size = ringSize;
        while (size < needed) {
            size *= 2;
        }
        byte[][] b = new byte[size][];
        int[] used = new int[size];
        BlockStackMap[] maps = new BlockStackMap[size];
        int[][] bits = new int[size][];
        for (int i = 0; i < size; i++) {
            if (i < ringSize) {
                int slot = (firstSlot + i) & (ringSize - 1);
                b[i] = blocks[slot];
                used[i] = usedBytes[slot];
                maps[i] = blockStackMaps[slot];
                bits[i] = fixBits[slot];
            } else {
                b[i] = new byte[BLOCK_SIZE];
                bits[i] = new int[BLOCK_SIZE / 128];
            }
        }
        blocks = b;
        usedBytes = used;
        blockStackMaps = maps;
        fixBits = bits;
        firstSlot = 0;
        ringSize = size;
    }

    /** Number of blocks the code reaches so far. */
    public int blockCount() {
        return (position - CODE_BASE + BLOCK_SIZE - 1) >>> BLOCK_SHIFT;
    }

    /**
     * A reservation still open when the next one starts was abandoned by the code generator:
     * fixups written into it are dropped.
     */
    public int reserve(Object owner, int size, int minimum) {
        if (reservationEnd != 0) {
            for (int i = 0; i < fixCount; i++) {
                if (fixTable[i] != 0 && fixSite[i] >= position && fixSite[i] < reservationEnd) {
                    dropFixup(i);
                }
            }
        }
        // Code that fits a block is never split: a method's code must be one range for the
        // lookups by code address once the blocks lie apart in memory.
        return super.reserve(owner, size, size <= BLOCK_SIZE ? -1 : minimum);
    }

    /** Keeps a copy of the method's pieces for the image's method records. */
    public void keepPieces(MethodInfo m, int[] p, int count) {
        int[] copy = new int[2 * count];
        System.arraycopy(p, 0, copy, 0, 2 * count);
        pieces.put(m, copy);
    }

    /** The (start, end) pairs of a method kept by keepPieces, or null for a method in one piece. */
    public int[] piecesOf(MethodInfo m) {
        return (int[]) pieces.get(m);
    }

    // ---- fixups ----

    /** Records a fixup at site, replacing one already there. */
    private void addFixup(int site, int table, int key, int payload) {
        if ((site & 3) != 0) {
            throw new Error("fixup site not word aligned: " + Integer.toHexString(site));
        }
        removeFixupAt(site);
        if (fixCount == fixSite.length) {
            fixSite = BlockStackMap.grow(fixSite);
            fixTable = BlockStackMap.grow(fixTable);
            fixKey = BlockStackMap.grow(fixKey);
            fixPayload = BlockStackMap.grow(fixPayload);
        }
        fixSite[fixCount] = site;
        fixTable[fixCount] = table;
        fixKey[fixCount] = key;
        fixPayload[fixCount] = payload;
        fixCount++;
        int[] bits = fixBits[slotOf(site)];
        int w = (site & (BLOCK_SIZE - 1)) >> 2;
        bits[w >> 5] |= 1 << (w & 31);
    }

    /** Forgets the fixup at site, if any (a plain word was written over it). */
    private void removeFixupAt(int site) {
        int[] bits = fixBits[slotOf(site)];
        int w = (site & (BLOCK_SIZE - 1)) >> 2;
        if ((bits[w >> 5] & (1 << (w & 31))) == 0) {
            return;
        }
        for (int i = fixCount - 1; i >= 0; i--) {
            if (fixTable[i] != 0 && fixSite[i] == site) {
                dropFixup(i);
                return;
            }
        }
    }

    /** Drops fixup i. */
    private void dropFixup(int i) {
        fixTable[i] = 0;
        int site = fixSite[i];
        int[] bits = fixBits[slotOf(site)];
        int w = (site & (BLOCK_SIZE - 1)) >> 2;
        bits[w >> 5] &= ~(1 << (w & 31));
    }

    /** Number of fixups kept (for tests and statistics). */
    public int fixupCount() {
        int n = 0;
        for (int i = 0; i < fixCount; i++) {
            if (fixTable[i] != 0) {
                n++;
            }
        }
        return n;
    }

    /** A plain word over a fixup site makes it plain. */
    public void writeInt(int site, int value) {
        if ((site & 3) == 0 && inRing(site)) {
            removeFixupAt(site);
        }
        super.writeInt(site, value);
    }

    /** A code address: inside the image a code fixup, outside (flag 1) a plain word. */
    public void writeCodeAddress(int site, int target, int flag) {
        writeInt(site, target);
        if (flag == 0 && target != 0) {
            int offset = target - CODE_BASE;
            if (offset < 0 || offset >= MAX_BLOCKS * BLOCK_SIZE) {
                throw new CodeSpaceError("code address outside the image: " + Integer.toHexString(target));
            }
            addFixup(site, CODE_CHAIN, offset >>> CODE_PAGE_SHIFT, target & 0x1FF);
        }
    }

    /** A branch: to image code a code fixup, outside the image (flag 1) an external one. */
    public void writeBranch(int site, int instruction, int flag) {
        writeInt(site, instruction);
        int target = branchTarget(site, instruction);
        int kind = branchKind(instruction) << 10 | BRANCH_FIXUP;
        if (flag != 0) {
            int page = target & ~0x1FF;
            addFixup(site, EXTERNAL_CHAIN, page, (target - page) | kind);
        } else {
            int offset = target - CODE_BASE;
            if (offset < 0 || offset >= MAX_BLOCKS * BLOCK_SIZE) {
                throw new CodeSpaceError("branch target outside the image: " + Integer.toHexString(target));
            }
            addFixup(site, CODE_CHAIN, offset >>> CODE_PAGE_SHIFT, (target & 0x1FF) | kind);
        }
    }

    /** A statics address joins the chain of its 32 KB page; any other address is a plain word. */
    public void writeStaticAddress(int site, int address) {
        writeInt(site, address);
        if (isStaticsAddress(address)) {
            addFixup(site, STATICS_CHAIN, address & STATICS_PAGE_MASK, address & 0x7FFF);
        }
    }

    /** The site refers to a symbol: a data word or (kind with the branch bit) a branch. */
    public void addSymbolFixup(int site, int serial, int kind) {
        if (serial <= 0) {
            throw new Error("bad symbol serial " + serial);
        }
        if ((kind & BRANCH_FIXUP) == 0) {
            writeInt(site, 0);
        }
        addFixup(site, SYMBOL_CHAIN, serial >>> 9, (serial & 0x1FF) | kind);
    }

    /**
     * Places a DispatchTable in the image: references to classes as symbols (or image
     * addresses), slot code as code fixups or runtime entries. A table larger than a block
     * cannot be placed.
     */
    public int writeDispatchTable(DispatchTableLayout table) {
        int size = table.byteSize();
        int base = allocate(table.owner, size);
        if (base == 0) {
            throw new CodeSpaceError("dispatch table of " + size + " bytes exceeds a block");
        }
        int v = base + table.bytesBelow();
        int[] halves = table.referenceHalfwords();
        for (int i = 0; i < halves.length; i++) {
            writeShort(v - 22 - 2 * i, halves[i]);
        }
        for (int depth = 1; depth <= 4; depth++) {
            writeRef(v - 4 - 4 * depth, table.ancestors[depth - 1]);
        }
        writeInt(v - 4, table.sizeWord);
        writeRef(v, table.owner);
        writeInt(v + 4, 0);
        for (int i = 0; i < table.slots.length; i++) {
            writeSlot(v + 8 + 4 * i, table.slots[i]);
        }
        int link = v + 4;
        int p = v + 8 + 4 * table.slots.length;
        for (DispatchTableLayout.InterfaceBlock b = table.firstBlock; b != null; b = b.next) {
            writeCodeAddress(link, p, 0);
            writeRef(p, b.iface);
            writeInt(p + 4, 0);
            for (int i = 0; i < b.methods.length; i++) {
                writeSlot(p + 8 + 4 * i, b.methods[i]);
            }
            link = p + 4;
            p += 8 + 4 * b.methods.length;
        }
        return v;
    }

    /** One slot word: the method's code, or the entry that throws when there is none. */
    private void writeSlot(int site, MethodInfo m) {
        int code = DispatchTableLayout.codeAddress(m);
        if (code == 0 || (code & 1) != 0) {
            code = DispatchTableLayout.codeAddress(null);
        }
        writeCodeAddress(site, code, ArmAssembler.external(code));
    }

    /** Writes the stack-map tables of every block that holds call sites. */
    public void flushAllStackMaps() {
        int end = position;
        for (int a = CODE_BASE; a < end; a += BLOCK_SIZE) {
            writeBlockStackMap(a);
        }
    }

    /** Whether a class is one this image defines (its references become symbols). */
    protected static boolean isLoadedClass(Object o) {
        return o instanceof ClassDescriptor && (((ClassDescriptor) o).flags & ClassDescriptor.LOADED) != 0;
    }

    // ---- groups ----

    /**
     * Writes every block in groups of at most four: per group the byte length of its fixup
     * tables, the tables (four of them: count, then key and first site per chain), the block
     * count, and per block its used size and bytes with the fixup words threaded in place.
     */
    public void writeGroups(DataOutputStream out) throws IOException {
        int total = blockCount();
        for (int g = 0; g < total; g += GROUP_BLOCKS) {
            int n = total - g < GROUP_BLOCKS ? total - g : GROUP_BLOCKS;
            int start = CODE_BASE + g * BLOCK_SIZE;
            int end = start + n * BLOCK_SIZE;
            byte[] tables = threadGroup(start, end);
            out.writeInt(tables.length);
            out.write(tables);
            out.writeInt(n);
            for (int k = 0; k < n; k++) {
                int slot = slotOf(start + k * BLOCK_SIZE);
                int used = usedBytes[slot];
                out.writeInt(used);
                out.write(blocks[slot], 0, used);
            }
        }
    }

    /**
     * Threads the chains of the fixups in [start, end) through the image words, each chain in
     * ascending site order, and returns the group's four tables.
     */
    private byte[] threadGroup(int start, int end) {
        int m = 0;
        long[] order = new long[16];
        int[] numberAt = new int[GROUP_BLOCKS * BLOCK_SIZE / 4];
        for (int i = 0; i < fixCount; i++) {
            int s = fixSite[i];
            if (fixTable[i] == 0 || s < start || s >= end) {
                continue;
            }
            if (m == order.length) {
                long[] o = new long[m * 2];
                System.arraycopy(order, 0, o, 0, m);
                order = o;
            }
            // Table, key and site offset sort together.
            order[m++] = ((long) fixTable[i] << 60) | ((fixKey[i] & 0xFFFFFFFFL) << 28)
                    | ((long) ((s - start) >> 2) << 15);
            numberAt[(s - start) >> 2] = i;
        }
        sort(order, m);
        java.io.ByteArrayOutputStream bytes = new java.io.ByteArrayOutputStream();
        DataOutputStream t = new DataOutputStream(bytes);
        try {
            for (int table = CODE_CHAIN; table <= STATICS_CHAIN; table++) {
                int count = 0;
                for (int j = 0; j < m; j++) {
                    if ((int) (order[j] >>> 60) == table
                            && (j == 0 || ((order[j - 1] >>> 28) != (order[j] >>> 28)))) {
                        count++;
                    }
                }
                t.writeInt(count);
                for (int j = 0; j < m; j++) {
                    if ((int) (order[j] >>> 60) != table) {
                        continue;
                    }
                    boolean first = j == 0 || (order[j - 1] >>> 28) != (order[j] >>> 28);
                    boolean last = j == m - 1 || (order[j + 1] >>> 28) != (order[j] >>> 28);
                    int site = start + (int) ((order[j] >>> 15) & 0x1FFF) * 4;
                    if (first) {
                        t.writeInt(fixKey[numberAt[(site - start) >> 2]]);
                        t.writeInt(site);
                    }
                    int payload = fixPayload[numberAt[(site - start) >> 2]];
                    int word = payload;
                    if (!last) {
                        int next = start + (int) ((order[j + 1] >>> 15) & 0x1FFF) * 4;
                        word |= (next - site) << 15;
                    }
                    super.writeInt(site, word);
                }
            }
            t.flush();
        } catch (IOException e) {
            throw new Error(e.toString());
        }
        return bytes.toByteArray();
    }

    /** Sorts a[0..n) ascending (heap sort: no recursion, no extra memory). */
    static void sort(long[] a, int n) {
        for (int i = n / 2 - 1; i >= 0; i--) {
            siftDown(a, i, n);
        }
        for (int end = n - 1; end > 0; end--) {
            long x = a[0];
            a[0] = a[end];
            a[end] = x;
            siftDown(a, 0, end);
        }
    }

    /** Restores the heap below i within n. */
    private static void siftDown(long[] a, int i, int n) {
        while (true) {
            int c = 2 * i + 1;
            if (c >= n) {
                return;
            }
            if (c + 1 < n && a[c + 1] > a[c]) {
                c++;
            }
            if (a[i] >= a[c]) {
                return;
            }
            long x = a[i];
            a[i] = a[c];
            a[c] = x;
            i = c;
        }
    }
}

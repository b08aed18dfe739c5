/*
 * The image builder whose output is stored and placed later: every word that holds an
 * address is a fixup of one of four kinds of chain (code addresses inside the image, symbols,
 * branches to addresses outside the image, statics), threaded through the image words
 * themselves: a fixup word holds its payload and the distance to the next site of its chain,
 * and the builder keeps only the head of each chain. Only a ring of eight 8 KB blocks stays
 * in memory: when a reservation would start beyond it, the code generator is told that the
 * oldest four leave, whatever method is being written (it hands what it still holds there
 * over to symbols), and they go out as one group (their fixup tables, then the blocks, with
 * each chain's sites inside them reordered to ascend), followed by their stack-map tables.
 *
 * Fixup word: bits 0-8 the target's offset in its 512-byte page (statics: bits 0-14 in the
 * 32 KB page), bit 9 a branch to re-encode, bits 10-14 the branch kind, bits 15-31 the signed
 * distance to the next site of the same chain (0 ends the chain). While a block is in the
 * ring the distance leads to an older site of the chain (every site lies in the ring, so it
 * fits); in a written group it leads to the next higher site of the chain in the group.
 */
package com.zelk.compiler;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.MethodInfo;
import java.io.DataOutputStream;
import java.io.IOException;

public abstract class StreamImageBuilder extends ImageBuilder {
    /** Most blocks an image may have (what the loader's block array holds). */
    public static final int MAX_BLOCKS = 512;
    /** Blocks per group of the stored image, and blocks that leave the ring at a time. */
    public static final int GROUP_BLOCKS = 4;
    /** Blocks of the ring. */
    public static final int RING_BLOCKS = 8;
    /** Chain tables: code, symbols, external branches, statics. */
    public static final int CODE_CHAIN = 1;
    public static final int SYMBOL_CHAIN = 2;
    public static final int EXTERNAL_CHAIN = 3;
    public static final int STATICS_CHAIN = 4;
    /** Page sizes of the chains' keys. */
    public static final int CODE_PAGE_SHIFT = 9;
    public static final int STATICS_PAGE_MASK = 0xFFFF8000;
    /** Bits of a fixup word below its distance field. */
    static final int PAYLOAD_MASK = 0x7FFF;

    /** Chain heads by code page of the target (index = (target - CODE_BASE) >> 9). */
    private int[] codeHeads = new int[32];
    /** Chain heads by symbol serial >> 9. */
    private int[] symbolHeads = new int[32];
    /** Chains of branches out of the image, by 512-byte target page. */
    private int[] externalHeads = new int[32];
    private int[] externalPages = new int[32];
    private int externalCount;
    /** Chains of statics addresses, by 32 KB page. */
    private int[] staticHeads = new int[32];
    private int[] staticPages = new int[32];
    private int staticCount;
    /** Per ring slot, one bit per word: a fixup sits there. */
    private final int[][] fixBits;
    /** Sites of one chain in the blocks being written (reused). */
    private int[] orderSites = new int[64];
    /** The fixup tables of the group being written (reused, grown when needed). */
    private byte[] tables = new byte[256];
    private int tableLength;
    /** Where finished groups go; null until set. */
    private DataOutputStream groups;
    /** Blocks written out so far. */
    private int writtenBlocks;
    /** The stream's failure that ended a flush of the ring, or null. */
    private IOException writeFailure;
    /** The pieces of methods continued in other blocks: MethodInfo to (start, end) pairs. */
    private final java.util.Hashtable pieces = new java.util.Hashtable();

    /** A builder with a ring of eight blocks. */
    protected StreamImageBuilder(ImageObjectModel model) {
        super(model, RING_BLOCKS, 0);
        fixBits = new int[RING_BLOCKS][BLOCK_SIZE / 128];
    }

    /** Sets the stream that receives the groups (the writer's deflating stream). */
    protected void setGroupOutput(DataOutputStream out) {
        groups = out;
    }

    /**
     * A reservation beyond the ring: the oldest four blocks leave, as often as needed. An image
     * may not pass MAX_BLOCKS blocks (what the loader places).
     */
    protected void blockOutsideRing(int address) {
        int index = (address - CODE_BASE) >>> BLOCK_SHIFT;
        if (address - CODE_BASE < 0 || index >= MAX_BLOCKS) {
            throw new CodeSpaceError(ownerText() + " exceeds the code space of " + MAX_BLOCKS
                    + " blocks of 8 KB");
        }
        while (!inRing(address)) {
            flushOldest(GROUP_BLOCKS);
        }
    }

    /**
     * The oldest n blocks leave: the code generator is told that image addresses below their
     * end are written out, the group goes to the stream, then the blocks' stack-map tables are
     * written at the current position.
     */
    private void flushOldest(int n) {
        int limit = (firstBlock + n) << BLOCK_SHIFT;
        BytecodeCompiler.blocksLeaving(limit);
        BlockStackMap[] maps = new BlockStackMap[n];
        int[] ends = new int[n];
        for (int i = 0; i < n; i++) {
            int slot = (firstSlot + i) & (ringSize - 1);
            maps[i] = blockStackMaps[slot];
            blockStackMaps[slot] = null;
            ends[i] = ((firstBlock + i) << BLOCK_SHIFT) + usedBytes[slot];
        }
        try {
            writeBlocks(n);
        } catch (IOException e) {
            // The reservation cannot go on; the driver asks writeFailure for the cause.
            writeFailure = e;
            throw new CodeSpaceError(e.toString());
        }
        for (int i = 0; i < n; i++) {
            writeStackMapTable(maps[i], ends[i]);
        }
    }

    /** What the reservation that ran out of code space was for, in words. */
    private String ownerText() {
        return ownerText(owner);
    }

    /** The words naming what code belongs to: a method and its class, or the image. */
    private static String ownerText(Object owner) {
        if (owner instanceof MethodInfo) {
            MethodInfo m = (MethodInfo) owner;
            return "Code of method " + Linkage.methodName(m.nameKey)
                    + (m.owner != null ? " of " + m.owner.name : "");
        }
        return "Image code";
    }

    /** Number of blocks the code reaches so far. */
    public int blockCount() {
        return (position - CODE_BASE + BLOCK_SIZE - 1) >>> BLOCK_SHIFT;
    }

    /** The stream's failure that ended a flush of the ring (a CodeSpaceError followed), or null. */
    public IOException writeFailure() {
        return writeFailure;
    }

    /** Blocks written out so far. */
    public int writtenBlocks() {
        return writtenBlocks;
    }

    /**
     * A reservation still open when the next one starts was abandoned by the code generator:
     * fixups written into it are dropped.
     */
    public int reserve(Object owner, int size, int minimum) {
        if (reservationEnd != 0 && inRing(position)) {
            dropSites(position, reservationEnd);
        }
        if (size > BLOCK_SIZE && minimum > BLOCK_SIZE) {
            this.owner = owner;
            throw new CodeSpaceError(ownerText() + " needs " + minimum
                    + " bytes in one piece, more than a block of 8 KB");
        }
        // Code that fits a block is never split: a method's code must be one range for the
        // lookups by code address once the blocks lie apart in memory.
        return super.reserve(owner, size, size <= BLOCK_SIZE ? -1 : minimum);
    }

    /**
     * Keeps a copy of the method's pieces for the image's method records. Pieces that break
     * the rule the loader holds them to would make every launch refuse the image: they end the
     * compile with CodeSpaceError naming the method instead.
     */
    public void keepPieces(MethodInfo m, int[] p, int count) {
        String fault = CodeRanges.pieceFault(p, count, BLOCK_SIZE);
        if (fault != null) {
            throw new CodeSpaceError(ownerText(m) + ": " + fault);
        }
        int[] copy = new int[2 * count];
        System.arraycopy(p, 0, copy, 0, 2 * count);
        pieces.put(m, copy);
    }

    /** The (start, end) pairs of a method kept by keepPieces, or null for a method in one piece. */
    public int[] piecesOf(MethodInfo m) {
        return (int[]) pieces.get(m);
    }

    // ---- fixups ----

    /** A word of a ring block, as stored. */
    private int rawWord(int site) {
        return super.readInt(site);
    }

    /** Whether a fixup sits at site (false for a site outside the ring). */
    public boolean isFixupSite(int site) {
        return (site & 3) == 0 && inRing(site) && hasFixup(site);
    }

    /** Whether a fixup sits at site (which must be in the ring). */
    private boolean hasFixup(int site) {
        int w = (site & (BLOCK_SIZE - 1)) >> 2;
        return (fixBits[slotOf(site)][w >> 5] & (1 << (w & 31))) != 0;
    }

    /** Marks or clears the fixup bit of site. */
    private void markFixup(int site, boolean on) {
        int[] bits = fixBits[slotOf(site)];
        int w = (site & (BLOCK_SIZE - 1)) >> 2;
        if (on) {
            bits[w >> 5] |= 1 << (w & 31);
        } else {
            bits[w >> 5] &= ~(1 << (w & 31));
        }
    }

    /** Grows an array of heads by doubling until index fits. */
    private static int[] fit(int[] a, int index) {
        if (index < a.length) {
            return a;
        }
        int n = a.length;
        while (n <= index) {
            n *= 2;
        }
        int[] b = new int[n];
        System.arraycopy(a, 0, b, 0, a.length);
        return b;
    }

    /** Index of a page in a page list, appended when new; the lists grow together. */
    private int pageIndex(int table, int page) {
        int[] pages = table == EXTERNAL_CHAIN ? externalPages : staticPages;
        int count = table == EXTERNAL_CHAIN ? externalCount : staticCount;
        for (int i = 0; i < count; i++) {
            if (pages[i] == page) {
                return i;
            }
        }
        if (table == EXTERNAL_CHAIN) {
            externalPages = fit(externalPages, count);
            externalHeads = fit(externalHeads, count);
            externalPages[count] = page;
            externalCount++;
        } else {
            staticPages = fit(staticPages, count);
            staticHeads = fit(staticHeads, count);
            staticPages[count] = page;
            staticCount++;
        }
        return count;
    }

    /** The heads array of a table (after any growth for index). */
    private int[] headsFor(int table, int index) {
        switch (table) {
            case CODE_CHAIN:
                codeHeads = fit(codeHeads, index);
                return codeHeads;
            case SYMBOL_CHAIN:
                symbolHeads = fit(symbolHeads, index);
                return symbolHeads;
            case EXTERNAL_CHAIN:
                return externalHeads;
            default:
                return staticHeads;
        }
    }

    /** Number of chains of a table. */
    private int chainCount(int table) {
        switch (table) {
            case CODE_CHAIN:
                return codeHeads.length;
            case SYMBOL_CHAIN:
                return symbolHeads.length;
            case EXTERNAL_CHAIN:
                return externalCount;
            default:
                return staticCount;
        }
    }

    /** The key a chain of a table is stored under. */
    private int chainKey(int table, int index) {
        switch (table) {
            case EXTERNAL_CHAIN:
                return externalPages[index];
            case STATICS_CHAIN:
                return staticPages[index];
            default:
                return index;
        }
    }

    /** The fixup word at site: payload and the distance to next (0: none). */
    private static int fixupWord(int payload, int site, int next) {
        return next == 0 ? payload : payload | (next - site) << 15;
    }

    /** Records a fixup at site (replacing one already there) at the head of its chain. */
    private void addFixup(int site, int table, int key, int payload) {
        if ((site & 3) != 0) {
            throw new Error("fixup site not word aligned: " + Integer.toHexString(site));
        }
        if (hasFixup(site)) {
            dropSites(site, site + 4);
        }
        int index = table == EXTERNAL_CHAIN || table == STATICS_CHAIN ? pageIndex(table, key) : key;
        int[] heads = headsFor(table, index);
        super.writeInt(site, fixupWord(payload, site, heads[index]));
        heads[index] = site;
        markFixup(site, true);
    }

    /** Unlinks every site in [from, to) from every chain (plain words were written there). */
    private void dropSites(int from, int to) {
        for (int table = CODE_CHAIN; table <= STATICS_CHAIN; table++) {
            int[] heads = headsFor(table, 0);
            int count = chainCount(table);
            for (int i = 0; i < count; i++) {
                int previous = 0;
                int s = heads[i];
                while (s != 0) {
                    int w = rawWord(s);
                    int next = (w >> 15) == 0 ? 0 : s + (w >> 15);
                    if (s - from >= 0 && s - to < 0) {
                        markFixup(s, false);
                        unlinkSite(heads, i, previous, next);
                    } else {
                        previous = s;
                    }
                    s = next;
                }
            }
        }
    }

    /** A plain word over a fixup site makes it plain. */
    public void writeInt(int site, int value) {
        if ((site & 3) == 0 && inRing(site) && hasFixup(site)) {
            dropSites(site, site + 4);
        }
        super.writeInt(site, value);
    }

    /**
     * A word of the image; a fixup site reads as its value (its target), as the code generator
     * wrote it, never as the fixup word that stands there until the image is loaded.
     */
    public int readInt(int site) {
        if ((site & 3) == 0 && inRing(site) && hasFixup(site)) {
            throw new Error("fixup site read back: " + Integer.toHexString(site));
        }
        return super.readInt(site);
    }

    /** A code address: inside the image a code fixup, outside (flag 1) a plain word. */
    public void writeCodeAddress(int site, int target, int flag) {
        if (flag != 0 || target == 0) {
            writeInt(site, target);
            return;
        }
        int offset = target - CODE_BASE;
        if (offset < 0 || offset >= MAX_BLOCKS * BLOCK_SIZE) {
            throw new CodeSpaceError("code address outside the image: " + Integer.toHexString(target));
        }
        addFixup(site, CODE_CHAIN, offset >>> CODE_PAGE_SHIFT, target & 0x1FF);
    }

    /** A branch: to image code a code fixup, outside the image (flag 1) an external one. */
    public void writeBranch(int site, int instruction, int flag) {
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
        if (isStaticsAddress(address)) {
            addFixup(site, STATICS_CHAIN, address & STATICS_PAGE_MASK, address & 0x7FFF);
        } else {
            writeInt(site, address);
        }
    }

    /** The site refers to a symbol: a data word or (kind with the branch bit) a branch. */
    public void addSymbolFixup(int site, int serial, int kind) {
        if (serial <= 0) {
            throw new Error("bad symbol serial " + serial);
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

    // ---- groups ----

    /** Forgets the oldest n blocks (written out): their fixup bits are cleared, their bytes zeroed. */
    protected void advanceRing(int n) {
        for (int i = 0; i < n; i++) {
            int slot = (firstSlot + i) & (ringSize - 1);
            int[] bits = fixBits[slot];
            for (int j = 0; j < bits.length; j++) {
                bits[j] = 0;
            }
            byte[] b = blocks[slot];
            for (int j = 0; j < b.length; j++) {
                b[j] = 0;
            }
            usedBytes[slot] = 0;
            blockStackMaps[slot] = null;
        }
        firstSlot = (firstSlot + n) & (ringSize - 1);
        firstBlock += n;
    }

    /**
     * Writes the oldest n blocks (at most a group) to the group stream: the byte length of the
     * group's fixup tables, the tables (four of them: count, then key and first site per chain
     * with sites in these blocks), the block count, and per block its used size and bytes, the
     * fixup words threaded in place in ascending order. The ring then advances past them.
     */
    public void writeBlocks(int n) throws IOException {
        if (n < 1 || n > GROUP_BLOCKS || n > ringSize) {
            throw new Error("group of " + n + " blocks");
        }
        if (groups == null) {
            throw new IOException("no output for the image's groups");
        }
        int start = firstBlock << BLOCK_SHIFT;
        int end = start + n * BLOCK_SIZE;
        tableLength = 0;
        for (int table = CODE_CHAIN; table <= STATICS_CHAIN; table++) {
            int countAt = tableLength;
            putWord(0);
            int entries = 0;
            int[] heads = headsFor(table, 0);
            int count = chainCount(table);
            for (int i = 0; i < count; i++) {
                if (heads[i] == 0) {
                    continue;
                }
                int first = orderChain(heads, i, start, end);
                if (first != 0) {
                    putWord(chainKey(table, i));
                    putWord(first);
                    entries++;
                }
            }
            putWordAt(countAt, entries);
        }
        groups.writeInt(tableLength);
        groups.write(tables, 0, tableLength);
        groups.writeInt(n);
        for (int k = 0; k < n; k++) {
            int slot = (firstSlot + k) & (ringSize - 1);
            int used = usedBytes[slot];
            groups.writeInt(used);
            groups.write(blocks[slot], 0, used);
        }
        writtenBlocks += n;
        advanceRing(n);
    }

    /**
     * Takes the sites of chain heads[i] that lie in [start, end) out of it and threads them
     * into one chain in ascending order, ending (distance 0) at the highest; the chain's other
     * sites stay, in their order, as the chain in the builder. Returns the lowest site taken,
     * or 0 when none lies there.
     */
    private int orderChain(int[] heads, int i, int start, int end) {
        int taken = 0;
        int previous = 0;
        int s = heads[i];
        while (s != 0) {
            int w = rawWord(s);
            int next = (w >> 15) == 0 ? 0 : s + (w >> 15);
            if (s - start >= 0 && s - end < 0) {
                if (taken == orderSites.length) {
                    orderSites = BlockStackMap.grow(orderSites);
                }
                orderSites[taken++] = s;
                unlinkSite(heads, i, previous, next);
            } else {
                previous = s;
            }
            s = next;
        }
        if (taken == 0) {
            return 0;
        }
        sortInts(orderSites, taken);
        for (int k = 0; k < taken; k++) {
            int site = orderSites[k];
            int next = k + 1 < taken ? orderSites[k + 1] : 0;
            super.writeInt(site, fixupWord(rawWord(site) & PAYLOAD_MASK, site, next));
        }
        return orderSites[0];
    }

    /** Sorts a[0..n) ascending: the sites of a chain come mostly newest first, so reversed. */
    private static void sortInts(int[] a, int n) {
        for (int i = 0, j = n - 1; i < j; i++, j--) {
            int x = a[i];
            a[i] = a[j];
            a[j] = x;
        }
        for (int i = 1; i < n; i++) {
            int x = a[i];
            int j = i - 1;
            while (j >= 0 && a[j] - x > 0) {
                a[j + 1] = a[j];
                j--;
            }
            a[j + 1] = x;
        }
    }

    /** Appends a big-endian word to the group's tables. */
    private void putWord(int v) {
        if (tableLength + 4 > tables.length) {
            byte[] t = new byte[tables.length * 2];
            System.arraycopy(tables, 0, t, 0, tableLength);
            tables = t;
        }
        putWordAt(tableLength, v);
        tableLength += 4;
    }

    /** Stores a big-endian word of the group's tables at i. */
    private void putWordAt(int i, int v) {
        tables[i] = (byte) (v >>> 24);
        tables[i + 1] = (byte) (v >>> 16);
        tables[i + 2] = (byte) (v >>> 8);
        tables[i + 3] = (byte) v;
    }

    /**
     * Closes the image's body: the stack maps of the blocks still in the ring are written
     * (they may add blocks), then every block still in the ring goes out, in groups of at most
     * four. Returns the image's block count.
     */
    public int finishBlocks() throws IOException {
        for (int a = firstBlock << BLOCK_SHIFT; a - position < 0; a += BLOCK_SIZE) {
            if (inRing(a)) {
                writeBlockStackMap(a);
            }
        }
        int total = blockCount();
        while (writtenBlocks < total) {
            int left = total - writtenBlocks;
            writeBlocks(left < GROUP_BLOCKS ? left : GROUP_BLOCKS);
        }
        return total;
    }

    /** Takes a site out of chain i: the chain's head or the previous site now leads to next. */
    private void unlinkSite(int[] heads, int i, int previous, int next) {
        if (previous == 0) {
            heads[i] = next;
        } else {
            super.writeInt(previous, fixupWord(rawWord(previous) & PAYLOAD_MASK, previous, next));
        }
    }
}

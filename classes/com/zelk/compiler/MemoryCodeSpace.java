/*
 * The code writer of suites compiled to run at once: code goes into 8 KB code blocks taken
 * from a block source (pinned code arrays, never moved, whose code from CodeHeap.CODE_INDEX on
 * fills pages of its own) and is written at its final addresses. A
 * reservation never crosses a block, so the code generator sees a block-limited writer: a
 * method that does not fit what is left of a block continues in another one behind a branch.
 * A request whose part that must fit exceeds a block gets a block of its own of that size.
 * Every block keeps its own stack-map collector; finishing the code writes each block's table
 * (closed at the block's used end), registers it and flushes the instruction cache over all
 * blocks. Dispatch tables and statics stay in arrays kept by their classes, as with the plain
 * writer.
 */
package com.zelk.compiler;

public class MemoryCodeSpace extends CodeWriter {
    /** Bytes of an ordinary code block. */
    public static final int BLOCK_SIZE = 8192;
    /** Text of the error for a reservation closed below what its block already used. */
    public static final String USAGE_DECREASED = "code block usage must never decrease.";

    private final CodeBlockSource source;
    /** The blocks taken, their code addresses, used bytes and stack-map collectors. */
    private byte[][] arrays = new byte[16][];
    private int[] starts = new int[16];
    private int[] used = new int[16];
    private BlockStackMap[] maps = new BlockStackMap[16];
    private int count;
    /** Block of the open reservation (-1 when none) and the reservation's end. */
    private int current = -1;
    private int reservationEnd;
    /** Block the last access found its address in. */
    private int lastBlock;
    /** Set once the code was finished: later patches flush the instruction cache themselves. */
    private boolean finished;

    /** A code space taking its blocks from source. */
    public MemoryCodeSpace(CodeBlockSource source) {
        this.source = source;
    }

    /** Number of blocks taken (large areas included). */
    public int blockCount() {
        return count;
    }

    /** Code address of block k (its array's element CodeHeap.CODE_INDEX). */
    public int blockStart(int k) {
        return starts[k];
    }

    /** Code bytes of block k (8192, or the size of a large area rounded up to pages). */
    public int blockSize(int k) {
        return arrays[k].length - CodeHeap.CODE_INDEX;
    }

    /** Bytes used in block k. */
    public int usedBytes(int k) {
        return used[k];
    }

    /**
     * Reserves size bytes of which at least minimum (the whole size when minimum is negative
     * or larger) must fit: the first block with size bytes free grants them all, else the block
     * with the most free bytes among those with the part that must fit grants what it has,
     * else a new block grants up to a block. A part that must fit beyond a block gets a block
     * of its own of the full size. Returns the start; limit() is the reservation's end.
     */
    public int reserve(Object owner, int size, int minimum) {
        if (size < 0) {
            throw new Error("negative code reservation: " + size);
        }
        int must = minimum >= 0 && minimum < size ? minimum : size;
        int k = -1;
        int grant = 0;
        if (must > BLOCK_SIZE) {
            k = takeBlock(size);
            grant = size;
        } else {
            int most = -1;
            for (int i = 0; i < count; i++) {
                int free = blockSize(i) - ((used[i] + 3) & ~3);
                if (free >= size) {
                    k = i;
                    grant = size;
                    break;
                }
                if (free >= must && (most < 0 || free > blockSize(most) - ((used[most] + 3) & ~3))) {
                    most = i;
                }
            }
            if (k < 0 && most >= 0) {
                k = most;
                grant = blockSize(k) - ((used[k] + 3) & ~3);
            }
            if (k < 0) {
                k = takeBlock(BLOCK_SIZE);
                grant = size < BLOCK_SIZE ? size : BLOCK_SIZE;
            }
        }
        used[k] = (used[k] + 3) & ~3;
        this.owner = owner;
        current = k;
        position = starts[k] + used[k];
        reservationEnd = position + grant;
        return position;
    }

    /** Takes a new block of size bytes from the source; a refusal is CodeSpaceError. */
    private int takeBlock(int size) {
        byte[] b = source.takeBlock(size);
        if (b == null) {
            throw new CodeSpaceError("code blocks exhausted");
        }
        if (b.length - CodeHeap.CODE_INDEX < size) {
            throw new Error("code block of " + (b.length - CodeHeap.CODE_INDEX) + " bytes for " + size);
        }
        if (count == arrays.length) {
            byte[][] a = new byte[2 * count][];
            System.arraycopy(arrays, 0, a, 0, count);
            arrays = a;
            starts = BlockStackMap.grow(starts);
            used = BlockStackMap.grow(used);
            BlockStackMap[] m = new BlockStackMap[2 * count];
            System.arraycopy(maps, 0, m, 0, count);
            maps = m;
        }
        arrays[count] = b;
        starts[count] = heap().dataAddress(b) + CodeHeap.CODE_INDEX;
        used[count] = 0;
        return count++;
    }

    /** End of the open reservation. */
    public int limit() {
        return reservationEnd;
    }

    /** Grows the open reservation to the end of its block; returns that end (0: none open). */
    public int growReservation(Object owner) {
        if (reservationEnd == 0 || current < 0) {
            return 0;
        }
        reservationEnd = starts[current] + blockSize(current);
        return reservationEnd;
    }

    /**
     * Ends the reservation at address: the block's used size becomes address minus its start.
     * A used size that would shrink (or leave the block) means code was written over and is
     * refused.
     */
    public void setPosition(Object owner, int address) {
        int k = current >= 0 ? current : blockOf(address, 0);
        int newUsed = address - starts[k];
        if (newUsed < used[k] || newUsed > blockSize(k)) {
            throw new Error(USAGE_DECREASED + "\n - before: " + used[k] + "\n - after: " + newUsed);
        }
        used[k] = newUsed;
        position = (address + 3) & ~3;
        current = -1;
        reservationEnd = 0;
    }

    /** The block holding [address, address + size); an address in none is an error. */
    private int blockOf(int address, int size) {
        int k = lastBlock;
        if (k < count && address - starts[k] >= 0 && address - starts[k] + size <= blockSize(k)) {
            return k;
        }
        for (k = 0; k < count; k++) {
            int i = address - starts[k];
            if (i >= 0 && i + size <= blockSize(k)) {
                lastBlock = k;
                return k;
            }
        }
        throw new Error("write outside the code blocks: " + Integer.toHexString(address));
    }

    /**
     * The block a write of size bytes at site goes to: only its used bytes or the open
     * reservation may be written, so code that outgrew what it was granted is an error, never
     * bytes of a neighbouring block or of the heap.
     */
    private int writable(int site, int size) {
        int k = blockOf(site, size);
        int end = k == current ? reservationEnd - starts[k] : used[k];
        if (site - starts[k] + size > end) {
            throw new Error("write beyond the granted code: " + Integer.toHexString(site));
        }
        return k;
    }

    /** Stores a 32-bit little-endian word. */
    public void writeInt(int site, int value) {
        int k = writable(site, 4);
        byte[] b = arrays[k];
        int i = site - starts[k] + CodeHeap.CODE_INDEX;
        b[i] = (byte) value;
        b[i + 1] = (byte) (value >> 8);
        b[i + 2] = (byte) (value >> 16);
        b[i + 3] = (byte) (value >> 24);
        patched(site, 4);
    }

    /** Stores a 16-bit little-endian halfword. */
    public void writeShort(int site, int value) {
        int k = writable(site, 2);
        byte[] b = arrays[k];
        int i = site - starts[k] + CodeHeap.CODE_INDEX;
        b[i] = (byte) value;
        b[i + 1] = (byte) (value >> 8);
        patched(site, 2);
    }

    /** Stores a byte. */
    public void writeByte(int site, int value) {
        int k = writable(site, 1);
        arrays[k][site - starts[k] + CodeHeap.CODE_INDEX] = (byte) value;
        patched(site, 1);
    }

    /** Loads a 32-bit little-endian word. */
    public int readInt(int site) {
        int k = blockOf(site, 4);
        byte[] b = arrays[k];
        int i = site - starts[k] + CodeHeap.CODE_INDEX;
        return (b[i] & 0xFF) | (b[i + 1] & 0xFF) << 8 | (b[i + 2] & 0xFF) << 16 | b[i + 3] << 24;
    }

    /** Code patched after the space was finished may already run: its cache line is flushed. */
    private void patched(int site, int size) {
        if (finished) {
            heap().flushInstructionCache(site, size);
        }
    }

    /** The stack-map collector of the block holding the call that returns to returnAddress. */
    protected BlockStackMap stackMapFor(int returnAddress) {
        int k = blockOf(returnAddress - 4, 4);
        if (maps[k] == null) {
            maps[k] = new BlockStackMap();
        }
        return maps[k];
    }

    /**
     * Writes the table of every block that has call sites, closed at the block's used end so
     * that it covers all of the block's code, and registers it with the collector.
     */
    public void flushStackMaps() {
        if (flushingStackMaps != 0) {
            return;
        }
        flushingStackMaps = 1;
        try {
            for (int k = 0; k < count; k++) {
                BlockStackMap map = maps[k];
                maps[k] = null;
                if (map == null || map.entryCount() == 0) {
                    continue;
                }
                map.close(starts[k] + used[k]);
                int table = map.write(this);
                heap().registerStackMapTable(table);
            }
        } finally {
            flushingStackMaps = 0;
        }
    }

    /** Writes the stack-map tables and makes every block's code visible to the processor. */
    public void finishCode() {
        flushStackMaps();
        for (int k = 0; k < count; k++) {
            if (used[k] > 0) {
                heap().flushInstructionCache(starts[k], used[k]);
            }
        }
        finished = true;
    }
}

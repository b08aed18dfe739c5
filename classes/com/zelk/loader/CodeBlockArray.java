/*
 * The process-wide table of code blocks: pinned byte arrays (never moved, in the heap's
 * read-write-execute memory) owned by one instance each. A loaded code image takes its 8 KB
 * blocks here and gives them back with release; freed 8 KB arrays are reused. At most
 * MAX_BLOCKS are owned at a time.
 */
package com.zelk.loader;

import com.zelk.compiler.CodeBlockSource;
import com.zelk.system.VMRuntime;
import com.zelk.vm.VM;

public class CodeBlockArray implements CodeBlockSource {
    /** Most blocks owned at a time. */
    public static final int MAX_BLOCKS = 512;
    /** Bytes from an array object to its element 0. */
    private static final int ARRAY_DATA = 16;

    private static byte[][] blocks;
    private static int[] owners;
    private static int used;
    private static int idCounter;
    private static int scan;

    /** This instance's owner id. */
    private final int id;

    /** A new owner. */
    public CodeBlockArray() {
        synchronized (CodeBlockArray.class) {
            if (blocks == null) {
                blocks = new byte[32][];
                owners = new int[32];
            }
            id = ++idCounter;
        }
    }

    /**
     * Takes count blocks of size bytes; starts[i] receives the data address of block i.
     * Returns 0 (and takes nothing) when more than MAX_BLOCKS would be owned, else 1.
     */
    public int allocate(int count, int[] starts, int size) {
        return allocate(count, starts, size, null);
    }

    /** As allocate; taken[i] also receives the array of block i when taken is not null. */
    private int allocate(int count, int[] starts, int size, byte[][] taken) {
        synchronized (CodeBlockArray.class) {
            if (count < 0 || size < 0 || count > starts.length || used + count > MAX_BLOCKS) {
                return 0;
            }
            while (blocks.length < used + count + 1) {
                byte[][] b = new byte[blocks.length * 2][];
                int[] o = new int[blocks.length * 2];
                System.arraycopy(blocks, 0, b, 0, blocks.length);
                System.arraycopy(owners, 0, o, 0, owners.length);
                blocks = b;
                owners = o;
            }
            for (int i = 0; i < count; i++) {
                int slot = freeSlot(size);
                if (blocks[slot] == null) {
                    VMRuntime.pinNextAllocation();
                    blocks[slot] = new byte[size];
                }
                owners[slot] = id;
                used++;
                starts[i] = VM.addressOf(blocks[slot]) + ARRAY_DATA;
                if (taken != null) {
                    taken[i] = blocks[slot];
                }
            }
            return 1;
        }
    }

    /** A free slot whose array has size bytes, else an empty slot (found from the last one on). */
    private static int freeSlot(int size) {
        int empty = -1;
        for (int k = 0; k < blocks.length; k++) {
            int slot = (scan + k) % blocks.length;
            if (owners[slot] != 0) {
                continue;
            }
            if (blocks[slot] != null && blocks[slot].length == size) {
                scan = slot;
                return slot;
            }
            if (blocks[slot] == null && empty < 0) {
                empty = slot;
            }
        }
        if (empty < 0) {
            throw new Error("code block table full");
        }
        scan = empty;
        return empty;
    }

    /** One block of size bytes: its data address, or -1 when refused. */
    public int allocateOne(int size) {
        int[] s = new int[1];
        return allocate(1, s, size) == 0 ? -1 : s[0];
    }

    /** One block of size bytes as its array (for the in-memory code space), or null when refused. */
    public byte[] takeBlock(int size) {
        byte[][] taken = new byte[1][];
        return allocate(1, new int[1], size, taken) == 0 ? null : taken[0];
    }

    /** The array of the owned block whose data starts at address, or null. */
    byte[] blockAt(int address) {
        synchronized (CodeBlockArray.class) {
            for (int k = 0; blocks != null && k < blocks.length; k++) {
                if (owners[k] == id && VM.addressOf(blocks[k]) + ARRAY_DATA == address) {
                    return blocks[k];
                }
            }
            return null;
        }
    }

    /** Frees every block of this owner; 8 KB arrays stay for reuse, others are dropped. */
    public void release() {
        synchronized (CodeBlockArray.class) {
            for (int k = 0; blocks != null && k < blocks.length; k++) {
                if (owners[k] != id) {
                    continue;
                }
                owners[k] = 0;
                used--;
                if (blocks[k].length != 8192) {
                    blocks[k] = null;
                }
            }
        }
    }

    /** Number of blocks owned by all instances. */
    public static synchronized int usedBlocks() {
        return used;
    }
}

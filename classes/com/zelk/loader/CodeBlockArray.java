/*
 * The process-wide table of code blocks: pinned code arrays (never moved, in the heap's
 * read-write-execute memory, their code on whole pages that hold nothing else) owned by one
 * instance each. A loaded code image takes its 8 KB blocks here and gives them back with
 * release; freed 8 KB arrays are reused. At most MAX_BLOCKS are owned at a time.
 */
package com.zelk.loader;

import com.zelk.compiler.CodeBlockSource;
import com.zelk.compiler.CodeHeap;
import com.zelk.compiler.MemoryCodeSpace;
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
     * Takes count blocks of size bytes of code (rounded up to pages); starts[i] receives the
     * code address of block i, a page boundary.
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
                int slot = freeSlot(codeLength(size));
                if (blocks[slot] == null) {
                    blocks[slot] = codeArray(size);
                }
                owners[slot] = id;
                used++;
                starts[i] = codeAddress(blocks[slot]);
                if (taken != null) {
                    taken[i] = blocks[slot];
                }
            }
            return 1;
        }
    }

    /**
     * A pinned code array for codeBytes bytes of code (codeLength), placed by the heap so that
     * its bytes from CodeHeap.CODE_INDEX on start a page: its pages of code hold nothing but its
     * own bytes, its header lies on the page before.
     */
    static byte[] codeArray(int codeBytes) {
        if (codeBytes < 0 || codeBytes > Integer.MAX_VALUE - 2 * CodeHeap.CODE_PAGE) {
            throw new IllegalArgumentException("code array of " + codeBytes + " bytes");
        }
        int length = codeLength(codeBytes);
        VMRuntime.placeNextAllocationAsCode();
        return new byte[length];
    }

    /** The length of the code array of size bytes of code: lead bytes, then whole pages. */
    private static int codeLength(int size) {
        int page = CodeHeap.CODE_PAGE;
        return CodeHeap.CODE_INDEX + (size + page - 1) / page * page;
    }

    /** The address of a block's first code byte. */
    private static int codeAddress(byte[] block) {
        return VM.addressOf(block) + ARRAY_DATA + CodeHeap.CODE_INDEX;
    }

    /** A free slot whose array has length bytes, else an empty slot (found from the last one on). */
    private static int freeSlot(int length) {
        int empty = -1;
        for (int k = 0; k < blocks.length; k++) {
            int slot = (scan + k) % blocks.length;
            if (owners[slot] != 0) {
                continue;
            }
            if (blocks[slot] != null && blocks[slot].length == length) {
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

    /** One block of size bytes: its code address, or -1 when refused. */
    public int allocateOne(int size) {
        int[] s = new int[1];
        return allocate(1, s, size) == 0 ? -1 : s[0];
    }

    /** One block of size bytes as its code array (for the in-memory code space), or null when refused. */
    public byte[] takeBlock(int size) {
        byte[][] taken = new byte[1][];
        return allocate(1, new int[1], size, taken) == 0 ? null : taken[0];
    }

    /** The code array of the owned block whose code starts at address, or null. */
    byte[] blockAt(int address) {
        synchronized (CodeBlockArray.class) {
            for (int k = 0; blocks != null && k < blocks.length; k++) {
                if (owners[k] == id && codeAddress(blocks[k]) == address) {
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
                if (blocks[k].length != codeLength(MemoryCodeSpace.BLOCK_SIZE)) {
                    blocks[k] = null;
                }
            }
        }
    }

    /** The code of every owned block as pairs of its code address and code bytes. */
    public static synchronized int[] ownedCodeRanges() {
        int n = 0;
        for (int k = 0; blocks != null && k < blocks.length; k++) {
            n += owners[k] != 0 ? 1 : 0;
        }
        int[] r = new int[2 * n];
        for (int k = 0, i = 0; i < n; k++) {
            if (owners[k] != 0) {
                r[i++] = codeAddress(blocks[k]);
                r[i++] = blocks[k].length - CodeHeap.CODE_INDEX;
            }
        }
        return r;
    }

    /** Number of blocks owned by all instances. */
    public static synchronized int usedBlocks() {
        return used;
    }
}

/*
 * The writer family that builds code images: code and data go into a private address space
 * of 8 KB blocks starting at 0x40000000, held in a ring of blocks in memory, and statics get
 * addresses in areas whose top byte is 0x55. Every word holding an address that must be
 * relocated becomes a fixup (the concrete builders decide how fixups are kept), so the image
 * can be stored and later placed anywhere.
 *
 * Address space: 0x40000000 + 8192 * n + offset is byte offset of block n; 0x55000000 the
 * reference statics, 0x55400000 the primitive statics, 0x55800000 the statics of the class
 * image, 0x55C00000 the absolute statics (one byte per class); each area holds at most
 * 0x400000 bytes.
 */
package com.zelk.compiler;

public abstract class ImageBuilder extends CodeWriterSlots {
    /** First image address of code: block 0. */
    public static final int CODE_BASE = 0x40000000;
    /** Bytes per code block. */
    public static final int BLOCK_SIZE = 8192;
    /** Shift from an image address to its block number. */
    public static final int BLOCK_SHIFT = 13;
    /** Statics areas. */
    public static final int REFERENCE_STATICS = 0x55000000;
    public static final int PRIMITIVE_STATICS = 0x55400000;
    public static final int IMAGE_STATICS = 0x55800000;
    public static final int ABSOLUTE_STATICS = 0x55C00000;
    /** Largest size of one statics area. */
    public static final int STATICS_LIMIT = 0x400000;
    /** Fixup kind bit of a branch instruction to be re-encoded. */
    public static final int BRANCH_FIXUP = 0x200;
    /** The text of the error for a branch that cannot reach its target. */
    public static final String BRANCH_TOO_FAR = "Offset of branch instruction too large";

    ImageReader reader;
    int reservationEnd;
    int referenceStaticsSize;
    int primitiveStaticsSize;
    int stackMapTableBytes;
    int stackMapTableCount;
    BlockStackMap[] blockStackMaps;
    byte[][] blocks;
    int[] usedBytes;
    int firstBlock;
    int firstSlot;
    int ringSize;
    int chainHead;
    int[] chainFirst;
    int[] chainLast;

    private final ImageObjectModel model;

    /** Creates a builder with a ring of ringSize blocks (a power of two). */
    protected ImageBuilder(ImageObjectModel model, int ringSize, int imageLockCount) {
        if (ringSize <= 0 || (ringSize & (ringSize - 1)) != 0) {
            throw new Error("ring size must be a power of two: " + ringSize);
        }
        this.model = model;
        this.ringSize = ringSize;
        this.blocks = new byte[ringSize][];
        for (int i = 0; i < ringSize; i++) {
            blocks[i] = new byte[BLOCK_SIZE];
        }
        this.usedBytes = new int[ringSize];
        this.blockStackMaps = new BlockStackMap[ringSize];
        this.firstBlock = CODE_BASE >>> BLOCK_SHIFT;
        this.chainFirst = new int[8];
        this.chainLast = new int[8];
        this.position = CODE_BASE;
        this.reader = new ImageReader(this, model, imageLockCount);
    }

    /** The directory of this image. */
    public ImageReader reader() {
        return reader;
    }

    // ---- branch encoding ----

    /** Kind of a branch instruction: (condition << 1) | link bit. */
    public static int branchKind(int instruction) {
        return ((instruction >>> 28) << 1) | ((instruction >> 24) & 1);
    }

    /** Target of the branch instruction at site: all 24 offset bits, sign-extended, in words. */
    public static int branchTarget(int site, int instruction) {
        return site + 8 + ((instruction << 8) >> 6);
    }

    /**
     * Encodes a branch of the given kind from site to target; a target beyond the 26-bit
     * signed byte range throws CodeSpaceError.
     */
    public static int encodeBranch(int site, int target, int kind) {
        int d = target - site - 7;
        if (d >= 0x2000000 || d <= -0x2000000) {
            throw new CodeSpaceError(BRANCH_TOO_FAR);
        }
        return (kind >>> 1) << 28 | 0x0A000000 | (kind & 1) << 24
                | (((target - site - 8) >> 2) & 0x00FFFFFF);
    }

    // ---- blocks ----

    /** True when the block holding address is in the ring. */
    public boolean inRing(int address) {
        int k = (address >>> BLOCK_SHIFT) - firstBlock;
        return k >= 0 && k < ringSize;
    }

    /** Ring slot of the block holding an image address. */
    protected int slotOf(int address) {
        int k = (address >>> BLOCK_SHIFT) - firstBlock;
        if (k < 0 || k >= ringSize) {
            throw new Error("image address outside the block ring: "
                    + Integer.toHexString(address));
        }
        return (k + firstSlot) & (ringSize - 1);
    }

    /** Start address of the block holding address. */
    public static int blockStart(int address) {
        return address & ~(BLOCK_SIZE - 1);
    }

    /** Bytes used in the block holding address. */
    public int usedBytes(int address) {
        return usedBytes[slotOf(address)];
    }

    /** Called when a reservation enters a block outside the ring; the builder must make room. */
    protected void blockOutsideRing(int address) {
        throw new CodeSpaceError("image block outside the ring: " + Integer.toHexString(address));
    }

    /**
     * Writes the stack-map table of the block holding address (closed at the block's used end)
     * through this writer and adds it to the reader; does nothing for a block without sites.
     */
    public void writeBlockStackMap(int address) {
        int slot = slotOf(address);
        BlockStackMap map = blockStackMaps[slot];
        blockStackMaps[slot] = null;
        writeStackMapTable(map, blockStart(address) + usedBytes[slot]);
    }

    /** Writes one block's stack-map table (closed at end) through this writer; null: nothing. */
    protected void writeStackMapTable(BlockStackMap map, int end) {
        if (map == null || map.entryCount() == 0) {
            return;
        }
        map.close(end);
        int table = map.write(this);
        reader.addStackMap(table);
        stackMapTableBytes += map.tableSize();
        stackMapTableCount++;
    }

    /** Forgets the oldest n blocks of the ring, which must have been written out. */
    protected void advanceRing(int n) {
        for (int i = 0; i < n; i++) {
            int slot = (firstSlot + i) & (ringSize - 1);
            blocks[slot] = new byte[BLOCK_SIZE];
            usedBytes[slot] = 0;
            blockStackMaps[slot] = null;
        }
        firstSlot = (firstSlot + n) & (ringSize - 1);
        firstBlock += n;
    }

    /** First block number still in the ring. */
    public int firstBlock() {
        return firstBlock;
    }

    // ---- writer operations ----

    /** Makes the word at site refer to a symbol (a new one for serial 0); returns the serial. */
    public int writeSymbolRef(int site, int serial) {
        if (serial == 0) {
            serial = nextSymbol();
        }
        addSymbolFixup(site, serial, 0);
        return serial;
    }

    /** Makes the branch at site target a symbol (a new one for serial 0); returns the serial. */
    public int writeSymbolBranch(int site, int instruction, int serial) {
        if (serial == 0) {
            serial = nextSymbol();
        }
        addSymbolFixup(site, serial, branchKind(instruction) << 10 | BRANCH_FIXUP);
        return serial;
    }

    /** Image builders answer 1. */
    public int isImageBuilder() {
        return 1;
    }

    /** Copies the statics sizes into the reader. */
    public void closeStatics() {
        reader.primitiveStaticsSize = primitiveStaticsSize;
        reader.referenceStaticsSize = referenceStaticsSize;
    }

    /** The stack-map collector of the block holding the call that returns to returnAddress. */
    protected BlockStackMap stackMapFor(int returnAddress) {
        int slot = slotOf(returnAddress - 4);
        BlockStackMap map = blockStackMaps[slot];
        if (map == null) {
            map = new BlockStackMap();
            blockStackMaps[slot] = map;
        }
        return map;
    }

    /**
     * Reserves room in the current block: the whole size when it fits before the block end,
     * else what is left when that is at least minimum (minimum not negative), else the next
     * block is tried. A minimum above a block throws CodeSpaceError. A reservation still open
     * is replaced; the code generator closes its area before it gives up on a method, so no
     * written sites are left behind in the bytes handed out again.
     */
    public int reserve(Object owner, int size, int minimum) {
        this.owner = owner;
        while (true) {
            if (!inRing(position)) {
                blockOutsideRing(position);
            }
            int end = blockStart(position) + BLOCK_SIZE;
            if (end - position >= size) {
                reservationEnd = position + size;
                return position;
            }
            if (minimum >= 0 && end - position >= minimum) {
                reservationEnd = end;
                return position;
            }
            if (minimum > BLOCK_SIZE) {
                throw new CodeSpaceError("reservation of " + minimum + " bytes exceeds a block");
            }
            usedBytes[slotOf(position)] = position - blockStart(position);
            position = end;
        }
    }

    /** Allocates size bytes inside one block; returns the start, or 0 when size exceeds a block. */
    public int allocate(Object owner, int size) {
        if (size > BLOCK_SIZE) {
            return 0;
        }
        int start = reserve(owner, size, -1);
        setPosition(owner, reservationEnd);
        return start;
    }

    /** End of the open reservation. */
    public int limit() {
        return reservationEnd;
    }

    /** Grows the open reservation to the end of its block; returns that end (0: none open). */
    public int growReservation(Object owner) {
        if (reservationEnd == 0) {
            return 0;
        }
        reservationEnd = blockStart(position) + BLOCK_SIZE;
        return reservationEnd;
    }

    /** Ends the reservation at address: the used size of the reservation's block grows to it. */
    public void setPosition(Object owner, int address) {
        int block = blockStart(position);
        int used = address - block;
        if (used < 0 || used > BLOCK_SIZE) {
            throw new Error("position " + Integer.toHexString(address) + " outside the block at "
                    + Integer.toHexString(block));
        }
        int slot = slotOf(block);
        if (used > usedBytes[slot]) {
            usedBytes[slot] = used;
        }
        position = (address + 3) & ~3;
        reservationEnd = 0;
    }

    /** Stores a 32-bit little-endian word into the block holding site. */
    public void writeInt(int site, int value) {
        ensureMapped(site, 4);
        byte[] b = blocks[slotOf(site)];
        int i = site & (BLOCK_SIZE - 1);
        b[i] = (byte) value;
        b[i + 1] = (byte) (value >> 8);
        b[i + 2] = (byte) (value >> 16);
        b[i + 3] = (byte) (value >> 24);
    }

    /** Stores a 16-bit little-endian halfword. */
    public void writeShort(int site, int value) {
        ensureMapped(site, 2);
        byte[] b = blocks[slotOf(site)];
        int i = site & (BLOCK_SIZE - 1);
        b[i] = (byte) value;
        b[i + 1] = (byte) (value >> 8);
    }

    /** Stores a byte. */
    public void writeByte(int site, int value) {
        ensureMapped(site, 1);
        blocks[slotOf(site)][site & (BLOCK_SIZE - 1)] = (byte) value;
    }

    /**
     * Stores a reference: objects of the class image by their address, Strings and loaded
     * classes as references to their record's symbol.
     */
    public void writeRef(int site, Object object) {
        if (object == null) {
            writeInt(site, 0);
        } else if (model != null && model.isImageResident(object)) {
            writeInt(site, model.imageAddress(object));
        } else {
            if (model != null && model.isClass(object)) {
                reader.registerClass(object);
            }
            writeSymbolRef(site, reader.registerObject(object));
        }
    }

    /** Loads a 32-bit little-endian word from the block holding site. */
    public int readInt(int site) {
        ensureMapped(site, 4);
        byte[] b = blocks[slotOf(site)];
        int i = site & (BLOCK_SIZE - 1);
        return (b[i] & 0xFF) | (b[i + 1] & 0xFF) << 8 | (b[i + 2] & 0xFF) << 16 | b[i + 3] << 24;
    }

    /** Primitive statics: each request rounded up to a word. */
    public int allocatePrimitiveStatics(Object classInfo, int size) {
        int rounded = (size + 3) & ~3;
        if (rounded < 0 || primitiveStaticsSize + rounded > STATICS_LIMIT) {
            throw new CodeSpaceError("primitive statics exhausted");
        }
        int address = PRIMITIVE_STATICS + primitiveStaticsSize;
        primitiveStaticsSize += rounded;
        return address;
    }

    /** Reference statics: one word each. */
    public int allocateReferenceStatics(Object classInfo, int count) {
        if (count < 0 || count > STATICS_LIMIT / 4
                || referenceStaticsSize + count * 4 > STATICS_LIMIT) {
            throw new CodeSpaceError("reference statics exhausted");
        }
        int address = REFERENCE_STATICS + referenceStaticsSize;
        referenceStaticsSize += count * 4;
        return address;
    }

    /** Absolute statics: one byte per class of the image. */
    public int allocateAbsoluteStatics(int size) {
        if (size < 0 || size > STATICS_LIMIT) {
            throw new CodeSpaceError("absolute statics exhausted");
        }
        reader.absoluteStaticsSize = size;
        return ABSOLUTE_STATICS;
    }

    /** Registers a loaded class with the image's directory. */
    public void registerClass(Object classInfo) {
        reader.registerClass(classInfo);
    }

    /** Nothing to map in a builder that keeps its blocks in memory. */
    public void ensureMapped(int address, int size) {
    }

    /** True when a value is an address in one of the statics areas. */
    public static boolean isStaticsAddress(int value) {
        return (value >>> 24) == 0x55;
    }

    /** Bytes of block stack-map tables written so far. */
    public int stackMapTableBytes() {
        return stackMapTableBytes;
    }
}

/*
 * The checks of a code image file that need nothing of the running VM: the tail (counts,
 * lengths, classes, method pieces, names), the structure of the body's groups, each group's
 * fixup tables and the walk of every fixup chain through a block. Every count, length, key,
 * site and offset is checked against the file's size and the image's bounds before it is
 * used, so a damaged or forged file is refused with ImageFormatException, never followed.
 * The loader adds the digest, the build and what makes the image live; the fuzz run of the
 * host drives these checks alone.
 *
 * Tail, in big-endian words: block count; symbol count and the values of serials 1..n; the
 * primitive and reference statics sizes; the block stack-map table addresses; the dynamic
 * names of the three name tables in key order; the run's class table in number order (per
 * method seven words and its pieces when it continues in other blocks); the Strings and
 * classes that symbols stand for; 0.
 */
package com.zelk.loader;

import com.zelk.compiler.BlockStackMap;
import com.zelk.compiler.CodeRanges;
import com.zelk.compiler.CodeSpaceError;
import com.zelk.compiler.ImageBuilder;
import com.zelk.compiler.StreamImageBuilder;
import java.io.DataInputStream;
import java.io.EOFException;
import java.io.IOException;

public abstract class ImageChecks {
    /** First word of a code image file. */
    public static final int MAGIC = 0xCAFEB00B;
    /** Bytes of the header. */
    public static final int HEADER_BYTES = 28;
    /** Header word 4, and word 5 the block size. */
    public static final int HEADER_WORD4 = 0x64000000;
    /** Kinds of class table entries. */
    static final int ENTRY_EMPTY = 0;
    static final int ENTRY_NAMED = 1;
    static final int ENTRY_DEFINED = 2;
    static final int ENTRY_FAILED = 3;
    /** Kinds of objects that symbols stand for. */
    static final int OBJECT_STRING = 1;
    static final int OBJECT_CLASS = 2;
    /** Largest fixup tables of one group: every word of four blocks a chain of its own. */
    static final int MAX_GROUP_TABLES = 16 + 8 * StreamImageBuilder.GROUP_BLOCKS * ImageBuilder.BLOCK_SIZE / 4;
    /** Bytes of a block, and the image address of block 0. */
    static final int BLOCK = ImageBuilder.BLOCK_SIZE;
    static final int CODE_BASE = ImageBuilder.CODE_BASE;

    /** Bytes of a stack-map table's head: code start, next offset, code size, count, longest. */
    static final int STACK_MAP_HEAD = 20;

    /** Largest statics area a loaded image may ask for (bytes). */
    static final int MAX_STATICS = 0x40000;

    /** Blocks of the image. */
    int blockCount;
    /** Memory value of each symbol serial (index 0 unused). */
    int[] symbols;
    /** Used bytes of each block, as scanGroups read them. */
    int[] usedSizes;
    /** Memory address of each block, set before readGroups. */
    int[] blockAddresses;
    /** Memory addresses of the statics areas, set before readGroups, and their sizes. */
    int primitiveBase;
    int referenceBase;
    int primitiveSize;
    int referenceSize;
    /** The block being relocated. */
    byte[] buffer;
    /**
     * Set while blocks are relocated without being placed (relocateUnplaced): whether a branch
     * reaches its target depends on where a launch puts the blocks, so it is not judged.
     */
    private boolean unplaced;

    // The parsed tail.
    int[] stackMaps;
    int[][] nameKeys;
    byte[][][] names;
    ClassEntry[] classes;
    int[] objectSerials;
    int[] objectKinds;
    String[] objectNames;

    /** One entry of the image's class table. */
    static final class ClassEntry {
        int kind;
        String name;
        int number;
        int flags;
        int size;
        String failure;
        String superName;
        String[] interfaceNames;
        int slotsAndDepth;
        int dispatchTable;
        int constructor;
        int staticInitializer;
        int memberCounts;
        int[] methods;
        /** Per method its (start, end) pieces when it continues in other blocks, else null. */
        int[][] pieces;
        int[] fields;
    }

    /** A big-endian word of f at i. */
    public static int word(byte[] f, int i) {
        return (f[i] & 0xFF) << 24 | (f[i + 1] & 0xFF) << 16 | (f[i + 2] & 0xFF) << 8 | (f[i + 3] & 0xFF);
    }

    /** The refusal of a damaged or unusable image. */
    static ImageFormatException refused(String what) {
        return new ImageFormatException(ImageFormatException.OTHER_BUILD, what);
    }

    /** A bounded reader of the tail: every read past its end is a refusal. */
    static final class Cursor {
        final byte[] b;
        int pos;
        final int end;

        Cursor(byte[] b, int pos, int end) {
            this.b = b;
            this.pos = pos;
            this.end = end;
        }

        /** The next word. */
        int readInt() throws ImageFormatException {
            if (end - pos < 4) {
                throw refused("tail ends early");
            }
            int v = word(b, pos);
            pos += 4;
            return v;
        }

        /** A count of items of at least unit bytes each that the rest of the tail can hold. */
        int readCount(int unit) throws ImageFormatException {
            int n = readInt();
            if (n < 0 || n > (end - pos) / unit) {
                throw refused("count " + n + " exceeds the tail");
            }
            return n;
        }

        /** A String as its length and UTF-16 units. */
        String readChars() throws ImageFormatException {
            int n = readCount(2);
            char[] c = new char[n];
            for (int i = 0; i < n; i++) {
                c[i] = (char) ((b[pos] & 0xFF) << 8 | (b[pos + 1] & 0xFF));
                pos += 2;
            }
            return new String(c);
        }

        /** n bytes. */
        byte[] readBytes(int n) throws ImageFormatException {
            if (n < 0 || n > end - pos) {
                throw refused("bytes exceed the tail");
            }
            byte[] r = new byte[n];
            System.arraycopy(b, pos, r, 0, n);
            pos += n;
            return r;
        }
    }

    /** Reads and checks the tail in [tail, end) into this loader's tables. */
    void parseTail(byte[] f, int tail, int end) throws ImageFormatException {
        Cursor c = new Cursor(f, tail, end);
        blockCount = c.readInt();
        if (blockCount < 0 || blockCount > StreamImageBuilder.MAX_BLOCKS) {
            throw refused("block count " + blockCount);
        }
        int n = c.readCount(4);
        symbols = new int[n + 1];
        for (int i = 1; i <= n; i++) {
            symbols[i] = c.readInt();
        }
        primitiveSize = c.readInt();
        referenceSize = c.readInt();
        if (primitiveSize < 0 || primitiveSize > MAX_STATICS || referenceSize < 0
                || referenceSize > MAX_STATICS || (referenceSize & 3) != 0) {
            throw refused("statics sizes");
        }
        stackMaps = new int[c.readCount(4)];
        for (int i = 0; i < stackMaps.length; i++) {
            stackMaps[i] = c.readInt();
            checkCodeAddress(stackMaps[i], 20);
        }
        nameKeys = new int[3][];
        names = new byte[3][][];
        for (int t = 0; t < 3; t++) {
            int count = c.readCount(8);
            nameKeys[t] = new int[count];
            names[t] = new byte[count][];
            for (int i = 0; i < count; i++) {
                nameKeys[t][i] = c.readInt();
                names[t][i] = c.readBytes(c.readInt());
            }
        }
        classes = new ClassEntry[c.readCount(4)];
        for (int k = 0; k < classes.length; k++) {
            classes[k] = readClass(c);
        }
        int objects = c.readCount(12);
        objectSerials = new int[objects];
        objectKinds = new int[objects];
        objectNames = new String[objects];
        for (int i = 0; i < objects; i++) {
            objectSerials[i] = c.readInt();
            objectKinds[i] = c.readInt();
            objectNames[i] = c.readChars();
            if (objectSerials[i] < 1 || objectSerials[i] > n
                    || (objectKinds[i] != OBJECT_STRING && objectKinds[i] != OBJECT_CLASS)) {
                throw refused("object entry " + i);
            }
        }
        if (c.readInt() != 0 || c.pos != c.end) {
            throw refused("tail does not end where it should");
        }
    }

    /** One class table entry. */
    ClassEntry readClass(Cursor c) throws ImageFormatException {
        ClassEntry e = new ClassEntry();
        e.kind = c.readInt();
        if (e.kind == ENTRY_EMPTY) {
            return e;
        }
        if (e.kind < ENTRY_NAMED || e.kind > ENTRY_FAILED) {
            throw refused("class entry kind " + e.kind);
        }
        e.name = c.readChars();
        e.number = c.readInt();
        if (e.kind == ENTRY_NAMED) {
            return e;
        }
        e.flags = c.readInt();
        e.size = c.readInt();
        if (e.kind == ENTRY_FAILED) {
            e.failure = c.readChars();
            if (e.size >= 0) {
                throw refused("failed class with a size");
            }
            return e;
        }
        if (e.size < 0) {
            throw refused("defined class without a size");
        }
        e.superName = c.readChars();
        e.interfaceNames = new String[c.readCount(4)];
        for (int i = 0; i < e.interfaceNames.length; i++) {
            e.interfaceNames[i] = c.readChars();
        }
        e.slotsAndDepth = c.readInt();
        e.dispatchTable = c.readInt();
        e.constructor = c.readInt();
        e.staticInitializer = c.readInt();
        e.memberCounts = c.readInt();
        if (e.dispatchTable != 0) {
            checkCodeAddress(e.dispatchTable, 4);
        }
        int methods = c.readCount(32);
        e.methods = new int[7 * methods];
        e.pieces = new int[methods][];
        for (int k = 0; k < methods; k++) {
            for (int i = 7 * k; i < 7 * k + 7; i++) {
                e.methods[i] = c.readInt();
            }
            int n = c.readCount(8);
            if (n > 0) {
                e.pieces[k] = readPieces(c, n, e.methods[7 * k + 3]);
            }
        }
        e.fields = new int[6 * c.readCount(24)];
        for (int i = 0; i < e.fields.length; i++) {
            e.fields[i] = c.readInt();
        }
        return e;
    }

    /**
     * The n (start, end) pieces of a method whose code starts at code: they keep the rule for
     * a method's pieces (CodeRanges.pieceFault) in the image's blocks, the first starts at code
     * and the last ends inside the image; each one's bytes are checked against its block's
     * used bytes once the body has been scanned (checkRecords).
     */
    int[] readPieces(Cursor c, int n, int code) throws ImageFormatException {
        int[] p = new int[2 * n];
        for (int i = 0; i < 2 * n; i++) {
            p[i] = c.readInt();
        }
        String fault = CodeRanges.pieceFault(p, n, BLOCK);
        if (fault != null) {
            throw refused("method pieces: " + fault);
        }
        if (p[0] != code) {
            throw refused("method pieces do not start at its code");
        }
        checkCodeAddress(p[0], 4);
        checkCodeAddress(p[2 * n - 1] - 4, 4);
        return p;
    }

    /** Refuses an image address that does not leave size bytes inside the image's blocks. */
    void checkCodeAddress(int a, int size) throws ImageFormatException {
        int offset = a - CODE_BASE;
        if (offset < 0 || offset > blockCount * BLOCK - size || (a & 3) != 0) {
            throw refused("address " + Integer.toHexString(a) + " outside the image");
        }
    }

    /** Whether a code word is an image address (else 0 or an address of the running build). */
    boolean inImage(int a) {
        int offset = a - CODE_BASE;
        return offset >= 0 && offset < 0x15000000;
    }

    /** The memory address of an image code address; 0 stays 0; outside the blocks a refusal. */
    public int mapCodeAddress(int a) throws ImageFormatException {
        if (a == 0) {
            return 0;
        }
        int offset = a - CODE_BASE;
        if (offset < 0 || offset >= blockCount * BLOCK) {
            throw refused("code address " + Integer.toHexString(a) + " outside the image");
        }
        return blockAddresses[offset >>> ImageBuilder.BLOCK_SHIFT] + (a & (BLOCK - 1));
    }

    /**
     * Maps the values of the symbols that stand for image code to memory addresses once the
     * blocks have their addresses; the symbols of objects (flagged) keep their values.
     */
    void mapCodeSymbols(boolean[] objectSymbol) throws ImageFormatException {
        for (int i = 1; i < symbols.length; i++) {
            if (!objectSymbol[i] && inImage(symbols[i])) {
                symbols[i] = mapCodeAddress(symbols[i]);
            }
        }
    }

    /** A code word of a record: image addresses mapped, others (runtime entries) as they are. */
    int codeWord(int a) throws ImageFormatException {
        return inImage(a) ? mapCodeAddress(a) : a;
    }

    /**
     * Reads the groups of an inflated body once without keeping anything: their structure must
     * hold exactly blockCount blocks. Damaged deflate data and a short body are refusals.
     */
    void scanGroups(DataInputStream in) throws ImageFormatException {
        usedSizes = new int[blockCount];
        try {
            byte[] scratch = new byte[BLOCK];
            int done = 0;
            while (done < blockCount) {
                int length = in.readInt();
                if (length < 16 || length > MAX_GROUP_TABLES) {
                    throw refused("group tables of " + length + " bytes");
                }
                skip(in, scratch, length);
                int count = in.readInt();
                if (count < 1 || count > StreamImageBuilder.GROUP_BLOCKS || count > blockCount - done) {
                    throw refused("group of " + count + " blocks");
                }
                for (int k = 0; k < count; k++) {
                    int used = in.readInt();
                    if (used < 0 || used > BLOCK) {
                        throw refused("block of " + used + " bytes");
                    }
                    skip(in, scratch, used);
                    usedSizes[done + k] = used;
                }
                done += count;
            }
            checkRecords();
        } catch (EOFException e) {
            throw refused("body ends early");
        } catch (ImageFormatException e) {
            throw e;
        } catch (IOException e) {
            // The body's deflate data is damaged.
            throw refused("body: " + e.getMessage());
        }
    }

    /**
     * The records of the tail that the runtime follows without checks of its own, against the
     * blocks' used bytes: a defined class's dispatch table, with the size word and ancestors
     * below it and its slots above, lies in one block; the entry of each method, constructor
     * and static initialiser whose code is in the image is a word there.
     */
    private void checkRecords() throws ImageFormatException {
        for (int i = 0; i < stackMaps.length; i++) {
            if (!insideUsed(stackMaps[i], STACK_MAP_HEAD)) {
                throw refused("stack map table at " + Integer.toHexString(stackMaps[i]) + " outside its block");
            }
        }
        for (int k = 0; k < classes.length; k++) {
            ClassEntry e = classes[k];
            if (e.kind != ENTRY_DEFINED) {
                continue;
            }
            int below = 20;
            if (e.dispatchTable != 0 && !insideUsed(e.dispatchTable - below, below + 8 + 4 * (e.slotsAndDepth >>> 16))) {
                throw refused("dispatch table of " + e.name + " outside its block");
            }
            checkEntry(e, e.constructor);
            checkEntry(e, e.staticInitializer);
            for (int i = 3; i < e.methods.length; i += 7) {
                checkEntry(e, e.methods[i]);
            }
            checkPiecesUsed(e);
        }
    }

    /** Refuses a method piece of class e that reaches past the used bytes of its block. */
    private void checkPiecesUsed(ClassEntry e) throws ImageFormatException {
        for (int m = 0; m < e.pieces.length; m++) {
            int[] p = e.pieces[m];
            for (int i = 0; p != null && i < p.length; i += 2) {
                if (!insideUsed(p[i], p[i + 1] - p[i])) {
                    throw refused("method piece " + Integer.toHexString(p[i]) + ".." + Integer.toHexString(p[i + 1])
                            + " of " + e.name + " outside its block's code");
                }
            }
        }
    }

    /** The bytes from stack-map table i to the used end of its block (checkRecords passed). */
    int stackMapRoom(int i) {
        int offset = stackMaps[i] - CODE_BASE;
        return usedSizes[offset >>> ImageBuilder.BLOCK_SHIFT] - (offset & (BLOCK - 1));
    }

    /**
     * Checks the relocated head of stack-map table i, given as the block's bytes holding it
     * (from index base on):
     * it stands alone (next offset 0) and the code it covers lies in the used bytes of one
     * block, where the collector will look it up; the rest of the table the collector checks
     * itself when it is registered.
     */
    void checkStackMapHead(int i, byte[] block, int base) throws ImageFormatException {
        int at = base + ((stackMaps[i] - CODE_BASE) & (BLOCK - 1));
        long start = littleWord(block, at) & 0xFFFFFFFFL;
        long size = littleWord(block, at + 8) & 0xFFFFFFFFL;
        if (littleWord(block, at + 4) != 0) {
            throw refused("stack map table at " + Integer.toHexString(stackMaps[i]) + " chained");
        }
        for (int b = 0; b < blockCount; b++) {
            long codeStart = blockAddresses[b] & 0xFFFFFFFFL;
            if (start >= codeStart && start < codeStart + BLOCK) {
                if (start + size > codeStart + usedSizes[b]) {
                    break;
                }
                return;
            }
        }
        throw refused("stack map table at " + Integer.toHexString(stackMaps[i]) + " covers no block's code");
    }

    /**
     * Checks stack-map table i, given as the relocated block holding it (from index base on),
     * as the launch will:
     * its head (checkStackMapHead), then the whole table within the bytes up to its block's
     * used end by the collector's own rules (BlockStackMap.tableFault), so that no image whose
     * table a launch refuses is ever kept.
     */
    void checkStackMap(int i, byte[] block, int base) throws ImageFormatException {
        checkStackMapHead(i, block, base);
        String fault = BlockStackMap.tableFault(block, base + ((stackMaps[i] - CODE_BASE) & (BLOCK - 1)),
                stackMapRoom(i));
        if (fault != null) {
            throw refused("stack map table at " + Integer.toHexString(stackMaps[i]) + ": " + fault);
        }
    }

    /** The little-endian word of a relocated block at i (code words are in the device's order). */
    static int littleWord(byte[] b, int i) {
        return (b[i] & 0xFF) | (b[i + 1] & 0xFF) << 8 | (b[i + 2] & 0xFF) << 16 | (b[i + 3] & 0xFF) << 24;
    }

    /** Refuses a code word of class e that lies in the image but not on a used word of a block. */
    private void checkEntry(ClassEntry e, int code) throws ImageFormatException {
        if (inImage(code) && ((code & 3) != 0 || !insideUsed(code, 4))) {
            throw refused("code of " + e.name + " at " + Integer.toHexString(code) + " outside the blocks' code");
        }
    }

    /** Whether size bytes from image address a lie in the used bytes of one block. */
    private boolean insideUsed(int a, int size) {
        int offset = a - CODE_BASE;
        if (offset < 0 || offset >= blockCount * BLOCK) {
            return false;
        }
        int within = offset & (BLOCK - 1);
        return size <= usedSizes[offset >>> ImageBuilder.BLOCK_SHIFT] - within;
    }

    /**
     * Reads the groups of an inflated body and relocates every block: the chains of each
     * group's tables are applied while a block is in the buffer, then placeBlock takes it.
     * blockAddresses, symbols and the statics bases must be set.
     */
    void readGroups(DataInputStream in) throws IOException {
        buffer = new byte[BLOCK];
        byte[] tables = new byte[256];
        try {
            int done = 0;
            while (done < blockCount) {
                int length = in.readInt();
                if (length < 16 || length > MAX_GROUP_TABLES) {
                    throw refused("group tables of " + length + " bytes");
                }
                if (tables.length < length) {
                    tables = new byte[length];
                }
                in.readFully(tables, 0, length);
                int count = in.readInt();
                if (count < 1 || count > StreamImageBuilder.GROUP_BLOCKS || count > blockCount - done) {
                    throw refused("group of " + count + " blocks");
                }
                int[][] chains = readTables(tables, length, done, count);
                for (int k = 0; k < count; k++) {
                    readBlock(in, done + k, chains);
                }
                for (int t = 0; t < 4; t++) {
                    for (int j = 1; j < chains[t].length; j += 2) {
                        if (chains[t][j] != 0) {
                            throw refused("a chain runs past its group");
                        }
                    }
                }
                done += count;
            }
        } catch (EOFException e) {
            throw refused("body ends early");
        }
    }

    /** Takes block index, relocated, from buffer (all BLOCK bytes). */
    abstract void placeBlock(int index, byte[] buffer);

    /**
     * Relocates every block of an inflated body as a launch would, keeping none of them: for an
     * image just written, before it is put in place. parseTail and scanGroups must have passed.
     * Each block stands at its own image address, the Strings and classes that symbols stand
     * for are 0, and branch reach is not judged; every fixup chain is walked and each stack-map
     * table is checked whole in its relocated block.
     */
    void relocateUnplaced(DataInputStream body) throws IOException {
        unplaced = true;
        blockAddresses = new int[blockCount];
        for (int i = 0; i < blockCount; i++) {
            blockAddresses[i] = CODE_BASE + i * BLOCK;
        }
        primitiveBase = ImageBuilder.PRIMITIVE_STATICS;
        referenceBase = ImageBuilder.REFERENCE_STATICS;
        boolean[] objectSymbol = new boolean[symbols.length];
        for (int i = 0; i < objectSerials.length; i++) {
            objectSymbol[objectSerials[i]] = true;
            symbols[objectSerials[i]] = 0;
        }
        mapCodeSymbols(objectSymbol);
        readGroups(body);
    }

    /** Checks the stack-map tables that lie in block index, relocated in buffer. */
    private void checkStackMapsIn(int index) throws ImageFormatException {
        for (int i = 0; i < stackMaps.length; i++) {
            if ((stackMaps[i] - CODE_BASE) >>> ImageBuilder.BLOCK_SHIFT == index) {
                checkStackMap(i, buffer, 0);
            }
        }
    }

    /** Reads and drops n bytes. */
    private static void skip(DataInputStream in, byte[] scratch, int n) throws IOException {
        while (n > 0) {
            int k = n < scratch.length ? n : scratch.length;
            in.readFully(scratch, 0, k);
            n -= k;
        }
    }

    /**
     * The four tables of a group: per table pairs (key, next site), keys checked against the
     * image's bounds and first sites against the group's blocks.
     */
    int[][] readTables(byte[] b, int length, int first, int count) throws ImageFormatException {
        Cursor c = new Cursor(b, 0, length);
        int start = CODE_BASE + first * BLOCK;
        int end = start + count * BLOCK;
        int[][] chains = new int[4][];
        for (int t = 0; t < 4; t++) {
            int n = c.readCount(8);
            int[] pairs = new int[2 * n];
            for (int i = 0; i < n; i++) {
                int key = c.readInt();
                int site = c.readInt();
                checkKey(t + 1, key);
                if (site < start || site >= end || (site & 3) != 0) {
                    throw refused("chain site " + Integer.toHexString(site) + " outside its group");
                }
                pairs[2 * i] = key;
                pairs[2 * i + 1] = site;
            }
            chains[t] = pairs;
        }
        if (c.pos != length) {
            throw refused("group tables do not end where they should");
        }
        return chains;
    }

    /** Refuses a chain key that names nothing of this image. */
    void checkKey(int table, int key) throws ImageFormatException {
        boolean ok;
        switch (table) {
            case StreamImageBuilder.CODE_CHAIN:
                ok = key >= 0 && key < blockCount * (BLOCK >> StreamImageBuilder.CODE_PAGE_SHIFT);
                break;
            case StreamImageBuilder.SYMBOL_CHAIN:
                ok = key >= 0 && key <= (symbols.length - 1) >> 9;
                break;
            case StreamImageBuilder.EXTERNAL_CHAIN:
                ok = (key & 0x1FF) == 0;
                break;
            default:
                ok = (key & ~StreamImageBuilder.STATICS_PAGE_MASK) == 0 && staticsArea(key) >= 0
                        && (key & 0x3FFFFF) < staticsSize(staticsArea(key));
                break;
        }
        if (!ok) {
            throw refused("chain key " + Integer.toHexString(key) + " of table " + table);
        }
    }

    /** The statics area of an address: 0 reference, 1 primitive; -1 for any other. */
    static int staticsArea(int a) {
        if ((a >>> 24) != 0x55) {
            return -1;
        }
        int area = (a >> 22) & 3;
        return area <= 1 ? area : -1;
    }

    /** Bytes of a statics area. */
    int staticsSize(int area) {
        return area == 0 ? referenceSize : primitiveSize;
    }

    /** Reads block index, applies the chains that have sites in it, and places it. */
    void readBlock(DataInputStream in, int index, int[][] chains) throws IOException {
        int used = in.readInt();
        if (used < 0 || used > BLOCK) {
            throw refused("block of " + used + " bytes");
        }
        in.readFully(buffer, 0, used);
        for (int i = used; i < BLOCK; i++) {
            buffer[i] = 0;
        }
        int b = CODE_BASE + index * BLOCK;
        for (int t = 0; t < 4; t++) {
            int[] pairs = chains[t];
            for (int j = 0; j < pairs.length; j += 2) {
                int s = pairs[j + 1];
                if (s != 0 && s >= b && s < b + BLOCK) {
                    pairs[j + 1] = applyChain(t + 1, pairs[j], s, b, used, index);
                }
            }
        }
        if (unplaced) {
            checkStackMapsIn(index);
        } else {
            placeBlock(index, buffer);
        }
    }

    /**
     * Walks one chain from site s inside the block at b (used bytes): each word becomes its
     * target (or a branch to it). Returns 0 at the chain's end, or the next site when it lies in
     * a later block. Sites must ascend and lie in the used part of a block.
     */
    int applyChain(int table, int key, int s, int b, int used, int index) throws ImageFormatException {
        while (true) {
            int off = s - b;
            if (off < 0 || off > used - 4) {
                throw refused("chain site " + Integer.toHexString(s) + " outside the block's bytes");
            }
            int w = (buffer[off] & 0xFF) | (buffer[off + 1] & 0xFF) << 8 | (buffer[off + 2] & 0xFF) << 16
                    | buffer[off + 3] << 24;
            int value;
            if (table == StreamImageBuilder.STATICS_CHAIN) {
                int k = (key & 0x3FFFFF) + (w & 0x7FFF);
                int area = staticsArea(key);
                if (k >= staticsSize(area)) {
                    throw refused("statics address beyond its area");
                }
                value = (area == 0 ? referenceBase : primitiveBase) + k;
            } else {
                int target;
                if (table == StreamImageBuilder.CODE_CHAIN) {
                    target = mapCodeAddress(CODE_BASE + (key << StreamImageBuilder.CODE_PAGE_SHIFT) + (w & 0x1FF));
                } else if (table == StreamImageBuilder.SYMBOL_CHAIN) {
                    int serial = (key << 9) + (w & 0x1FF);
                    if (serial < 1 || serial >= symbols.length) {
                        throw refused("symbol " + serial + " outside the image");
                    }
                    target = symbols[serial];
                } else {
                    target = key + (w & 0x1FF);
                }
                if ((w & ImageBuilder.BRANCH_FIXUP) != 0) {
                    try {
                        value = ImageBuilder.encodeBranch(blockAddresses[index] + off, target, (w >> 10) & 0x1F);
                    } catch (CodeSpaceError e) {
                        if (!unplaced) {
                            throw refused("branch out of reach in this run");
                        }
                        value = 0;
                    }
                } else {
                    value = target;
                }
            }
            buffer[off] = (byte) value;
            buffer[off + 1] = (byte) (value >> 8);
            buffer[off + 2] = (byte) (value >> 16);
            buffer[off + 3] = (byte) (value >> 24);
            int distance = w >> 15;
            if (distance == 0) {
                return 0;
            }
            if (distance < 0 || (distance & 3) != 0) {
                throw refused("chain does not ascend");
            }
            s += distance;
            if (s - b >= BLOCK) {
                return s;
            }
        }
    }
}

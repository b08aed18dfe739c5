/*
 * Loads a code image file written by FileImageWriter. Nothing of the file is used before its
 * digest matched and its header named this build; every count, length, key, site and offset
 * is then checked against the file's size and the image's bounds before it is used, so a
 * damaged or forged file is refused with ImageFormatException (never followed). Loading
 * makes the run's classes again (same numbers, same name keys), resolves the Strings and
 * classes that symbols stand for, relocates the blocks into a CodeBlockArray group by group
 * (the fixup chains are applied while a block is in the buffer), then fills in the classes
 * and registers their stack-map tables.
 */
package com.zelk.loader;

import com.zelk.compiler.BytecodeCompiler;
import com.zelk.compiler.CodeSpaceError;
import com.zelk.compiler.ImageBuilder;
import com.zelk.compiler.StreamImageBuilder;
import com.zelk.io.InflatingInputStream;
import com.zelk.system.VMRuntime;
import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.FieldInfo;
import com.zelk.vm.MethodInfo;
import com.zelk.vm.VM;
import java.io.DataInputStream;
import java.io.EOFException;
import java.io.IOException;
import java.io.InputStream;

public final class ImageLoader {
    /** Largest image file accepted (bytes). */
    public static final int MAX_FILE = 8 << 20;
    /** Largest fixup tables of one group: every word of four blocks a chain of its own. */
    static final int MAX_GROUP_TABLES = 16 + 8 * StreamImageBuilder.GROUP_BLOCKS * ImageBuilder.BLOCK_SIZE / 4;
    /** Bytes of the smallest file: header, an empty tail of counts, the digest. */
    static final int MIN_FILE = FileImageWriter.HEADER_BYTES + 4 + CodeImageNatives.DIGEST_BYTES;

    private static final int BLOCK = ImageBuilder.BLOCK_SIZE;
    private static final int CODE_BASE = ImageBuilder.CODE_BASE;

    /** The blocks that receive the code. */
    private final CodeBlockArray blocks;
    private int blockCount;
    /** Memory value of each symbol serial (index 0 unused). */
    private int[] symbols;
    private int[] blockAddresses;
    private byte[][] blockArrays;
    private int primitiveBase;
    private int referenceBase;
    private int primitiveSize;
    private int referenceSize;
    private byte[] buffer;

    // The parsed tail.
    private int[] stackMaps;
    private int[][] nameKeys;
    private byte[][][] names;
    private ClassEntry[] classes;
    private int[] objectSerials;
    private int[] objectKinds;
    private String[] objectNames;

    /** Arrays the loaded code needs for as long as it runs. */
    private static Object[] keepAlive;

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
        int[] fields;
    }

    /** A loader that places code into blocks of the given array. */
    public ImageLoader(CodeBlockArray blocks) {
        this.blocks = blocks;
    }

    /** Largest statics area a loaded image may ask for (bytes). */
    static final int MAX_STATICS = 0x40000;

    /** Reads the whole stream (at most MAX_FILE bytes) and loads it. */
    public void load(InputStream in, int callerValue) throws IOException {
        load(readAll(in), callerValue);
    }

    /** Loads the image held in file and makes its classes live. */
    public void load(byte[] file, int callerValue) throws IOException {
        int tail = check(file, callerValue);
        parseTail(file, tail, file.length - CodeImageNatives.DIGEST_BYTES);
        scanBody(file, tail);
        boolean done = false;
        try {
            DeviceCodeHeap.newImage();
            BytecodeCompiler.resetState();
            defineNames();
            ClassDescriptor[] live = defineClasses();
            resolveObjects();
            placeBlocks(file, tail, true);
            fillClasses(live);
            for (int i = 0; i < stackMaps.length; i++) {
                new DeviceCodeHeap().registerStackMapTable(mapCodeAddress(stackMaps[i]));
            }
            done = true;
        } finally {
            if (!done) {
                // The run's table would name half-made classes: forget them.
                BytecodeCompiler.resetState();
                blocks.release();
            }
        }
    }

    /**
     * Checks a file without changing anything: its digest, magic, build, caller value and the
     * shape of its tail. Returns normally when the file would be accepted.
     */
    public static void verify(byte[] file, int callerValue) throws IOException {
        ImageLoader l = new ImageLoader(null);
        int tail = l.check(file, callerValue);
        l.parseTail(file, tail, file.length - CodeImageNatives.DIGEST_BYTES);
    }

    /**
     * Checks a file and relocates its blocks into blocks (which are released again) without
     * defining anything: the symbols of Strings and classes stand for 0. For tests of the
     * loader's checks against damaged images.
     */
    public static void checkBlocks(byte[] file, int callerValue, CodeBlockArray blocks) throws IOException {
        ImageLoader l = new ImageLoader(blocks);
        int tail = l.check(file, callerValue);
        l.parseTail(file, tail, file.length - CodeImageNatives.DIGEST_BYTES);
        l.objectSymbol = new boolean[l.symbols.length];
        for (int i = 0; i < l.objectSerials.length; i++) {
            l.objectSymbol[l.objectSerials[i]] = true;
            l.symbols[l.objectSerials[i]] = 0;
        }
        try {
            l.scanBody(file, tail);
            l.placeBlocks(file, tail, false);
        } finally {
            blocks.release();
        }
    }

    /** The SHA-256 digest of a range (the seal of an image file). */
    public static byte[] digestOf(byte[] data, int off, int len) {
        return CodeImageNatives.digest(data, off, len);
    }

    /** The whole stream; an image over MAX_FILE bytes is refused before it is held. */
    static byte[] readAll(InputStream in) throws IOException {
        byte[] b = new byte[16384];
        int n = 0;
        while (true) {
            if (n == b.length) {
                if (b.length > MAX_FILE) {
                    throw new ImageFormatException(ImageFormatException.OTHER_BUILD, "image file too large");
                }
                byte[] c = new byte[b.length * 2];
                System.arraycopy(b, 0, c, 0, n);
                b = c;
            }
            int r = in.read(b, n, b.length - n);
            if (r < 0) {
                break;
            }
            n += r;
        }
        byte[] out = new byte[n];
        System.arraycopy(b, 0, out, 0, n);
        return out;
    }

    // ---- checks ----

    /** Magic, digest, build and caller value; returns the tail offset. */
    int check(byte[] f, int callerValue) throws ImageFormatException {
        if (f.length >= 4 && word(f, 0) != FileImageWriter.MAGIC) {
            throw new ImageFormatException(ImageFormatException.BAD_MAGIC, "not a code image");
        }
        if (f.length < MIN_FILE) {
            throw refused("truncated image");
        }
        int end = f.length - CodeImageNatives.DIGEST_BYTES;
        byte[] d = CodeImageNatives.digest(f, 0, end);
        for (int i = 0; i < d.length; i++) {
            if (d[i] != f[end + i]) {
                throw refused("digest mismatch");
            }
        }
        if (word(f, 4) != CodeImageNatives.buildKey() || word(f, 8) != CodeImageNatives.headerAddress()) {
            throw refused("made by another build");
        }
        if (word(f, 12) != callerValue) {
            throw new ImageFormatException(ImageFormatException.CALLER_VALUE, "header value " + word(f, 12));
        }
        if (word(f, 20) != BLOCK) {
            throw refused("block size " + word(f, 20));
        }
        int tail = word(f, 24);
        if (tail < FileImageWriter.HEADER_BYTES || tail > end - 4) {
            throw refused("tail offset " + tail);
        }
        return tail;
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
        if (blockCount < 0 || blockCount > CodeBlockArray.MAX_BLOCKS) {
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
                    || (objectKinds[i] != FileImageWriter.OBJECT_STRING && objectKinds[i] != FileImageWriter.OBJECT_CLASS)) {
                throw refused("object entry " + i);
            }
        }
        if (c.readInt() != 0 || c.pos != c.end) {
            throw refused("tail does not end where it should");
        }
    }

    /** One class table entry. */
    private ClassEntry readClass(Cursor c) throws ImageFormatException {
        ClassEntry e = new ClassEntry();
        e.kind = c.readInt();
        if (e.kind == FileImageWriter.ENTRY_EMPTY) {
            return e;
        }
        if (e.kind < FileImageWriter.ENTRY_NAMED || e.kind > FileImageWriter.ENTRY_FAILED) {
            throw refused("class entry kind " + e.kind);
        }
        e.name = c.readChars();
        e.number = c.readInt();
        if (e.kind == FileImageWriter.ENTRY_NAMED) {
            return e;
        }
        e.flags = c.readInt();
        e.size = c.readInt();
        if (e.kind == FileImageWriter.ENTRY_FAILED) {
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
        e.methods = new int[7 * c.readCount(28)];
        for (int i = 0; i < e.methods.length; i++) {
            e.methods[i] = c.readInt();
        }
        e.fields = new int[6 * c.readCount(24)];
        for (int i = 0; i < e.fields.length; i++) {
            e.fields[i] = c.readInt();
        }
        return e;
    }

    /** Refuses an image address that does not leave size bytes inside the image's blocks. */
    private void checkCodeAddress(int a, int size) throws ImageFormatException {
        int offset = a - CODE_BASE;
        if (offset < 0 || offset > blockCount * BLOCK - size || (a & 3) != 0) {
            throw refused("address " + Integer.toHexString(a) + " outside the image");
        }
    }

    /** Whether a code word is an image address (else 0 or an address of the running build). */
    private boolean inImage(int a) {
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

    /** A code word of a record: image addresses mapped, others (runtime entries) as they are. */
    private int codeWord(int a) throws ImageFormatException {
        return inImage(a) ? mapCodeAddress(a) : a;
    }

    // ---- making the run's classes again ----

    /** Interns the dynamic names in key order; each must get the key it had. */
    private void defineNames() throws ImageFormatException {
        for (int t = 0; t < 3; t++) {
            for (int i = 0; i < names[t].length; i++) {
                byte[] b = names[t][i];
                int key = VM.internName(t, b, 0, b.length, true);
                if (key != nameKeys[t][i]) {
                    throw refused("name key " + Integer.toHexString(nameKeys[t][i]) + " not reproduced");
                }
            }
        }
    }

    /** Registers the class table in order; each class must get the number it had. */
    private ClassDescriptor[] defineClasses() throws ImageFormatException {
        ClassDescriptor[] live = new ClassDescriptor[classes.length];
        for (int k = 0; k < classes.length; k++) {
            ClassEntry e = classes[k];
            if (e.kind == FileImageWriter.ENTRY_EMPTY) {
                // A number the registry never hands out: registering the next class skips it
                // the same way.
                continue;
            }
            ClassDescriptor c = VM.loadClass(e.name, true);
            if (c == null || c.classNumber != e.number || VM.loadedClassAt(k) != c) {
                throw refused("class " + e.name + " not reproduced");
            }
            if (e.kind != FileImageWriter.ENTRY_NAMED && (c.flags != 0 || c.size != ClassDescriptor.STATE_REGISTERED)) {
                throw refused("class " + e.name + " already defined");
            }
            live[k] = c;
        }
        for (int k = 0; k < classes.length; k++) {
            if (classes[k].kind == FileImageWriter.ENTRY_EMPTY && VM.loadedClassAt(k) != null) {
                throw refused("class table entry " + k + " not reproduced");
            }
        }
        if (VM.loadedClassCount() != classes.length) {
            throw refused("class table not reproduced");
        }
        return live;
    }

    /** A class by name (one of the run's or the library's); a refusal when unknown. */
    private static ClassDescriptor classNamed(String name) throws ImageFormatException {
        ClassDescriptor c = name.length() == 0 ? null : VM.loadClass(name, false);
        if (c == null) {
            throw refused("class " + name + " unknown");
        }
        return c;
    }

    /** Symbol values of the Strings and classes the image refers to. */
    private void resolveObjects() throws ImageFormatException {
        boolean[] isObject = new boolean[symbols.length];
        for (int i = 0; i < objectSerials.length; i++) {
            Object o;
            if (objectKinds[i] == FileImageWriter.OBJECT_STRING) {
                o = VM.internString(objectNames[i]);
            } else {
                o = classNamed(objectNames[i]);
            }
            symbols[objectSerials[i]] = VM.addressOf(o);
            isObject[objectSerials[i]] = true;
        }
        // The other symbols are code: image addresses are mapped once blocks exist.
        objectSymbol = isObject;
    }

    private boolean[] objectSymbol;

    // ---- blocks ----

    /**
     * Reads the groups once without keeping anything: their structure must hold exactly
     * blockCount blocks before any block is allocated.
     */
    private void scanBody(byte[] file, int tail) throws IOException {
        InflatingInputStream inflater = new InflatingInputStream(file, FileImageWriter.HEADER_BYTES,
                tail - FileImageWriter.HEADER_BYTES);
        try {
            DataInputStream in = new DataInputStream(inflater);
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
                }
                done += count;
            }
        } catch (EOFException e) {
            throw refused("body ends early");
        } catch (ImageFormatException e) {
            throw e;
        } catch (IOException e) {
            // The body's deflate data is damaged.
            throw refused("body: " + e.getMessage());
        } finally {
            inflater.close();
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
     * Allocates blocks and statics (kept for the life of the VM when keep is set), then reads
     * the groups and relocates every block.
     */
    private void placeBlocks(byte[] file, int tail, boolean keep) throws IOException {
        blockAddresses = new int[blockCount];
        if (blocks.allocate(blockCount, blockAddresses, BLOCK) == 0) {
            throw new CodeSpaceError("no room for " + blockCount + " code blocks");
        }
        blockArrays = new byte[blockCount][];
        for (int i = 0; i < blockCount; i++) {
            blockArrays[i] = blocks.blockAt(blockAddresses[i]);
        }
        VMRuntime.pinNextAllocation();
        byte[] primitive = new byte[primitiveSize];
        VMRuntime.pinNextAllocation();
        Object[] reference = new Object[referenceSize / 4];
        primitiveBase = VM.addressOf(primitive) + 16;
        referenceBase = VM.addressOf(reference) + 16;
        if (keep) {
            keepAlive = new Object[] {primitive, reference, keepAlive};
        }
        for (int i = 1; i < symbols.length; i++) {
            if (!objectSymbol[i] && inImage(symbols[i])) {
                symbols[i] = mapCodeAddress(symbols[i]);
            }
        }
        buffer = new byte[BLOCK];
        InflatingInputStream inflater = new InflatingInputStream(file, FileImageWriter.HEADER_BYTES,
                tail - FileImageWriter.HEADER_BYTES);
        try {
            DataInputStream in = new DataInputStream(inflater);
            byte[] tables = new byte[256];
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
        } finally {
            inflater.close();
        }
        DeviceCodeHeap heap = new DeviceCodeHeap();
        for (int i = 0; i < blockCount; i++) {
            heap.flushInstructionCache(blockAddresses[i], BLOCK);
        }
    }

    /**
     * The four tables of a group: per table pairs (key, next site), keys checked against the
     * image's bounds and first sites against the group's blocks.
     */
    private int[][] readTables(byte[] b, int length, int first, int count) throws ImageFormatException {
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
    private void checkKey(int table, int key) throws ImageFormatException {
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
    private static int staticsArea(int a) {
        if ((a >>> 24) != 0x55) {
            return -1;
        }
        int area = (a >> 22) & 3;
        return area <= 1 ? area : -1;
    }

    /** Bytes of a statics area. */
    private int staticsSize(int area) {
        return area == 0 ? referenceSize : primitiveSize;
    }

    /** Reads block index, applies the chains that have sites in it, and places it. */
    private void readBlock(DataInputStream in, int index, int[][] chains) throws IOException {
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
        System.arraycopy(buffer, 0, blockArrays[index], 0, BLOCK);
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
                        throw refused("branch out of reach in this run");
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

    // ---- the classes ----

    /** Fills in the defined and failed classes from their entries. */
    private void fillClasses(ClassDescriptor[] live) throws ImageFormatException {
        for (int k = 0; k < classes.length; k++) {
            ClassEntry e = classes[k];
            ClassDescriptor c = live[k];
            if (e.kind == FileImageWriter.ENTRY_FAILED) {
                c.interfaceNamesOrError = new Error(e.failure);
                c.flags = e.flags | ClassDescriptor.LOADED;
                c.size = e.size;
            } else if (e.kind == FileImageWriter.ENTRY_DEFINED) {
                fillClass(c, e);
            }
        }
    }

    /** One defined class: links, layout words, code pointers, methods and fields. */
    private void fillClass(ClassDescriptor c, ClassEntry e) throws ImageFormatException {
        c.superclass = e.superName.length() == 0 ? null : classNamed(e.superName);
        if (e.interfaceNames.length > 0) {
            ClassDescriptor[] list = new ClassDescriptor[e.interfaceNames.length];
            for (int i = 0; i < list.length; i++) {
                list[i] = classNamed(e.interfaceNames[i]);
            }
            c.interfaces = list;
        }
        c.slotsAndDepth = e.slotsAndDepth;
        c.noArgConstructor = codeWord(e.constructor);
        c.staticInitializer = codeWord(e.staticInitializer);
        c.memberCounts = e.memberCounts;
        MethodInfo lastMethod = null;
        for (int i = 0; i < e.methods.length; i += 7) {
            MethodInfo m = new MethodInfo();
            m.owner = c;
            m.flags = e.methods[i];
            m.nameKey = e.methods[i + 1];
            m.signatureKey = e.methods[i + 2];
            m.code = codeWord(e.methods[i + 3]);
            m.slot = e.methods[i + 4];
            m.maxLocals = e.methods[i + 5];
            if (inImage(e.methods[i + 3])) {
                // A method larger than a block continues in another one: the lookup by code
                // address covers its first piece only, never memory after that block.
                int room = BLOCK - (e.methods[i + 3] & (BLOCK - 1));
                if (m.maxLocals > room || m.maxLocals < 0) {
                    m.maxLocals = room;
                }
            }
            m.maxStack = e.methods[i + 6];
            if (lastMethod == null) {
                c.methods = m;
            } else {
                lastMethod.next = m;
            }
            lastMethod = m;
        }
        FieldInfo lastField = null;
        for (int i = 0; i < e.fields.length; i += 6) {
            FieldInfo f = new FieldInfo();
            f.owner = c;
            f.flags = e.fields[i];
            f.nameKey = e.fields[i + 1];
            f.typeCode = e.fields[i + 2];
            f.offset = staticWord(e.fields[i + 3]);
            f.value = e.fields[i + 4];
            f.valueLow = e.fields[i + 5];
            if (lastField == null) {
                c.fields = f;
            } else {
                lastField.next = f;
            }
            lastField = f;
        }
        c.dispatchTable = e.dispatchTable == 0 ? 0 : mapCodeAddress(e.dispatchTable);
        c.size = e.size;
        c.flags = (e.flags | ClassDescriptor.LOADED)
                & ~(ClassDescriptor.INIT_BEGUN | ClassDescriptor.INITIALIZED);
    }

    /** A field's offset word: statics addresses of the image relocated, others as they are. */
    private int staticWord(int v) throws ImageFormatException {
        int area = staticsArea(v);
        if ((v >>> 24) != 0x55) {
            return v;
        }
        int k = v & 0x3FFFFF;
        if (area < 0 || k >= staticsSize(area)) {
            throw refused("static field outside its area");
        }
        return (area == 0 ? referenceBase : primitiveBase) + k;
    }
}

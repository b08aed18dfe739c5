/*
 * Loads a code image file written by FileImageWriter, in pieces: the header and the tail are
 * read where they lie, the seal is checked by one pass over the file in small pieces, and the
 * body is inflated from the file group by group into the code blocks, so the heap a load
 * needs does not grow with the suite's code. Nothing of the file is used before its seal
 * matched and its header named this build; the checks of ImageChecks then bound every
 * count, length, key, site and offset before it is used, so a damaged or forged file is
 * refused with ImageFormatException (never followed). Loading makes the run's classes again
 * (same numbers, same name keys), resolves the Strings and classes that symbols stand for,
 * relocates the blocks into a CodeBlockArray group by group (the fixup chains are applied
 * while a block is in the buffer), then fills in the classes, registers the code ranges of
 * methods continued in other blocks and the blocks' stack-map tables.
 */
package com.zelk.loader;

import com.zelk.compiler.BytecodeCompiler;
import com.zelk.compiler.CodeRanges;
import com.zelk.compiler.CodeHeap;
import com.zelk.compiler.CodeSpaceError;
import com.zelk.compiler.ImageBuilder;
import com.zelk.io.InflatingInputStream;
import com.zelk.io.NativeFileInputStream;
import com.zelk.system.VMRuntime;
import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.FieldInfo;
import com.zelk.vm.MethodInfo;
import com.zelk.vm.VM;
import java.io.DataInputStream;
import java.io.IOException;
import java.io.InputStream;

public final class ImageLoader extends ImageChecks {
    /** Largest image file accepted (bytes). */
    public static final int MAX_FILE = 8 << 20;
    /** Bytes of the smallest file: header, an empty tail of counts, the digest. */
    static final int MIN_FILE = HEADER_BYTES + 4 + ImageDigest.BYTES;

    /** The blocks that receive the code. */
    private final CodeBlockArray blocks;
    /** The memory of each block, by index. */
    private byte[][] blockArrays;
    /** Arrays the loaded code needs for as long as it runs. */
    private static Object[] keepAlive;

    /** A loader that places code into blocks of the given array. */
    public ImageLoader(CodeBlockArray blocks) {
        this.blocks = blocks;
    }

    /**
     * Loads the image of a stream: a file's stream is read in pieces where they lie; any other
     * stream is read whole first (at most MAX_FILE bytes).
     */
    public void load(InputStream in, int callerValue) throws IOException {
        if (in instanceof NativeFileInputStream) {
            load(ImageSource.of((NativeFileInputStream) in), callerValue);
        } else {
            load(ImageSource.of(readAll(in)), callerValue);
        }
    }

    /** Loads the image held in file and makes its classes live. */
    public void load(byte[] file, int callerValue) throws IOException {
        load(ImageSource.of(file), callerValue);
    }

    /** Loads the image of a source and makes its classes live. */
    void load(ImageSource file, int callerValue) throws IOException {
        int tail = readChecked(file, callerValue);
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
            registerStackMaps();
            done = true;
        } finally {
            if (!done) {
                // The run's table would name half-made classes: forget them, and the tables
                // registered so far, which lie in the blocks given back.
                BytecodeCompiler.resetState();
                DeviceCodeHeap.forgetTables();
                blocks.release();
            }
        }
    }

    /**
     * Registers the blocks' stack-map tables with the collector: each head is checked here
     * against the blocks, and the collector checks the whole table, by the rules the install
     * checked it with, within the bytes up to its block's used end before it takes any size
     * from it (so the launch walks each table once).
     */
    private void registerStackMaps() throws ImageFormatException {
        DeviceCodeHeap heap = new DeviceCodeHeap();
        for (int i = 0; i < stackMaps.length; i++) {
            checkStackMapHead(i, blockArrays[(stackMaps[i] - CODE_BASE) >>> ImageBuilder.BLOCK_SHIFT],
                    CodeHeap.CODE_INDEX);
            try {
                heap.registerImageStackMapTable(mapCodeAddress(stackMaps[i]), stackMapRoom(i));
            } catch (IllegalArgumentException e) {
                throw refused("stack map table at " + Integer.toHexString(stackMaps[i]) + ": " + e.getMessage());
            }
        }
    }

    /**
     * Checks a file without changing anything: its digest, magic, build, caller value and the
     * shape of its tail. Returns normally when the file would be accepted.
     */
    public static void verify(byte[] file, int callerValue) throws IOException {
        new ImageLoader(null).readChecked(ImageSource.of(file), callerValue);
    }

    /**
     * Checks a code image file just written, before it is put in place, as a launch's loader
     * will: seal, header and caller value, the tail with its classes and method pieces, the
     * groups' structure, every fixup chain of every block and every stack-map table whole. It
     * holds no more of the file than a launch does and no code block: nothing is defined,
     * allocated or registered, so what only a launch decides (where its blocks land, the classes
     * and names it reproduces) is left to it. A refusal is ImageFormatException.
     */
    public static void checkWritten(InputStream in, int callerValue) throws IOException {
        ImageLoader l = new ImageLoader(null);
        ImageSource source = in instanceof NativeFileInputStream ? ImageSource.of((NativeFileInputStream) in)
                : ImageSource.of(readAll(in));
        int tail = l.readChecked(source, callerValue);
        l.scanBody(source, tail);
        InflatingInputStream inflater = new InflatingInputStream(source.range(HEADER_BYTES, tail));
        try {
            l.relocateUnplaced(new DataInputStream(inflater));
        } finally {
            inflater.close();
        }
    }

    /**
     * Checks a file and relocates its blocks into blocks (which are released again) without
     * defining anything: the symbols of Strings and classes stand for 0. For tests of the
     * loader's checks against damaged images.
     */
    public static void checkBlocks(byte[] file, int callerValue, CodeBlockArray blocks) throws IOException {
        ImageLoader l = new ImageLoader(blocks);
        ImageSource source = ImageSource.of(file);
        int tail = l.readChecked(source, callerValue);
        l.objectSymbol = new boolean[l.symbols.length];
        for (int i = 0; i < l.objectSerials.length; i++) {
            l.objectSymbol[l.objectSerials[i]] = true;
            l.symbols[l.objectSerials[i]] = 0;
        }
        try {
            l.scanBody(source, tail);
            l.placeBlocks(source, tail, false);
            for (int i = 0; i < l.stackMaps.length; i++) {
                l.checkStackMap(i, l.blockArrays[(l.stackMaps[i] - CODE_BASE) >>> ImageBuilder.BLOCK_SHIFT],
                        CodeHeap.CODE_INDEX);
            }
        } finally {
            blocks.release();
        }
    }

    /** The seal a whole image file (its last 32 bytes being the seal) must end with. */
    public static byte[] sealOf(byte[] file) throws IOException {
        byte[] header = new byte[HEADER_BYTES];
        System.arraycopy(file, 0, header, 0, HEADER_BYTES);
        return sealOf(ImageSource.of(file), file.length - ImageDigest.BYTES, header);
    }

    /**
     * The seal of an image whose seal starts at end: the SHA-256 of [HEADER_BYTES, end) read in
     * pieces, followed by the header.
     */
    static byte[] sealOf(ImageSource file, int end, byte[] header) throws IOException {
        ImageDigest digest = new ImageDigest();
        byte[] piece = new byte[4096];
        for (int at = HEADER_BYTES; at < end; ) {
            int n = end - at < piece.length ? end - at : piece.length;
            file.read(at, piece, 0, n);
            digest.update(piece, 0, n);
            at += n;
        }
        digest.update(header, 0, HEADER_BYTES);
        return digest.finish();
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

    /** Checks a file (check) and reads and checks its tail; returns the tail offset. */
    int readChecked(ImageSource file, int callerValue) throws IOException {
        int length = file.length();
        int tail = check(file, length, callerValue);
        int end = length - ImageDigest.BYTES;
        byte[] t = new byte[end - tail];
        file.read(tail, t, 0, t.length);
        parseTail(t, 0, t.length);
        return tail;
    }

    /** Magic, seal, build and caller value of a file of length bytes; returns the tail offset. */
    int check(ImageSource file, int length, int callerValue) throws IOException {
        byte[] f = new byte[HEADER_BYTES];
        if (length >= 4) {
            file.read(0, f, 0, 4);
            if (word(f, 0) != MAGIC) {
                throw new ImageFormatException(ImageFormatException.BAD_MAGIC, "not a code image");
            }
        }
        if (length < MIN_FILE) {
            throw refused("truncated image");
        }
        if (length > MAX_FILE) {
            throw refused("image file too large");
        }
        file.read(0, f, 0, HEADER_BYTES);
        int end = length - ImageDigest.BYTES;
        byte[] seal = new byte[ImageDigest.BYTES];
        file.read(end, seal, 0, seal.length);
        byte[] d = sealOf(file, end, f);
        for (int i = 0; i < d.length; i++) {
            if (d[i] != seal[i]) {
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
        if (tail < HEADER_BYTES || tail > end - 4) {
            throw refused("tail offset " + tail);
        }
        return tail;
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
            if (e.kind == ENTRY_EMPTY) {
                // A number the registry never hands out: registering the next class skips it
                // the same way.
                continue;
            }
            ClassDescriptor c = VM.loadClass(e.name, true);
            if (c == null || c.classNumber != e.number || VM.loadedClassAt(k) != c) {
                throw refused("class " + e.name + " not reproduced");
            }
            if (e.kind != ENTRY_NAMED && (c.flags != 0 || c.size != ClassDescriptor.STATE_REGISTERED)) {
                throw refused("class " + e.name + " already defined");
            }
            live[k] = c;
        }
        for (int k = 0; k < classes.length; k++) {
            if (classes[k].kind == ENTRY_EMPTY && VM.loadedClassAt(k) != null) {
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
            if (objectKinds[i] == OBJECT_STRING) {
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
    private void scanBody(ImageSource file, int tail) throws IOException {
        InflatingInputStream inflater = new InflatingInputStream(file.range(HEADER_BYTES, tail));
        try {
            scanGroups(new DataInputStream(inflater));
        } finally {
            inflater.close();
        }
    }

    /** A relocated block goes to its code block's memory. */
    void placeBlock(int index, byte[] buffer) {
        System.arraycopy(buffer, 0, blockArrays[index], CodeHeap.CODE_INDEX, BLOCK);
    }

    /**
     * Allocates blocks and statics (kept for the life of the VM when keep is set), then reads
     * the groups and relocates every block.
     */
    private void placeBlocks(ImageSource file, int tail, boolean keep) throws IOException {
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
        mapCodeSymbols(objectSymbol);
        InflatingInputStream inflater = new InflatingInputStream(file.range(HEADER_BYTES, tail));
        try {
            readGroups(new DataInputStream(inflater));
        } finally {
            inflater.close();
        }
        DeviceCodeHeap heap = new DeviceCodeHeap();
        for (int i = 0; i < blockCount; i++) {
            heap.flushInstructionCache(blockAddresses[i], BLOCK);
        }
    }

    // ---- the classes ----

    /** Fills in the defined and failed classes from their entries. */
    private void fillClasses(ClassDescriptor[] live) throws ImageFormatException {
        for (int k = 0; k < classes.length; k++) {
            ClassEntry e = classes[k];
            ClassDescriptor c = live[k];
            if (e.kind == ENTRY_FAILED) {
                c.interfaceNamesOrError = new Error(e.failure);
                c.flags = e.flags | ClassDescriptor.LOADED;
                c.size = e.size;
            } else if (e.kind == ENTRY_DEFINED) {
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
            // Ranges are registered here, never taken from the file.
            m.flags = e.methods[i] & ~MethodInfo.CODEGEN_RANGED;
            m.nameKey = e.methods[i + 1];
            m.signatureKey = e.methods[i + 2];
            m.code = codeWord(e.methods[i + 3]);
            m.slot = e.methods[i + 4];
            m.maxLocals = e.methods[i + 5];
            int[] pieces = e.pieces[i / 7];
            // A ranged method's size word is the index of its first registered piece.
            boolean ranged = pieces != null && registerPieces(m, pieces);
            if (!ranged && inImage(e.methods[i + 3])) {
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

    /**
     * Registers the pieces of a method continued in other blocks at the addresses their blocks
     * got, so that lookups by code address find the method in any of them; the method is then
     * flagged ranged with the index of its first piece. False when the runtime's table is full.
     */
    private boolean registerPieces(MethodInfo m, int[] pieces) throws ImageFormatException {
        int[] placed = new int[pieces.length];
        for (int i = 0; i < pieces.length; i += 2) {
            placed[i] = mapCodeAddress(pieces[i]);
            placed[i + 1] = placed[i] + (pieces[i + 1] - pieces[i]);
        }
        int first;
        try {
            first = CodeRanges.register(m, placed, pieces.length / 2);
        } catch (IllegalArgumentException e) {
            throw refused("method pieces in memory: " + e.getMessage());
        }
        if (first < 0) {
            return false;
        }
        m.maxLocals = first;
        return true;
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

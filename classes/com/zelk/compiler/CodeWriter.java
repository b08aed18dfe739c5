/*
 * The sink of all compiled code and class data. The code generator never stores machine code
 * itself: it reserves room here, writes words, halfwords and bytes, references to objects,
 * code addresses, branches and static addresses, records stack maps of call sites and installs
 * finished code. This plain writer places code in pinned heap arrays; the image builders
 * override the operations to place code in an image address space of 8 KB blocks.
 *
 * The virtual operations are declared in their dispatch-slot order (slot 3 onward).
 */
package com.zelk.compiler;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.MethodInfo;
import com.zelk.vm.RuntimeEntry;
import com.zelk.vm.VM;

public class CodeWriter {
    /** Smallest code buffer the plain writer allocates. */
    public static final int MIN_BUFFER = 16000;
    /** Start of the reference statics handed out by a writer without a code heap. */
    public static final int REFERENCE_STATICS_BASE = 0x55000000;
    /** Start of the primitive statics handed out by a writer without a code heap. */
    public static final int PRIMITIVE_STATICS_BASE = 0x55400000;

    int position;
    byte[] buffer;
    int limit;
    Object owner;
    int[] symbolValues;
    int symbolCount;
    BlockStackMap stackMap;
    byte flushingStackMaps;
    /** Address of the current buffer's first code byte, its element CodeHeap.CODE_INDEX. */
    int bufferStart;
    /**
     * Buffers this writer filled and installed before the current one, with their start
     * addresses: call chains resolved later patch sites in them.
     */
    private final java.util.Vector doneBuffers = new java.util.Vector();
    private final java.util.Vector doneStarts = new java.util.Vector();
    /** The buffer the last index() found its site in. */
    private byte[] target;
    /** Statics handed out without a code heap (bytes of each area) and the closed flag. */
    int countedPrimitiveStatics;
    int countedReferenceStatics;
    boolean staticsClosed;
    /** Classes registered with this writer. */
    int registeredClasses;

    private static CodeWriter current;
    private static CodeHeap heap;

    /** Installs the writer that getDefault returns; null goes back to a plain writer. */
    public static void setCurrent(CodeWriter writer) {
        current = writer;
    }

    /** The installed writer (same as getDefault). */
    public static CodeWriter getCurrent() {
        return getDefault();
    }

    /** Returns the installed writer, making a plain one on first use. */
    public static CodeWriter getDefault() {
        if (current == null) {
            current = new CodeWriter();
        }
        return current;
    }

    /** Installs the VM services the plain writer places code with. */
    public static void setHeap(CodeHeap h) {
        heap = h;
    }

    /** The VM services of the plain writer; an error when none are installed. */
    static CodeHeap heap() {
        if (heap == null) {
            throw new Error("no code heap installed");
        }
        return heap;
    }

    /** Hands out the next symbol serial (serials start at 1). */
    public int nextSymbol() {
        return ++symbolCount;
    }

    /** Last symbol serial handed out. */
    public int symbolCount() {
        return symbolCount;
    }

    /** Value recorded for a serial, 0 when none. */
    public int symbolValue(int serial) {
        return symbolValues != null && serial < symbolValues.length ? symbolValues[serial] : 0;
    }

    /** The owner (method or class) of the code being written. */
    public Object owner() {
        return owner;
    }

    /** Current write position of the writer. */
    public int position() {
        return position;
    }

    // ---- slot 3 onward ----

    /** Records the value of a symbol; the table grows to serial * 4 entries when needed. */
    public void setSymbolValue(int serial, int value) {
        if (symbolValues == null || serial >= symbolValues.length) {
            int[] t = new int[serial * 4 > serial ? serial * 4 : serial + 1];
            if (symbolValues != null) {
                System.arraycopy(symbolValues, 0, t, 0, symbolValues.length);
            }
            symbolValues = t;
        }
        symbolValues[serial] = value;
    }

    /** Makes the word at site refer to a symbol; only image builders can. */
    public int writeSymbolRef(int site, int serial) {
        throw new Error("symbol references need an image builder");
    }

    /** Makes the branch at site target a symbol; only image builders can. */
    public int writeSymbolBranch(int site, int instruction, int serial) {
        throw new Error("symbol branches need an image builder");
    }

    /** 1 for the image builders, 0 for writers that place code in the running VM. */
    public int isImageBuilder() {
        return 0;
    }

    /** Called when no more statics will be allocated; later requests are refused. */
    public void closeStatics() {
        staticsClosed = true;
    }

    /** Ends the current code: its stack maps are written and the buffer installed. */
    public void finishCode() {
        flushStackMaps();
        installCode();
    }

    /** Writes the pending stack-map table into the code and registers it. */
    public void flushStackMaps() {
        if (stackMap == null || flushingStackMaps != 0) {
            return;
        }
        flushingStackMaps = 1;
        int table;
        try {
            table = stackMap.write(this);
        } finally {
            flushingStackMaps = 0;
        }
        if (table != 0) {
            heap().registerStackMapTable(table);
        }
        stackMap.clear();
    }

    /** The stack-map collector of the block holding site. */
    protected BlockStackMap stackMapFor(int site) {
        if (stackMap == null) {
            stackMap = new BlockStackMap();
        }
        return stackMap;
    }

    /** Records a call site whose map has count words (31 bits to a word). */
    public void recordCallSite(int returnAddress, int[] words, int count) {
        if (stackMapFor(returnAddress).addMap(returnAddress, words, count) == 0) {
            throw new CodeSpaceError("stack-map table full");
        }
    }

    /** Records a call site whose map is the single word mapWord (below 1024). */
    public void recordStackMapWords(int returnAddress, int mapWord) {
        if (mapWord < 0 || mapWord >= 1024) {
            throw new Error("inline stack map out of range: " + mapWord);
        }
        if (stackMapFor(returnAddress).addEntry(returnAddress, mapWord * 4) == 0) {
            throw new CodeSpaceError("stack-map table full");
        }
    }

    /**
     * Makes room for size bytes (at least minimum of them must fit in image builders) without
     * moving the position; returns the start of the room.
     */
    public int reserve(Object owner, int size, int minimum) {
        if ((buffer == null || limit - position < size) && stackMap != null
                && stackMap.entryCount() >= 1) {
            flushStackMaps();
        }
        if (buffer == null || limit - position < size) {
            installCode();
            buffer = heap().newCodeBytes(size > MIN_BUFFER ? size : MIN_BUFFER);
            bufferStart = heap().dataAddress(buffer) + CodeHeap.CODE_INDEX;
            position = bufferStart;
            limit = position + buffer.length - CodeHeap.CODE_INDEX;
        }
        this.owner = owner;
        return position;
    }

    /** Makes room for size bytes and moves the position past them; returns the start. */
    public int allocate(Object owner, int size) {
        int start = reserve(owner, size, size);
        setPosition(owner, start + size);
        return start;
    }

    /** End of the room code may be written to. */
    public int limit() {
        return limit;
    }

    /**
     * Grows the open reservation over the rest of the room it lies in and returns its new end;
     * 0 when the writer cannot continue a method in other room, as here: the reservation is
     * already the whole heap buffer.
     */
    public int growReservation(Object owner) {
        return 0;
    }

    /** Moves the position to address, rounded up to a word. */
    public void setPosition(Object owner, int address) {
        position = (address + 3) & ~3;
    }

    /** Stores a 32-bit little-endian word. */
    public void writeInt(int site, int value) {
        int i = index(site, 4);
        byte[] b = target;
        b[i] = (byte) value;
        b[i + 1] = (byte) (value >> 8);
        b[i + 2] = (byte) (value >> 16);
        b[i + 3] = (byte) (value >> 24);
        flushIfInstalled(b, site, 4);
    }

    /** Stores a 16-bit little-endian halfword. */
    public void writeShort(int site, int value) {
        int i = index(site, 2);
        byte[] b = target;
        b[i] = (byte) value;
        b[i + 1] = (byte) (value >> 8);
        flushIfInstalled(b, site, 2);
    }

    /** Stores a byte. */
    public void writeByte(int site, int value) {
        int i = index(site, 1);
        target[i] = (byte) value;
        flushIfInstalled(target, site, 1);
    }

    /** Stores a reference to an object. */
    public void writeRef(int site, Object object) {
        writeInt(site, object == null ? 0 : heap().addressOf(object));
    }

    /** Stores a value of 1, 2 or 4 bytes. */
    public void writeData(int site, int value, int size) {
        if (size == 4) {
            writeInt(site, value);
        } else if (size == 2) {
            writeShort(site, value);
        } else if (size == 1) {
            writeByte(site, value);
        } else {
            throw new Error("writeData, size not supported: " + size);
        }
    }

    /** Stores the address of a static field or VM word. */
    public void writeStaticAddress(int site, int address) {
        writeInt(site, address);
    }

    /** Stores a code address; flag 1 marks an address outside the code being built. */
    public void writeCodeAddress(int site, int target, int flag) {
        writeInt(site, target);
    }

    /** Stores a branch instruction; flag 1 marks a target outside the code being built. */
    public void writeBranch(int site, int instruction, int flag) {
        writeInt(site, instruction);
    }

    /** Loads a 32-bit little-endian word. */
    public int readInt(int site) {
        int i = index(site, 4);
        byte[] b = target;
        return (b[i] & 0xFF) | (b[i + 1] & 0xFF) << 8 | (b[i + 2] & 0xFF) << 16 | b[i + 3] << 24;
    }

    /**
     * Allocates size bytes of primitive statics for a class; returns their address. Without a
     * code heap (a host run that only lays classes out) the bytes are counted in the image's
     * primitive statics area.
     */
    public int allocatePrimitiveStatics(Object classInfo, int size) {
        checkStaticsOpen();
        if (heap == null) {
            int a = PRIMITIVE_STATICS_BASE + countedPrimitiveStatics;
            countedPrimitiveStatics += (size + 3) & ~3;
            return a;
        }
        return heap().allocateStatics(classInfo, size, false);
    }

    /** Allocates count reference statics for a class; returns the address of the first. */
    public int allocateReferenceStatics(Object classInfo, int count) {
        checkStaticsOpen();
        if (heap == null) {
            int a = REFERENCE_STATICS_BASE + countedReferenceStatics;
            countedReferenceStatics += 4 * count;
            return a;
        }
        return heap().allocateStatics(classInfo, count, true);
    }

    /** Refuses statics once closeStatics has run. */
    private void checkStaticsOpen() {
        if (staticsClosed) {
            throw new Error("statics closed");
        }
    }

    /** Allocates the absolute statics (one byte per class); the plain writer has none. */
    public int allocateAbsoluteStatics(int size) {
        return 0;
    }

    /** Registers a class whose records the image must contain; the plain writer only counts. */
    public void registerClass(Object classInfo) {
        registeredClasses++;
    }

    /**
     * Places a DispatchTable built by the layout; returns the table's address (V). With a code
     * heap the record goes into a pinned array kept by its class; without one (a host run that
     * only lays classes out) the layout object stands for the table.
     */
    public int writeDispatchTable(DispatchTableLayout table) {
        if (heap == null) {
            return VM.addressOf(table);
        }
        CodeHeap h = heap();
        byte[] record = h.newPinnedBytes(table.byteSize());
        int base = h.dataAddress(record);
        int v = base + table.bytesBelow();
        int[] halves = table.referenceHalfwords();
        for (int i = 0; i < halves.length; i++) {
            putRecord(record, v - 22 - 2 * i - base, halves[i], 2);
        }
        for (int depth = 1; depth <= 4; depth++) {
            ClassDescriptor a = table.ancestors[depth - 1];
            putRecord(record, v - 4 - 4 * depth - base, a == null ? 0 : h.addressOf(a), 4);
        }
        putRecord(record, v - 4 - base, table.sizeWord, 4);
        putRecord(record, v - base, h.addressOf(table.owner), 4);
        for (int i = 0; i < table.slots.length; i++) {
            putRecord(record, v + 8 + 4 * i - base, slotCode(table.slots[i]), 4);
        }
        int link = v + 4;
        int p = v + 8 + 4 * table.slots.length;
        for (DispatchTableLayout.InterfaceBlock b = table.firstBlock; b != null; b = b.next) {
            putRecord(record, link - base, p, 4);
            putRecord(record, p - base, h.addressOf(b.iface), 4);
            for (int i = 0; i < b.methods.length; i++) {
                putRecord(record, p + 8 + 4 * i - base, slotCode(b.methods[i]), 4);
            }
            link = p + 4;
            p += 8 + 4 * b.methods.length;
        }
        h.installCodeArray(table.owner, record);
        return v;
    }

    /** The code a slot calls: the method's code, or the entry that throws for none. */
    private static int slotCode(MethodInfo m) {
        int code = DispatchTableLayout.codeAddress(m);
        if (code == 0 || (code & 1) != 0) {
            // Abstract, missing or never compiled (still a chain of waiting calls).
            return VM.runtimeEntry(RuntimeEntry.THROW_INCOMPATIBLE_CLASS_CHANGE);
        }
        return code;
    }

    /** Stores a little-endian value of size bytes at index i of a record. */
    private static void putRecord(byte[] record, int i, int value, int size) {
        for (int k = 0; k < size; k++) {
            record[i + k] = (byte) (value >> (8 * k));
        }
    }

    /** Makes size bytes at an image address accessible; image builders only. */
    public void ensureMapped(int address, int size) {
        throw new Error("ensureMapped needs an image builder");
    }

    /** Adds site to the fixup chain of a symbol; image builders only. */
    public void addSymbolFixup(int site, int serial, int kind) {
        throw new Error("symbol fixups need an image builder");
    }

    /**
     * Offered the pieces of a method whose code continues in other blocks: count pairs of
     * (start, end) in pieces, the entry's piece first. Code placed in the running VM registers
     * its pieces itself; an image builder keeps them for the loader.
     */
    public void keepPieces(MethodInfo m, int[] pieces, int count) {
    }

    // ---- helpers ----

    /**
     * Shrinks the finished buffer to the pages its code uses (what follows them goes back to
     * the heap, and no object may share a page with code), flushes the instruction cache and
     * links it to its class.
     */
    void installCode() {
        if (buffer == null) {
            return;
        }
        int used = position - bufferStart;
        int page = CodeHeap.CODE_PAGE;
        byte[] trimmed = heap().shrink(buffer, CodeHeap.CODE_INDEX + (used + page - 1) / page * page);
        if (trimmed != buffer) {
            throw new Error("code buffer could not be trimmed in place");
        }
        heap().flushInstructionCache(bufferStart, used);
        heap().installCodeArray(owner, buffer);
        doneBuffers.addElement(buffer);
        doneStarts.addElement(new Integer(bufferStart));
        buffer = null;
        owner = null;
    }

    /**
     * Index of an access of size bytes at site, in the current buffer or in one this writer
     * installed earlier; target is set to that buffer.
     */
    private int index(int site, int size) {
        int i = site - bufferStart;
        if (buffer != null && i >= 0 && i + size <= buffer.length - CodeHeap.CODE_INDEX) {
            target = buffer;
            return i + CodeHeap.CODE_INDEX;
        }
        for (int k = doneBuffers.size() - 1; k >= 0; k--) {
            byte[] b = (byte[]) doneBuffers.elementAt(k);
            int j = site - ((Integer) doneStarts.elementAt(k)).intValue();
            if (j >= 0 && j + size <= b.length - CodeHeap.CODE_INDEX) {
                target = b;
                return j + CodeHeap.CODE_INDEX;
            }
        }
        throw new Error("write outside the code buffer: " + Integer.toHexString(site));
    }

    /** Code already installed runs as soon as it is patched, so its cache line is flushed. */
    private void flushIfInstalled(byte[] b, int site, int size) {
        if (b != buffer) {
            heap().flushInstructionCache(site, size);
        }
    }
}

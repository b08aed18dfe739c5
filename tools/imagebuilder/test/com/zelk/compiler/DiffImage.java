/*
 * The image writer of the differential tests: code goes into blocks from 0x40000000 as in
 * every image builder, but every address is written as its final value, because the test
 * program is linked at the image addresses. Objects that code refers to (classes, Strings)
 * get records of the test runtime's own layout in a data area at 0x50000000; DispatchTables
 * are placed there too. At the end the whole image is written as assembly: the runtime entry
 * veneers, the code with its stack-map tables, the data, the statics and the tables that the
 * C test runtime reads.
 */
package com.zelk.compiler;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.FieldInfo;
import com.zelk.vm.MethodInfo;
import com.zelk.vm.VM;
import java.util.ArrayList;
import java.util.IdentityHashMap;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;

final class DiffImage extends ImageBuilder {
    static final int ENTRY_BASE = 0x3F000000;
    static final int DATA_BASE = 0x50000000;
    static final int DATA_BYTES = 0x400000;
    static final int FLAGS_BASE = 0x55800000;
    static final int TIME_SLICE_FLAG = FLAGS_BASE + 0x10;
    /** The word holding the one thread's record (a non-zero stand-in the runtime knows). */
    static final int CURRENT_THREAD = FLAGS_BASE + 0x14;
    /**
     * The word holding the address of the allocation words; the link word there leads to an
     * empty block, so inline allocation always calls the runtime, whose mover must know every
     * object.
     */
    static final int ALLOCATION_WORDS = FLAGS_BASE + 0x18;
    static final int RECORD_BYTES = 64;
    /** Names of the extra stubs after the generator's entries. */
    static final String[] STUBS = {"libraryMethod", "libraryConstructor"};
    /** Exception classes the runtime raises, by the runtime's index. */
    static final String[] BUILTIN = {
        "java.lang.NullPointerException", "java.lang.ArithmeticException",
        "java.lang.ArrayIndexOutOfBoundsException", "java.lang.NegativeArraySizeException",
        "java.lang.ArrayStoreException", "java.lang.IncompatibleClassChangeError",
        "java.lang.ClassCastException", "java.lang.NoClassDefFoundError",
    };

    final int[] data = new int[DATA_BYTES / 4];
    int dataTop = DATA_BASE;
    final Map<Object, Integer> records = new IdentityHashMap<>();
    final List<Object> recordOrder = new ArrayList<>();
    final Map<ClassDescriptor, Integer> tables = new IdentityHashMap<>();
    final List<Integer> mapTables = new ArrayList<>();

    DiffImage() {
        super(null, 1024, 0);
    }

    /** Address of entry or stub name. */
    static int entry(String name) {
        String[] names = ArmCodeGenerator.ENTRY_NAMES;
        for (int i = 0; i < names.length; i++) {
            if (names[i].equals(name)) {
                return name.equals("timeSliceFlag") ? TIME_SLICE_FLAG
                        : name.equals("currentThreadWord") ? CURRENT_THREAD
                        : name.equals("allocationWords") ? ALLOCATION_WORDS : ENTRY_BASE + 8 * i;
            }
        }
        for (int i = 0; i < STUBS.length; i++) {
            if (STUBS[i].equals(name)) {
                return ENTRY_BASE + 8 * (names.length + i);
            }
        }
        throw new AssertionError("no entry " + name);
    }

    /** Whether an entry name is a data word compiled code loads rather than code it calls. */
    static boolean dataWord(String name) {
        return name.equals("timeSliceFlag") || name.equals("currentThreadWord")
                || name.equals("allocationWords");
    }

    /** The generator's entry table. */
    static int[] entryTable() {
        String[] names = ArmCodeGenerator.ENTRY_NAMES;
        int[] a = new int[names.length];
        for (int i = 0; i < names.length; i++) {
            a[i] = entry(names[i]);
        }
        return a;
    }

    /** A symbolic entry of the host VM becomes this image's entry. */
    static int code(int address) {
        String name = VM.entryName(address);
        return name != null ? entry(name) : address;
    }

    // ---- data area ----

    /** Room in the data area; returns its address. */
    int allocateData(int bytes) {
        int a = dataTop;
        dataTop += (bytes + 3) & ~3;
        if (dataTop > DATA_BASE + DATA_BYTES) {
            throw new AssertionError("test data area full");
        }
        return a;
    }

    /** Stores a word of the data area. */
    void put(int address, int value) {
        data[(address - DATA_BASE) / 4] = value;
    }

    /** The record address of an object (made on first use). */
    int recordOf(Object o) {
        Integer a = records.get(o);
        if (a == null) {
            a = allocateData(RECORD_BYTES);
            records.put(o, a);
            recordOrder.add(o);
        }
        return a;
    }

    // ---- writer operations ----

    @Override
    /** References are the addresses of the objects' records. */
    public void writeRef(int site, Object object) {
        writeInt(site, object == null ? 0 : recordOf(object));
    }

    @Override
    /** Statics keep their addresses (the program places them there). */
    public void writeStaticAddress(int site, int address) {
        writeInt(site, address);
    }

    @Override
    /** Code addresses as they are, host entry symbols as this image's entries. */
    public void writeCodeAddress(int site, int target, int flag) {
        writeInt(site, code(target));
    }

    @Override
    /** Branches as they are. */
    public void writeBranch(int site, int instruction, int flag) {
        writeInt(site, instruction);
    }

    @Override
    /** Everything is resolved when written: a symbol is a fault. */
    public void addSymbolFixup(int site, int serial, int kind) {
        throw new AssertionError("unresolved symbol " + serial + " at " + Integer.toHexString(site));
    }

    @Override
    /** Places a DispatchTable in the data area; returns V. */
    public int writeDispatchTable(DispatchTableLayout t) {
        int below = t.bytesBelow();
        int start = allocateData(t.byteSize());
        int v = start + below;
        put(v - 4, t.sizeWord);
        put(v, recordOf(t.owner));
        int at = v + 8 + 4 * t.slots.length;
        put(v + 4, t.firstBlock == null ? 0 : at);
        for (int i = 0; i < t.slots.length; i++) {
            put(v + 8 + 4 * i, code(DispatchTableLayout.codeAddress(t.slots[i])));
        }
        for (DispatchTableLayout.InterfaceBlock b = t.firstBlock; b != null; b = b.next) {
            int size = 8 + 4 * b.methods.length;
            put(at, recordOf(b.iface));
            put(at + 4, b.next == null ? 0 : at + size);
            for (int i = 0; i < b.methods.length; i++) {
                put(at + 8 + 4 * i, code(DispatchTableLayout.codeAddress(b.methods[i])));
            }
            at += size;
        }
        tables.put(t.owner, v);
        return v;
    }

    // ---- the end of a run ----

    /** Writes the stack-map table of every block that has call sites. */
    void writeStackMaps() {
        int end = position;
        for (int block = CODE_BASE; block < end; block += BLOCK_SIZE) {
            BlockStackMap map = blockStackMaps[slotOf(block)];
            if (map == null || map.entryCount() == 0) {
                continue;
            }
            blockStackMaps[slotOf(block)] = null;
            map.close(block + usedBytes[slotOf(block)]);
            mapTables.add(map.write(this));
        }
    }

    /** Fills every record (classes reached from them are added on the way). */
    void writeRecords() {
        for (String name : BUILTIN) {
            recordOf(VM.loadClass(name, false));
        }
        for (int i = 0; i < recordOrder.size(); i++) {
            Object o = recordOrder.get(i);
            if (o instanceof ClassDescriptor) {
                writeClassRecord((ClassDescriptor) o, records.get(o));
            } else {
                ClassDescriptor s = VM.loadClass("java.lang.String", false);
                put(records.get(o), dispatchOf(s));
            }
        }
    }

    /**
     * The DispatchTable of a class: its own, none (0) for a compiled class that got none, or
     * for image classes and arrays a stand-in whose slots fail when called.
     */
    int dispatchOf(ClassDescriptor c) {
        Integer v = tables.get(c);
        if (v != null) {
            return v;
        }
        if (!c.isArray() && !VM.imageClasses().contains(c)) {
            return 0;
        }
        int slots = c.isArray() || c.slotCount() < 3 ? 3 : c.slotCount();
        int start = allocateData(8 + 4 * slots);
        put(start, recordOf(c));
        for (int i = 0; i < slots; i++) {
            put(start + 8 + 4 * i, entry("libraryMethod"));
        }
        tables.put(c, start);
        return start;
    }

    /** Writes one class record in the test runtime's layout. */
    void writeClassRecord(ClassDescriptor c, int r) {
        boolean loaded = !VM.imageClasses().contains(c);
        ClassDescriptor root = VM.loadClass("java.lang.Object", false);
        int kind = c.isInterface() ? 3 : c.isArray() ? (c.elementClass().isPrimitive() ? 1 : 2)
                : 0;
        put(r, c.isInterface() ? 0 : dispatchOf(c));
        // words 4 and 8: status and lock word, as in every object header (a class is a lock)
        ClassDescriptor sup = c.isArray() ? root : c.superclass;
        put(r + 12, sup == null || c.isInterface() ? 0 : recordOf(sup));
        put(r + 16, c.isArray() ? elementShift(c.name) : c.size);
        put(r + 24, kind);
        put(r + 20, c.isArray() && !c.elementClass().isPrimitive() ? recordOf(c.elementClass())
                : 0);
        put(r + 28, loaded ? c.staticInitializer : 0);
        put(r + 32, loaded ? 0 : 255);
        // word 36 is where compiled code reads a class's DispatchTable; the name follows refs
        put(r + 36, c.isInterface() ? 0 : dispatchOf(c));
        put(r + 60, string(c.name));
        Set<ClassDescriptor> ifaces = new LinkedHashSet<>();
        for (ClassDescriptor k = c; k != null; k = k.superclass) {
            addInterfaces(k, ifaces);
        }
        put(r + 40, ifaces.size());
        int list = allocateData(4 * ifaces.size());
        int i = 0;
        for (ClassDescriptor x : ifaces) {
            put(list + 4 * i++, recordOf(x));
        }
        put(r + 44, list);
        List<Integer> refs = new ArrayList<>();
        for (ClassDescriptor k = c; k != null && !c.isArray(); k = k.superclass) {
            for (FieldInfo f = k.fields; f != null; f = f.next) {
                if (!f.isStatic() && SignatureUtil.clampTypeCode(f.typeCode) == 2) {
                    refs.add(f.offset);
                }
            }
        }
        int offsets = allocateData(4 * refs.size());
        for (int k = 0; k < refs.size(); k++) {
            put(offsets + 4 * k, refs.get(k));
        }
        put(r + 48, refs.size());
        put(r + 52, r + 32);
        put(r + 56, offsets);
    }

    /** Adds the interfaces of c and their superinterfaces. */
    static void addInterfaces(ClassDescriptor c, Set<ClassDescriptor> out) {
        if (c.interfaces == null) {
            return;
        }
        for (ClassDescriptor i : c.interfaces) {
            if (i != null && out.add(i)) {
                addInterfaces(i, out);
            }
        }
    }

    /** log2 of the element size of an array class. */
    static int elementShift(String name) {
        switch (name.charAt(1)) {
            case 'J': case 'D': return 3;
            case 'B': case 'Z': return 0;
            case 'C': case 'S': return 1;
            default: return 2;
        }
    }

    /** A NUL-terminated copy of a name in the data area. */
    int string(String s) {
        byte[] b = s.getBytes();
        int a = allocateData(b.length + 1);
        for (int i = 0; i < b.length; i++) {
            int w = a + i;
            int word = data[(w & ~3) - DATA_BASE >> 2];
            word |= (b[i] & 0xFF) << (8 * (w & 3));
            data[(w & ~3) - DATA_BASE >> 2] = word;
        }
        return a;
    }

    /** The image as assembly, with the tables the test runtime reads. */
    String assembly() {
        StringBuilder s = new StringBuilder(1 << 20);
        s.append(".section .zelkentries,\"ax\",%progbits\n");
        String[] names = ArmCodeGenerator.ENTRY_NAMES;
        for (String n : names) {
            s.append("ldr pc, [pc, #-4]\n.word ")
                    .append(dataWord(n) ? "0" : "zelk_" + n).append('\n');
        }
        for (String n : STUBS) {
            s.append("ldr pc, [pc, #-4]\n.word zelk_").append(n).append('\n');
        }
        s.append(".section .zelkcode,\"ax\",%progbits\n");
        for (int a = CODE_BASE; a < position; a += 4) {
            s.append(".word 0x").append(Integer.toHexString(readInt(a))).append('\n');
        }
        s.append(".section .zelkdata,\"aw\",%progbits\n");
        for (int a = DATA_BASE; a < dataTop; a += 4) {
            s.append(".word 0x").append(Integer.toHexString(data[(a - DATA_BASE) / 4]))
                    .append('\n');
        }
        s.append(".section .zelkstatics,\"aw\",%progbits\n.space 0x800000\n");
        // The slice flag stays raised, so every yield point calls the runtime, which checks
        // that the word the yield point read is this one; the running thread's record follows.
        s.append(".section .zelkflags,\"aw\",%progbits\n.space 16\n.global zelk_time_slice_flag\n"
                + "zelk_time_slice_flag:\n.word 0x5a1ce001\n.word zelk_thread_record\n"
                // allocation words at +0x20 (link, bytes in use), the closed link at +0x28
                // and its empty block (mark, order, next, size 0) at +0x30
                + ".word 0x55800020\n.word 0\n.word 0x55800028\n.word 0\n.word 0x55800030\n"
                + ".word 0\n.word 0x55800040\n.word 0\n.word 0\n.word 0\n.space 20\n");
        s.append(".section .rodata\n.balign 4\n");
        s.append(".global zelk_builtin\nzelk_builtin:\n");
        for (String n : BUILTIN) {
            s.append(".word 0x")
                    .append(Integer.toHexString(records.get(VM.loadClass(n, false))))
                    .append('\n');
        }
        s.append(".global zelk_map_tables\nzelk_map_tables:\n");
        for (int t : mapTables) {
            s.append(".word 0x").append(Integer.toHexString(t)).append('\n');
        }
        s.append(".word 0\n.global zelk_map_table_count\nzelk_map_table_count: .word ")
                .append(mapTables.size()).append('\n');
        s.append(".global zelk_reference_statics\nzelk_reference_statics: .word 0x")
                .append(Integer.toHexString(REFERENCE_STATICS)).append('\n');
        s.append(".global zelk_reference_statics_size\nzelk_reference_statics_size: .word ")
                .append(referenceStaticsSize).append('\n');
        s.append(".global zelk_records\nzelk_records:\n");
        for (Object o : recordOrder) {
            s.append(".word 0x").append(Integer.toHexString(records.get(o))).append('\n');
        }
        s.append(".global zelk_record_count\nzelk_record_count: .word ")
                .append(recordOrder.size()).append('\n');
        s.append(".global zelk_data_start\nzelk_data_start: .word 0x")
                .append(Integer.toHexString(DATA_BASE)).append('\n');
        s.append(".global zelk_data_end\nzelk_data_end: .word 0x")
                .append(Integer.toHexString(dataTop)).append('\n');
        return s.toString();
    }

    /** The bytes of [from, to). */
    byte[] bytes(int from, int to) {
        byte[] out = new byte[to - from];
        for (int a = from; a < to; a += 4) {
            int w = readInt(a);
            for (int i = 0; i < 4 && a + i < to; i++) {
                out[a - from + i] = (byte) (w >> (8 * i));
            }
        }
        return out;
    }

    /** Gives every method of the image classes a stub: constructors return, others fail. */
    static void stubLibrary() {
        for (ClassDescriptor c : VM.imageClasses()) {
            for (MethodInfo m = c.methods; m != null; m = m.next) {
                m.code = (m.flags & MethodInfo.CONSTRUCTOR) != 0 ? entry("libraryConstructor")
                        : entry("libraryMethod");
            }
        }
    }
}

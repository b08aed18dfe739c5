/*
 * The bytes of a class image while it is laid out, as offsets from the image's first byte,
 * with the words that must be relocated when the image is linked (to another place in the
 * image, into the statics area, or to a runtime symbol) and the list of records for the map
 * file and the checker. The same model is what the assembly reader gives back.
 */
package com.zelk.imagebuilder;

import java.util.ArrayList;
import java.util.List;
import java.util.TreeMap;

public final class ImageData {
    /** What a relocated word refers to. */
    public enum Target { IMAGE, STATICS, SYMBOL, BRANCH }

    /** One relocated word: its value is base(target) + addend. */
    public static final class Reloc {
        public final Target target;
        public final int addend;
        /** The symbol (SYMBOL and BRANCH), else null. */
        public final String symbol;
        /** The condition and link bits of a branch (BRANCH only): (condition << 1) | link. */
        public final int branchKind;

        Reloc(Target target, int addend, String symbol, int branchKind) {
            this.target = target;
            this.addend = addend;
            this.symbol = symbol;
            this.branchKind = branchKind;
        }

        /** Same target and addend. */
        public boolean equals(Object o) {
            if (!(o instanceof Reloc)) {
                return false;
            }
            Reloc r = (Reloc) o;
            return r.target == target && r.addend == addend && r.branchKind == branchKind
                && (symbol == null ? r.symbol == null : symbol.equals(r.symbol));
        }

        /** Hash of the fields. */
        public int hashCode() {
            return target.hashCode() * 31 + addend + (symbol == null ? 0 : symbol.hashCode());
        }

        /** The assembly form of the word's value. */
        public String toString() {
            switch (target) {
                case IMAGE:
                    return AsmWriter.IMAGE_SYMBOL + "+0x" + Integer.toHexString(addend);
                case STATICS:
                    return AsmWriter.STATICS_SYMBOL + "+0x" + Integer.toHexString(addend);
                case SYMBOL:
                    return addend == 0 ? symbol : symbol + "+" + addend;
                default:
                    return "b" + (branchKind & 1) + " " + symbol;
            }
        }
    }

    /** One record of the image: where it is, how large, what it is. */
    public static final class Record {
        public final int offset;
        public final int size;
        public final String kind;
        public final String name;

        /** A record at an offset. */
        public Record(int offset, int size, String kind, String name) {
            this.offset = offset;
            this.size = size;
            this.kind = kind;
            this.name = name;
        }
    }

    private byte[] bytes = new byte[1 << 16];
    private int size;
    private final TreeMap<Integer, Reloc> relocs = new TreeMap<>();
    private final List<Record> records = new ArrayList<>();

    /** Reserves n zeroed bytes aligned to align (a power of two); returns their offset. */
    public int allocate(int n, int align) {
        int at = (size + align - 1) & -align;
        ensure(at + n);
        size = at + n;
        return at;
    }

    /** Reserves a record and lists it. */
    public int allocateRecord(int n, int align, String kind, String name) {
        int at = allocate(n, align);
        records.add(new Record(at, n, kind, name));
        return at;
    }

    /** Lists a record laid out elsewhere (the reader of an assembly file uses it). */
    public void addRecord(Record r) {
        records.add(r);
    }

    /** Pads the image to a multiple of four bytes. */
    public void alignEnd() {
        allocate(0, 4);
    }

    /** Bytes used. */
    public int size() {
        return size;
    }

    /** Grows the backing array to hold n bytes. */
    private void ensure(int n) {
        if (n > bytes.length) {
            int cap = bytes.length;
            while (cap < n) {
                cap *= 2;
            }
            byte[] b = new byte[cap];
            System.arraycopy(bytes, 0, b, 0, size);
            bytes = b;
        }
        if (n > size) {
            size = n;
        }
    }

    /** Stores a little-endian word. */
    public void putWord(int at, int v) {
        ensure(at + 4);
        bytes[at] = (byte) v;
        bytes[at + 1] = (byte) (v >> 8);
        bytes[at + 2] = (byte) (v >> 16);
        bytes[at + 3] = (byte) (v >> 24);
    }

    /** Stores a little-endian halfword. */
    public void putHalf(int at, int v) {
        ensure(at + 2);
        bytes[at] = (byte) v;
        bytes[at + 1] = (byte) (v >> 8);
    }

    /** Stores a byte. */
    public void putByte(int at, int v) {
        ensure(at + 1);
        bytes[at] = (byte) v;
    }

    /** Copies bytes in. */
    public void putBytes(int at, byte[] b, int off, int len) {
        ensure(at + len);
        System.arraycopy(b, off, bytes, at, len);
    }

    /** Reads a little-endian word. */
    public int word(int at) {
        return (bytes[at] & 0xff) | (bytes[at + 1] & 0xff) << 8 | (bytes[at + 2] & 0xff) << 16 | bytes[at + 3] << 24;
    }

    /** Reads a signed halfword. */
    public int half(int at) {
        return (short) ((bytes[at] & 0xff) | (bytes[at + 1] & 0xff) << 8);
    }

    /** Reads an unsigned byte. */
    public int byteAt(int at) {
        return bytes[at] & 0xff;
    }

    /** A word that points to another offset of the image. */
    public void putImageRef(int at, int target) {
        putReloc(at, new Reloc(Target.IMAGE, target, null, 0));
    }

    /** A word that points into the statics area. */
    public void putStaticsRef(int at, int staticsOffset) {
        putReloc(at, new Reloc(Target.STATICS, staticsOffset, null, 0));
    }

    /** A word that holds the address of a runtime symbol. */
    public void putSymbolRef(int at, String symbol) {
        putReloc(at, new Reloc(Target.SYMBOL, 0, symbol, 0));
    }

    /** A branch instruction to a runtime symbol. */
    public void putBranch(int at, int kind, String symbol) {
        putReloc(at, new Reloc(Target.BRANCH, 0, symbol, kind));
    }

    /** Records a relocation at a word (the word's bytes are cleared). */
    public void putReloc(int at, Reloc r) {
        if ((at & 3) != 0) {
            throw new IllegalArgumentException("relocated word not aligned: " + at);
        }
        putWord(at, 0);
        relocs.put(at, r);
    }

    /** The relocation of the word at an offset, or null. */
    public Reloc reloc(int at) {
        return relocs.get(at);
    }

    /** Every relocation by word offset. */
    public TreeMap<Integer, Reloc> relocs() {
        return relocs;
    }

    /** Every record in allocation order. */
    public List<Record> records() {
        return records;
    }
}

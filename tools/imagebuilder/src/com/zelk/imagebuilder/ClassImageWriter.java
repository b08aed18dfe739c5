/*
 * The code writer that the compiler writes through while the class image is built. Code goes
 * into the image address space of 8 KB blocks from 0x40000000, as in every image builder;
 * every word that holds an address (code addresses, branches leaving the code, statics,
 * references to Strings and classes, symbols) is kept as a fixup, because the records of the
 * image are laid out only after all code exists. DispatchTables are kept as the layout made
 * them and written with the records.
 */
package com.zelk.imagebuilder;

import com.zelk.compiler.CodeSpaceError;
import com.zelk.compiler.DispatchTableLayout;
import com.zelk.compiler.ImageBuilder;
import com.zelk.compiler.ImageObjectModel;
import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.MethodInfo;
import com.zelk.vm.VM;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

public final class ClassImageWriter extends ImageBuilder {
    /** Blocks the image's code may take (8 KB each). */
    public static final int CODE_BLOCKS = 2048;

    /** What a fixup refers to. */
    public enum Kind { CODE, BRANCH, STATIC, OBJECT, SYMBOL }

    /** One word of code that holds an address. */
    public static final class Fixup {
        public final Kind kind;
        public final int site;
        /** CODE: the target; BRANCH: the instruction; STATIC: the address; SYMBOL: the serial. */
        public final int value;
        /** OBJECT: the object referred to. */
        public final Object object;
        /** SYMBOL: the fixup kind (branch bit and branch kind). */
        public final int flags;

        Fixup(Kind kind, int site, int value, Object object, int flags) {
            this.kind = kind;
            this.site = site;
            this.value = value;
            this.object = object;
            this.flags = flags;
        }
    }

    /** Nothing is in the class image yet: every object is laid out by the builder. */
    private static final class Model implements ImageObjectModel {
        /** None of them yet. */
        public boolean isImageResident(Object object) {
            return false;
        }

        /** No address before layout. */
        public int imageAddress(Object object) {
            return 0;
        }

        /** Class descriptors. */
        public boolean isClass(Object object) {
            return object instanceof ClassDescriptor;
        }

        /** The class image has no separate directory. */
        public boolean isRegistrableClass(Object classInfo) {
            return false;
        }

        /** The name String. */
        public Object nameOf(Object classInfo) {
            return ((ClassDescriptor) classInfo).name;
        }

        /** The superclass. */
        public Object superclassOf(Object classInfo) {
            return ((ClassDescriptor) classInfo).superclass;
        }

        /** The interfaces, never null. */
        public Object[] interfacesOf(Object classInfo) {
            ClassDescriptor[] i = ((ClassDescriptor) classInfo).interfaces;
            return i == null ? new Object[0] : i;
        }
    }

    private final List<Fixup> fixups = new ArrayList<>();
    private final List<MethodInfo> splitMethods = new ArrayList<>();
    private final List<int[]> splitPieces = new ArrayList<>();
    private final Map<Integer, DispatchTableLayout> tables = new HashMap<>();
    private final Map<ClassDescriptor, DispatchTableLayout> tableOf = new HashMap<>();

    /** A writer with room for CODE_BLOCKS blocks of code. */
    public ClassImageWriter() {
        super(new Model(), CODE_BLOCKS, 0);
    }

    /**
     * Keeps the pieces of a method whose code came out in more than one (one larger than a
     * block, or one that outgrew its block): the image lists its later pieces, so a lookup by
     * code address (a stack trace's names, the caller's class) finds the method in any of them.
     */
    public void keepPieces(MethodInfo m, int[] pieces, int count) {
        if (count > 1) {
            int[] p = new int[2 * count];
            System.arraycopy(pieces, 0, p, 0, 2 * count);
            splitMethods.add(m);
            splitPieces.add(p);
        }
    }

    /** The methods in more than one piece, in the order they were compiled. */
    public List<MethodInfo> splitMethods() {
        return splitMethods;
    }

    /** The (start, end) pairs of each method of splitMethods, in the same order. */
    public List<int[]> splitPieces() {
        return splitPieces;
    }

    /** Code may not leave the ring: the class image keeps all of its code at once. */
    protected void blockOutsideRing(int address) {
        throw new CodeSpaceError("class image code exceeds " + (CODE_BLOCKS * BLOCK_SIZE) + " bytes");
    }

    /** A reference to an object: laid out with the records, so kept as a fixup. */
    public void writeRef(int site, Object object) {
        writeInt(site, 0);
        if (object != null) {
            fixups.add(new Fixup(Kind.OBJECT, site, 0, object, 0));
        }
    }

    /** A code address (inside the image's code or a runtime entry). */
    public void writeCodeAddress(int site, int target, int flag) {
        writeInt(site, target);
        fixups.add(new Fixup(Kind.CODE, site, target, null, flag));
    }

    /** A branch; one that leaves the image's code must name a runtime symbol. */
    public void writeBranch(int site, int instruction, int flag) {
        writeInt(site, instruction);
        fixups.add(new Fixup(Kind.BRANCH, site, instruction, null, flag));
    }

    /** A statics address, or the address of a runtime data symbol (the time-slice flag). */
    public void writeStaticAddress(int site, int address) {
        writeInt(site, address);
        if (isStaticsAddress(address) || VM.entryName(address) != null) {
            fixups.add(new Fixup(Kind.STATIC, site, address, null, 0));
        }
    }

    /** A word or branch whose target is a symbol resolved once every symbol has its value. */
    public void addSymbolFixup(int site, int serial, int kind) {
        if ((kind & BRANCH_FIXUP) == 0) {
            writeInt(site, 0);
        }
        fixups.add(new Fixup(Kind.SYMBOL, site, serial, null, kind));
    }

    /** Keeps the DispatchTable until the records are laid out; its handle stands for it. */
    public int writeDispatchTable(DispatchTableLayout table) {
        int handle = VM.addressOf(table);
        tables.put(handle, table);
        tableOf.put(table.owner, table);
        return handle;
    }

    /** The DispatchTable a class's dispatch word names, or null. */
    public DispatchTableLayout tableOf(ClassDescriptor c) {
        DispatchTableLayout t = tableOf.get(c);
        return t != null || c.dispatchTable == 0 ? t : tables.get(c.dispatchTable);
    }

    /** Writes the stack-map tables of every block that holds call sites. */
    public void flushAllStackMaps() {
        int end = position();
        for (int a = CODE_BASE; a < end; a += BLOCK_SIZE) {
            writeBlockStackMap(a);
        }
    }

    /** Image address just past the code. */
    public int codeEnd() {
        return position();
    }

    /** The code bytes from CODE_BASE up to end. */
    public byte[] codeBytes(int end) {
        byte[] out = new byte[end - CODE_BASE];
        for (int a = CODE_BASE; a < end; a += 4) {
            int w = readInt(a);
            out[a - CODE_BASE] = (byte) w;
            out[a - CODE_BASE + 1] = (byte) (w >> 8);
            out[a - CODE_BASE + 2] = (byte) (w >> 16);
            out[a - CODE_BASE + 3] = (byte) (w >> 24);
        }
        return out;
    }

    /** Every fixup in the order written. */
    public List<Fixup> fixups() {
        return fixups;
    }
}

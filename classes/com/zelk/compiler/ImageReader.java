/*
 * The directory of one image being built: the Strings and classes the image must contain
 * (each under a symbol serial that later resolves to the address of its record), the sizes
 * of its statics areas and the addresses of its block stack-map tables. When the image is
 * closed, buildRecords writes the records of those Strings and classes through the builder.
 */
package com.zelk.compiler;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.RuntimeEntry;
import com.zelk.vm.VM;

public final class ImageReader {
    int objectCount;
    int classCount;
    Object[] objects;
    int[] serials;
    int nextLockSerial;
    int[] internHeads;
    int[] longStringSerials;
    int longStringCount;
    int classArray;
    int nextAbsoluteStatic;
    int primitiveStaticsSize;
    int referenceStaticsSize;
    int absoluteStaticsSize;
    Object primitiveStatics;
    Object referenceStatics;
    Object absoluteStatics;
    int[] stackMapAddresses;
    int stackMapCount;
    ImageBuilder builder;
    Object[] keepAlive;

    private final ImageObjectModel model;
    /** Lock slots of the class image; serials of this image's records continue from it. */
    private final int imageLockCount;
    /** Identity hashes of records that ask for one: never 0. */
    private int nextHash;

    /** Buckets of the VM's intern table. */
    public static final int INTERN_BUCKETS = 2048;
    /** Bytes of a String record and of a class record. */
    public static final int STRING_RECORD = 32;
    public static final int CLASS_RECORD = 60;
    /** Header word 1 of a record: mark, immovable and code-image bits. */
    private static final int RECORD_STATUS = 7;

    /** Creates the directory of builder's image; lock serials start at imageLockCount. */
    public ImageReader(ImageBuilder builder, ImageObjectModel model, int imageLockCount) {
        this.builder = builder;
        this.model = model;
        this.objects = new Object[256];
        this.serials = new int[256];
        this.stackMapAddresses = new int[16];
        this.nextLockSerial = imageLockCount;
        this.imageLockCount = imageLockCount;
        this.nextAbsoluteStatic = ImageBuilder.ABSOLUTE_STATICS;
    }

    /** Returns the serial of an object, registering it under a new serial on first use. */
    public int registerObject(Object object) {
        for (int i = 0; i < objectCount; i++) {
            if (objects[i] == object) {
                return serials[i];
            }
        }
        if (objectCount == objects.length) {
            Object[] o = new Object[objectCount * 2];
            System.arraycopy(objects, 0, o, 0, objectCount);
            objects = o;
            serials = BlockStackMap.grow(serials);
        }
        int serial = builder.nextSymbol();
        objects[objectCount] = object;
        serials[objectCount] = serial;
        objectCount++;
        if (model != null && model.isClass(object)) {
            classCount++;
        }
        return serial;
    }

    /**
     * Registers a loaded class with its name, superclass and interfaces first; classes of the
     * class image and classes still in definition are left out.
     */
    public void registerClass(Object classInfo) {
        if (classInfo == null || model == null || !model.isRegistrableClass(classInfo)) {
            return;
        }
        for (int i = 0; i < objectCount; i++) {
            if (objects[i] == classInfo) {
                return;
            }
        }
        Object name = model.nameOf(classInfo);
        if (name != null && !model.isImageResident(name)) {
            registerObject(name);
        }
        registerClass(model.superclassOf(classInfo));
        Object[] interfaces = model.interfacesOf(classInfo);
        for (int i = 0; i < interfaces.length; i++) {
            registerClass(interfaces[i]);
        }
        registerObject(classInfo);
    }

    /** Number of registered objects. */
    public int objectCount() {
        return objectCount;
    }

    /** Number of registered classes. */
    public int classCount() {
        return classCount;
    }

    /** The registered object at index i. */
    public Object objectAt(int i) {
        return objects[i];
    }

    /** Adds the image address of a written block stack-map table. */
    public void addStackMap(int address) {
        if (stackMapCount == stackMapAddresses.length) {
            stackMapAddresses = BlockStackMap.grow(stackMapAddresses);
        }
        stackMapAddresses[stackMapCount++] = address;
    }

    /** Number of block stack-map tables written. */
    public int stackMapCount() {
        return stackMapCount;
    }

    /** Image address of the i-th block stack-map table. */
    public int stackMapAddress(int i) {
        return stackMapAddresses[i];
    }

    /** Statics sizes once the builder closed its statics. */
    public int primitiveStaticsSize() {
        return primitiveStaticsSize;
    }

    /** Bytes of reference statics. */
    public int referenceStaticsSize() {
        return referenceStaticsSize;
    }

    /** Bytes of absolute statics (one per class). */
    public int absoluteStaticsSize() {
        return absoluteStaticsSize;
    }

    /** Serial of a registered object, or 0. */
    public int serialOf(Object object) {
        for (int i = 0; i < objectCount; i++) {
            if (objects[i] == object) {
                return serials[i];
            }
        }
        return 0;
    }

    /** Image address of the Class[] record of every registered class (after buildRecords). */
    public int classArray() {
        return classArray;
    }

    /** Number of Strings whose characters did not fit a block. */
    public int longStringCount() {
        return longStringCount;
    }

    /** The next lock-table serial. */
    public int nextLockSerial() {
        return nextLockSerial;
    }

    /**
     * Writes the records of every registered String and class, then the Class[] of all
     * classes; each object's serial resolves to its record's address.
     */
    public void buildRecords() {
        longStringSerials = new int[objectCount];
        nextLockSerial = imageLockCount;
        nextAbsoluteStatic = builder.allocateAbsoluteStatics(classCount);
        internHeads = new int[INTERN_BUCKETS];
        ClassDescriptor[] classes = new ClassDescriptor[classCount];
        int n = 0;
        for (int i = 0; i < objectCount; i++) {
            Object o = objects[i];
            int record;
            if (o instanceof String) {
                record = stringRecord(i, (String) o);
            } else if (o instanceof ClassDescriptor) {
                classes[n++] = (ClassDescriptor) o;
                record = classRecord((ClassDescriptor) o);
            } else {
                throw new Error("no record form for " + o);
            }
            builder.setSymbolValue(serials[i], record);
        }
        if (n < classes.length) {
            ClassDescriptor[] shorter = new ClassDescriptor[n];
            System.arraycopy(classes, 0, shorter, 0, n);
            classes = shorter;
        }
        classArray = classArrayRecord(classes);
    }

    /** Places a String's characters (one block at most) and writes its record. */
    private int stringRecord(int index, String s) {
        int chars = placeChars(s);
        if (chars == 0) {
            longStringSerials[index] = builder.nextSymbol();
            longStringCount++;
        }
        int r = builder.allocate(null, STRING_RECORD);
        writeHeader(r, VM.loadClass("java.lang.String", false), true, false);
        builder.writeInt(r + 0x0C, 0);
        if (chars != 0) {
            builder.writeCodeAddress(r + 0x10, chars, 0);
        } else {
            builder.writeSymbolRef(r + 0x10, longStringSerials[index]);
        }
        builder.writeInt(r + 0x14, s.length());
        int bucket = s.hashCode() & (internHeads.length - 1);
        if (internHeads[bucket] != 0) {
            builder.writeSymbolRef(r + 0x18, internHeads[bucket]);
        } else {
            builder.writeInt(r + 0x18, 0);
        }
        builder.writeInt(r + 0x1C, 1);
        internHeads[bucket] = serials[index];
        return r;
    }

    /** The characters in one block, or 0 when they exceed a block (they go to the tail). */
    private int placeChars(String s) {
        int a = builder.allocate(null, s.length() * 2);
        if (a == 0) {
            return 0;
        }
        for (int i = 0; i < s.length(); i++) {
            builder.writeData(a + 2 * i, s.charAt(i), 2);
        }
        return a;
    }

    /** A class record; a class whose definition failed keeps only its name, flags and number. */
    private int classRecord(ClassDescriptor c) {
        int interfaces = 0;
        if (c.size >= 0 && c.interfaces != null && c.interfaces.length > 0) {
            interfaces = classArrayRecord(c.interfaces);
        }
        int r = builder.allocate(null, CLASS_RECORD);
        writeHeader(r, VM.loadClass("java.lang.Class", false), true, true);
        builder.writeInt(r + 0x0C, c.flags);
        writeReference(r + 0x10, c.name);
        writeReference(r + 0x14, c.superclass);
        if (interfaces != 0) {
            builder.writeCodeAddress(r + 0x18, interfaces, 0);
        } else {
            builder.writeInt(r + 0x18, 0);
        }
        builder.writeInt(r + 0x1C, c.size);
        if (c.size >= 0) {
            builder.writeShort(r + 0x20, c.slotCount());
            builder.writeShort(r + 0x22, c.depth());
            writeCodePointer(r + 0x24, c.dispatchTable);
            writeCodePointer(r + 0x28, c.noArgConstructor);
            writeCodePointer(r + 0x2C, c.staticInitializer);
        } else {
            builder.writeInt(r + 0x20, 0);
            builder.writeInt(r + 0x24, 0);
            builder.writeInt(r + 0x28, 0);
            builder.writeInt(r + 0x2C, 0);
        }
        builder.writeInt(r + 0x30, c.classNumber & 0xffff);
        builder.writeStaticAddress(r + 0x34, nextAbsoluteStatic++);
        builder.writeInt(r + 0x38, 0);
        return r;
    }

    /** A Class[] record: header without lock slot or hash, length, elements. */
    private int classArrayRecord(ClassDescriptor[] list) {
        int r = builder.allocate(null, 16 + 4 * list.length);
        writeHeader(r, VM.loadClass("[Ljava.lang.Class;", false), false, false);
        builder.writeInt(r + 0x0C, list.length);
        for (int i = 0; i < list.length; i++) {
            writeReference(r + 16 + 4 * i, list[i]);
        }
        return r;
    }

    /** The object header of a record: the class's table, hash | 7, lock serial or the shared slot. */
    private void writeHeader(int r, ClassDescriptor cls, boolean lockSlot, boolean hash) {
        builder.writeInt(r, cls == null ? 0 : cls.dispatchTable);
        int h = 0;
        if (hash) {
            nextHash = (nextHash + 0x9E3779) & 0xFFFFFF;
            if (nextHash == 0) {
                nextHash = 1;
            }
            h = nextHash;
        }
        builder.writeInt(r + 4, (h << 8) | RECORD_STATUS);
        builder.writeInt(r + 8, lockSlot ? (nextLockSerial++ << 1) | 1 : 1);
    }

    /** A reference in a record: a registered object by its symbol, else its address in the class image. */
    private void writeReference(int site, Object o) {
        int serial = o == null ? 0 : serialOf(o);
        if (serial != 0) {
            builder.writeSymbolRef(site, serial);
        } else if (o == null) {
            builder.writeInt(site, 0);
        } else {
            builder.writeInt(site, model != null && model.isImageResident(o) ? model.imageAddress(o) : VM.addressOf(o));
        }
    }

    /** A code pointer: 0 and the throwing runtime stub as they are, anything else as a code fixup. */
    private void writeCodePointer(int site, int target) {
        if (target == 0 || target == VM.runtimeEntry(RuntimeEntry.THROW_INCOMPATIBLE_CLASS_CHANGE)) {
            builder.writeInt(site, target);
        } else {
            builder.writeCodeAddress(site, target, 0);
        }
    }
}

/*
 * The directory of one image being built: the Strings and classes the image must contain
 * (each under a symbol serial that later resolves to the address of its record), the sizes
 * of its statics areas and the addresses of its block stack-map tables.
 */
package com.zelk.compiler;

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

    /** Creates the directory of builder's image; lock serials start at imageLockCount. */
    public ImageReader(ImageBuilder builder, ImageObjectModel model, int imageLockCount) {
        this.builder = builder;
        this.model = model;
        this.objects = new Object[256];
        this.serials = new int[256];
        this.stackMapAddresses = new int[16];
        this.nextLockSerial = imageLockCount;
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
}

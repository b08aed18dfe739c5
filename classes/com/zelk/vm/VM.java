/*
 * The compiler's door into the running VM (device side): every operation is a native of the
 * C++ core. The host build replaces this class by a plain-Java version with the same
 * members, which stands in for the VM while the image builder runs the compiler.
 */
package com.zelk.vm;

public final class VM {
    public static final int METHOD_NAMES = 0;
    public static final int FIELD_NAMES = 1;
    public static final int SIGNATURES = 2;

    /** Static operations only. */
    private VM() {
    }

    /** The key of a name in one of the three name tables; 0 when absent and add is false. */
    public static native int internName(int table, byte[] b, int off, int len, boolean add);

    /** Copies a key's name bytes into dst when it fits; returns the length, or -1 for an unknown key. */
    public static native int nameBytes(int table, int key, byte[] dst);

    /** Forgets the dynamic parts of the three name tables. */
    public static native void clearDynamicNames();

    /** Registers a new class under an interned name with the next class number, state -3. */
    public static native void registerLoadedClass(ClassDescriptor c, String name);

    /** The class of that name in any state, or null; names starting with '[' create array classes. */
    public static native ClassDescriptor loadClass(String name, boolean createPlaceholder);

    /** The class with the given number, or null. */
    public static native ClassDescriptor classForNumber(int number);

    /** The number of classes in the table of classes defined in the current run. */
    public static native int loadedClassCount();

    /** Class k of the current run's table, or null for an empty entry. */
    public static native ClassDescriptor loadedClassAt(int k);

    /** Empties the table of classes defined in the current run (their code ranges too). */
    public static native void clearLoadedClasses();

    /**
     * Adds the code range [start, end) of one piece of a method to the runtime's code-range
     * table (a 0, 0 pair ends a method's pieces); its index, or -1 when the table is full.
     */
    public static native int registerCodeRange(int start, int end);

    /** The address of a permanent object (pinned first when it could move). */
    public static native int addressOf(Object o);

    /** The object at an address handed out by addressOf. */
    public static native Object objectAt(int address);

    /** The interned copy of s, made permanent and added to the dynamic intern table when new. */
    public static native String internString(String s);

    /** The interned String of the same text, or null (lookup only). */
    public static native String findInternedString(String s);

    /** The address of a runtime entry (RuntimeEntry numbers). */
    public static native int runtimeEntry(int entry);

    /** Whether image classes keep their members as member tables (read with memberWords). */
    public static native boolean hasMemberTables();

    /** A copy of an image class's member table, four words per entry; null for other classes. */
    public static native int[] memberWords(ClassDescriptor c);
}

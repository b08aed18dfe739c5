/*
 * The plain code writer's services on the device: code, dispatch tables and statics go into
 * pinned arrays of the Java heap (mapped read-write-execute), linked to the class they belong
 * to so that they live as long as it; stack-map tables are registered with the collector and
 * the instruction cache is flushed over code before it runs.
 */
package com.zelk.loader;

import com.zelk.compiler.CodeHeap;
import com.zelk.system.VMRuntime;
import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.MethodInfo;
import com.zelk.vm.VM;

public final class DeviceCodeHeap implements CodeHeap {
    /** Bytes from an array object to its element 0. */
    private static final int ARRAY_DATA = 16;

    /** Arrays written without an owning class (kept for the life of the VM). */
    private static Object unowned;

    /** A pinned byte[length]. */
    public byte[] newPinnedBytes(int length) {
        if (length < 0) {
            throw new IllegalArgumentException();
        }
        VMRuntime.pinNextAllocation();
        return new byte[length];
    }

    /** A pinned code array of whole pages of code from CODE_INDEX on (CodeBlockArray.codeArray). */
    public byte[] newCodeBytes(int codeBytes) {
        return CodeBlockArray.codeArray(codeBytes);
    }

    /** The address of element 0 of a pinned array. */
    public int dataAddress(Object array) {
        return VM.addressOf(array) + ARRAY_DATA;
    }

    /** The address of an object (pinned first when it could move). */
    public int addressOf(Object object) {
        return VM.addressOf(object);
    }

    /** Shrinks a pinned array in place; the tail goes back to the heap. */
    public byte[] shrink(byte[] array, int length) {
        return (byte[]) VMRuntime.resizeArray(array, length);
    }

    /** Makes code just written visible to the processor. */
    public void flushInstructionCache(int address, int length) {
        flushInstructionCache0(address, length);
    }

    /** Links an array into the code-array word of the class that owns owner. */
    public void installCodeArray(Object owner, byte[] code) {
        keep(classOf(owner), code);
    }

    /** Registers a stack-map table this run's compiler wrote with the collector. */
    public void registerStackMapTable(int address) {
        registerTable(address, 0);
        remember(address);
    }

    /**
     * Registers the stack-map table of a code image file that lies in the bytes bytes from
     * address: the collector checks it within them first. IllegalArgumentException with the
     * reason when it is refused (then nothing of it is registered).
     */
    public void registerImageStackMapTable(int address, int bytes) {
        if (bytes <= 0) {
            throw new IllegalArgumentException("no room for a stack map table");
        }
        registerTable(address, bytes);
        remember(address);
    }

    /** Notes a registered table of the current code image. */
    private static void remember(int address) {
        synchronized (DeviceCodeHeap.class) {
            if (tableCount == tables.length) {
                int[] t = new int[2 * tableCount];
                System.arraycopy(tables, 0, t, 0, tableCount);
                tables = t;
            }
            tables[tableCount++] = address;
        }
    }

    /** Pinned statics of a class being defined, kept by the class; the address of the first. */
    public int allocateStatics(Object classInfo, int size, boolean references) {
        ClassDescriptor c = classOf(classInfo);
        if (references) {
            VMRuntime.pinNextAllocation();
            Object[] a = new Object[size + 1];
            keep(c, a);
            return VM.addressOf(a) + ARRAY_DATA + 4;
        }
        byte[] b = newPinnedBytes(size);
        keep(c, b);
        return VM.addressOf(b) + ARRAY_DATA;
    }

    /** The class an owner stands for: the class itself, or the class of a method; else null. */
    private static ClassDescriptor classOf(Object owner) {
        if (owner instanceof ClassDescriptor) {
            return (ClassDescriptor) owner;
        }
        if (owner instanceof MethodInfo) {
            return ((MethodInfo) owner).owner;
        }
        return null;
    }

    /** Chains o into c's code-array word ({o, previous} once the word is taken). */
    private static synchronized void keep(ClassDescriptor c, Object o) {
        Object previous = c == null ? unowned : c.codeArrays;
        Object linked = previous == null ? o : new Object[] {o, previous};
        if (c == null) {
            unowned = linked;
        } else {
            c.codeArrays = linked;
        }
    }

    /** Stack-map tables registered for the current code image. */
    private static int[] tables = new int[16];
    private static int tableCount;

    /** The number under which code of the current compile registers its tables. */
    public static int currentImageNumber() {
        return CodeImageRecord.currentImageNumber();
    }

    /** A fresh code image number from the collector. */
    static int nextImageNumber() {
        return nextCodeImageNumber();
    }

    /**
     * Starts a new code image (a new suite's code). The previous compile's classes are no
     * longer registered and their code goes with them, so the collector forgets their
     * stack-map tables first (a table over freed memory would be consulted for whatever is
     * placed there next) and the previous image's code blocks go back for reuse.
     */
    public static synchronized void newImage() {
        forgetTables();
        CodeImageRecord.releaseCodeBlocks();
        CodeImageRecord.register(nextCodeImageNumber(), null, null);
    }

    /**
     * Makes the collector forget every table of the current code image (a load that failed
     * half way gives its blocks back, and no table may stay over them).
     */
    public static synchronized void forgetTables() {
        for (int i = 0; i < tableCount; i++) {
            unregisterTable(tables[i]);
        }
        tableCount = 0;
    }

    /** Flushes the instruction cache over [address, address + length). */
    private static native void flushInstructionCache0(int address, int length);

    /** A fresh code image number from the collector. */
    private static native int nextCodeImageNumber();

    /**
     * Registers the stack-map table at address with the collector: checked within bytes when
     * they are given (a file's table), else a table of this run's compiler (bytes 0).
     */
    private static native void registerTable(int address, int bytes);

    /** Makes the collector forget the stack-map table at address. */
    private static native void unregisterTable(int address);
}

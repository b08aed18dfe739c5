/*
 * The sink of class data that the front end needs while it lays classes out: class
 * registration, the statics areas and the DispatchTables. This base keeps the statics
 * counters over the image address space and remembers the tables it is given; the image
 * builder and the device's code space extend it with the code operations.
 */
package com.zelk.compiler;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.VM;

public class CodeWriter {
    /** Start of the primitive statics area in the image address space. */
    public static final int PRIMITIVE_STATICS_BASE = 0x55000000;
    /** Start of the reference statics area in the image address space. */
    public static final int REFERENCE_STATICS_BASE = 0x55400000;

    private static CodeWriter current;

    private int primitiveUsed;
    private int referenceCount;
    private boolean staticsClosed;
    private int classCount;

    /** The code writer in use; a base writer is made when none was installed. */
    public static synchronized CodeWriter getCurrent() {
        if (current == null) {
            current = new CodeWriter();
        }
        return current;
    }

    /** Installs a code writer (null removes it). */
    public static synchronized void setCurrent(CodeWriter w) {
        current = w;
    }

    /** Notes a class whose records this writer will hold. */
    public void registerClass(ClassDescriptor c) {
        classCount++;
    }

    /** The number of classes registered (a class may be registered more than once). */
    public int registeredCount() {
        return classCount;
    }

    /** Allocates bytes (a multiple of 4) of primitive statics; returns their address. */
    public int allocatePrimitiveStatics(int bytes) {
        checkOpen();
        int a = PRIMITIVE_STATICS_BASE + primitiveUsed;
        primitiveUsed += (bytes + 3) & ~3;
        return a;
    }

    /** Allocates count reference statics (one word each); returns the address of the first. */
    public int allocateReferenceStatics(int count) {
        checkOpen();
        int a = REFERENCE_STATICS_BASE + 4 * referenceCount;
        referenceCount += count;
        return a;
    }

    /** Ends the statics of this run: later allocations are refused. */
    public void closeStatics() {
        staticsClosed = true;
    }

    /** Refuses allocations after closeStatics. */
    private void checkOpen() {
        if (staticsClosed) {
            throw new Error("statics closed");
        }
    }

    /** Places a DispatchTable built by the layout; returns the table's address (V). */
    public int writeDispatchTable(DispatchTableLayout t) {
        return VM.addressOf(t);
    }
}

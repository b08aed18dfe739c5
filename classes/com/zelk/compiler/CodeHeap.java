/*
 * What the plain code writer needs of the VM when it places code straight into the heap:
 * pinned arrays, their addresses, the instruction cache, and the links that keep code and
 * statics arrays reachable from their classes. The VM binding supplies one implementation
 * (CodeWriter.setHeap); the image builders never use it.
 */
package com.zelk.compiler;

public interface CodeHeap {
    /**
     * Index of a code array's first code byte. The array's header and the bytes before this
     * index end a page that holds no code; from here on the array is whole pages of code.
     */
    int CODE_INDEX = 16;
    /** The page size code arrays are made of: no page of code holds anything else. */
    int CODE_PAGE = 4096;

    /** Allocates a pinned byte array of the given length (never moved by the collector). */
    byte[] newPinnedBytes(int length);

    /**
     * Allocates a pinned code array: room for codeBytes bytes of code from CODE_INDEX on, rounded
     * up to whole pages that no other object shares, so that no write the program makes (to a
     * statics area, an object header, a lock word) lands on a page of code.
     */
    byte[] newCodeBytes(int codeBytes);

    /** Returns the address of element 0 of a pinned array (16 bytes into the array object). */
    int dataAddress(Object array);

    /** Returns the address of an object, the value a reference to it has in compiled code. */
    int addressOf(Object object);

    /** Shrinks a pinned byte array in place to length bytes; returns the resulting array. */
    byte[] shrink(byte[] array, int length);

    /** Flushes the instruction cache over [address, address + length). */
    void flushInstructionCache(int address, int length);

    /** Links a finished code array into the code-array word of the class that owns owner. */
    void installCodeArray(Object owner, byte[] code);

    /** Registers a written stack-map table at address with the collector. */
    void registerStackMapTable(int address);

    /**
     * Allocates the statics of a class being defined: a pinned byte[size] (references false)
     * or a pinned Object[size + 1] chained to what the class kept before (references true);
     * returns the address of the first static.
     */
    int allocateStatics(Object classInfo, int size, boolean references);
}

/*
 * What the installer does to a suite's record store files, reached from outside the record
 * store package: deleting them all, and reserving the space that MIDlet-Data-Size asks for.
 * The record store package registers the implementation when its classes initialise.
 */
package com.zelk.ams;

import java.io.IOException;

public abstract class RecordStoreFiles {
    private static RecordStoreFiles instance;

    /** Registers the implementation (once, by the record store package). */
    protected static synchronized void register(RecordStoreFiles files) {
        if (instance == null) {
            instance = files;
        }
    }

    /** The implementation; IllegalStateException when the record store package is missing. */
    public static synchronized RecordStoreFiles get() {
        if (instance == null) {
            throw new IllegalStateException("record stores are not available");
        }
        return instance;
    }

    /** Deletes every record store file of the suite with storage path owner. */
    public abstract void deleteAll(String owner);

    /** Makes n bytes of record store space ready for the suite with storage path owner. */
    public abstract void reserveSpace(String owner, int n) throws IOException;
}

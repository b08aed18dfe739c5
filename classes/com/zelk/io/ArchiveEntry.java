/*
 * One entry of an archive: its name, uncompressed size, the offset of its local header, and
 * whether the compiler consumed it (such entries are left out of the repacked archive).
 */
package com.zelk.io;

public abstract class ArchiveEntry {
    /** The entry's name as stored in the directory. */
    public String name;
    /** Uncompressed size in bytes. */
    public int size;
    /** Offset of the entry's local header in the archive. */
    public int localOffset;
    /** Set when the compiler has compiled the entry, so that the repack leaves it out. */
    public boolean taken;

    /** The entry's name. */
    public String toString() {
        return name;
    }
}

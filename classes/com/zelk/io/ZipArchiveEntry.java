/*
 * An entry of a ZIP archive as its central directory describes it, plus where the repack put
 * it and whether the repack stores it inflated.
 */
package com.zelk.io;

public final class ZipArchiveEntry extends ArchiveEntry {
    /** 0 stored, 8 deflated. */
    public int method;
    /** CRC-32 of the uncompressed data, from the central directory. */
    public int crc;
    /** Size of the stored data in the archive. */
    public int compressedSize;
    /** Offset of its local header in the repacked output. */
    public int newOffset;
    /** The repack stores this deflated entry inflated. */
    public boolean storeInflated;
}

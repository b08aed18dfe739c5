/*
 * The archive-neutral base of the readers of suite archives.
 */
package com.zelk.io;

public abstract class ArchiveReader {
}

/*
 * Progress of an archive repack, told in percent; the installer's callbacks implement it.
 */
package com.zelk.io;

public interface RepackProgress {
    /** Reports percent (0..100) done; false stops the repack. */
    boolean progress(int percent);
}

/*
 * A file of suite storage that could not be written (a store that is read-only or full, or
 * something in the file's way): the message says so in words and names the file, so that a
 * command that fails on it tells the user what to mend.
 */
package com.zelk.ams;

import java.io.IOException;

public final class StoreWriteException extends IOException {
    /** The device path that could not be written. */
    public final String path;

    /** The failure to write path. */
    public StoreWriteException(String path) {
        super("the suite store could not be written: " + path);
        this.path = path;
    }
}

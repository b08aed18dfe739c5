/*
 * A file that could not be opened for writing, written, moved or flushed for a reason the user
 * can act on: its message stays the file's path, as for every other file failure, and why()
 * says what stopped it.
 */
package com.zelk.io;

import java.io.IOException;

public final class FileWriteFailure extends IOException {
    /** What stopped the write, in words ("no space left", "read-only"). */
    private final String why;

    /** The failure of the file at path, for the reason why. */
    FileWriteFailure(String path, String why) {
        super(path);
        this.why = why;
    }

    /** What stopped the write, in words. */
    public String why() {
        return why;
    }

    /** The message followed by what stopped the write, for traces and reports. */
    public static String describe(Throwable t) {
        String text = t.getMessage();
        return t instanceof FileWriteFailure ? text + ": " + ((FileWriteFailure) t).why : text;
    }
}

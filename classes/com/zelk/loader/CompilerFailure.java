/*
 * The failure the compiler driver reports to the installer and the launcher, by code: 0
 * nothing was compiled (no class file, or cancelled), 2 the code image file cannot be opened,
 * 3 the image was refused (another build, or another header value).
 */
package com.zelk.loader;

public final class CompilerFailure extends Throwable {
    /** Nothing was defined: no class file in the JAR, or the listener cancelled. */
    public static final int NOTHING_COMPILED = 0;
    /** The code image file cannot be opened. */
    public static final int NO_IMAGE_FILE = 2;
    /** The image was refused: compile the JAR again. */
    public static final int IMAGE_REFUSED = 3;

    /** The failure code. */
    public final int code;

    /** A failure with its code. */
    public CompilerFailure(int code) {
        this.code = code;
    }

    /** The failure with its code, for logs. */
    public String getMessage() {
        return "compiler failure " + code;
    }
}

/*
 * The failure the compiler driver reports to the installer and the launcher, by code: 0
 * nothing was compiled (no class file, or cancelled), 2 the code image file cannot be opened,
 * 3 the image was refused (another build, or another header value), 4 the image just written
 * fails the loader's checks (it is never put in place), 5 a method could not be translated
 * (the detail names it and why), 6 a class file of the suite was refused (the detail names it
 * in the compiler's words).
 */
package com.zelk.loader;

public final class CompilerFailure extends Throwable {
    /** Nothing was defined: no class file in the JAR, or the listener cancelled. */
    public static final int NOTHING_COMPILED = 0;
    /** The code image file cannot be opened. */
    public static final int NO_IMAGE_FILE = 2;
    /** The image was refused: compile the JAR again. */
    public static final int IMAGE_REFUSED = 3;
    /** The image written by a compile would be refused by every launch. */
    public static final int IMAGE_UNUSABLE = 4;
    /** A method could not be translated: the suite is refused, never run with a stub. */
    public static final int NOT_TRANSLATED = 5;
    /** A class file of the suite was refused: calls to it would throw, so the suite is refused. */
    public static final int CLASS_REFUSED = 6;

    /** The failure code. */
    public final int code;
    /** What failed in words, or null. */
    public final String detail;

    /** A failure with its code. */
    public CompilerFailure(int code) {
        this(code, null);
    }

    /** A failure with its code and what failed in words. */
    public CompilerFailure(int code, String detail) {
        this.code = code;
        this.detail = detail;
    }

    /** What failed in words, else the failure with its code. */
    public String getMessage() {
        return detail != null ? detail : "compiler failure " + code;
    }
}

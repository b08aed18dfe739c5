/*
 * A code image file the loader refuses, by code: 1 not an image (wrong magic), 2 made by
 * another build, damaged (digest mismatch, truncated, a count or offset out of bounds) or not
 * loadable in this run, 3 made for another header value than the caller expects. The message
 * says what was found, for the log.
 */
package com.zelk.loader;

import java.io.IOException;

public final class ImageFormatException extends IOException {
    /** Not a code image. */
    public static final int BAD_MAGIC = 1;
    /** Another build, or a damaged or unusable image. */
    public static final int OTHER_BUILD = 2;
    /** The caller's header value differs. */
    public static final int CALLER_VALUE = 3;

    /** The refusal code. */
    public final int code;

    /** A refusal with its code and what was wrong. */
    public ImageFormatException(int code, String what) {
        super(what);
        this.code = code;
    }
}

/*
 * The runtime services that code image files need: the identity of the running build (an
 * image is only valid for the build that wrote it), whether an object belongs to the library
 * image (compiled code refers to those by address), and the SHA-256 digest that seals a file.
 */
package com.zelk.loader;

final class CodeImageNatives {
    /** Bytes of a SHA-256 digest. */
    static final int DIGEST_BYTES = 32;

    /** Static operations only. */
    private CodeImageNatives() {
    }

    /** The build key of the running class image. */
    static native int buildKey();

    /** The address of the running class image's header. */
    static native int headerAddress();

    /** Whether o lives in the library image (it keeps its address in every run of this build). */
    static native boolean isLibraryObject(Object o);

    /** Writes the SHA-256 digest of data[off, off + len) into out[0..32). */
    static native void sha256(byte[] data, int off, int len, byte[] out);

    /** The digest of a range as a new array. */
    static byte[] digest(byte[] data, int off, int len) {
        byte[] d = new byte[DIGEST_BYTES];
        sha256(data, off, len, d);
        return d;
    }
}

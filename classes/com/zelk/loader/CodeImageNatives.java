/*
 * The runtime services that code image files need: the identity of the running build (an
 * image is only valid for the build that wrote it), whether an object belongs to the library
 * image (compiled code refers to those by address), and the SHA-256 digest that seals a file,
 * fed in pieces through a state that lives in a Java byte[] of STATE_BYTES.
 */
package com.zelk.loader;

final class CodeImageNatives {
    /** Bytes of a SHA-256 digest. */
    static final int DIGEST_BYTES = 32;
    /** Bytes of the state of a digest fed in pieces (the native checks that it fits). */
    static final int STATE_BYTES = 128;

    /** Static operations only. */
    private CodeImageNatives() {
    }

    /** The build key of the running class image. */
    static native int buildKey();

    /** The address of the running class image's header. */
    static native int headerAddress();

    /** Whether o lives in the library image (it keeps its address in every run of this build). */
    static native boolean isLibraryObject(Object o);

    /** Starts a digest in state (a byte[] of STATE_BYTES). */
    static native void sha256Init(byte[] state);

    /** Feeds data[off, off + len) to the digest in state. */
    static native void sha256Update(byte[] state, byte[] data, int off, int len);

    /** Ends the digest in state, writing it into out[0..32); state must be started again. */
    static native void sha256Final(byte[] state, byte[] out);
}

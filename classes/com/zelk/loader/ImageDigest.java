/*
 * A SHA-256 digest fed in pieces, as a code image file is written or read: its state lives in
 * a byte[] of this object, so nothing but the pieces passing through is ever held.
 */
package com.zelk.loader;

public final class ImageDigest {
    /** Bytes of a digest. */
    public static final int BYTES = CodeImageNatives.DIGEST_BYTES;

    private final byte[] state = new byte[CodeImageNatives.STATE_BYTES];

    /** A digest of nothing yet. */
    public ImageDigest() {
        CodeImageNatives.sha256Init(state);
    }

    /** Feeds data[off, off + len). */
    public void update(byte[] data, int off, int len) {
        CodeImageNatives.sha256Update(state, data, off, len);
    }

    /** The digest of everything fed; the digest then starts again from nothing. */
    public byte[] finish() {
        byte[] d = new byte[BYTES];
        CodeImageNatives.sha256Final(state, d);
        CodeImageNatives.sha256Init(state);
        return d;
    }
}

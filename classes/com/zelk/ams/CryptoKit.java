/*
 * The signature kit as the application manager sees it: natives over the device's crypto
 * library for X.509 fields, SHA-1, SHA1withRSA and chain verification. Every call takes whole
 * byte arrays; nothing is kept between calls.
 */
package com.zelk.ams;

final class CryptoKit {
    /** Field numbers of certField. */
    static final int SUBJECT = 0;
    static final int ISSUER = 1;
    static final int SERIAL = 2;
    static final int PUBLIC_KEY_BITS = 3;
    static final int ORGANISATION = 4;
    static final int COUNTRY = 5;

    /** certField's codes: not a certificate, field absent, output too small. */
    static final int NOT_A_CERTIFICATE = -1;
    static final int ABSENT = -2;
    static final int TOO_SMALL = -3;

    /** The size of the SHA-1 state a caller keeps. */
    static final int SHA1_STATE = 128;

    /** No instances. */
    private CryptoKit() {
    }

    /** Writes a field of the DER certificate into out; its length or one of the codes. */
    static native int certField(byte[] der, int field, byte[] out);

    /** The extended key usage mask; -1 without one; Integer.MIN_VALUE for no certificate. */
    static native int certKeyUsage(byte[] der);

    /** SHA-1 over state: op 0 begins, 1 adds data[off, off + len), 2 writes the digest at data[off]. */
    static native void sha1(byte[] state, int op, byte[] data, int off, int len);

    /** 1 when sig is the certificate key's SHA1withRSA signature of digest, 0 when not, -1 unusable. */
    static native int verifySha1Rsa(byte[] cert, byte[] digest, byte[] sig);

    /**
     * Verifies chain (records of a 4-byte length and DER, signer first) against roots (the
     * same form): the index of the anchoring root, -1 none, -2 bad input.
     */
    static native int verifyChain(byte[] chain, byte[] roots);

    /** The SHA-1 digest of data. */
    static byte[] sha1(byte[] data) {
        byte[] state = new byte[SHA1_STATE];
        byte[] out = new byte[20];
        sha1(state, 0, null, 0, 0);
        sha1(state, 1, data, 0, data.length);
        sha1(state, 2, out, 0, 20);
        return out;
    }
}

/*
 * One root certificate of the device: the parsed certificate, its protection domain, its
 * hashes (the key of the domain map and of "certs.dat"), and where it came from.
 */
package com.zelk.ams;

public final class CertificateEntry {
    /** Sources: the device directory, the SIM WIM directory, the SIM DF directory or a platform store. */
    public static final int SOURCE_DEVICE = 0;
    public static final int SOURCE_SIM_WIM = 1;
    public static final int SOURCE_SIM_DF = 2;

    /** The parsed certificate (null until the store parses encoded). */
    public X509Certificate certificate;
    /** The protection domain of the root. */
    public String domain;
    /** Base64 SHA-1 of the subject public key; only for operator roots. */
    public String keyHash;
    /** Base64 SHA-1 of the DER encoding (28 characters). */
    public String certHash;
    /** The DER bytes, dropped once the entry is in a store. */
    public byte[] encoded;
    /** Where the root came from. */
    public int source;
    /** The root came from a platform certificate store (it may authenticate servers only). */
    public boolean platform;

    /** An entry of DER bytes from a source. */
    public CertificateEntry(byte[] encoded, int source, boolean platform) {
        this.encoded = encoded;
        this.source = source;
        this.platform = platform;
    }
}

/*
 * The trust anchors of TLS server checks: the certificates of the device's "Root" and "My"
 * stores (directories of PEM or DER files read by the certificate-store natives), read once.
 */
package com.zelk.net;

public final class TlsTrustStore {
    private static byte[][] anchors;

    /** No instances. */
    private TlsTrustStore() {
    }

    /** The DER encodings of every trusted certificate. */
    public static synchronized byte[][] certificates() {
        if (anchors == null) {
            int n = openStores();
            try {
                byte[][] all = new byte[n][];
                int k = 0;
                for (int i = 0; i < n; i++) {
                    int len = certificateLength(i);
                    if (len <= 0) {
                        continue;
                    }
                    byte[] b = new byte[len];
                    if (copyCertificate(i, b) == len) {
                        all[k++] = b;
                    }
                }
                anchors = new byte[k][];
                System.arraycopy(all, 0, anchors, 0, k);
            } finally {
                closeStores();
            }
        }
        return anchors;
    }

    /** Forgets the certificates read (the stores changed). */
    public static synchronized void reload() {
        anchors = null;
    }

    /** Reads both stores: the number of certificates. */
    private static native int openStores();

    /** The DER length of certificate i, or -1. */
    private static native int certificateLength(int i);

    /** Copies certificate i into b: its length, or -1. */
    private static native int copyCertificate(int i, byte[] b);

    /** Frees what openStores read. */
    private static native void closeStores();
}

/*
 * The platform's certificate stores "Root" and "My" (folders of PEM or DER files that the
 * certificate-store natives read): opened, walked one certificate after the other, closed.
 * The application manager's certificate store takes them as roots beside its own folders.
 * One walk at a time: the natives keep a single list for the process.
 */
package com.zelk.net;

public final class PlatformCertStores {
    /** The next certificate of the open walk; -1 when none is open. */
    private static int cursor = -1;
    /** The number of certificates the open read. */
    private static int count;

    /** No instances. */
    private PlatformCertStores() {
    }

    /** Reads both stores, "Root" first; the walk starts before the first certificate. */
    public static synchronized void open() {
        count = openStores();
        cursor = 0;
    }

    /**
     * The DER bytes of the next certificate (restart: from the first again), or null at the
     * end and when the stores are not open.
     */
    public static synchronized byte[] next(boolean restart) {
        if (cursor < 0) {
            return null;
        }
        if (restart) {
            cursor = 0;
        }
        while (cursor < count) {
            int i = cursor++;
            int len = certificateLength(i);
            if (len <= 0) {
                continue;
            }
            byte[] b = new byte[len];
            if (copyCertificate(i, b) == len) {
                return b;
            }
        }
        return null;
    }

    /** Frees what open read. */
    public static synchronized void close() {
        cursor = -1;
        count = 0;
        closeStores();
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

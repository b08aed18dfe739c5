/*
 * A parsed X.509 certificate: its DER bytes and the fields the installer and the certificate
 * store use (subject, issuer, serial number, public key, extended key usage). Parsing is the
 * crypto kit's; a certificate that does not parse is refused at construction.
 */
package com.zelk.ams;

import java.io.IOException;
import java.io.UnsupportedEncodingException;

public final class X509Certificate {
    /** The largest certificate accepted, in bytes. */
    public static final int MAX_SIZE = 16 * 1024;

    private final byte[] der;
    private final String subject;
    private final String issuer;
    private final String serial;
    private final int keyUsage;

    /** Parses der; IOException when it is not one whole certificate. */
    public X509Certificate(byte[] der) throws IOException {
        if (der == null || der.length == 0 || der.length > MAX_SIZE) {
            throw new IOException("not a certificate");
        }
        this.der = new byte[der.length];
        System.arraycopy(der, 0, this.der, 0, der.length);
        subject = text(CryptoKit.SUBJECT, true);
        issuer = text(CryptoKit.ISSUER, true);
        serial = text(CryptoKit.SERIAL, true);
        keyUsage = CryptoKit.certKeyUsage(this.der);
    }

    /** A field as UTF-8 text; null when absent and not required, IOException otherwise. */
    private String text(int field, boolean required) throws IOException {
        byte[] b = bytes(field);
        if (b == null) {
            if (required) {
                throw new IOException("not a certificate");
            }
            return null;
        }
        try {
            return new String(b, "UTF-8");
        } catch (UnsupportedEncodingException e) {
            throw new IOException(e.getMessage());
        }
    }

    /** A field's bytes, or null when absent; IOException when the bytes are no certificate. */
    private byte[] bytes(int field) throws IOException {
        byte[] out = new byte[256];
        for (;;) {
            int n = CryptoKit.certField(der, field, out);
            if (n == CryptoKit.TOO_SMALL && out.length < MAX_SIZE) {
                out = new byte[out.length * 4];
                continue;
            }
            if (n == CryptoKit.NOT_A_CERTIFICATE) {
                throw new IOException("not a certificate");
            }
            if (n < 0) {
                return null;
            }
            byte[] b = new byte[n];
            System.arraycopy(out, 0, b, 0, n);
            return b;
        }
    }

    /** The subject name text. */
    public String getSubject() {
        return subject;
    }

    /** The issuer name text. */
    public String getIssuer() {
        return issuer;
    }

    /** The serial number in hexadecimal. */
    public String getSerialNumber() {
        return serial;
    }

    /** The extended key usage mask (-1 without the extension). */
    public int getKeyUsage() {
        return keyUsage;
    }

    /** The subject's organisation, or null. */
    public String getOrganisation() throws IOException {
        return text(CryptoKit.ORGANISATION, false);
    }

    /** The subject's country, or null. */
    public String getCountry() throws IOException {
        return text(CryptoKit.COUNTRY, false);
    }

    /** The bytes of the subject public key. */
    public byte[] getPublicKeyBits() throws IOException {
        byte[] b = bytes(CryptoKit.PUBLIC_KEY_BITS);
        return b == null ? new byte[0] : b;
    }

    /** A copy of the DER encoding. */
    public byte[] getEncoded() {
        byte[] b = new byte[der.length];
        System.arraycopy(der, 0, b, 0, der.length);
        return b;
    }

    /** The DER encoding itself (not copied; callers in this package do not change it). */
    byte[] encoded() {
        return der;
    }

    /** Equal DER encodings. */
    public boolean equals(Object o) {
        if (!(o instanceof X509Certificate)) {
            return false;
        }
        byte[] other = ((X509Certificate) o).der;
        if (other.length != der.length) {
            return false;
        }
        for (int i = 0; i < der.length; i++) {
            if (der[i] != other[i]) {
                return false;
            }
        }
        return true;
    }

    /** A hash of the encoding. */
    public int hashCode() {
        int h = der.length;
        for (int i = 0; i < der.length; i += 7) {
            h = h * 31 + der[i];
        }
        return h;
    }

    /** The label of a certificate: organisation and country, or the whole subject. */
    public String label() {
        try {
            String o = getOrganisation();
            String c = getCountry();
            if (o == null || c == null) {
                return subject;
            }
            return o + ", " + c;
        } catch (IOException e) {
            return subject;
        }
    }

    /** The records form of the kit's chain calls: for each certificate a 4-byte length and DER. */
    static byte[] records(X509Certificate[] certs) {
        int n = 0;
        for (int i = 0; i < certs.length; i++) {
            n += 4 + certs[i].der.length;
        }
        byte[] out = new byte[n];
        int at = 0;
        for (int i = 0; i < certs.length; i++) {
            byte[] d = certs[i].der;
            out[at++] = (byte) (d.length >>> 24);
            out[at++] = (byte) (d.length >>> 16);
            out[at++] = (byte) (d.length >>> 8);
            out[at++] = (byte) d.length;
            System.arraycopy(d, 0, out, at, d.length);
            at += d.length;
        }
        return out;
    }
}

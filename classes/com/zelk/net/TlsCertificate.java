/*
 * A peer certificate as applications see it, from the fields the TLS layer read out of the
 * certificate itself (names in RFC 2253 form).
 */
package com.zelk.net;

import javax.microedition.pki.Certificate;

final class TlsCertificate implements Certificate {
    private final String subject;
    private final String issuer;
    private final String version;
    private final String sigAlg;
    private final String serial;
    private final long notBefore;
    private final long notAfter;

    /** From the seven lines of the TLS layer's text; null when the text is malformed. */
    static TlsCertificate fromText(String text) {
        String[] f = new String[7];
        int start = 0;
        for (int i = 0; i < 7; i++) {
            int nl = text.indexOf('\n', start);
            if (nl < 0 && i < 6) {
                return null;
            }
            f[i] = nl < 0 ? text.substring(start) : text.substring(start, nl);
            start = nl + 1;
        }
        try {
            return new TlsCertificate(f[0], f[1], f[2], f[3], f[4], Long.parseLong(f[5]), Long.parseLong(f[6]));
        } catch (NumberFormatException e) {
            return null;
        }
    }

    private TlsCertificate(String subject, String issuer, String version, String sigAlg, String serial,
            long notBefore, long notAfter) {
        this.subject = subject;
        this.issuer = issuer;
        this.version = version;
        this.sigAlg = sigAlg;
        this.serial = serial;
        this.notBefore = notBefore;
        this.notAfter = notAfter;
    }

    public String getSubject() {
        return subject;
    }

    public String getIssuer() {
        return issuer;
    }

    public String getType() {
        return "X.509";
    }

    public String getVersion() {
        return version;
    }

    public String getSigAlgName() {
        return sigAlg;
    }

    public long getNotBefore() {
        return notBefore;
    }

    public long getNotAfter() {
        return notAfter;
    }

    public String getSerialNumber() {
        return serial;
    }
}

/*
 * The signature check of an install: the certificate chains of a signed JAD verified against
 * the signing store (which fixes the protection domain), and the JAR's SHA1withRSA signature
 * checked with the signer's key. Only the JAD's MIDlet-Jar-RSA-SHA1 makes a suite signed; a
 * chain is accepted only when it ends at a store root that carries a domain.
 */
package com.zelk.ams;

import java.io.IOException;
import java.io.InputStream;
import java.util.Vector;

import com.zelk.io.Base64Codec;
import com.zelk.io.Base64LineCodec;

final class SuiteSignature {
    /** The domain of unsigned MIDP 1.0 suites and of every other unsigned suite. */
    static final String UNSIGNED_MIDP1 = "tckma";
    static final String UNSIGNED = "tckma    ";

    /** No instances. */
    private SuiteSignature() {
    }

    /** State 8: the domain, and for a signed JAD the verified signer (report 9 on failure). */
    static void assignDomain(Installer inst, InstallRequest r) throws IOException {
        if (r.domain != null) {
            return;
        }
        String profile = r.attributes.get("MicroEdition-Profile");
        r.domain = profile != null && profile.indexOf("MIDP-1.0") >= 0 ? UNSIGNED_MIDP1 : UNSIGNED;
        String forced = SecurityDomain.forcedDomain();
        if (forced != null) {
            r.domain = forced;
        }
        if (!r.signed) {
            return;
        }
        try {
            verifySigner(r);
        } catch (InvalidJadException e) {
            inst.postStatus(9);
            throw e;
        }
    }

    /** Tries the chains in order until one verifies; reason 4 without any, 56 when none verifies. */
    static void verifySigner(InstallRequest r) throws IOException {
        if (r.signerInfo != null) {
            return;
        }
        r.signerText = new StringBuffer();
        for (int n = 1;; n++) {
            int v = verifyChain(r, n);
            if (v == 1) {
                r.signerInfo = r.signerText.toString();
                return;
            }
            if (v == -1) {
                if (n == 1) {
                    throw new InvalidJadException(InvalidJadException.MISSING_PROVIDER_CERT, "MIDlet-Certificate-");
                }
                throw new InvalidJadException(InvalidJadException.UNKNOWN_CA, r.signerText.toString());
            }
        }
    }

    /** 1 chain n verifies, 0 it does not, -1 it has no certificate. */
    static int verifyChain(InstallRequest r, int n) throws IOException {
        Vector certs = new Vector();
        for (int m = 1;; m++) {
            String v = r.attributes.get("MIDlet-Certificate-" + n + "-" + m);
            if (v == null) {
                break;
            }
            try {
                byte[] der = Base64Codec.decode(v.trim());
                certs.addElement(certificateFromBytes(der, 0, der.length));
            } catch (IOException e) {
                throw new InvalidJadException(InvalidJadException.CORRUPT_PROVIDER_CERT,
                        "MIDlet-Certificate-" + n + "-" + m);
            } catch (RuntimeException e) {
                throw new InvalidJadException(InvalidJadException.CORRUPT_PROVIDER_CERT,
                        "MIDlet-Certificate-" + n + "-" + m);
            }
        }
        if (certs.size() == 0) {
            return -1;
        }
        X509Certificate signer = verifyChainInStore(certs, r);
        r.signerKey = signer;
        return signer != null ? 1 : 0;
    }

    /** A certificate of the whole array only. */
    static X509Certificate certificateFromBytes(byte[] bytes, int offset, int length) throws IOException {
        if (offset != 0 || length != bytes.length) {
            throw new IOException("internal failure at getCertObject");
        }
        return new X509Certificate(bytes);
    }

    /**
     * Verifies the certificates (signer first) to an enabled root of the signing store; with
     * a root whose store entry has a domain, fills the request's signer fields and returns
     * the signer; otherwise null.
     */
    static X509Certificate verifyChainInStore(Vector certs, InstallRequest r) {
        CertificateStore store = CertificateStore.getSigningStore();
        r.signerText = new StringBuffer();
        X509Certificate[] chain = new X509Certificate[certs.size()];
        certs.copyInto(chain);
        X509Certificate[] roots = store.enabledRoots();
        if (roots.length == 0) {
            return null;
        }
        int at = CryptoKit.verifyChain(X509Certificate.records(chain), X509Certificate.records(roots));
        if (at < 0) {
            return null;
        }
        X509Certificate root = roots[at];
        String domain = store.domainOf(root);
        if (domain == null) {
            return null;
        }
        X509Certificate signer = chain[0];
        r.signerText.append(root.getSubject());
        r.signerSubject = signer.getSubject();
        r.signerIssuer = signer.getIssuer();
        r.signerSerial = signer.getSerialNumber();
        r.rootSubject = root.getSubject();
        r.domain = domain;
        r.rootCertHash = store.certHashOf(root);
        r.rootKeyHash = store.keyHashOf(root);
        r.signingInfo = CertificateStore.signerLabel(domain, signer, root);
        return signer;
    }

    /** State 14: the JAR against MIDlet-Jar-RSA-SHA1 (report 9 on failure). */
    static void verifyJar(Installer inst, InstallRequest r, String jarPath, String signature) throws IOException {
        try {
            verifySigner(r);
            InputStream in = SuiteFiles.openInput(jarPath);
            try {
                verifyJarSignature(in, signature, r.signerKey);
            } finally {
                SuiteFiles.closeQuietly(in);
            }
        } catch (InvalidJadException e) {
            inst.postStatus(9);
            throw e;
        }
    }

    /** Reason 8 when the signature is not Base64, 9 when it does not sign the JAR's bytes. */
    static void verifyJarSignature(InputStream jar, String signature, X509Certificate signer) throws IOException {
        byte[] sig;
        try {
            sig = Base64LineCodec.decode(signature);
        } catch (IOException e) {
            throw new InvalidJadException(InvalidJadException.CORRUPT_SIGNATURE);
        }
        if (signer == null || sig.length == 0) {
            throw new InvalidJadException(InvalidJadException.INVALID_SIGNATURE);
        }
        byte[] state = new byte[CryptoKit.SHA1_STATE];
        byte[] buffer = new byte[1024];
        CryptoKit.sha1(state, 0, null, 0, 0);
        for (int n = jar.read(buffer, 0, buffer.length); n >= 0; n = jar.read(buffer, 0, buffer.length)) {
            CryptoKit.sha1(state, 1, buffer, 0, n);
        }
        byte[] digest = new byte[20];
        CryptoKit.sha1(state, 2, digest, 0, 20);
        if (CryptoKit.verifySha1Rsa(signer.encoded(), digest, sig) != 1) {
            throw new InvalidJadException(InvalidJadException.INVALID_SIGNATURE);
        }
    }

    /** At commit: the verified signer's attributes, which only the installer can write. */
    static void storeSignerAttributes(InstallRequest r) {
        if (r.signerKey == null) {
            return;
        }
        r.attributes.put("::Signer", r.signerSubject);
        r.attributes.put("::SignerIssuer", r.signerIssuer);
        r.attributes.put("::SignerSerNo", r.signerSerial);
        r.attributes.put("::AuthorisOr", r.rootSubject);
    }
}

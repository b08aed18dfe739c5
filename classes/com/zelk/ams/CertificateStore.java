/*
 * The trusted roots of the device, as two stores built once per run: the TLS store (roots
 * that may authenticate servers) and the signing store (roots that may sign suites, each with
 * the protection domain its suites get, and the user's enable flags from "certs.dat").
 *
 * The roots come from the manager's three certificate folders and from the platform's stores
 * "Root" and "My"; a root of either platform store anchors TLS like one of the folders. Only a
 * root that the domain map names may sign suites: an unmapped root of any directory, and
 * every root of the platform stores, serve TLS only. "certs.dat" is written through the
 * atomic replace, so a kill never loses the user's flags; a damaged file keeps the records
 * before the damage.
 */
package com.zelk.ams;

import java.io.ByteArrayInputStream;
import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.util.Enumeration;
import java.util.Hashtable;
import java.util.Vector;

import com.zelk.io.Base64Codec;
import com.zelk.io.NativeFile;
import com.zelk.net.PlatformCertStores;

public final class CertificateStore {
    /** The name of the enable flags in the security root. */
    public static final String FLAGS_FILE = "certs.dat";
    /** Masks of the two stores. */
    public static final int TLS = 2;
    public static final int SIGNING = 8;

    /** The roots in store order. */
    CertificateEntry[] entries = new CertificateEntry[0];
    /** Certificate hash to Boolean; only in the signing store. */
    Hashtable enabledFlags;
    /** The single manufacturer root, or null. */
    CertificateEntry manufacturerRoot;

    private static CertificateStore tlsStore;
    private static CertificateStore signingStore;

    /** An empty store. */
    private CertificateStore() {
    }

    /** The TLS store, built on first use. */
    public static synchronized CertificateStore getTlsStore() {
        if (tlsStore == null) {
            tlsStore = build(TLS);
        }
        return tlsStore;
    }

    /** The signing store, built on first use. */
    public static synchronized CertificateStore getSigningStore() {
        if (signingStore == null) {
            signingStore = build(SIGNING);
        }
        return signingStore;
    }

    /** Forgets both stores so that the next use builds them again (tests, after new roots). */
    public static synchronized void reset() {
        tlsStore = null;
        signingStore = null;
    }

    /** The path of "certs.dat". */
    static String flagsPath() throws IOException {
        return SecurityService.securityRoot() + FLAGS_FILE;
    }

    /** Builds a store of the roots whose key usage allows mask (2 TLS, 8 signing). */
    static CertificateStore build(int mask) {
        boolean signing = (mask & SIGNING) != 0;
        CertificateStore s = new CertificateStore();
        Hashtable taken = new Hashtable();
        Hashtable domains = new Hashtable();
        if (signing) {
            s.enabledFlags = readFlags();
            putPairs(domains, PermissionTable.BUILTIN_DOMAIN_MAP);
            String[] lines = SecurityService.getInstance().domainMapLines();
            if (lines != null) {
                putPairs(domains, lines);
            }
        }
        String forced = SecurityDomain.forcedDomain();
        Vector list = new Vector();
        PlatformCertStores.open();
        try {
            for (int i = 0;; i++) {
                CertificateEntry e = SecurityService.getInstance().trustedCertificate(i);
                if (e == null) {
                    break;
                }
                X509Certificate c;
                try {
                    c = new X509Certificate(e.encoded);
                } catch (IOException bad) {
                    // a file that is no certificate loses itself, not the other roots
                    continue;
                }
                e.certificate = c;
                e.certHash = hash(e.encoded);
                e.encoded = null;
                int u = c.getKeyUsage();
                if (u != -1 && (u & mask) != mask) {
                    continue;
                }
                if (taken.get(e.certHash) != null) {
                    continue;
                }
                String mapped = (String) domains.get(e.certHash);
                if (signing && (mapped == null || e.platform)) {
                    continue;
                }
                e.domain = mapped != null ? mapped : "trusted";
                if (forced != null) {
                    e.domain = forced;
                }
                if (signing) {
                    int k = PermissionTable.classifyDomain(e.domain);
                    if (k == PermissionTable.DOMAIN_OPERATOR) {
                        e.keyHash = hash(c.getPublicKeyBits());
                    } else if (k == PermissionTable.DOMAIN_MANUFACTURER) {
                        if (s.manufacturerRoot != null) {
                            list.removeElement(s.manufacturerRoot);
                        }
                        s.manufacturerRoot = e;
                    }
                }
                taken.put(e.certHash, e);
                list.addElement(e);
            }
        } catch (IOException e) {
            e.printStackTrace();
        } finally {
            PlatformCertStores.close();
        }
        s.entries = new CertificateEntry[list.size()];
        list.copyInto(s.entries);
        return s;
    }

    /** Puts (hash, domain) pairs of a flat array into map; a last unpaired record is ignored. */
    private static void putPairs(Hashtable map, String[] pairs) {
        for (int i = 0; i + 1 < pairs.length; i += 2) {
            if (pairs[i] != null && pairs[i + 1] != null) {
                map.put(pairs[i], pairs[i + 1]);
            }
        }
    }

    /** Base64 of the SHA-1 of data. */
    public static String hash(byte[] data) {
        byte[] d = CryptoKit.sha1(data);
        return Base64Codec.encode(d, 0, d.length);
    }

    /** The flags of "certs.dat": records of a hash and a boolean until the data ends. */
    static Hashtable readFlags() {
        Hashtable t = new Hashtable();
        byte[] data;
        try {
            String p = flagsPath();
            if (NativeFile.getType(p) == -1) {
                return t;
            }
            data = SecurityService.getInstance().readFile(p);
        } catch (IOException e) {
            e.printStackTrace();
            return t;
        }
        DataInputStream in = new DataInputStream(new ByteArrayInputStream(data));
        try {
            while (in.available() > 0) {
                String h = in.readUTF();
                boolean on = in.readBoolean();
                t.put(h, on ? Boolean.TRUE : Boolean.FALSE);
            }
        } catch (IOException e) {
            // a damaged end: the records before it stand
        }
        return t;
    }

    /** The subject text's label: organisation and country, or the whole subject. */
    public static String signerLabel(String domain, X509Certificate signer, X509Certificate root) {
        if ("operator".equals(domain) || "manufacturer".equals(domain)) {
            return root.label();
        }
        return signer.label();
    }

    /** The certificates whose subject equals subject, without disabled roots. */
    public X509Certificate[] certificates(String subject) {
        Vector v = select(subject, null, true);
        X509Certificate[] out = new X509Certificate[v.size()];
        for (int i = 0; i < out.length; i++) {
            out[i] = ((CertificateEntry) v.elementAt(i)).certificate;
        }
        return out;
    }

    /** Every enabled root's certificate, in store order (the anchors of a chain check). */
    public X509Certificate[] enabledRoots() {
        return certificates(null);
    }

    /** The entries matching subject and domain (either may be null); disabled ones skipped on request. */
    public Vector select(String subject, String domain, boolean skipDisabled) {
        Vector v = new Vector();
        for (int i = 0; i < entries.length; i++) {
            CertificateEntry e = entries[i];
            if (subject != null && !subject.equals(e.certificate.getSubject())) {
                continue;
            }
            if (domain != null && !domain.equals(e.domain)) {
                continue;
            }
            if (skipDisabled && enabledFlags != null && !isEnabled(e.certHash)) {
                continue;
            }
            v.addElement(e);
        }
        return v;
    }

    /** The entries of a domain, disabled ones included. */
    public CertificateEntry[] entriesOfDomain(String domain) {
        Vector v = select(null, domain, false);
        CertificateEntry[] out = new CertificateEntry[v.size()];
        v.copyInto(out);
        return out;
    }

    /** The first entry whose certificate equals c, or null. */
    public CertificateEntry findEntry(X509Certificate c) {
        for (int i = 0; i < entries.length; i++) {
            if (entries[i].certificate.equals(c)) {
                return entries[i];
            }
        }
        return null;
    }

    /** The domain of c's entry, or null. */
    public String domainOf(X509Certificate c) {
        CertificateEntry e = findEntry(c);
        return e == null ? null : e.domain;
    }

    /** The key hash of c's entry, or null. */
    public String keyHashOf(X509Certificate c) {
        CertificateEntry e = findEntry(c);
        return e == null ? null : e.keyHash;
    }

    /** The certificate hash of c's entry, or null. */
    public String certHashOf(X509Certificate c) {
        CertificateEntry e = findEntry(c);
        return e == null ? null : e.certHash;
    }

    /** The flag of a certificate hash: true without a record. */
    public synchronized boolean isEnabled(String certHash) {
        Boolean b = enabledFlags == null ? null : (Boolean) enabledFlags.get(certHash);
        return b == null || b.booleanValue();
    }

    /** Whether "certs.dat" has no record for the entry. */
    public synchronized boolean isDefault(CertificateEntry e) {
        return enabledFlags == null || enabledFlags.get(e.certHash) == null;
    }

    /** The flag of an entry. */
    public boolean isEnabled(CertificateEntry e) {
        return isEnabled(e.certHash);
    }

    /** The entry's label and its serial number. */
    public String label(CertificateEntry e) {
        return e.certificate.label() + " " + e.certificate.getSerialNumber();
    }

    /** The entry's domain. */
    public String domainOf(CertificateEntry e) {
        return e.domain;
    }

    /** Back to the default (reset), or the record set to enabled. */
    public synchronized void setFlag(CertificateEntry e, boolean reset, boolean enabled) {
        if (enabledFlags == null) {
            enabledFlags = new Hashtable();
        }
        if (reset) {
            enabledFlags.remove(e.certHash);
        } else {
            enabledFlags.put(e.certHash, enabled ? Boolean.TRUE : Boolean.FALSE);
        }
    }

    /** Writes "certs.dat" whole through the atomic replace; false after an IOException. */
    public synchronized boolean save() {
        final Hashtable flags = enabledFlags == null ? new Hashtable() : enabledFlags;
        try {
            SuiteFiles.writeAtomically(flagsPath(), new SuiteFiles.Writer() {
                public void writeTo(DataOutputStream out) throws IOException {
                    for (Enumeration k = flags.keys(); k.hasMoreElements();) {
                        String h = (String) k.nextElement();
                        out.writeUTF(h);
                        out.writeBoolean(((Boolean) flags.get(h)).booleanValue());
                    }
                }
            });
            return true;
        } catch (IOException e) {
            e.printStackTrace();
            return false;
        }
    }
}

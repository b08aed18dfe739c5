/*
 * The security root and its files: the policy "policy.utf" and the domain map "dommap.utf",
 * each a sequence of DataOutputStream.writeUTF records read whole into memory. A missing
 * policy means the built-in levels; a policy that exists but cannot be read whole is reported
 * by PolicyUnreadableException so that its suites are denied rather than given the defaults.
 */
package com.zelk.ams;

import java.io.ByteArrayInputStream;
import java.io.DataInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.util.Vector;

import com.zelk.io.NativeFile;
import com.zelk.net.PlatformCertStores;

public final class SecurityService {
    /** The name of the policy file in the security root. */
    public static final String POLICY_FILE = "policy.utf";
    /** The name of the domain map in the security root. */
    public static final String DOMAIN_MAP_FILE = "dommap.utf";
    /** The largest policy or domain map read; a longer file is refused rather than loaded. */
    public static final int MAX_FILE_SIZE = 256 * 1024;

    private static final SecurityService INSTANCE = new SecurityService();
    /** The security root, looked up once. */
    private static String root;

    /** The singleton only. */
    private SecurityService() {
    }

    /** The singleton. */
    public static SecurityService getInstance() {
        return INSTANCE;
    }

    /** "Ams.securityroot", else "File.basedir"; IOException when neither is set. */
    public static synchronized String securityRoot() throws IOException {
        if (root == null) {
            String r = System.getProperty("Ams.securityroot");
            if (r == null) {
                r = System.getProperty("File.basedir");
            }
            if (r == null) {
                throw new IOException("no Ams.securityroot and no File.basedir found");
            }
            root = r;
        }
        return root;
    }

    /** The bytes of the policy. */
    public byte[] readPolicy() throws IOException {
        return readFile(securityRoot() + POLICY_FILE);
    }

    /** The bytes of the domain map. */
    public byte[] readDomainMap() throws IOException {
        return readFile(securityRoot() + DOMAIN_MAP_FILE);
    }

    /**
     * The whole file path; IOException path + " not found or not readable" when it cannot be
     * opened, and also when it is longer than MAX_FILE_SIZE or shorter than its length said.
     */
    public byte[] readFile(String path) throws IOException {
        InputStream in = null;
        try {
            in = NativeFile.openInputStream(path, NativeFile.READ, 0);
            if (in == null) {
                throw new IOException(path + " not found or not readable");
            }
            int size = NativeFile.fileSize(path);
            if (size < 0 || size > MAX_FILE_SIZE) {
                throw new IOException(path + " not found or not readable");
            }
            byte[] data = new byte[size];
            new DataInputStream(in).readFully(data);
            return data;
        } catch (IOException e) {
            if (e.getMessage() != null && e.getMessage().endsWith(" not found or not readable")) {
                throw e;
            }
            throw new IOException(path + " not found or not readable");
        } finally {
            if (in != null) {
                try {
                    in.close();
                } catch (IOException e) {
                    // The bytes are read already; a failing close loses nothing.
                }
            }
        }
    }

    /**
     * The policy's records as a stream; null when there is no policy file.
     * PolicyUnreadableException when the file exists but cannot be read.
     */
    public static DataInputStream openPolicy() throws IOException {
        String path = securityRoot() + POLICY_FILE;
        if (NativeFile.getType(path) == -1) {
            return null;
        }
        try {
            return new DataInputStream(new ByteArrayInputStream(INSTANCE.readPolicy()));
        } catch (IOException e) {
            throw new PolicyUnreadableException(e.getMessage());
        }
    }

    /** The kept records of the domain map in file order; null when it cannot be read. */
    public String[] domainMapLines() {
        try {
            DataInputStream in = new DataInputStream(new ByteArrayInputStream(readDomainMap()));
            Vector lines = new Vector();
            while (in.available() > 0) {
                String line = in.readUTF().trim();
                if (line.length() == 0 || line.startsWith("#")) {
                    continue;
                }
                lines.addElement(line);
            }
            String[] result = new String[lines.size()];
            lines.copyInto(result);
            return result;
        } catch (IOException e) {
            return null;
        }
    }

    // ---- trusted root certificates ----

    /** The directories of root files below "File.rootdir", in reading order, with their sources. */
    static final String[] CERT_DIRS = {
        "certs/SIM/WIM/trustedCertificates/", "certs/SIM/DF/trustedCertificates/", "certs/DEVICE/"};
    static final int[] CERT_DIR_SOURCES = {
        CertificateEntry.SOURCE_SIM_WIM, CertificateEntry.SOURCE_SIM_DF, CertificateEntry.SOURCE_DEVICE};

    /** The roots listed by the last trustedCertificate(0). */
    private Vector trusted = new Vector();

    /** The root at index (index 0 lists them anew); null past the end. IOException without a security root. */
    public synchronized CertificateEntry trustedCertificate(int index) throws IOException {
        securityRoot();
        if (index == 0) {
            trusted = loadTrustedCertificates();
        }
        return index < trusted.size() ? (CertificateEntry) trusted.elementAt(index) : null;
    }

    /** The roots of the three directories and the platform stores, in that order. */
    public Vector loadTrustedCertificates() {
        String base = System.getProperty("File.rootdir");
        if (base == null) {
            base = "/";
        }
        Vector v = new Vector();
        for (int i = 0; i < CERT_DIRS.length; i++) {
            try {
                addCertificateFiles(v, CERT_DIR_SOURCES[i], base + CERT_DIRS[i]);
            } catch (IOException e) {
                // an unreadable directory loses its own roots only
            }
        }
        addPlatformCertificates(v);
        return v;
    }

    /** Appends an entry for every ".cer" file directly inside dir. */
    public void addCertificateFiles(Vector v, int source, String dir) throws IOException {
        if (NativeFile.getType(dir) != 2) {
            return;
        }
        Vector names = NativeFile.listEntries(dir, true);
        for (int i = 0; i < names.size(); i++) {
            String name = (String) names.elementAt(i);
            if (name.endsWith(".cer")) {
                v.addElement(new CertificateEntry(readFile(name), source, false));
            }
        }
    }

    /**
     * Appends the certificates of the platform's stores ("Root", then "My"; the certificate
     * store opens them around its build), one after the other until there is none. They are
     * roots like those of the directories, of source SIM DF as the platform's own, and marked
     * as the platform's: they may authenticate servers, never sign suites.
     */
    public void addPlatformCertificates(Vector v) {
        for (byte[] der = PlatformCertStores.next(true); der != null; der = PlatformCertStores.next(false)) {
            v.addElement(new CertificateEntry(der, CertificateEntry.SOURCE_SIM_DF, true));
        }
    }
}

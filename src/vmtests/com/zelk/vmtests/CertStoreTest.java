/*
 * The two certificate stores over root files laid down here in the trusted-certificate
 * directories, with the domain map written for them: a root found in two directories is kept
 * once (the first directory's), key usage sorts roots between the stores, only mapped roots
 * sign suites (whatever their directory), the platform stores "Root" and "My" add TLS roots,
 * the later of two manufacturer roots wins, and a root disabled in "certs.dat" is hidden from
 * chain building but still listed.
 */
package com.zelk.vmtests;

import java.io.DataOutputStream;
import java.io.IOException;

import com.zelk.ams.CertificateEntry;
import com.zelk.ams.CertificateStore;
import com.zelk.ams.SecurityService;
import com.zelk.ams.SuiteFiles;

public final class CertStoreTest implements VmTest {
    private static final int WIM = 0;
    private static final int DF = 1;
    private static final int DEVICE = SettingsFixture.DEVICE;
    private static final int ROOT = SettingsFixture.PLATFORM_ROOT;
    private static final int MY = SettingsFixture.PLATFORM_MY;

    public void run(Check c) throws Throwable {
        try {
            cases(c);
            disabled(c);
        } finally {
            SettingsFixture.removeRoots();
        }
    }

    /** The letter of the fixture root an entry holds ("rootA" gives A), or '?'. */
    private static char letter(CertificateEntry e) {
        String s = e.certificate.getSubject();
        int at = s.indexOf("CN=root");
        return at < 0 ? '?' : s.charAt(at + 7);
    }

    /**
     * The fixture roots of a store: "letter:domain:source" each, by letter (the order of files
     * within one directory is the file system's).
     */
    private static String describe(CertificateStore s) {
        String[] parts = new String[4];
        CertificateEntry[] all = s.entriesOfDomain(null);
        for (int i = 0; i < all.length; i++) {
            char l = letter(all[i]);
            if (l >= 'A' && l <= 'D') {
                String p = l + ":" + all[i].domain + ":" + all[i].source;
                parts[l - 'A'] = parts[l - 'A'] == null ? p : parts[l - 'A'] + " " + p;
            }
        }
        StringBuffer b = new StringBuffer();
        for (int i = 0; i < parts.length; i++) {
            if (parts[i] != null) {
                b.append(b.length() > 0 ? " " : "").append(parts[i]);
            }
        }
        return b.toString();
    }

    /**
     * One row per layout: the root files (root, directory), the domain map, and both stores
     * (the TLS store reads no domain map: its roots all carry "trusted").
     */
    private void cases(Check c) throws IOException {
        Object[][] rows = {
            // files {root, dir}..., map A B C D, signing store, TLS store
            {new int[][] {{0, WIM}, {0, DEVICE}}, new String[] {"trusted", null, null, null},
                "A:trusted:1", "A:trusted:1"},
            {new int[][] {{3, DEVICE}, {1, DEVICE}}, new String[] {null, "trusted", null, "trusted"},
                "B:trusted:0", "B:trusted:0 D:trusted:0"},
            // Unmapped roots serve TLS only, from the device directory and the SIM's alike.
            {new int[][] {{1, DEVICE}, {2, WIM}}, new String[] {null, null, null, null}, "", "B:trusted:0 C:trusted:1"},
            {new int[][] {{0, WIM}, {2, DEVICE}}, new String[] {"manufacturer", null, "manufacturer", null},
                "C:manufacturer:0", "A:trusted:1 C:trusted:0"},
            // The platform stores "Root" and "My" give TLS roots of source 2, even mapped ones
            // never sign; a root already in a folder keeps the folder's entry.
            {new int[][] {{0, ROOT}, {1, MY}}, new String[] {"trusted", "operator", null, null}, "",
                "A:trusted:2 B:trusted:2"},
            {new int[][] {{2, ROOT}, {2, DEVICE}, {1, MY}}, new String[] {null, null, "trusted", null},
                "C:trusted:0", "B:trusted:2 C:trusted:0"},
            // Last: the operator root whose key hash is checked below.
            {new int[][] {{1, DF}, {2, DEVICE}}, new String[] {null, "operator", "trusted", null},
                "B:operator:2 C:trusted:0", "B:trusted:2 C:trusted:0"},
        };
        for (int i = 0; i < rows.length; i++) {
            SettingsFixture.removeRoots();
            int[][] files = (int[][]) rows[i][0];
            for (int f = 0; f < files.length; f++) {
                SettingsFixture.placeRoot(files[f][0], files[f][1]);
            }
            SettingsFixture.mapRoots((String[]) rows[i][1]);
            c.equal(rows[i][2], describe(CertificateStore.getSigningStore()), "signing store of row " + i);
            c.equal(rows[i][3], describe(CertificateStore.getTlsStore()), "TLS store of row " + i);
        }
        CertificateEntry[] op = CertificateStore.getSigningStore().entriesOfDomain("operator");
        c.that(op.length == 1 && op[0].keyHash != null && op[0].keyHash.length() == 28,
            "an operator root carries the hash of its key");
    }

    /** A root whose record in "certs.dat" is false is left out of chains, not out of the list. */
    private void disabled(Check c) throws IOException {
        SettingsFixture.placeRoots(new String[] {"trusted", "trusted", null});
        final String hashA = CertificateStore.hash(SettingsFixture.root(0));
        final String hashB = CertificateStore.hash(SettingsFixture.root(1));
        SuiteFiles.writeAtomically(SecurityService.securityRoot() + CertificateStore.FLAGS_FILE, new SuiteFiles.Writer() {
            public void writeTo(DataOutputStream out) throws IOException {
                out.writeUTF(hashA);
                out.writeBoolean(false);
                out.writeUTF(hashB);
                out.writeBoolean(true);
            }
        });
        CertificateStore.reset();
        CertificateStore s = CertificateStore.getSigningStore();
        CertificateEntry[] trusted = s.entriesOfDomain("trusted");
        c.equal(2, trusted.length, "both roots are listed");
        for (int i = 0; i < trusted.length; i++) {
            char l = letter(trusted[i]);
            int chains = s.certificates(trusted[i].certificate.getSubject()).length;
            c.equal(l == 'A' ? 0 : 1, chains, "root " + l + " in chains");
            c.that(!s.isDefault(trusted[i]), "root " + l + " has a record");
        }
        c.equal(1, s.select(null, "trusted", true).size(), "select without disabled roots");
        c.equal(2, s.select(null, "trusted", false).size(), "select with them");
    }
}

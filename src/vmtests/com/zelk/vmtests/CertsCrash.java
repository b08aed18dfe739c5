/*
 * The start class of the certificate settings crash test. "script" changes the enable flags
 * of three roots one after the other, saving "certs.dat" after each change, printing "op N"
 * before change N and "state N <flags>" after it; the test kills it before each file change
 * in turn. "check" is the next start: it builds the signing store from "certs.dat" and prints
 * "flags <flags>", which must be the state before or after the change that was cut.
 */
package com.zelk.vmtests;

import com.zelk.ams.CertificateEntry;
import com.zelk.ams.CertificateStore;

public final class CertsCrash {
    /** Three roots, known to the flags by their hashes only. */
    private static final String[] HASHES = {"AAAAAAAAAAAAAAAAAAAAAAAAAAA=", "BBBBBBBBBBBBBBBBBBBBBBBBBBB=",
        "CCCCCCCCCCCCCCCCCCCCCCCCCCC="};

    /** No instances. */
    private CertsCrash() {
    }

    /** "script" or "check". */
    public static void main(String[] args) {
        try {
            SelectorTest.makeBase();
            if (args.length > 0 && args[0].equals("check")) {
                System.out.println("flags " + flags(CertificateStore.getSigningStore()));
                System.out.println("check done");
            } else {
                script();
                System.out.println("script done");
            }
        } catch (Throwable t) {
            System.out.println("crash test failed: " + t);
        }
    }

    /** The flags of the three roots: D default, 1 enabled, 0 disabled. */
    private static String flags(CertificateStore s) {
        StringBuffer b = new StringBuffer();
        for (int i = 0; i < HASHES.length; i++) {
            CertificateEntry e = entry(i);
            b.append(s.isDefault(e) ? 'D' : s.isEnabled(e) ? '1' : '0');
        }
        return b.toString();
    }

    /** An entry standing for root i. */
    private static CertificateEntry entry(int i) {
        CertificateEntry e = new CertificateEntry(null, CertificateEntry.SOURCE_DEVICE, false);
        e.certHash = HASHES[i];
        return e;
    }

    /** The changes: root, reset, enabled. */
    private static final int[][] OPS = {{0, 0, 0}, {1, 0, 0}, {2, 0, 1}, {0, 1, 0}, {2, 0, 0}, {1, 1, 0}};

    /** Applies the changes, saving after each. */
    private static void script() {
        CertificateStore s = CertificateStore.getSigningStore();
        System.out.println("state 0 " + flags(s));
        for (int n = 1; n <= OPS.length; n++) {
            System.out.println("op " + n);
            int[] op = OPS[n - 1];
            s.setFlag(entry(op[0]), op[1] == 1, op[2] == 1);
            if (!s.save()) {
                System.out.println("crash test failed: save " + n);
            }
            System.out.println("state " + n + " " + flags(s));
        }
    }
}

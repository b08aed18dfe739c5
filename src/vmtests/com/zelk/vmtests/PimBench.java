/*
 * PIM enumeration benchmark (a start class of the test image, run by bench/pim.cmake): 1,000
 * contacts committed to the device's store in a fresh data root, then every item enumerated
 * (each stored item read, turned into its vCard text, carried to Java and parsed into a
 * contact) in three passes, or in as many as the first argument says (bench/pim_bench.py
 * counts the instructions of runs with different pass counts). Prints the commit rate, the
 * items enumerated per second of each pass and "bench done".
 */
package com.zelk.vmtests;

import java.util.Enumeration;
import javax.microedition.pim.Contact;
import javax.microedition.pim.ContactList;
import javax.microedition.pim.PIM;

public final class PimBench {
    private static final int CONTACTS = 1000;

    /** No instances. */
    private PimBench() {
    }

    /** Prints a phase's time and rate. */
    private static void report(String phase, int count, long ms) {
        long rate = ms > 0 ? count * 1000L / ms : count * 1000L;
        System.out.println(phase + ": " + count + " in " + ms + " ms, " + rate + " per second");
    }

    public static void main(String[] args) throws Exception {
        ContactList cl = (ContactList) PIM.getInstance().openPIMList(PIM.CONTACT_LIST, PIM.READ_WRITE);
        int existing = 0;
        for (Enumeration e = cl.items(); e.hasMoreElements(); e.nextElement()) {
            existing++;
        }
        long t = System.currentTimeMillis();
        for (int i = existing; i < CONTACTS; i++) {
            Contact p = cl.createContact();
            p.addStringArray(Contact.NAME, 0, new String[] {"Family" + i, "Given" + i, null, null, null});
            p.addString(Contact.FORMATTED_NAME, 0, "Given" + i + " Family" + i);
            p.addString(Contact.TEL, Contact.ATTR_HOME, "555 " + (1000 + i));
            p.addString(Contact.TEL, Contact.ATTR_MOBILE, "555 " + (5000 + i));
            p.addString(Contact.EMAIL, Contact.ATTR_WORK, "given" + i + "@example.com");
            p.addString(Contact.NOTE, 0, "met at the fair\r\nlikes tea");
            p.commit();
        }
        report("commit", CONTACTS - existing, System.currentTimeMillis() - t);
        int passes = args.length > 0 ? Integer.parseInt(args[0]) : 3;
        for (int pass = 1; pass <= passes; pass++) {
            t = System.currentTimeMillis();
            int n = 0;
            for (Enumeration e = cl.items(); e.hasMoreElements();) {
                Contact p = (Contact) e.nextElement();
                if (p.countValues(Contact.TEL) != 2) {
                    throw new RuntimeException("contact " + n + " lost a number");
                }
                n++;
            }
            if (n != CONTACTS) {
                throw new RuntimeException(n + " contacts enumerated");
            }
            report("enumerate pass " + pass, n, System.currentTimeMillis() - t);
        }
        cl.close();
        System.out.println("bench done");
    }
}

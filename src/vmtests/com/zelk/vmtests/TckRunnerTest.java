/*
 * The test runner's configuration: the URL and domain lists made from its properties (pieces
 * taken from the last to the first, "url@domain" pieces, a chained run keeping its URL), and
 * the list file read and written (comments, empty lines, the domains line, no repeated domain).
 */
package com.zelk.vmtests;

import com.zelk.ams.TCKRunner;
import com.zelk.system.ObjectList;

public final class TckRunnerTest implements VmTest {
    public void run(Check c) throws Throwable {
        // url property, domain property, command-state domain, chained URL;
        // then the URL and domain chosen, the URL list and the domain list.
        String d = TCKRunner.DEFAULT_URL;
        String[][] cases = {
            {"u1@d1, u2@d2 ,u3", null, null, null, "u1", "d1", "u3|u2|u1", "d2|d1"},
            {null, "x, y,,", null, null, d, "x", d, "x|y"},
            {null, "x", "trusted", null, d, "trusted", d, "x"},
            {null, null, null, null, d, null, d, ""},
            {"u1@d1", null, "given", "http://chain/next.jad", "http://chain/next.jad", "given", "", ""},
            {"@odd,u2", null, null, null, "@odd", null, "u2|@odd", ""},
            {"u1@d1,u2", "p,q", null, null, "u1", "d1", "u2|u1", "p|q|d1"},
            {" , ,", "x", null, null, d, "x", d, "x"},
        };
        for (int i = 0; i < cases.length; i++) {
            String[] k = cases[i];
            ObjectList urls = new ObjectList(10, 0);
            ObjectList domains = new ObjectList(10, 0);
            String[] chosen = TCKRunner.configure(k[0], k[1], k[2], k[3], urls, domains);
            String what = "case " + i + " (" + k[0] + ")";
            c.equal(k[4], chosen[0], what + ": URL");
            c.equal(k[5], chosen[1], what + ": domain");
            c.equal(k[6], joined(urls), what + ": URL list");
            c.equal(k[7], joined(domains), what + ": domain list");
        }
        ObjectList urls = new ObjectList(10, 0);
        ObjectList domains = new ObjectList(10, 0);
        domains.addElement("x");
        TCKRunner.parseList("# a comment\r\n\n  http://a/next.jad \r\ndomains:x,y,\n#domains:z,\n", urls, domains);
        c.equal("http://a/next.jad", joined(urls), "one URL line, comments and empty lines skipped");
        c.equal("x|y", joined(domains), "the domains line adds only names not listed yet, last first");
        ObjectList fresh = new ObjectList(10, 0);
        TCKRunner.parseList("domains:x,y,", new ObjectList(10, 0), fresh);
        c.equal("y|x", joined(fresh), "the domains line is taken from the last name to the first");
        ObjectList u = new ObjectList(10, 0);
        u.addElement("http://h1/a.jad");
        u.addElement("http://h2/b.jad");
        ObjectList dm = new ObjectList(10, 0);
        dm.addElement("trusted");
        dm.addElement("untrusted");
        String text = TCKRunner.listText(u, dm);
        c.equal("http://h1/a.jad\nhttp://h2/b.jad\ndomains:trusted,untrusted,", text, "the list file's text");
        c.equal("http://h1/a.jad\nhttp://h2/b.jad\n", TCKRunner.listText(u, new ObjectList(10, 0)),
                "no domains line without domains");
        ObjectList u2 = new ObjectList(10, 0);
        ObjectList d2 = new ObjectList(10, 0);
        TCKRunner.parseList(text, u2, d2);
        c.equal(joined(u), joined(u2), "URLs read back in order");
        c.equal("untrusted|trusted", joined(d2), "domains read back last first");
    }

    /** The elements joined by "|". */
    private static String joined(ObjectList l) {
        StringBuffer b = new StringBuffer();
        for (int i = 0; i < l.size(); i++) {
            b.append(i == 0 ? "" : "|").append((String) l.elementAt(i));
        }
        return b.toString();
    }
}

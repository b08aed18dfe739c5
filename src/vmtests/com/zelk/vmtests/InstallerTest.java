/*
 * The installer's rules without real suites: JAD and manifest texts to attributes or reason,
 * versions, the reason table, URL rules, status reports queued in "notify.data" (kept there
 * while they are tried, a save's leftover temporary file dropped), the SHA-1 of
 * the signature kit, and downloads over a scripted HTTP link (redirects, retries, media types,
 * authentication, credentials after a redirect, a remote JAD naming a local JAR, a cancel in
 * a blocked read), and damaged descriptors from a fixed seed.
 */
package com.zelk.vmtests;

import com.zelk.ams.CertificateStore;
import com.zelk.ams.DescriptorAttributes;
import com.zelk.ams.HttpLink;
import com.zelk.ams.InstallNotifier;
import com.zelk.ams.InstallRequest;
import com.zelk.ams.Installer;
import com.zelk.ams.InvalidJadException;
import com.zelk.ams.SelectorStream;
import com.zelk.ams.SuiteFiles;
import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.util.Hashtable;
import java.util.Random;
import java.util.Vector;

public final class InstallerTest implements VmTest {
    /** A JAD that passes the JAD checks, without the part a row adds. */
    private static final String JAD = "MIDlet-Name: N\nMIDlet-Version: 1.0\nMIDlet-Vendor: V\n"
        + "MIDlet-Jar-URL: n.jar\nMIDlet-Jar-Size: 10\n";

    public void run(Check c) throws Exception {
        // Under the collector's stress mode every allocation collects: the kit's natives and
        // the reason table run there; the parsing, file and download checks in the normal runs.
        if (System.getProperty("com.zelk.vm.gcStress") != null) {
            sha1(c);
            reasons(c);
            return;
        }
        jadTable(c);
        manifestTable(c);
        undecodable(c);
        parserFuzz(c);
        versions(c);
        reasons(c);
        urls(c);
        sha1(c);
        SelectorTest.makeBase();
        SelectorStream.load();
        notifications(c);
        keptReports(c);
        leftoverTemp(c);
        downloads(c);
        cancelInBlockedRead(c);
    }

    /** Parses text as a JAD; the reason thrown, or 0. */
    private static int jad(String text, DescriptorAttributes a) throws IOException {
        try {
            a.parseJad(new ByteArrayInputStream(text.getBytes("UTF-8")), "UTF-8");
            return 0;
        } catch (InvalidJadException e) {
            return e.reason;
        }
    }

    /** JAD texts to a reason and, where it matters, a value. */
    private static void jadTable(Check c) throws IOException {
        String[][] rows = {
            // text, reason, key, value
            {JAD, "0", "MIDlet-Name", "N"},
            {"MIDlet-Name: A\n B\n" + JAD.substring(15), "0", "MIDlet-Name", "AB"},
            {"MIDlet-Name: A\n\tB\n" + JAD.substring(15), "28", "MIDlet-Name", "A"},
            {"MIDlet-Name:\n" + JAD.substring(15), "13", null, null},
            {JAD.replace('\n', '\r'), "0", "MIDlet-Vendor", "V"},
            {"MIDlet-Name: N\r\nMIDlet-Version: 1.0\r\nMIDlet-Vendor: V\r\nMIDlet-Jar-URL: n.jar\r\nMIDlet-Jar-Size: 10\r\n",
                "0", "MIDlet-Jar-Size", "10"},
            {"\uFEFF" + JAD, "0", "MIDlet-Name", "N"},
            {JAD + "Bad Key: x\n", "28", null, null},
            {JAD + "a<>: x\n", "28", null, null},
            {JAD + ": x\n", "28", null, null},
            {JAD + "No colon\n", "28", null, null},
            {JAD + "Ctl: a\u0001b\n", "29", null, null},
            {JAD + "Long: " + repeat('x', 9000) + "\n", "29", null, null},
            {"MIDlet-Name: First\nMIDlet-Name: Second\n" + JAD.substring(15), "0", "MIDlet-Name", "First"},
            {"MIDlet-Name: N\nMIDlet-Version: 1.0\nMIDlet-Vendor: V\nMIDlet-Jar-Size: 10\n", "18", null, null},
            {"MIDlet-Name: N\nMIDlet-Version: 1.0\nMIDlet-Vendor: V\nMIDlet-Jar-URL: u\n", "21", null, null},
            {"MIDlet-Name: N\nMIDlet-Vendor: V\nMIDlet-Jar-URL: u\nMIDlet-Jar-Size: 1\n", "15", null, null},
            {"", "13", null, null},
        };
        for (int i = 0; i < rows.length; i++) {
            DescriptorAttributes a = new DescriptorAttributes(true);
            int r = jad(rows[i][0], a);
            c.equal(Integer.parseInt(rows[i][1]), r, "JAD row " + i + " reason");
            if (rows[i][2] != null) {
                c.equal(rows[i][3], a.get(rows[i][2]), "JAD row " + i + " " + rows[i][2]);
            }
        }
    }

    /** The text with each U+00xx of its characters as the byte xx: the way to write bytes that are not UTF-8. */
    private static byte[] bytes(String text) {
        byte[] b = new byte[text.length()];
        for (int i = 0; i < b.length; i++) {
            b[i] = (byte) text.charAt(i);
        }
        return b;
    }

    /**
     * Texts holding bytes that are not UTF-8: the parse fails naming the text line they are
     * on (line ends of every kind, a continuation line, a line they begin) and the attribute
     * when its key was read already.
     */
    private static void undecodable(Check c) throws IOException {
        String[][] rows = {
            // text (U+00xx stands for byte xx), JAD (j) or manifest (m), the words expected
            {"MIDlet-Name: \u00f9\u00d3x\n" + JAD.substring(15), "j", "MIDlet-Name, line 1 of the JAD"},
            {JAD + "\u00ff: v\n", "j", "line 6 of the JAD"},
            {"A: b\r\nMIDlet-Vendor: \u00c0\u0041\r\n", "j", "MIDlet-Vendor, line 2 of the JAD"},
            {"A: b\r\u00fe\r", "j", "line 2 of the JAD"},
            {"MIDlet-Name: A\n B\n C\u00e2\u0082\n", "j", "MIDlet-Name, line 3 of the JAD"},
            {"A: b\n\nKey\u0080: v\n", "j", "line 3 of the JAD"},
            {"A: b\nC: d\u00e2\u0082", "j", "C, line 2 of the JAD"},
            {"MIDlet-Name: N\nMIDlet-Vendor: V\nMIDlet-1: x\u0080\n", "m",
                "MIDlet-1, line 3 of the manifest"},
        };
        for (int i = 0; i < rows.length; i++) {
            DescriptorAttributes a = new DescriptorAttributes(true);
            String got;
            try {
                ByteArrayInputStream in = new ByteArrayInputStream(bytes(rows[i][0]));
                if (rows[i][1].equals("j")) {
                    a.parseJad(in, "UTF-8");
                } else {
                    jad(JAD, a);
                    a.parseManifest(in);
                }
                got = "parsed";
            } catch (InvalidJadException e) {
                got = "reason " + e.reason;
            } catch (IOException e) {
                got = e.getMessage();
            }
            c.equal(rows[i][2] + ": bytes that are not UTF-8", got, "undecodable bytes, row " + i);
        }
    }

    /** Manifests merged into a JAD: the mismatch code, and whose value stays. */
    private static void manifestTable(Check c) throws IOException {
        String own = "MIDlet-1: M, , m.M\nMicroEdition-Profile: MIDP-2.0\nMicroEdition-Configuration: CLDC-1.1\n";
        String[][] rows = {
            // extra JAD lines, manifest, expected code (-n: InvalidJadException n)
            {"", "MIDlet-Name: N\nMIDlet-Version: 1.0.0\nMIDlet-Vendor: V\n" + own, "0"},
            {"", "MIDlet-Name: N\nMIDlet-Version: 1.0\nMIDlet-Vendor: W\n" + own, "27"},
            {"", "MIDlet-Name: X\nMIDlet-Version: 1.0\nMIDlet-Vendor: V\n" + own, "25"},
            {"", "MIDlet-Name: N\nMIDlet-Version: 1.1\nMIDlet-Vendor: V\n" + own, "26"},
            {"", "MIDlet-Name: N\nMIDlet-Vendor: V\n" + own, "-15"},
            {"", "MIDlet-Name: N\nMIDlet-Version: 1.0\nMIDlet-Vendor: V\nMIDlet-1: M, , m.M\n", "-42"},
            {"Other: a\n", "MIDlet-Name: N\nMIDlet-Version: 1.0\nMIDlet-Vendor: V\nOther: b\n" + own, "0"},
            {"Other: a\nMIDlet-Jar-RSA-SHA1: s\n",
                "MIDlet-Name: N\nMIDlet-Version: 1.0\nMIDlet-Vendor: V\nOther: b\n" + own, "53"},
            {"MIDlet-Permissions: a, b\n",
                "MIDlet-Name: N\nMIDlet-Version: 1.0\nMIDlet-Vendor: V\nMIDlet-Permissions: b,a\n" + own, "0"},
            {"MIDlet-Permissions: a\n",
                "MIDlet-Name: N\nMIDlet-Version: 1.0\nMIDlet-Vendor: V\nMIDlet-Permissions: a,a\n" + own, "0"},
            {"MIDlet-Permissions: a\nMIDlet-Jar-RSA-SHA1: s\n",
                "MIDlet-Name: N\nMIDlet-Version: 1.0\nMIDlet-Vendor: V\nMIDlet-Permissions: a,a\n" + own, "53"},
            {"", "MIDlet-Name: N\nMIDlet-Version: 1.0\nMIDlet-Vendor: V\nBad.Key: x\n" + own, "28"},
        };
        for (int i = 0; i < rows.length; i++) {
            DescriptorAttributes a = new DescriptorAttributes(true);
            jad(JAD + rows[i][0], a);
            int code;
            try {
                code = a.parseManifest(new ByteArrayInputStream(rows[i][1].getBytes("UTF-8")));
            } catch (InvalidJadException e) {
                code = -e.reason;
            }
            int expected = Integer.parseInt(rows[i][2]);
            c.equal(expected, code, "manifest row " + i);
        }
        DescriptorAttributes a = new DescriptorAttributes(true);
        jad(JAD + "Other: a\n", a);
        a.parseManifest(new ByteArrayInputStream(("MIDlet-Name: N\nMIDlet-Version: 1.0\nMIDlet-Vendor: V\nOther: b\n"
            + "Extra: e\n" + own).getBytes("UTF-8")));
        c.equal("a", a.get("Other"), "an unsigned JAD's value stays");
        c.equal("e", a.get("Extra"), "a manifest-only key is added");
    }

    /**
     * Damaged JADs and manifests (bytes changed, inserted, cut and repeated, from a fixed seed)
     * parse or fail with an IOException: never another exception, never a hang. A JAD that
     * parsed is checked against its own manifest, which must end the same way.
     */
    private static void parserFuzz(Check c) throws IOException {
        String manifest = "MIDlet-Name: N\nMIDlet-Version: 1.0\nMIDlet-Vendor: V\nMIDlet-1: M, m.png, m.M\n"
            + "MicroEdition-Profile: MIDP-2.0\nMicroEdition-Configuration: CLDC-1.1\n";
        byte[][] seeds = {(JAD + "MIDlet-1: M, m.png, m.M\nMIDlet-Permissions: a, b\n").getBytes("UTF-8"),
            manifest.getBytes("UTF-8")};
        byte[] alphabet = ":\r\n\t ,.-\u00ef\u00bb\u00bfA9\u00ff\u0000".getBytes("ISO-8859-1");
        Random r = new Random(0x5eed);
        int parsed = 0;
        int refused = 0;
        String wrong = null;
        for (int round = 0; round < 1500 && wrong == null; round++) {
            byte[] seed = seeds[round % 2];
            byte[] b = mutate(r, seed, alphabet);
            try {
                DescriptorAttributes a = new DescriptorAttributes(true);
                if (round % 2 == 0) {
                    a.parseJad(new ByteArrayInputStream(b), round % 4 == 0 ? "UTF-8" : "ISO-8859-1");
                    a.parseManifest(new ByteArrayInputStream(mutate(r, seeds[1], alphabet)));
                } else {
                    a.parseManifest(new ByteArrayInputStream(b));
                }
                parsed++;
            } catch (IOException e) {
                refused++;
            } catch (RuntimeException e) {
                wrong = e + " for " + new String(b, "ISO-8859-1");
            }
        }
        c.that(wrong == null, "damaged descriptors parse or are refused: " + wrong);
        c.that(parsed > 0 && refused > 0, "the damage both passes and fails (" + parsed + "/" + refused + ")");
    }

    /** A copy of seed with one to four random changes drawn from alphabet. */
    private static byte[] mutate(Random r, byte[] seed, byte[] alphabet) {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        out.write(seed, 0, seed.length);
        byte[] b = out.toByteArray();
        int changes = 1 + (r.nextInt() >>> 1) % 4;
        for (int i = 0; i < changes; i++) {
            int at = (r.nextInt() >>> 1) % (b.length + 1);
            int kind = (r.nextInt() >>> 1) % 4;
            ByteArrayOutputStream o = new ByteArrayOutputStream();
            if (kind == 0 && at < b.length) {
                o.write(b, 0, b.length);
                byte[] x = o.toByteArray();
                x[at] = alphabet[(r.nextInt() >>> 1) % alphabet.length];
                b = x;
                continue;
            }
            o.write(b, 0, at);
            if (kind == 1) {
                o.write(alphabet[(r.nextInt() >>> 1) % alphabet.length]);
                o.write(b, at, b.length - at);
            } else if (kind == 2) {
                int end = Math.min(b.length, at + (r.nextInt() >>> 1) % 16);
                o.write(b, end, b.length - end);
            } else {
                int n = Math.min(b.length - at, 40);
                o.write(b, at, n);
                o.write(b, at, b.length - at);
            }
            b = o.toByteArray();
        }
        return b;
    }

    /** compareVersions and checkVersion. */
    private static void versions(Check c) {
        String[][] rows = {{"1.0", "1.0.0", "0"}, {"1.10", "1.9", "1"}, {"2", null, "1"}, {null, "2", "-1"},
            {null, null, "0"}, {"1.0.1", "1.0.2", "-1"}, {"1.2.3.4", "1.2.3.5", "0"}};
        for (int i = 0; i < rows.length; i++) {
            c.equal(Integer.parseInt(rows[i][2]), DescriptorAttributes.compareVersions(rows[i][0], rows[i][1]),
                "compare " + rows[i][0] + " " + rows[i][1]);
        }
        String[] bad = {"1.2.3.4", "1.", "", "a", "1..2"};
        for (int i = 0; i < bad.length; i++) {
            boolean threw = false;
            try {
                DescriptorAttributes.checkVersion(bad[i]);
            } catch (NumberFormatException e) {
                threw = true;
            }
            c.that(threw, "checkVersion refuses '" + bad[i] + "'");
        }
        DescriptorAttributes.checkVersion("-1");
        DescriptorAttributes.checkVersion("1.2.3");
        c.equal(1001, DescriptorAttributes.configurationNumber("CLDC-1.1"), "CLDC-1.1");
        c.equal(-1, DescriptorAttributes.configurationNumber("CLDC-1"), "CLDC-1");
    }

    /** The reason table's texts and status reports. */
    private static void reasons(Check c) {
        c.equal("JAD did not have the correct media type, it had text/plain",
            new InvalidJadException(37, "text/plain").englishMessage(), "37 text");
        c.equal("Reason = 56", new InvalidJadException(56).englishMessage(), "56 has no English text");
        int[][] status = {{19, 7}, {20, 7}, {38, 7}, {31, 4}, {89, 13}, {90, 14}, {9, 0}, {30, 0}};
        for (int i = 0; i < status.length; i++) {
            Object[] s = new InvalidJadException(status[i][0], "503").statusReport();
            c.equal(status[i][1], ((Integer) s[0]).intValue(), "status of reason " + status[i][0]);
        }
        c.equal("503", new InvalidJadException(89, "503").statusReport()[1], "89 carries the code");
        String[] lines = {"900 Success", "906 Invalid Descriptor", "907 Invalid JAR", "912 Deletion Notification"};
        int[] codes = {0, 26, 30, 12};
        for (int i = 0; i < codes.length; i++) {
            c.equal(lines[i], InstallNotifier.statusText(codes[i]), "status text " + codes[i]);
        }
    }

    /** JAR URL cleaning and the same-site rule. */
    private static void urls(Check c) {
        c.equal("a%20b.jar", Installer.cleanJarUrl("%20%20a b.jar%20"), "JAR URL cleaned");
        String[][] sites = {
            {"http://www.example.com/a.jad", "http://dl.example.com/b.jad", "true"},
            {"http://www.example.com/a.jad", "http://x.a.example.com/b.jad", "true"},
            {"http://www.example.com/a.jad", "http://www.example.com.evil.net/b.jad", "false"},
            {"http://www.example.com/a.jad", "http://localhost/b.jad", "false"},
            {"http://localhost/a.jad", "http://10.0.0.1/b.jad", "true"},
            {"http://www.example.com/a.jad", "http://www.badexample.com/b.jad", "false"},
        };
        for (int i = 0; i < sites.length; i++) {
            c.equal(sites[i][2], String.valueOf(Installer.sameSite(sites[i][0], sites[i][1])), "same site " + i);
        }
    }

    /** SHA-1 through the kit, as the certificate hashes use it. */
    private static void sha1(Check c) throws IOException {
        c.equal("qZk+NkcGgWq6PiVxeFDCbJzQ2J0=", CertificateStore.hash("abc".getBytes("UTF-8")), "SHA-1 of abc");
        c.equal("2jmj7l5rSw0yVb/vlWAYkK/YBwk=", CertificateStore.hash(new byte[0]), "SHA-1 of nothing");
    }

    /** Reports that cannot be sent are queued; the queue survives a reload and a damaged tail. */
    private static void notifications(Check c) throws IOException {
        String path = SuiteFiles.suiteStoragePath(InstallNotifier.FILE);
        SuiteFiles.delete(path);
        InstallNotifier.load();
        c.that(!InstallNotifier.post("http://unreachable.invalid/n", 9, "900 Success", ""), "post without HTTP fails");
        c.that(!InstallNotifier.post("ftp://x/n", 9, "903 Loss of Service", ""), "a non-HTTP report URL fails");
        InstallNotifier.load();
        InstallNotifier[] q = InstallNotifier.pending();
        c.equal(2, q.length, "two reports queued");
        c.equal(9, q[0].retries, "retries");
        c.equal("", q[0].key, "key");
        c.equal("900 Success", q[0].status, "status");
        byte[] whole = InstallerMain.readAll(path);
        OutputStream o = SuiteFiles.openOutput(path);
        o.write(whole, 0, whole.length - 3);
        o.close();
        InstallNotifier.load();
        c.equal(1, InstallNotifier.pending().length, "a damaged tail keeps the records before it");
        InstallNotifier.beginCommand(new Object());
        InstallNotifier.sendPending(null);
        int left = InstallNotifier.pending()[0].retries;
        InstallNotifier.sendPending(null);
        c.equal(left, InstallNotifier.pending()[0].retries, "one command tries a queued report once");
        InstallNotifier.queueReport("http://unreachable.invalid/m", "", 9, "900 Success");
        InstallNotifier.sendPending(null);
        c.equal(9, InstallNotifier.pending()[1].retries, "a report the command queued waits for the next command");
        InstallNotifier.remove(InstallNotifier.pending()[1]);
        for (int i = 0; i < 12; i++) {
            // each pass a command of its own, as each start is
            InstallNotifier.beginCommand(new Object());
            InstallNotifier.sendPending(null);
        }
        c.equal(0, InstallNotifier.pending().length, "a report that keeps failing is dropped");
        c.that(!SuiteFiles.exists(path), "an emptied queue leaves no file behind");
        InstallNotifier.load();
        c.equal(0, InstallNotifier.pending().length, "no file loads as an empty queue");
        InstallNotifier.remove(InstallNotifier.queueReport("http://unreachable.invalid/n", null, 1, "902 User Cancelled"));
        c.that(!SuiteFiles.exists(path), "a report queued and taken back again leaves no file");
    }

    /** The queue file's records as "retries|key|status|url" (key "-" when none); "none" without a file. */
    private static String queueFile() throws IOException {
        String path = SuiteFiles.suiteStoragePath(InstallNotifier.FILE);
        if (!SuiteFiles.exists(path)) {
            return "none";
        }
        DataInputStream in = new DataInputStream(new ByteArrayInputStream(InstallerMain.readAll(path)));
        StringBuffer b = new StringBuffer();
        while (in.available() > 0) {
            int retries = in.readInt();
            String key = in.readBoolean() ? in.readUTF() : "-";
            String status = in.readUTF();
            b.append(b.length() == 0 ? "" : ";").append(retries).append('|').append(key).append('|').append(status)
                .append('|').append(in.readUTF());
        }
        return b.toString();
    }

    /**
     * A report kept until it is sent is in the file while its one try waits on the server, in
     * the advance record's place when it replaces one; sent, it leaves no file; not sent, it
     * stays as it was queued (its first try costs no retry).
     */
    private static void keptReports(Check c) throws IOException {
        final String url = "http://r.example.com/notify";
        final String[] seen = new String[1];
        Server s = new Server();
        Answer ok = new Answer(200, new String[0], null);
        ok.asked = new Runnable() {
            public void run() {
                try {
                    seen[0] = queueFile();
                } catch (IOException e) {
                    seen[0] = "unreadable: " + e;
                }
            }
        };
        s.answers.put(url, ok);
        SuiteFiles.delete(SuiteFiles.suiteStoragePath(InstallNotifier.FILE));
        InstallNotifier.load();
        HttpLink.setOpener(s);
        try {
            InstallNotifier.beginCommand(new Object());
            c.that(InstallNotifier.post(url, 9, "900 Success", ""), "a kept report that the server takes is sent");
            c.equal("9||900 Success|" + url, seen[0], "the kept report is in the file during its try");
            c.equal("none", queueFile(), "a kept report that was sent leaves no file");
            seen[0] = null;
            InstallNotifier advance = InstallNotifier.queueReport(url, null, 1, "902 User Cancelled");
            InstallNotifier outcome = InstallNotifier.replaceReport(advance, url, "", 9, "900 Success");
            c.equal("9||900 Success|" + url, queueFile(), "the outcome takes the advance record's place");
            c.that(InstallNotifier.sendQueued(outcome), "the outcome goes to a server that answers");
            c.equal("9||900 Success|" + url, seen[0], "the outcome alone is in the file during its try");
            c.equal("none", queueFile(), "the outcome sent leaves no file");
        } finally {
            HttpLink.setOpener(null);
        }
        InstallNotifier advance = InstallNotifier.queueReport(url, null, 1, "902 User Cancelled");
        InstallNotifier outcome = InstallNotifier.replaceReport(advance, url, "", 9, "900 Success");
        c.that(!InstallNotifier.sendQueued(outcome), "no HTTP: the outcome is not sent");
        c.equal("9||900 Success|" + url, queueFile(), "an outcome not sent stays as it was queued");
        InstallNotifier.remove(outcome);
    }

    /**
     * A temporary file that a save of the queue cut short left behind is deleted by the next
     * load, unread: the queue and its file are as the last committed save left them.
     */
    private static void leftoverTemp(Check c) throws IOException {
        String path = SuiteFiles.suiteStoragePath(InstallNotifier.FILE);
        String temp = path + ".tmp";
        String[] committed = {null, "http://r.example.com/kept"};
        for (int i = 0; i < committed.length; i++) {
            SuiteFiles.delete(path);
            InstallNotifier.load();
            if (committed[i] != null) {
                InstallNotifier.queueReport(committed[i], "", 7, "900 Success");
            }
            String before = queueFile();
            DataOutputStream out = SuiteFiles.openDataOutput(temp);
            out.writeInt(1);
            out.writeBoolean(false);
            out.writeUTF("902 User Cancelled");
            out.writeUTF("http://r.example.com/cut");
            out.close();
            InstallNotifier.load();
            c.that(!SuiteFiles.exists(temp), "row " + i + ": the load deletes a leftover temporary file");
            c.equal(before, queueFile(), "row " + i + ": the queue file is as its last save left it");
            InstallNotifier[] q = InstallNotifier.pending();
            c.equal(committed[i] == null ? 0 : 1, q.length, "row " + i + ": the queue holds the committed records");
            if (q.length == 1) {
                c.equal(committed[i], q[0].url, "row " + i + ": the committed record is the queue's");
            }
        }
        SuiteFiles.delete(path);
        InstallNotifier.load();
    }

    // ---- downloads over a scripted link ----

    /** One scripted answer: code, headers (name, value, ...), body. */
    static final class Answer {
        final int code;
        final String[] headers;
        final byte[] body;
        /** The body never comes: reads wait until the stream is closed. */
        StalledStream stalled;
        /** Run when a link takes this answer, as the request reaches the server; or null. */
        Runnable asked;

        Answer(int code, String[] headers, String body) {
            this.code = code;
            this.headers = headers;
            this.body = body == null ? new byte[0] : body.getBytes();
        }
    }

    /** Answers by URL (a Vector of Answers is played in order, the last repeating). */
    static final class Server implements HttpLink.Opener {
        final Hashtable answers = new Hashtable();
        final Vector requests = new Vector();

        public HttpLink open(String url, boolean write) {
            return new Link(this, url);
        }

        /** The next answer for url. */
        Answer answer(String url) {
            Object a = answers.get(url);
            if (a instanceof Vector) {
                Vector v = (Vector) a;
                return (Answer) (v.size() > 1 ? removeFirst(v) : v.elementAt(0));
            }
            return a == null ? new Answer(404, new String[0], null) : (Answer) a;
        }

        private static Object removeFirst(Vector v) {
            Object o = v.elementAt(0);
            v.removeElementAt(0);
            return o;
        }
    }

    /** A scripted link: records its request headers as "url|name=value". */
    static final class Link extends HttpLink {
        private final Server server;
        private final String url;
        private Answer answer;

        Link(Server server, String url) {
            this.server = server;
            this.url = url;
        }

        private Answer answer() {
            if (answer == null) {
                answer = server.answer(url);
                server.requests.addElement(url);
                if (answer.asked != null) {
                    answer.asked.run();
                }
            }
            return answer;
        }

        public void setRequestProperty(String key, String value) {
            server.requests.addElement(url + "|" + key + "=" + value);
        }

        public void setRequestMethod(String method) {
        }

        public int getResponseCode() {
            return answer().code;
        }

        public String getHeaderField(String name) {
            String[] h = answer().headers;
            for (int i = 0; i + 1 < h.length; i += 2) {
                if (h[i].equalsIgnoreCase(name)) {
                    return h[i + 1];
                }
            }
            return null;
        }

        public String getType() {
            return getHeaderField("Content-Type");
        }

        public String getEncoding() {
            return getHeaderField("Content-Encoding");
        }

        public InputStream openInputStream() {
            Answer a = answer();
            return a.stalled != null ? (InputStream) a.stalled : new ByteArrayInputStream(a.body);
        }

        public OutputStream openOutputStream() {
            return new ByteArrayOutputStream();
        }

        public void close() {
        }
    }

    /** A stream whose reads wait until it is closed, as a stalled server's do; then IOException. */
    static final class StalledStream extends InputStream {
        private boolean closed;
        /** Set once a reader waits. */
        boolean reading;

        public synchronized int read() throws IOException {
            reading = true;
            notifyAll();
            while (!closed) {
                try {
                    wait();
                } catch (InterruptedException e) {
                    throw new IOException("interrupted");
                }
            }
            throw new IOException("closed");
        }

        public synchronized void close() {
            closed = true;
            notifyAll();
        }

        /** Waits until a reader blocks in read (at most ms milliseconds); whether one does. */
        synchronized boolean awaitReader(long ms) throws InterruptedException {
            long end = System.currentTimeMillis() + ms;
            while (!reading && System.currentTimeMillis() < end) {
                wait(50);
            }
            return reading;
        }
    }

    /**
     * A cancel while the descriptor's download waits in a read of a server that sends nothing:
     * the cancel closes the stream, the read ends and the install fails with reason 74.
     */
    private static void cancelInBlockedRead(Check c) {
        final String url = "http://a.example.com/stalled.jad";
        Server s = new Server();
        Answer a = new Answer(200, JAD_TYPE, null);
        final StalledStream stream = new StalledStream();
        a.stalled = stream;
        s.answers.put(url, a);
        // {cancel accepted, the install returned, the read still blocked 5 s after the cancel}
        final boolean[] flags = new boolean[3];
        Thread user = new Thread() {
            public void run() {
                try {
                    if (stream.awaitReader(20000)) {
                        flags[0] = Installer.getInstaller().cancel();
                    }
                    for (int i = 0; i < 100 && !flags[1]; i++) {
                        Thread.sleep(50);
                    }
                } catch (InterruptedException e) {
                    // the checks below fail
                }
                if (!flags[1]) {
                    // the cancel did not unblock the read: end it so the test goes on
                    flags[2] = true;
                    stream.close();
                }
            }
        };
        user.start();
        String out = install(s, url, null, null);
        flags[1] = true;
        c.that(flags[0], "the cancel reaches a download blocked in a read");
        c.that(!flags[2], "the cancel itself ends the blocked read");
        c.that(out.equals("reason 74"), "a cancel in a blocked read ends the install with reason 74: " + out);
    }

    /** The outcome of installing url through the server: "reason N", "io <message>" or "ok". */
    private static String install(Server s, String url, String user, String password) {
        HttpLink.setOpener(s);
        InstallRequest r = new InstallRequest(url, true, InstallRequest.ORIGIN_COMMAND);
        r.userName = user;
        r.password = password;
        Installer inst = Installer.getInstaller();
        try {
            return inst.runInstall(r) ? "ok" : "stopped";
        } catch (InvalidJadException e) {
            return "reason " + e.reason + (e.extraData == null ? "" : " " + e.extraData);
        } catch (IOException e) {
            return "io " + e.getMessage();
        } finally {
            inst.cleanUp(r);
            HttpLink.setOpener(null);
        }
    }

    private static final String[] JAD_TYPE = {"Content-Type", "text/vnd.sun.j2me.app-descriptor; charset=UTF-8"};

    /** The failure rows of a download, and the rules the installer adds. */
    private static void downloads(Check c) {
        String jadUrl = "http://a.example.com/s.jad";
        Object[][] rows = {
            // answers for jadUrl, expected outcome prefix
            {new Answer(200, new String[] {"Content-Type", "text/plain"}, JAD), "reason 37 text/plain"},
            {new Answer(200, new String[] {"Content-Type", "text/"}, JAD), "reason 37 text/"},
            {new Answer(404, new String[0], null), "reason 2"},
            {new Answer(403, new String[0], null), "reason 90"},
            {new Answer(500, new String[0], null), "reason 89 500"},
            {new Answer(406, new String[0], null), "reason 37 406"},
            {new Answer(401, new String[] {"WWW-Authenticate", "Basic realm=\"x\""}, null), "reason 33 Basic realm"},
            {new Answer(401, new String[] {"WWW-Authenticate", "Digest realm=\"x\""}, null), "reason 35"},
            {new Answer(503, new String[] {"Retry-After", "0"}, null), "reason 89 503"},
            {new Answer(302, new String[] {"Location", jadUrl}, null), "io Failed to download "},
            {new Answer(302, new String[] {"Location", "file:///Windows/appdb/selector.utf"}, null), "reason 1"},
            {new Answer(200, new String[] {"Content-Type", "text/vnd.sun.j2me.app-descriptor",
                "Content-Encoding", "gzip"}, JAD), "reason 45"},
            {new Answer(200, JAD_TYPE, JAD + "X: " + repeat('y', 70000) + "\n"), "reason 29"},
            {new Answer(200, JAD_TYPE, "MIDlet-Name: N\nMIDlet-Version: 1.0\nMIDlet-Vendor: V\n"
                + "MIDlet-Jar-URL: file:///suites/x.jar\nMIDlet-Jar-Size: 10\n"), "reason 19"},
            {new Answer(200, JAD_TYPE, "MIDlet-Name: N\nMIDlet-Version: 1.0\nMIDlet-Vendor: V\n"
                + "MIDlet-Jar-URL: n.jar\nMIDlet-Jar-Size: -5\n"), "reason 29"},
            {new Answer(200, JAD_TYPE, JAD), "reason 20"},
        };
        for (int i = 0; i < rows.length; i++) {
            Server s = new Server();
            s.answers.put(jadUrl, rows[i][0]);
            String out = install(s, jadUrl, null, null);
            c.that(out.startsWith((String) rows[i][1]), "download row " + i + ": " + out);
        }
        // A JAR served for a URL that does not end ".jad" makes the install JAR-only.
        Server s = new Server();
        s.answers.put("http://a.example.com/get?id=1", new Answer(200, new String[] {"Content-Type",
            "application/java-archive"}, "PK"));
        String out = install(s, "http://a.example.com/get?id=1", null, null);
        c.that(out.startsWith("reason 36"), "a JAR for a JAD request is installed as a JAR: " + out);
        // Redirects: five are followed; credentials go only to the origin they were given for.
        s = new Server();
        Vector chain = new Vector();
        s.answers.put(jadUrl, new Answer(302, new String[] {"Location", "http://b.example.org/s.jad"}, null));
        s.answers.put("http://b.example.org/s.jad", new Answer(404, new String[0], null));
        out = install(s, jadUrl, "user", "secret");
        c.that(out.startsWith("reason 2"), "redirected 404: " + out);
        c.that(s.requests.contains(jadUrl + "|Authorization=Basic dXNlcjpzZWNyZXQ="), "credentials sent to their origin");
        boolean leaked = false;
        for (int i = 0; i < s.requests.size(); i++) {
            leaked |= ((String) s.requests.elementAt(i)).startsWith("http://b.example.org/s.jad|Authorization");
        }
        c.that(!leaked, "no credentials after a redirect to another origin");
        // 503 then 200: the retry reaches the JAD; the JAR is then missing.
        s = new Server();
        chain.addElement(new Answer(503, new String[] {"Retry-After", "0"}, null));
        chain.addElement(new Answer(200, JAD_TYPE, JAD));
        s.answers.put(jadUrl, chain);
        out = install(s, jadUrl, null, null);
        c.that(out.startsWith("reason 20"), "a retried 503 goes on: " + out);
    }

    /** n copies of ch. */
    static String repeat(char ch, int n) {
        StringBuffer b = new StringBuffer(n);
        for (int i = 0; i < n; i++) {
            b.append(ch);
        }
        return b.toString();
    }
}

/*
 * The permission tables, the policy file and the per-suite levels: level checks, domain
 * classes, built-in rows, conflicts, connection permissions, policy fixtures written into
 * the security root, stored letters, installer requests, group answers and the Messaging
 * rules, the test facilities, and a policy that exists but cannot be read.
 */
package com.zelk.vmtests;

import java.io.DataOutputStream;
import java.io.IOException;
import java.io.OutputStream;

import com.zelk.ams.AmsCommandLine;
import com.zelk.ams.AmsTexts;
import com.zelk.ams.DomainPermissions;
import com.zelk.ams.PermissionChoiceStore;
import com.zelk.ams.PermissionTable;
import com.zelk.ams.SecurityDomain;
import com.zelk.ams.SecurityService;
import com.zelk.ams.InstalledSuite;
import com.zelk.ams.TaskManager;
import com.zelk.io.NativeFile;

public final class SecurityTest implements VmTest {
    private Check c;
    private String policy;

    /** A selector record stand-in that keeps what is saved. */
    static final class Saved implements PermissionChoiceStore {
        String permissions;
        String groups;
        int saves;

        public void savePermissionChoices(String p, String g) {
            permissions = p;
            groups = g;
            saves++;
        }
    }

    public void run(Check check) throws Throwable {
        c = check;
        String root = SecurityService.securityRoot();
        for (int at = root.indexOf('/', 1); at > 0; at = root.indexOf('/', at + 1)) {
            if (NativeFile.getType(root.substring(0, at)) == -1) {
                NativeFile.mkdir(root.substring(0, at));
            }
        }
        policy = root + SecurityService.POLICY_FILE;
        removePolicy();
        levels();
        domains();
        names();
        conflicts();
        connectors();
        policies();
        letters();
        requests();
        groupModes();
        messaging();
        pushAnswers();
        facilities();
        unreadablePolicy();
        removePolicy();
    }

    /** checkLevel: 1 allowed, 0 ask, or the message of the denial. */
    private static String check(int level) {
        try {
            return String.valueOf(PermissionTable.checkLevel(level));
        } catch (SecurityException e) {
            return e.getMessage();
        }
    }

    private void levels() {
        int[] levels = {(short) 0x8105, 0x0104, (short) 0x809B, (short) 0x8080, 0x01F9, 0x0280, 0x0305,
            (short) 0x81FC, 0x01FD, 0x0102};
        String[] expected = {"1", "1", "0", "Operation never permitted", "Operation not permitted",
            "Operation not permitted", "1", "0", "1", "Operation not permitted"};
        for (int i = 0; i < levels.length; i++) {
            c.equal(expected[i], check(levels[i]), "checkLevel of 0x" + Integer.toHexString(levels[i] & 0xFFFF));
        }
    }

    private void domains() {
        String[] names = {null, "tckma    ", "tckma", "tck", "tcktrusted", "trusted", "operator", "manufacturer",
            "untrusted", "minimum", "Trusted", " trusted", "tckfoo"};
        int[] classes = {0, 0, 0, 0, 1, 1, 2, 3, -1, -1, -1, -1, 0};
        for (int i = 0; i < names.length; i++) {
            c.equal(classes[i], PermissionTable.classifyDomain(names[i]), "class of [" + names[i] + "]");
        }
        c.that(PermissionTable.builtinGroupLevels("unlisted", "tckma    ") == PermissionTable.BUILTIN_LEVELS[3],
            "an unlisted domain falls back to the tckma row");
        c.that(PermissionTable.builtinGroupLevels("operator", "trusted") == PermissionTable.BUILTIN_LEVELS[1],
            "operator keeps its own row");
        c.that(PermissionTable.builtinGroupLevels("unlisted", "also unlisted") == null, "no row at all");
        c.equal(0x81E4, PermissionTable.BUILTIN_LEVELS[2][1] & 0xFFFF, "trusted LocalConnectivity");
        DomainPermissions other = new DomainPermissions("untrusted", null, null);
        c.equal(0x80FC, other.getGroupLevel(4) & 0xFFFF, "an untrusted suite gets the tckma NetAccess level");
        DomainPermissions op = new DomainPermissions("operator", null, null);
        c.equal(1, PermissionTable.checkLevel(op.getPermissionLevel("javax.microedition.io.Connector.http")),
            "an operator suite connects unasked");
    }

    private void names() {
        c.equal(4, PermissionTable.permissionIndex("javax.microedition.io.Connector.http"), "index of http");
        try {
            PermissionTable.permissionIndex("JAVAX.MICROEDITION.IO.CONNECTOR.HTTP");
            c.that(false, "an upper-case name is unknown");
        } catch (SecurityException e) {
            c.equal("Permission JAVAX.MICROEDITION.IO.CONNECTOR.HTTP is unknown", e.getMessage(), "unknown name");
        }
        c.equal("Connector.http", PermissionTable.shortName(4), "short name of http");
        c.equal("io.PushRegistry", PermissionTable.shortName("javax.microedition.io.PushRegistry"), "push");
        c.equal("Unknown Permission", PermissionTable.shortName("nothing"), "short name of an unknown one");
        c.equal(2, PermissionTable.groupIndex("javax.wireless.messaging.sms.send"), "group of sms.send");
        c.equal(4, PermissionTable.groupIndex(PermissionTable.groupText(4)), "group by display text");
        try {
            PermissionTable.groupOf(23);
            c.that(false, "groupOf 23 throws");
        } catch (SecurityException e) {
            c.equal("unknown permission", e.getMessage(), "groupOf 23");
        }
        byte[][] members = PermissionTable.GROUP_PERMISSIONS;
        c.equal(8, members[4].length, "NetAccess has eight members");
        c.equal(19, members[4][5], "the sixth NetAccess member is serversocket");
        c.equal(3, members[2].length, "Messaging has three members");
    }

    private void conflicts() {
        char[] letters = {'A', 'D', 'D', 'D', 'D', 'D', 'D'};
        StringBuffer b = new StringBuffer();
        long r = PermissionTable.exclusiveConflicts(4, 'A', letters, b);
        c.equal((1L << 31) | 1L, r, "NetAccess A against AppAutoInvocation A");
        c.equal(AmsTexts.text(292, new String[] {PermissionTable.groupText(0)}), b.toString(), "text 292");
        letters[0] = 'D';
        b = new StringBuffer("kept");
        c.equal(0L, PermissionTable.exclusiveConflicts(4, 'A', letters, b), "no conflict with D");
        c.equal("kept", b.toString(), "the buffer is left alone");
        char[] l2 = {'D', 'D', 'A', 'D', 'A', 'D', 'D'};
        b = new StringBuffer();
        r = PermissionTable.exclusiveConflicts(3, 'A', l2, b);
        c.equal((1L << 30) | (1L << 2) | (1L << 4), r, "MultimediaRecording against Messaging and NetAccess");
        c.equal(AmsTexts.text(291, new String[] {PermissionTable.groupText(2) + ", " + PermissionTable.groupText(4)}),
            b.toString(), "text 291 with both names");
        DomainPermissions d = new DomainPermissions("trusted", null, "ADDDDDD");
        c.equal(0L, d.conflictsForMode(4, 5, new StringBuffer()), "modes test as S and O: no conflict");
    }

    private void connectors() {
        String[] urls = {"HTTP://example.com", "socket://:5000", "socket://host:80", "datagram://:7",
            "apdu:0;target=sat", "apdu:0;target=a0", "jcrmi:0", "file:///a"};
        String[] perms = {"javax.microedition.io.Connector.http", "javax.microedition.io.Connector.serversocket",
            "javax.microedition.io.Connector.socket", "javax.microedition.io.Connector.datagramreceiver",
            "javax.microedition.apdu.sat", "javax.microedition.apdu.aid", "javax.microedition.jcrmi",
            "javax.microedition.io.Connector.file"};
        for (int i = 0; i < urls.length; i++) {
            c.equal(perms[i], PermissionTable.connectorPermission(urls[i]), "permission of " + urls[i]);
        }
        try {
            PermissionTable.connectorPermission("nocolon");
            c.that(false, "a URL without a colon is refused");
        } catch (IllegalArgumentException e) {
            c.that(e.getMessage() == null, "refused without a message");
        }
    }

    /** Writes the records as the policy file. */
    private void writePolicy(String[] records) throws IOException {
        // The output stream writes over an existing file without cutting it: start afresh.
        removePolicy();
        OutputStream out = NativeFile.openOutputStream(policy, NativeFile.WRITE, 0);
        DataOutputStream d = new DataOutputStream(out);
        for (int i = 0; i < records.length; i++) {
            d.writeUTF(records[i]);
        }
        d.close();
    }

    private void removePolicy() throws IOException {
        if (NativeFile.getType(policy) == 1) {
            NativeFile.delete(policy);
        }
    }

    /** The level of a permission for domain under the current policy. */
    private static int level(String domain, String permission) {
        return new DomainPermissions(domain, null, null).getPermissionLevel(permission) & 0xFFFF;
    }

    private void policies() throws IOException {
        String http = "javax.microedition.io.Connector.http";
        String push = "javax.microedition.io.PushRegistry";
        writePolicy(new String[] {"# comment", "", "ANSsOo(S):trusted", "\tNetAccess"});
        DomainPermissions t = new DomainPermissions("trusted", null, null);
        c.equal(0x81FC, t.getGroupLevel(4) & 0xFFFF, "a header and a group target");
        c.equal(0x81FC, t.getPermissionLevel("javax.microedition.io.Connector.ssl") & 0xFFFF, "its members too");
        c.equal(0x8105, level("operator", http), "another domain is not changed");
        writePolicy(new String[] {"M:trusted", "\t" + push});
        t = new DomainPermissions("trusted", null, null);
        c.equal(0x305, t.getPermissionLevel(push) & 0xFFFF, "M makes a permission mandatory");
        c.equal(0x81FC, t.getGroupLevel(0) & 0xFFFF, "its group keeps its level");
        writePolicy(new String[] {"ANSsOo(O):trusted", "\t*"});
        t = new DomainPermissions("trusted", null, null);
        StringBuffer others = new StringBuffer();
        for (int g = 0; g < 7; g++) {
            if ((t.getGroupLevel(g) & 0xFFFF) != 0x81FB) {
                others.append(" group ").append(g).append(' ').append(Integer.toHexString(t.getGroupLevel(g)));
            }
        }
        for (int p = 0; p < 23; p++) {
            int level = t.getPermissionLevel(PermissionTable.PERMISSIONS[p]) & 0xFFFF;
            if (level != 0x81FB) {
                others.append(" permission ").append(p).append(' ').append(Integer.toHexString(level));
            }
        }
        c.equal("", others.toString(), "* sets every group and permission");
        writePolicy(new String[] {" ANSsOo(O):trusted", "\t" + http});
        c.equal(0x81FB, level("trusted", http), "a header with a leading blank works");
        writePolicy(new String[] {"ANSsOo(O): trusted", "\t" + http});
        c.equal(0x81FC, level("trusted", http), "a blank after the colon names another domain");
        writePolicy(new String[] {"X:trusted", "\tjavax.microedition.pim.*", "no colon here", "\t" + http,
            "ANS:trusted", "\t" + push});
        t = new DomainPermissions("trusted", null, null);
        c.equal(0x280, t.getPermissionLevel("javax.microedition.pim.EventList.write") & 0xFFFF, "a prefix target");
        c.equal(0x280, t.getPermissionLevel(http) & 0xFFFF, "a record without a colon keeps the header");
        c.equal(0x81FC, t.getPermissionLevel(push) & 0xFFFF, "a letter set without parentheses makes no level");
        c.equal(0x81FB, t.getGroupLevel(5) & 0xFFFF, "a prefix sets no group");
        c.that(!t.isPolicyUnreadable(), "a good policy is readable");
        removePolicy();
        c.equal(0x81FC, level("trusted", http), "no policy: the built-in level");
    }

    private void letters() throws IOException {
        removePolicy();
        String http = "javax.microedition.io.Connector.http";
        DomainPermissions d = new DomainPermissions("trusted", "DDDDA", null);
        c.equal(0x01FD, d.getPermissionLevel(http) & 0xFFFF, "A where the level allows it: mode 5, decided");
        d = new DomainPermissions("untrusted", "DDDDA", null);
        c.equal(0x80FC, d.getPermissionLevel(http) & 0xFFFF, "A where it does not: the policy's level");
        c.equal('D', d.getPermissionChoice(4), "and the letter becomes D");
        // Opening sms connections and receiving keep a stored A under a level without A (a Yes
        // to Messaging granted them for good); sending, like every other permission, does not.
        d = new DomainPermissions("trusted", "DA" + "DDDDDDDDDDDDD" + "A" + "DDA", null);
        c.equal(0x009D, d.getPermissionLevel("javax.microedition.io.Connector.sms") & 0xFFFF,
            "a stored A for sms under trusted Messaging: mode 5, decided");
        c.equal(0x009D, d.getPermissionLevel("javax.wireless.messaging.sms.receive") & 0xFFFF,
            "and for sms.receive");
        c.equal('A', d.getPermissionChoice(15), "the letter stays A");
        c.equal(0x809B, d.getPermissionLevel("javax.wireless.messaging.sms.send") & 0xFFFF,
            "a stored A for sms.send under a level without A is not applied");
        c.equal('D', d.getPermissionChoice(18), "the letter becomes D");
        // A level the policy fixes is never opened by a letter.
        writePolicy(new String[] {"X:trusted", "\tjavax.wireless.messaging.sms.receive"});
        d = new DomainPermissions("trusted", "DA" + "DDDDDDDDDDDDD" + "A", null);
        c.equal(0x280, d.getPermissionLevel("javax.wireless.messaging.sms.receive") & 0xFFFF,
            "a stored A leaves an excluded sms.receive excluded");
        removePolicy();
        d = new DomainPermissions("trusted", "DDDDN", "DDDDDDM");
        c.equal(0x01F8, d.getPermissionLevel(http) & 0xFFFF, "N decides mode 0");
        c.equal(0x305, d.getGroupLevel(6) & 0xFFFF, "M fixes a group");
        d = new DomainPermissions("trusted", "DDDDS", null);
        c.equal(0x81FC, d.getPermissionLevel(http) & 0xFFFF, "a session letter is not applied again");
    }

    private void requests() {
        DomainPermissions d = new DomainPermissions("trusted", null, null);
        c.equal(0, d.requestPermission("javax.microedition.io.Connector.http"), "trusted http: the user decides");
        c.equal(-1, d.requestPermission("no.such.permission"), "an unknown request");
        String letters = d.finishRequests();
        c.equal("XXXXDXXXXXXXXXXXXXXXXXX", letters, "D for the request, X for the rest");
        c.equal(0x280, d.getPermissionLevel("javax.microedition.io.Connector.https") & 0xFFFF, "excluded");
        DomainPermissions m = new DomainPermissions("manufacturer", null, null);
        c.equal(1, m.requestPermission("javax.microedition.io.Connector.http"), "manufacturer: granted");
    }

    private void groupModes() throws IOException {
        DomainPermissions d = new DomainPermissions("trusted", null, null);
        d.requestPermission("javax.microedition.io.Connector.http");
        String letters = d.finishRequests();
        DomainPermissions suite = new DomainPermissions("trusted", letters, null);
        Saved saved = new Saved();
        suite.setGroupMode(4, 5, saved);
        c.equal(0x01FD, suite.getPermissionLevel("javax.microedition.io.Connector.http") & 0xFFFF, "http blanket");
        c.equal(0x280, suite.getPermissionLevel("javax.microedition.io.Connector.socket") & 0xFFFF,
            "an excluded member stays excluded");
        c.equal("XXXXAXXXXXXXXXXXXXXXXXX", saved.permissions, "the saved record keeps the X letters");
        c.equal("DDDDADD", saved.groups, "and the group letter A");
        suite.setGroupMode(4, 3, saved);
        c.equal(1, saved.saves, "a one-time answer saves nothing");
        suite.setGroupMode(9, 5, saved);
        c.equal(1, saved.saves, "an unknown group is ignored");
    }

    /**
     * Answers to a push question, group 0 of a trusted suite (which offers A, S and O): each
     * row is the answer, whether the launch after it is allowed at once, whether a later
     * process (a new DomainPermissions from the saved letters) still allows it without asking,
     * and whether the next run gets the session grant.
     */
    private void pushAnswers() throws IOException {
        removePolicy();
        String push = "javax.microedition.io.PushRegistry";
        int[][] rows = {
            // answer, saves of the letters, allowed after a restart, session grant
            {5, 1, 1, 0},
            {4, 1, 0, 1},
            {3, 0, 0, 0},
            {0, 1, -1, 0},
        };
        for (int i = 0; i < rows.length; i++) {
            int answer = rows[i][0];
            DomainPermissions d = new DomainPermissions("trusted", null, null);
            Saved saved = new Saved();
            AmsCommandLine st = new AmsCommandLine();
            TaskManager.recordPushAnswer(d, 0, answer, saved, st);
            String what = "push answer " + answer;
            c.equal(rows[i][1], saved.saves, what + ": saved");
            DomainPermissions later = new DomainPermissions("trusted", saved.permissions, saved.groups);
            int afterRestart;
            try {
                afterRestart = PermissionTable.checkLevel(later.getPermissionLevel(push));
            } catch (SecurityException e) {
                afterRestart = -1;
            }
            c.equal(rows[i][2], afterRestart, what + ": a later process allows (1), asks (0) or refuses (-1)");
            c.equal(rows[i][3], st.nextGrantAutoInvocation ? 1 : 0, what + ": the next run's session grant");
        }
        // The grant step of the launched run: the group is allowed for the session, nothing else.
        DomainPermissions launched = new DomainPermissions("trusted", null, null);
        InstalledSuite.grantPushForSession(launched);
        c.equal(1, PermissionTable.checkLevel(launched.getPermissionLevel(push)), "the launched run may be pushed again");
        c.equal(0, PermissionTable.checkLevel(launched.getPermissionLevel("javax.microedition.io.Connector.http")),
            "and other groups still ask");
        c.equal('D', launched.getGroupChoice(0), "the session grant leaves no lasting letter");
    }

    private void messaging() throws IOException {
        String sms = "javax.microedition.io.Connector.sms";
        String receive = "javax.wireless.messaging.sms.receive";
        String send = "javax.wireless.messaging.sms.send";
        removePolicy();
        // A one-time answer to Messaging is one time for every member: the next check of
        // opening, receiving and sending asks again, in this run and after a restart, and
        // nothing is saved (a single Yes never becomes a lasting grant).
        DomainPermissions d = new DomainPermissions("trusted", null, null);
        Saved saved = new Saved();
        d.setGroupMode(2, 3, saved);
        c.equal(0, PermissionTable.checkLevel(d.getPermissionLevel(sms)), "one-time Yes: sms asks again");
        c.equal(0, PermissionTable.checkLevel(d.getPermissionLevel(receive)), "receive asks again");
        c.equal(0, PermissionTable.checkLevel(d.getPermissionLevel(send)), "send asks again");
        c.equal(0, saved.saves, "a one-time Yes saves nothing");
        d.setGroupMode(2, 2, saved);
        c.equal(0, PermissionTable.checkLevel(d.getPermissionLevel(receive)), "a one-time No: receive asks again");
        c.equal(0, saved.saves, "and nothing is saved");
        // A session answer decides every member for the run; after a restart all ask again.
        d.setGroupMode(2, 4, saved);
        c.equal(1, PermissionTable.checkLevel(d.getPermissionLevel(receive)), "session Yes: receive allowed now");
        c.equal(1, PermissionTable.checkLevel(d.getPermissionLevel(send)), "and sending");
        c.equal("SSS", "" + saved.permissions.charAt(1) + saved.permissions.charAt(15) + saved.permissions.charAt(18),
            "session letters S, S, S");
        DomainPermissions after = new DomainPermissions("trusted", saved.permissions, saved.groups);
        c.equal(0, PermissionTable.checkLevel(after.getPermissionLevel(sms)), "sms asks again after a restart");
        c.equal(0, PermissionTable.checkLevel(after.getPermissionLevel(receive)), "receive asks again after a restart");
        d = new DomainPermissions("trusted", null, null);
        d.setGroupMode(2, 5, saved);
        c.equal('S', saved.permissions.charAt(18), "a blanket answer trusted does not offer: a session send");
        c.equal('S', saved.permissions.charAt(15), "and a session receive");
        c.equal(1, PermissionTable.checkLevel(d.getPermissionLevel(send)), "sending allowed for the session");
        after = new DomainPermissions("trusted", saved.permissions, saved.groups);
        c.equal(0, PermissionTable.checkLevel(after.getPermissionLevel(send)), "and asked again after a restart");
        c.equal(0, PermissionTable.checkLevel(after.getPermissionLevel(receive)), "receiving too");
        // Where the policy offers A, a one-time Yes still asks again; "always" is kept for good.
        writePolicy(new String[] {"ANSsOo(O):trusted", "\tMessaging"});
        d = new DomainPermissions("trusted", null, null);
        saved = new Saved();
        d.setGroupMode(2, 3, saved);
        c.equal(0, PermissionTable.checkLevel(d.getPermissionLevel(sms)), "mode 3 with A allowed: sms asks again");
        c.equal(0, saved.saves, "and nothing is saved");
        d.setGroupMode(2, 5, saved);
        c.equal("AAA", "" + saved.permissions.charAt(1) + saved.permissions.charAt(15) + saved.permissions.charAt(18),
            "always: letters A, A, A");
        c.equal('D', saved.groups.charAt(2), "the Messaging group letter is unchanged");
        after = new DomainPermissions("trusted", saved.permissions, saved.groups);
        c.equal(1, PermissionTable.checkLevel(after.getPermissionLevel(send)), "always outlives the run");
        d.setGroupMode(2, 0, saved);
        c.equal("NNN", "" + saved.permissions.charAt(1) + saved.permissions.charAt(15) + saved.permissions.charAt(18),
            "mode 0: N everywhere");
        removePolicy();
        d = new DomainPermissions("trusted", null, null);
        d.setGroupChoice(2, 'D');
        c.equal("AAD", "" + d.getPermissionChoice(1) + d.getPermissionChoice(15) + d.getPermissionChoice(18),
            "a D choice for Messaging: A for the members, D for send");
        String q = d.questionText(send, "Suite", "+123", "Signer");
        c.equal("Suite, signed by Signer, wants to send a text message to +123. This may cost money. Allow it?",
            q, "sms.send has its own question, naming the signer");
        q = new DomainPermissions("tckma", null, null).questionText("javax.microedition.io.Connector.http",
            "S", "x", "y");
        c.equal("S wants to use Network access: x. This may cost money. Allow it?", q,
            "a test-domain question names only the suite");
        q = d.questionText(send, "WMA Demo", "+1", "");
        c.equal("WMA Demo wants to send a text message to +1. This may cost money. Allow it?", q,
            "a suite of a forced domain without a signer is named without an empty signer");
        // A check that names no resource (PIM lists, push registration, SMS receiving) asks
        // without an empty ": ." where the resource would stand.
        String[][] noDetail = {
            {"javax.microedition.pim.ContactList.read", "", "P wants to read your data (Reading your data). Allow it?"},
            {"javax.microedition.pim.EventList.write", null, "P wants to change your data (Writing your data). Allow it?"},
            {"javax.microedition.io.PushRegistry", "", "P wants to start by itself (Starting by itself). Allow it?"},
            {"javax.wireless.messaging.sms.receive", "", "P wants to use Messaging. This may cost money. Allow it?"},
            {"javax.microedition.io.Connector.http", "", "P wants to use Network access. This may cost money. Allow it?"},
            {"javax.microedition.media.control.RecordControl", "", "P wants to record (Recording). Allow it?"},
        };
        for (int i = 0; i < noDetail.length; i++) {
            c.equal(noDetail[i][2], d.questionText(noDetail[i][0], "P", noDetail[i][1], ""), "no resource: " + noDetail[i][0]);
        }
    }

    private void facilities() {
        String[] withTests = PermissionTable.builtinDomainMap(true);
        String[] release = PermissionTable.builtinDomainMap(false);
        c.equal(4, withTests.length, "two built-in pairs with the test facilities");
        c.equal("tcktrusted", withTests[1], "the test root maps to tcktrusted");
        c.equal(2, release.length, "one pair without them");
        c.equal("trusted", release[1], "only the trusted root");
        c.equal(28, release[0].length(), "a hash is 28 Base64 characters");
        c.that(PermissionTable.BUILTIN_DOMAIN_MAP.length == (PermissionTable.testFacilities() ? 4 : 2),
            "the build's map follows its option");
        c.equal(null, SecurityDomain.allowedForcedDomain("trusted", false), "no forced domain without the facilities");
        c.equal("trusted", SecurityDomain.allowedForcedDomain("trusted", true), "a forced domain with them");
        c.equal(null, SecurityDomain.allowedForcedDomain("manufacturer", true), "never manufacturer");
        c.equal(null, SecurityDomain.allowedForcedDomain("operator", true), "never operator");
        SecurityDomain.setCommandDomain("operator");
        SecurityDomain sd = new SecurityDomain(null, false);
        c.equal(null, sd.getDomainPermissions().getDomain(), "a forced operator domain is not taken");
        SecurityDomain.setCommandDomain(null);
    }

    private void unreadablePolicy() throws IOException {
        String http = "javax.microedition.io.Connector.http";
        // A policy whose last record is cut short: reported and everything denied.
        removePolicy();
        OutputStream out = NativeFile.openOutputStream(policy, NativeFile.WRITE, 0);
        DataOutputStream d = new DataOutputStream(out);
        d.writeUTF("ANSsOo(A):trusted");
        d.writeShort(40);
        d.write(new byte[] {'\t', 'N', 'e', 't'});
        d.close();
        DomainPermissions p = new DomainPermissions("trusted", "DDDDA", null);
        c.that(p.isPolicyUnreadable(), "a cut policy is found unreadable");
        c.equal("Operation not permitted", check(p.getPermissionLevel(http)), "and http is denied");
        c.equal("Operation not permitted", check(p.getGroupLevel(2)), "and Messaging too");
        removePolicy();
        // A policy path that is a directory cannot be read either.
        NativeFile.mkdir(policy);
        p = new DomainPermissions("trusted", null, null);
        c.that(p.isPolicyUnreadable(), "a policy that is a directory is unreadable");
        NativeFile.delete(policy);
        p = new DomainPermissions("trusted", null, null);
        c.that(!p.isPolicyUnreadable(), "a missing policy is not unreadable");
        c.equal("0", check(p.getPermissionLevel(http)), "and gives the built-in level");
    }
}

/*
 * The application manager's command state and tables: the command-line options, the saved
 * form and its native store, the MIDlet transition table and the answers each permission
 * level offers.
 */
package com.zelk.vmtests;

import com.zelk.ams.AmsCommandLine;
import com.zelk.ams.Main;
import com.zelk.ams.MidletPeer;
import com.zelk.ams.PermissionQuestion;
import com.zelk.ams.SelectorStream;
import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.EOFException;

public final class AmsTest implements VmTest {
    public void run(Check c) throws Throwable {
        SelectorStream.load();
        options(c);
        optionLists(c);
        savedForm(c);
        nativeStore(c);
        transitions(c);
        offeredAnswers(c);
        splitList(c);
    }

    /** Parses args into a fresh state that starts as the manager command. */
    private static AmsCommandLine parse(String args) {
        AmsCommandLine st = new AmsCommandLine();
        st.command = 12;
        st.parse(args.length() == 0 ? new String[0] : split(args));
        return st;
    }

    /** The blank-separated words of s. */
    private static String[] split(String s) {
        java.util.Vector v = new java.util.Vector();
        int at = 0;
        while (at <= s.length()) {
            int sp = s.indexOf(' ', at);
            if (sp < 0) {
                sp = s.length();
            }
            v.addElement(s.substring(at, sp));
            at = sp + 1;
        }
        String[] out = new String[v.size()];
        v.copyInto(out);
        return out;
    }

    /** A summary of the fields the options set. */
    private static String summary(AmsCommandLine s) {
        return "c" + s.command + " n" + s.nextCommand + " st" + s.status + " url=" + s.url + " sn=" + s.storageName
                + " jar=" + s.jarPath + " mn=" + s.midletName + " num=" + s.midletNumber + " dom=" + s.domain
                + " pre=" + s.preinstallDir + " ren=" + s.renameTarget + " d=" + s.descriptor + " o=" + s.originalJadUrl
                + " u=" + s.userName + " p=" + s.password + (s.force ? " force" : "") + (s.transientSuite ? " transient" : "")
                + (s.select ? " select" : "") + (s.manage ? " manage" : "") + (s.hidden ? " hidden" : "")
                + (s.dontDelete ? " dontdelete" : "") + (s.measureMemory ? " mem" : "") + (s.memExec ? " memexec" : "")
                + (s.viewPreinstalled ? " viewpre" : "");
    }

    private static final String NONE = " url=null sn=null jar=null mn=null num=0 dom=null pre=null ren=null d=null o=null u=null p=null";

    /**
     * Every option, a missing argument, a later option winning, "-run" with a number; unknown
     * options, stray arguments, "-run" without its suite, "-midletNum" without a number from
     * 1 and an option given where another's value belongs refused (nothing done, the chain
     * ended); "-help" does nothing and succeeds (the usage is printed).
     */
    private static void options(Check c) {
        String[][] table = {
            {"", "c12 n0 st0" + NONE},
            {"-transient http://h/a.jad", "c19 n0 st0 url=http://h/a.jad sn=null jar=null mn=null num=0 dom=null pre=null ren=null d=null o=null u=null p=null force transient"},
            {"-installrun u", "c8 n0 st0 url=u sn=null jar=null mn=null num=0 dom=null pre=null ren=null d=null o=null u=null p=null"},
            {"-original-jad-url o -jar j -descriptor d -username us -password pw", "c12 n0 st0 url=null sn=null jar=j mn=null num=0 dom=null pre=null ren=null d=d o=o u=us p=pw"},
            {"-ginstall g", "c9 n0 st0 url=g sn=null jar=null mn=null num=0 dom=null pre=null ren=null d=null o=null u=null p=null"},
            {"-ginstallrun g", "c19 n0 st0 url=g sn=null jar=null mn=null num=0 dom=null pre=null ren=null d=null o=null u=null p=null"},
            {"-select", "c7 n0 st1" + NONE + " select"},
            {"-linstall /a.jar", "c10 n0 st0 url=null sn=null jar=/a.jar mn=null num=0 dom=null pre=null ren=null d=null o=null u=null p=null"},
            {"-install http://x", "c5 n0 st0 url=http://x sn=null jar=null mn=null num=0 dom=null pre=null ren=null d=null o=null u=null p=null"},
            {"-preinstall file:///card/apps", "c11 n0 st0 url=null sn=null jar=null mn=null num=0 dom=null pre=card/apps ren=null d=null o=null u=null p=null"},
            {"-preinstall /card", "c11 n0 st0 url=null sn=null jar=null mn=null num=0 dom=null pre=/card ren=null d=null o=null u=null p=null"},
            {"-preinstall /card -ginstall g", "c11 n9 st0 url=g sn=null jar=null mn=null num=0 dom=null pre=/card ren=null d=null o=null u=null p=null"},
            {"-dontdelete -force -hidden -manage -memInstall -memExec -viewPreinstalled", "c12 n0 st0" + NONE + " force manage hidden dontdelete mem memexec viewpre"},
            {"-run 3", "c13 n0 st0 url=null sn=s3_ jar=null mn=null num=0 dom=null pre=null ren=null d=null o=null u=null p=null"},
            {"-run abc -midletNum 2", "c13 n0 st0 url=null sn=abc jar=null mn=null num=2 dom=null pre=null ren=null d=null o=null u=null p=null"},
            {"-run -list", "c1 n1 st-1" + NONE},
            {"-run", "c1 n1 st-1" + NONE},
            {"-midletNum x", "c1 n1 st-1" + NONE},
            {"-midletNum 0", "c1 n1 st-1" + NONE},
            {"-run 3 -midletNum -1", "c1 n1 st-1 url=null sn=s3_ jar=null mn=null num=0 dom=null pre=null ren=null d=null o=null u=null p=null"},
            {"-remove 3", "c6 n0 st0 url=null sn=3 jar=null mn=null num=0 dom=null pre=null ren=null d=null o=null u=null p=null"},
            {"-remove all", "c6 n0 st0 url=null sn=all jar=null mn=null num=0 dom=null pre=null ren=null d=null o=null u=null p=null"},
            {"-list", "c2 n0 st0" + NONE},
            {"-storageNames", "c3 n0 st0" + NONE},
            {"-rename 1.2 New", "c4 n0 st0 url=null sn=null jar=null mn=New num=0 dom=null pre=null ren=1.2 d=null o=null u=null p=null"},
            {"-rename 1", "c1 n1 st-1" + NONE},
            {"-domain trusted", "c12 n0 st0 url=null sn=null jar=null mn=null num=0 dom=trusted pre=null ren=null d=null o=null u=null p=null"},
            {"-idle", "c1 n1 st0" + NONE},
            {"-install", "c1 n1 st-1" + NONE},
            {"-install a -install b", "c5 n0 st0 url=b sn=null jar=null mn=null num=0 dom=null pre=null ren=null d=null o=null u=null p=null"},
            {"-bogus -list", "c1 n1 st-1" + NONE},
            {"stray -list", "c1 n1 st-1" + NONE},
            {"-list -bogus", "c1 n1 st-1" + NONE},
            {"-manage -Xexcept -list", "c2 n0 st0" + NONE + " manage"},
            {"-suiteName Nobody -vendor Nowhere", "c12 n0 st0" + NONE},
            {"-help -list", "c1 n1 st0" + NONE},
            {"-list -help", "c1 n1 st0" + NONE},
            {"-install -list", "c1 n1 st-1" + NONE},
            {"-remove -force", "c1 n1 st-1" + NONE},
            {"-preinstall -manage", "c1 n1 st-1" + NONE},
            {"-rename 1 -list", "c1 n1 st-1" + NONE},
            {"-rename -list x", "c1 n1 st-1" + NONE},
            {"-username -u- -password -p", "c12 n0 st0 url=null sn=null jar=null mn=null num=0 dom=null pre=null ren=null d=null o=null u=-u- p=-p"},
        };
        for (int i = 0; i < table.length; i++) {
            c.equal(table[i][1], summary(parse(table[i][0])), "options: " + table[i][0]);
        }
    }

    /**
     * The option lists typed apart from the parser agree with it: every option the usage names
     * is one the parser knows (or the launcher's own "-D" and "-heapsize"), and the option a
     * failed command is named by gives that very command.
     */
    private static void optionLists(Check c) {
        String usage = AmsCommandLine.USAGE;
        int named = 0;
        for (int at = usage.indexOf('-'); at >= 0; at = usage.indexOf('-', at + 1)) {
            if (at == 0 || " [".indexOf(usage.charAt(at - 1)) < 0) {
                continue;
            }
            int end = at + 1;
            while (end < usage.length() && " ]<|".indexOf(usage.charAt(end)) < 0) {
                end++;
            }
            String o = usage.substring(at, end);
            if (o.startsWith("-D") || o.equals("-heapsize")) {
                continue;
            }
            named++;
            c.that(AmsCommandLine.knowsOption(o), "the usage's option " + o + " is one the parser knows");
        }
        c.that(named >= 10, "the usage names the options (" + named + " found)");
        int withOption = 0;
        for (int command = 0; command < 32; command++) {
            String o = AmsCommandLine.optionOf(command);
            if (o == null) {
                continue;
            }
            withOption++;
            boolean bare = o.equals("-list") || o.equals("-storageNames");
            AmsCommandLine st = parse(o.equals("-rename") ? o + " 1 x" : bare ? o : o + " 1");
            c.equal(command, st.command, "the option " + o + " gives the command it names");
        }
        c.equal(7, withOption, "the commands named by an option");
    }

    /** The saved form: a round trip puts nextCommand into command; credentials stay behind. */
    private static void savedForm(Check c) throws Exception {
        AmsCommandLine a = new AmsCommandLine();
        a.status = -11;
        a.command = 5;
        a.nextCommand = 13;
        a.force = true;
        a.url = "http://h/s.jad";
        a.userName = "user";
        a.password = "secret";
        a.storageName = "s4_";
        a.transientSuite = true;
        a.midletName = "Worm";
        a.midletNumber = 2;
        a.midletClassName = "example.Worm";
        a.startScreenParity = true;
        a.manage = true;
        a.jarPath = "/x.jar";
        a.managerSelection = 7;
        a.domain = "untrusted";
        a.tckUrl = "http://127.0.0.1:8000/x.jad";
        a.nextGrantAutoInvocation = true;
        a.allowSpawn = true;
        a.managerMessage = "gone";
        a.memExec = true;
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        a.write(out);
        byte[] bytes = out.toByteArray();
        AmsCommandLine b = new AmsCommandLine();
        b.read(new ByteArrayInputStream(bytes));
        c.equal(13, b.command, "the saved next command becomes the command");
        c.equal(0, b.nextCommand, "and the next command starts at 0");
        c.that(b.grantAutoInvocation && !b.nextGrantAutoInvocation, "the push grant moves over");
        c.equal("c13 n0 st-11 url=http://h/s.jad sn=s4_ jar=/x.jar mn=Worm num=2 dom=untrusted pre=null ren=null d=null o=null u=null p=null force transient manage memexec",
                summary(b), "the saved fields come back, the credentials do not");
        c.that(b.startScreenParity && b.allowSpawn && b.managerSelection == 7 && "example.Worm".equals(b.midletClassName)
                && "gone".equals(b.managerMessage) && b.tckUrl.equals(a.tckUrl), "the other saved fields");
        ByteArrayOutputStream again = new ByteArrayOutputStream();
        AmsCommandLine empty = new AmsCommandLine();
        empty.write(again);
        // Six ints (24 bytes), ten booleans and twelve absent strings (one byte each).
        c.equal(46, again.size(), "an empty state: 28 items, absent strings as one false byte");
        byte[] cut = new byte[bytes.length - 3];
        System.arraycopy(bytes, 0, cut, 0, cut.length);
        try {
            new AmsCommandLine().read(new ByteArrayInputStream(cut));
            c.that(false, "a cut state");
        } catch (EOFException e) {
            c.that(true, "a cut state ends with EOFException");
        }
    }

    /** The native store: small and large states, consumed by the first restore. */
    private static void nativeStore(Check c) {
        c.that(Main.nativeRestoreCommandState() == null, "nothing stored at first");
        int[] sizes = {1, 4096, 4097, 20000};
        for (int i = 0; i < sizes.length; i++) {
            byte[] b = new byte[sizes[i]];
            for (int k = 0; k < b.length; k++) {
                b[k] = (byte) (k * 31 + i);
            }
            c.that(Main.nativeSaveCommandState(b), "saved " + sizes[i]);
            byte[] r = Main.nativeRestoreCommandState();
            boolean same = r != null && r.length == b.length;
            for (int k = 0; same && k < b.length; k++) {
                same = r[k] == b[k];
            }
            c.that(same, "restored " + sizes[i] + " bytes whole");
            c.that(Main.nativeRestoreCommandState() == null, "a second restore finds nothing after " + sizes[i]);
        }
        AmsCommandLine big = new AmsCommandLine();
        StringBuffer sb = new StringBuffer();
        while (sb.length() < 5000) {
            sb.append("http://host/long/path/");
        }
        big.nextCommand = 13;
        big.url = sb.toString();
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        try {
            big.write(out);
        } catch (java.io.IOException e) {
            c.that(false, "write " + e);
        }
        c.that(out.size() > 4096, "a state over 4096 bytes");
        c.that(Main.nativeSaveCommandState(out.toByteArray()), "kept in a heap block");
        AmsCommandLine back = new AmsCommandLine();
        try {
            back.read(new ByteArrayInputStream(Main.nativeRestoreCommandState()));
        } catch (Exception e) {
            c.that(false, "read " + e);
        }
        c.equal(big.url, back.url, "the large state comes back");
        c.equal(13, back.command, "with its command");
    }

    /** The transition table against its own listing. */
    private static void transitions(Check c) {
        String[] allowed = {"3489", "02369", "0349", "9", "0359", "01369", "01379", "01369", "0349", ""};
        for (int from = 0; from < 10; from++) {
            StringBuffer got = new StringBuffer();
            for (int to = 0; to < 10; to++) {
                if (MidletPeer.allowed(from, to)) {
                    got.append(to);
                }
            }
            c.equal(allowed[from], got.toString(), "transitions from " + from);
        }
        c.that(!MidletPeer.allowed(-1, 0) && !MidletPeer.allowed(0, 10), "states outside the table");
    }

    /** The answers each level offers after Yes and after No. */
    private static void offeredAnswers(Check c) {
        Object[][] table = {
            {new Integer(0x100 | 0x40 | 0x10 | 0x80 | 0x20 | 0x08), "543", "210"},
            {new Integer(0x100 | 0x80), "5", "0"},
            {new Integer(0x40 | 0x10 | 0x20), "43", "1"},
            {new Integer(0x10 | 0x08), "3", "2"},
            {new Integer(0), "", ""},
        };
        for (int i = 0; i < table.length; i++) {
            short level = (short) ((Integer) table[i][0]).intValue();
            c.equal(table[i][1], modes(PermissionQuestion.offered(level, true)), "yes answers of level " + level);
            c.equal(table[i][2], modes(PermissionQuestion.offered(level, false)), "no answers of level " + level);
        }
    }

    private static String modes(byte[] b) {
        StringBuffer s = new StringBuffer();
        for (int i = 0; i < b.length; i++) {
            s.append(b[i]);
        }
        return s.toString();
    }

    /** Main.splitList. */
    private static void splitList(Check c) {
        String[] s = Main.splitList(" a , b,c ,d", 3);
        c.that(s.length == 3 && "a".equals(s[0]) && "b".equals(s[1]) && "c".equals(s[2]), "three of four pieces");
        s = Main.splitList("x", 3);
        c.that("x".equals(s[0]) && s[1] == null && s[2] == null, "the rest stays null");
    }
}

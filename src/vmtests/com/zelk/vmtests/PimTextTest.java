/*
 * vCard and vCalendar text: the writers' exact output, the reader's accepted and refused
 * texts, items built from text, dates and RRULE texts, the value codecs, and round trips
 * through both (2.1 and 3.0 contacts, events with repeat rules, to-dos), including values
 * with line breaks and other control characters, which must stay one property.
 */
package com.zelk.vmtests;

import com.zelk.pim.PimStore;
import com.zelk.pim.PimValueCodec;
import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.util.Date;
import java.util.Enumeration;
import javax.microedition.pim.Contact;
import javax.microedition.pim.ContactList;
import javax.microedition.pim.Event;
import javax.microedition.pim.EventList;
import javax.microedition.pim.PIM;
import javax.microedition.pim.PIMException;
import javax.microedition.pim.PIMItem;
import javax.microedition.pim.RepeatRule;
import javax.microedition.pim.ToDo;
import javax.microedition.pim.ToDoList;

public final class PimTextTest implements VmTest {
    static final long T = PimListTest.T;

    public void run(Check c) throws Throwable {
        PimFixtureStore store = new PimFixtureStore();
        store.wide = true;
        PimStore old = PimStore.install(store);
        try {
            codecs(c);
            writers(c);
            readerGrammar(c);
            itemsFromText(c);
            datesAndRules(c);
            roundTrips(c);
        } finally {
            PimStore.install(old);
        }
    }

    /** Base64 and quoted-printable. */
    private static void codecs(Check c) {
        c.equal("", PimValueCodec.encodeBase64(new byte[0]), "Base64 of nothing");
        c.equal("AQI=", PimValueCodec.encodeBase64(new byte[] {1, 2}), "Base64 of two bytes");
        c.equal("//8=", PimValueCodec.encodeBase64(new byte[] {-1, -1}), "Base64 of 0xFF bytes");
        c.equal("abc", PimValueCodec.decodeBase64("YWJj"), "Base64 decoding");
        c.equal("", PimValueCodec.decodeBase64(""), "Base64 of the empty text");
        String[][] refused = {
            {"ab", "String length must be a multiple of four."},
            {"YW=j", "Illegal character ="},
            {"YW{j", "Illegal character {"},
            {"YW j", "Illegal character  "},
        };
        for (int i = 0; i < refused.length; i++) {
            final String text = refused[i][0];
            c.equal("IllegalArgumentException: " + refused[i][1], new PimAttempt() {
                void run() {
                    PimValueCodec.decodeBase64(text);
                }
            }.error(), "Base64 refusal of " + text);
        }
        String[][] qp = {
            {"a=3Db", "a=b"}, {"=0D=0A", "\r\n"}, {"=C3=A9", "\u00c3\u00a9"}, {"ab=\r\ncd", "abcd"},
            {"a=", null}, {"a=3", null}, {"=3d", null}, {"a=\rb", null}, {"", ""},
        };
        for (int i = 0; i < qp.length; i++) {
            c.equal(qp[i][1], PimValueCodec.decodeQuotedPrintable(qp[i][0]), "quoted-printable " + i);
        }
        // The writers' form: UTF-8 bytes, capitals, soft breaks, a blank never first on a line.
        String note = "a=b\r\n\u00e9";
        c.equal("a=3Db=0D=0A=C3=A9", PimValueCodec.encodeQuotedPrintable(note), "quoting a note");
        StringBuffer seventy = new StringBuffer();
        for (int i = 0; i < 70; i++) {
            seventy.append((char) ('a' + i % 26));
        }
        String q = PimValueCodec.encodeQuotedPrintable(seventy.toString());
        c.equal(65, q.indexOf("=\r\n"), "a soft break after the 65th letter");
        StringBuffer blanks = new StringBuffer("x");
        for (int i = 0; i < 80; i++) {
            blanks.append(' ');
        }
        blanks.append('y');
        q = PimValueCodec.encodeQuotedPrintable(blanks.toString());
        int brk = q.indexOf("=\r\n");
        c.that(brk > 0 && q.charAt(brk + 3) != ' ' && q.charAt(brk + 3) != '\t', "no blank after a soft break: " + q);
        c.equal(blanks.toString(), PimValueCodec.bytesAsCharset(PimValueCodec.decodeQuotedPrintable(q), null),
            "blanks across soft breaks come back");
    }

    /** Items written to text through PIM.toSerialFormat. */
    static String write(PIMItem item, String format) throws Exception {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        PIM.getInstance().toSerialFormat(item, out, "UTF-8", format);
        return new String(out.toByteArray(), "UTF-8");
    }

    /** Items read from a text. */
    static PIMItem[] read(String text) throws Exception {
        return PIM.getInstance().fromSerialFormat(new ByteArrayInputStream(text.getBytes("UTF-8")), "UTF-8");
    }

    /** The exact vCard and vCalendar text the writers give for a contact, an event and a to-do. */
    private static void writers(Check c) throws Exception {
        ContactList cl = (ContactList) PIM.getInstance().openPIMList(PIM.CONTACT_LIST, PIM.READ_WRITE);
        Contact p = cl.createContact();
        p.addStringArray(Contact.NAME, 0, new String[] {"Doe", "John", null, null, null});
        p.addString(Contact.TEL, Contact.ATTR_WORK, "555-1234");
        p.addInt(Contact.CLASS, 0, Contact.CLASS_PRIVATE);
        // getFields follows the list's field order: CLASS (102) before NAME (106) before TEL (115)
        c.equal("BEGIN: VCARD\r\nVERSION: 2.1\r\nX-ZELK-CLASS: PRIVATE\r\nN: Doe;John;;;\r\nTEL;WORK: 555-1234\r\n"
            + "END: VCARD\r\n", write(p, "VCARD/2.1"), "a 2.1 card");
        c.equal("BEGIN: VCARD\r\nVERSION: 3.0\r\nCLASS: PRIVATE\r\nN: Doe;John;;;\r\nTEL;TYPE=WORK: 555-1234\r\n"
            + "END: VCARD\r\n", write(p, "VCARD/3.0"), "a 3.0 card");
        Contact q = cl.createContact();
        q.addString(Contact.TEL, Contact.ATTR_HOME | Contact.ATTR_PREFERRED | Contact.ATTR_MOBILE, "1");
        q.addString(Contact.PHOTO_URL, 0, "http://x/p.png");
        q.addString(Contact.EMAIL, Contact.ATTR_OTHER, "a@b");
        c.equal("BEGIN: VCARD\r\nVERSION: 2.1\r\nEMAIL: a@b\r\nPHOTO;VALUE=URL: http://x/p.png\r\n"
            + "TEL;PREF;HOME;CELL: 1\r\nEND: VCARD\r\n", write(q, "VCARD/2.1"), "types in 2.1");
        c.that(write(q, "VCARD/3.0").indexOf("TEL;TYPE=PREF,HOME,CELL: 1\r\n") > 0, "types in 3.0");
        final Contact fp = p;
        c.equal("PIMException: Provided serial format is not supported", new PimAttempt() {
            void run() throws Exception {
                write(fp, "vcard/2.1");
            }
        }.error(), "the format is compared exactly");
        EventList el = (EventList) PIM.getInstance().openPIMList(PIM.EVENT_LIST, PIM.READ_WRITE);
        Event e = el.createEvent();
        e.addDate(Event.START, 0, T);
        e.addString(Event.SUMMARY, 0, "Review");
        // getFields follows the store's order: SUMMARY before START
        c.equal("BEGIN: VCALENDAR\r\nVERSION: 1.0\r\nBEGIN: VEVENT\r\nSUMMARY: Review\r\n"
            + "DTSTART: 20071119T113000Z\r\nEND: VEVENT\r\nEND: VCALENDAR\r\n", write(e, "VCALENDAR/1.0"), "an event");
        final Event fe = e;
        c.equal("PIMException: VCALENDAR version incorrect", new PimAttempt() {
            void run() throws Exception {
                write(fe, "VCARD/2.1");
            }
        }.error(), "an event as a card");
        e.addInt(Event.ALARM, 0, 900);
        c.that(write(e, "VCALENDAR/1.0").indexOf("DALARM: 20071119T111500Z\r\n") > 0, "the alarm as a time");
        ToDoList tl = (ToDoList) PIM.getInstance().openPIMList(PIM.TODO_LIST, PIM.READ_WRITE);
        ToDo t = tl.createToDo();
        t.addString(ToDo.SUMMARY, 0, "Pay rent");
        t.addInt(ToDo.PRIORITY, 0, 1);
        t.addBoolean(ToDo.COMPLETED, 0, false);
        c.equal("BEGIN: VCALENDAR\r\nVERSION: 1.0\r\nBEGIN: VTODO\r\nSUMMARY: Pay rent\r\n"
            + "STATUS: NEEDS ACTION\r\nPRIORITY: 1\r\nEND: VTODO\r\nEND: VCALENDAR\r\n", write(t, "VCALENDAR/1.0"), "a to-do");
        // Repeat rules, from the simplest to a rule with every field.
        Object[][] rules = {
            {new int[] {RepeatRule.DAILY}, null, "RRULE: D1 #0"},
            {new int[] {RepeatRule.WEEKLY, RepeatRule.INTERVAL, 2, RepeatRule.DAY_IN_WEEK,
                RepeatRule.MONDAY | RepeatRule.FRIDAY, RepeatRule.COUNT, 10}, null, "RRULE: W2 MO FR #10"},
            {new int[] {RepeatRule.MONTHLY, RepeatRule.WEEK_IN_MONTH, RepeatRule.SECONDLAST, RepeatRule.DAY_IN_WEEK,
                RepeatRule.TUESDAY}, new Long(1199059200000L), "RRULE: MP1 2- TU 20071231T000000Z"},
            {new int[] {RepeatRule.MONTHLY, RepeatRule.DAY_IN_MONTH, 15}, null, "RRULE: MD1 15 #0"},
            {new int[] {RepeatRule.YEARLY, RepeatRule.MONTH_IN_YEAR, RepeatRule.JUNE, RepeatRule.DAY_IN_MONTH, 15},
                null, "RRULE: YM1 6 #0 MD1 15 #1"},
            {new int[] {RepeatRule.WEEKLY}, null, "RRULE: W1 #0"},
            {new int[] {RepeatRule.MONTHLY, RepeatRule.WEEK_IN_MONTH, RepeatRule.FIRST | RepeatRule.THIRD,
                RepeatRule.DAY_IN_WEEK, RepeatRule.TUESDAY}, null, "RRULE: MP1 TU #0"},
            {new int[] {RepeatRule.DAILY, RepeatRule.COUNT, 5}, new Long(T), "RRULE: D1 #5"},
            {new int[] {RepeatRule.YEARLY}, null, ""},
        };
        for (int i = 0; i < rules.length; i++) {
            RepeatRule r = rule((int[]) rules[i][0], (Long) rules[i][1]);
            r.addExceptDate(T + 86400000L);
            r.addExceptDate(T + 8 * 86400000L);
            e.setRepeat(r);
            String text = write(e, "VCALENDAR/1.0");
            String expected = (String) rules[i][2];
            if (expected.length() == 0) {
                c.that(text.indexOf("RRULE") < 0 && text.indexOf("EXDATE") < 0, "an empty rule writes no lines");
            } else {
                c.that(text.indexOf(expected + "\r\nEXDATE: 20071120T113000Z;20071127T113000Z\r\n") > 0,
                    "rule " + expected + " in " + text);
            }
        }
        cl.close();
        el.close();
        tl.close();
    }

    /** A rule of frequency and (field, value) pairs, with an end date. */
    static RepeatRule rule(int[] spec, Long end) {
        RepeatRule r = new RepeatRule();
        r.setInt(RepeatRule.FREQUENCY, spec[0]);
        for (int i = 1; i + 1 < spec.length; i += 2) {
            r.setInt(spec[i], spec[i + 1]);
        }
        if (end != null) {
            r.setDate(RepeatRule.END, end.longValue());
        }
        return r;
    }

    /** How many items a text gives, or -1 when the reader refuses it ("Internal error"). */
    private static int count(String text) {
        try {
            return read(text).length;
        } catch (PIMException e) {
            return "Internal error".equals(e.getMessage()) ? -1 : -2;
        } catch (Exception e) {
            return -3;
        }
    }

    /** The accepted and refused texts of the grammar. */
    private static void readerGrammar(Check c) {
        String card = "BEGIN:VCARD\r\nVERSION:2.1\r\n";
        String end = "END:VCARD\r\n";
        Object[][] cases = {
            {"BEGIN: VCARD\r\nVERSION: 2.1\r\nFN: A\r\nEND: VCARD\r\n", new Integer(1)},
            {"begin:vcard\r\nversion:3.0\r\nfn:A\r\nend:vcard\r\n", new Integer(1)},
            {"\r\n\r\n" + card + "\r\nFN:A\r\n\r\n" + end, new Integer(1)},
            {"\n" + card + end, new Integer(-1)},
            {"FN:A\r\n" + card + end, new Integer(-1)},
            {card + "TEL;HOME:+1 (555) 123-4567\r\n" + end, new Integer(1)},
            {card + "TEL:555.1234\r\n" + end, new Integer(-1)},
            {card + "X-CUSTOM:anything\r\n more\r\nFN:A\r\n" + end, new Integer(1)},
            {card + "TEL :123\r\n" + end, new Integer(1)},
            {card + "NOTE;LANGUAGE=en:x\r\n" + end, new Integer(-1)},
            {card + "NOTE;X-FOO=1:x\r\n" + end, new Integer(1)},
            {card + "NOTE:a\rb\r\n" + end, new Integer(-1)},
            {"BEGIN:VCARD\r\nVERSION:4.0\r\nFN:A\r\n" + end, new Integer(-1)},
            {"BEGIN:VCARD\r\nFN:A\r\n" + end, new Integer(-1)},
            {"BEGIN:VCALENDAR\r\nVERSION:1.0\r\nEND:VCALENDAR\r\n", new Integer(-1)},
            {"BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nSUMMARY:x\r\n", new Integer(0)},
            {"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nSUMMARY:x\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n", new Integer(-1)},
            {"BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nSUMMARY:x\r\nEND:VEVENT\r\nBEGIN:VTODO\r\n"
                + "SUMMARY:y\r\nEND:VTODO\r\nEND:VCALENDAR\r\n", new Integer(2)},
            {"BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nRRULE:Q1 #0\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n", new Integer(0)},
            {"BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VTODO\r\nPRIORITY:high\r\nEND:VTODO\r\nEND:VCALENDAR\r\n", new Integer(0)},
            {"", new Integer(-1)},
            {"BEGIN:", new Integer(-1)},
        };
        for (int i = 0; i < cases.length; i++) {
            c.equal(((Integer) cases[i][1]).intValue(), count((String) cases[i][0]), "reader case " + i);
        }
    }

    /** Fields built from text. */
    private static void itemsFromText(Check c) throws Exception {
        String card = "BEGIN:VCARD\r\nVERSION:2.1\r\n";
        Contact p = (Contact) read(card + "N:Doe\r\nNOTE:abc\r\n def\r\nTEL;CELL;PREF:555\r\nTEL;VOICE:556\r\n"
            + "TEL;X-ZELK-ASST:557\r\nX-ZELK-CLASS:PRIVATE\r\nNICKNAME:a,b\r\nEMAIL;TYPE=HOME:e@x\r\n"
            + "ADR;WORK:;;1 Main St;Town;Region;12345;Country\r\nUID:2a\r\nEND:VCARD\r\n")[0];
        String[] n = p.getStringArray(Contact.NAME, 0);
        c.that("Doe".equals(n[0]) && n[1] == null && n[4] == null, "N:Doe fills the family name only");
        c.equal("abcdef", p.getString(Contact.NOTE, 0), "a folded value");
        c.equal(Contact.ATTR_MOBILE | Contact.ATTR_PREFERRED, p.getAttributes(Contact.TEL, 0), "TEL;CELL;PREF");
        c.equal(0, p.getAttributes(Contact.TEL, 1), "TEL;VOICE has no attribute");
        c.equal(Contact.ATTR_ASST, p.getAttributes(Contact.TEL, 2), "TEL;X-ZELK-ASST");
        c.equal(Contact.CLASS_PRIVATE, p.getInt(Contact.CLASS, 0), "X-ZELK-CLASS in 2.1");
        c.equal("a,b", p.getString(Contact.NICKNAME, 0), "one nickname in 2.1");
        c.equal(0, p.getAttributes(Contact.EMAIL, 0), "an explicit TYPE of a 2.1 EMAIL is not recorded");
        String[] a = p.getStringArray(Contact.ADDR, 0);
        c.that("".equals(a[0]) && "1 Main St".equals(a[2]) && "Country".equals(a[6]), "the native ADR form");
        c.equal(Contact.ATTR_WORK, p.getAttributes(Contact.ADDR, 0), "ADR;WORK");
        c.that(p.getPIMList() == null, "items from text belong to no list");
        c.equal(0, count(card + "CLASS:PRIVATE\r\nEND:VCARD\r\n"), "CLASS in a 2.1 card drops it");
        Contact v3 = (Contact) read("BEGIN:VCARD\r\nVERSION:3.0\r\nCLASS:PUBLIC\r\nNICKNAME:a,b\r\n"
            + "TEL;TYPE=HOME:1\r\nN:Doe;John;;;\r\nEND:VCARD\r\n")[0];
        c.equal(Contact.CLASS_PUBLIC, v3.getInt(Contact.CLASS, 0), "CLASS in 3.0");
        c.equal(2, v3.countValues(Contact.NICKNAME), "two nicknames in 3.0");
        c.equal(Contact.ATTR_HOME, v3.getAttributes(Contact.TEL, 0), "TYPE=HOME in 3.0");
        c.equal("", v3.getStringArray(Contact.NAME, 0)[2], "empty name elements are empty strings");
        Contact photo = (Contact) read(card + "PHOTO;ENCODING=BASE64:QUJD\r\nNOTE;ENCODING=BASE64:QUJD\r\n"
            + "PHOTO;VALUE=URL:http://h/p\r\nEND:VCARD\r\n")[0];
        c.equal("QUJD", new String(photo.getBinary(Contact.PHOTO, 0)), "PHOTO keeps its Base64 text");
        c.equal("ABC", photo.getString(Contact.NOTE, 0), "NOTE is decoded");
        c.equal("http://h/p", photo.getString(Contact.PHOTO_URL, 0), "PHOTO;VALUE=URL");
        String cal = "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\n";
        String calEnd = "END:VEVENT\r\nEND:VCALENDAR\r\n";
        String[][] alarms = {
            {"DTSTART:20071119T113000Z\r\nDALARM:20071119T111500Z\r\n", "900"},
            {"DALARM:20071119T111500Z;PT5M;2;Wake up\r\nDTSTART:20071119T113000Z\r\n", "900"},
            {"DTSTART:20071119T113000Z\r\nDALARM:20071119T113000Z\r\n", "0"},
            {"DALARM:20071119T113000Z\r\nDTSTART:20071119T113000Z\r\n", "none"},
        };
        for (int i = 0; i < alarms.length; i++) {
            Event e = (Event) read(cal + alarms[i][0] + calEnd)[0];
            String got = e.countValues(Event.ALARM) == 0 ? "none" : Integer.toString(e.getInt(Event.ALARM, 0));
            c.equal(alarms[i][1], got, "alarm case " + i);
        }
        String todo = "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VTODO\r\n";
        String todoEnd = "END:VTODO\r\nEND:VCALENDAR\r\n";
        ToDo done = (ToDo) read(todo + "STATUS:COMPLETED\r\nLAST-MODIFIED:soon\r\n" + todoEnd)[0];
        c.that(done.getBoolean(ToDo.COMPLETED, 0), "STATUS:COMPLETED");
        ToDo open = (ToDo) read(todo + "STATUS:NEEDS ACTION\r\n" + todoEnd)[0];
        c.that(!open.getBoolean(ToDo.COMPLETED, 0), "STATUS:NEEDS ACTION");
    }

    /** Date texts and RRULE texts. */
    private static void datesAndRules(Check c) throws Exception {
        String cal = "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\n";
        String calEnd = "END:VEVENT\r\nEND:VCALENDAR\r\n";
        Object[][] dates = {
            {"20071119T113000Z", new Long(T)}, {"20071119X113000Z", new Long(T)},
            {"20071319T000000Z", null}, {"2007111", null},
        };
        for (int i = 0; i < dates.length; i++) {
            Event e = (Event) read(cal + "DTSTART:" + dates[i][0] + "\r\n" + calEnd)[0];
            Long got = e.countValues(Event.START) == 0 ? null : new Long(e.getDate(Event.START, 0));
            c.equal(dates[i][1], got, "date text " + dates[i][0]);
        }
        long local = ((Event) read(cal + "DTSTART:20071119T113000\r\n" + calEnd)[0]).getDate(Event.START, 0);
        java.util.Calendar k = java.util.Calendar.getInstance();
        k.setTime(new Date(local));
        c.equal(11, k.get(java.util.Calendar.HOUR_OF_DAY), "a date-time without Z is local");
        long midnight = ((Event) read(cal + "DTSTART:2007-11-19\r\n" + calEnd)[0]).getDate(Event.START, 0);
        k.setTime(new Date(midnight));
        c.that(k.get(java.util.Calendar.HOUR_OF_DAY) == 0 && k.get(java.util.Calendar.DAY_OF_MONTH) == 19,
            "a plain date is local midnight");
        Object[][] rules = {
            {"D1 #0", new int[] {RepeatRule.FREQUENCY, RepeatRule.DAILY, RepeatRule.INTERVAL, 1}},
            {"W2 MO WE FR #10", new int[] {RepeatRule.FREQUENCY, RepeatRule.WEEKLY, RepeatRule.INTERVAL, 2,
                RepeatRule.DAY_IN_WEEK, RepeatRule.MONDAY | RepeatRule.WEDNESDAY | RepeatRule.FRIDAY,
                RepeatRule.COUNT, 10}},
            {"MP1 2- TU 20071231T000000Z", new int[] {RepeatRule.FREQUENCY, RepeatRule.MONTHLY,
                RepeatRule.WEEK_IN_MONTH, RepeatRule.SECONDLAST, RepeatRule.DAY_IN_WEEK, RepeatRule.TUESDAY}},
            {"MD1 15 #0", new int[] {RepeatRule.FREQUENCY, RepeatRule.MONTHLY, RepeatRule.DAY_IN_MONTH, 15}},
            {"YM1 6 #0 MD1 15 #1", new int[] {RepeatRule.FREQUENCY, RepeatRule.YEARLY, RepeatRule.MONTH_IN_YEAR,
                RepeatRule.JUNE, RepeatRule.COUNT, 1}},
            {"D", new int[] {RepeatRule.FREQUENCY, RepeatRule.DAILY}},
        };
        for (int i = 0; i < rules.length; i++) {
            Event e = (Event) read(cal + "RRULE:" + rules[i][0] + "\r\n" + calEnd)[0];
            RepeatRule r = e.getRepeat();
            int[] want = (int[]) rules[i][1];
            boolean ok = r != null;
            for (int k2 = 0; ok && k2 < want.length; k2 += 2) {
                ok = r.getInt(want[k2]) == want[k2 + 1];
            }
            c.that(ok, "RRULE " + rules[i][0]);
        }
        RepeatRule end = ((Event) read(cal + "RRULE:MP1 2- TU 20071231T000000Z\r\n" + calEnd)[0]).getRepeat();
        c.equal(1199059200000L, end.getDate(RepeatRule.END), "the RRULE end");
        String[] refused = {"D1 X #0", "Q1 #0", "d1 #0"};
        for (int i = 0; i < refused.length; i++) {
            c.equal(0, count(cal + "RRULE:" + refused[i] + "\r\n" + calEnd), "RRULE " + refused[i] + " drops the event");
        }
    }

    /** Write then read: equal contacts, events with rules, to-dos; line breaks stay in their value. */
    private static void roundTrips(Check c) throws Exception {
        ContactList cl = (ContactList) PIM.getInstance().openPIMList(PIM.CONTACT_LIST, PIM.READ_WRITE);
        String[] formats = {"VCARD/2.1", "VCARD/3.0"};
        String[] notes = {"two\r\nlines", "line\nfeed", "tab\there", "=3D and \u00e9\u20ac", "trail\t", "bell\u0007"};
        for (int f = 0; f < formats.length; f++) {
            for (int i = 0; i < notes.length; i++) {
                Contact p = cl.createContact();
                p.addString(Contact.FORMATTED_NAME, 0, "Ann\r\nUID:7");
                p.addString(Contact.NOTE, 0, notes[i]);
                p.addString(Contact.TEL, Contact.ATTR_HOME | Contact.ATTR_MOBILE, "+1 (555) 0100");
                p.addStringArray(Contact.NAME, 0, new String[] {"Doe", "Ann\nB", "", null, "Jr"});
                p.addDate(Contact.BIRTHDAY, 0, T);
                PIMItem[] back = read(write(p, formats[f]));
                c.equal(1, back.length, formats[f] + " one contact for note " + i);
                if (back.length != 1) {
                    continue;
                }
                Contact q = (Contact) back[0];
                c.equal(notes[i], q.getString(Contact.NOTE, 0),
                    formats[f] + " note " + i);
                c.equal("Ann\r\nUID:7", q.getString(Contact.FORMATTED_NAME, 0), formats[f] + " FN with a break");
                c.equal(0, q.countValues(Contact.UID), formats[f] + " no UID from a value");
                c.equal(Contact.ATTR_HOME | Contact.ATTR_MOBILE, q.getAttributes(Contact.TEL, 0), formats[f] + " TEL");
                c.equal("Ann\nB", q.getStringArray(Contact.NAME, 0)[1], formats[f] + " a break in NAME");
                c.equal(T, q.getDate(Contact.BIRTHDAY, 0), formats[f] + " BDAY");
            }
        }
        EventList el = (EventList) PIM.getInstance().openPIMList(PIM.EVENT_LIST, PIM.READ_WRITE);
        Event e = el.createEvent();
        e.addString(Event.SUMMARY, 0, "Sum\r\nLOCATION:elsewhere");
        e.addString(Event.LOCATION, 0, "Room 1");
        e.addDate(Event.START, 0, T);
        e.addDate(Event.END, 0, T + 3600000L);
        e.addInt(Event.ALARM, 0, 600);
        e.addInt(Event.CLASS, 0, Event.CLASS_CONFIDENTIAL);
        RepeatRule r = rule(new int[] {RepeatRule.WEEKLY, RepeatRule.INTERVAL, 2, RepeatRule.DAY_IN_WEEK,
            RepeatRule.MONDAY | RepeatRule.FRIDAY, RepeatRule.COUNT, 10}, null);
        e.setRepeat(r);
        Event g = (Event) read(write(e, "VCALENDAR/1.0"))[0];
        c.equal("Sum\r\nLOCATION:elsewhere", g.getString(Event.SUMMARY, 0), "a SUMMARY with a break");
        c.equal("Room 1", g.getString(Event.LOCATION, 0), "LOCATION stays its own");
        c.equal(1, g.countValues(Event.LOCATION), "no LOCATION from a value");
        c.equal(T + 3600000L, g.getDate(Event.END, 0), "END");
        c.equal(600, g.getInt(Event.ALARM, 0), "ALARM");
        c.equal(Event.CLASS_CONFIDENTIAL, g.getInt(Event.CLASS, 0), "CLASS");
        c.that(r.equals(g.getRepeat()), "the repeat rule comes back equal");
        ToDoList tl = (ToDoList) PIM.getInstance().openPIMList(PIM.TODO_LIST, PIM.READ_WRITE);
        ToDo t = tl.createToDo();
        t.addString(ToDo.SUMMARY, 0, "Pay");
        t.addString(ToDo.NOTE, 0, "a\r\nb");
        t.addInt(ToDo.PRIORITY, 0, 3);
        t.addBoolean(ToDo.COMPLETED, 0, true);
        t.addDate(ToDo.COMPLETION_DATE, 0, T);
        t.addDate(ToDo.DUE, 0, T + 1000);
        ToDo u = (ToDo) read(write(t, "VCALENDAR/1.0"))[0];
        c.that("Pay".equals(u.getString(ToDo.SUMMARY, 0)) && "a\r\nb".equals(u.getString(ToDo.NOTE, 0))
            && u.getInt(ToDo.PRIORITY, 0) == 3 && u.getBoolean(ToDo.COMPLETED, 0)
            && u.getDate(ToDo.COMPLETION_DATE, 0) == T && u.getDate(ToDo.DUE, 0) == T + 1000, "a to-do comes back");
        cl.close();
        el.close();
        tl.close();
    }
}

/*
 * Writes one event or to-do as a vCalendar 1.0 object, and owns the UTC date and date-time
 * forms of the PIM text. Values go out as the item holds them; a value holding a line break
 * or another control character goes out quoted-printable, so that it stays one property.
 */
package com.zelk.pim;

import java.io.IOException;
import java.io.OutputStream;
import java.io.OutputStreamWriter;
import java.io.UnsupportedEncodingException;
import java.util.Calendar;
import java.util.Date;
import java.util.Enumeration;
import java.util.TimeZone;
import javax.microedition.pim.Event;
import javax.microedition.pim.RepeatRule;
import javax.microedition.pim.ToDo;

public final class VCalendarWriter {
    public static final String[] SUPPORTED_FORMATS = {"VCALENDAR/1.0"};
    /** The parameters of a value written quoted-printable. */
    static final String QUOTED = ";ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8";

    private static final String[] EVENT_NAMES = {"DALARM", "CLASS", "DTEND", "LOCATION", "DESCRIPTION",
        "LAST-MODIFIED", "DTSTART", "SUMMARY", "UID"};
    private static final String[] TODO_NAMES = {"CLASS", "STATUS", "COMPLETED", "DUE", "DESCRIPTION", "PRIORITY",
        "LAST-MODIFIED", "SUMMARY", "UID"};
    private static final int[] DAY_BITS = {RepeatRule.SUNDAY, RepeatRule.MONDAY, RepeatRule.TUESDAY,
        RepeatRule.WEDNESDAY, RepeatRule.THURSDAY, RepeatRule.FRIDAY, RepeatRule.SATURDAY};
    private static final String[] DAY_TOKENS = {"SU ", "MO ", "TU ", "WE ", "TH ", "FR ", "SA "};
    private static final int[] POSITIONS = {RepeatRule.FIRST, RepeatRule.SECOND, RepeatRule.THIRD,
        RepeatRule.FOURTH, RepeatRule.FIFTH, RepeatRule.LAST, RepeatRule.SECONDLAST, RepeatRule.THIRDLAST,
        RepeatRule.FOURTHLAST, RepeatRule.FIFTHLAST};
    private static final String[] POSITION_TOKENS = {"1+ ", "2+ ", "3+ ", "4+ ", "5+ ", "1- ", "2- ", "3- ", "4- ",
        "5- "};

    private final OutputStreamWriter out;

    /** A writer over os in the encoding enc. */
    public VCalendarWriter(OutputStream os, String enc) throws UnsupportedEncodingException {
        out = new OutputStreamWriter(os, enc);
    }

    public void beginCalendar() throws IOException {
        out.write("BEGIN: VCALENDAR\r\nVERSION: 1.0\r\n");
    }

    public void beginEvent() throws IOException {
        out.write("BEGIN: VEVENT\r\n");
    }

    public void beginToDo() throws IOException {
        out.write("BEGIN: VTODO\r\n");
    }

    public void endEvent() throws IOException {
        out.write("END: VEVENT\r\n");
    }

    public void endToDo() throws IOException {
        out.write("END: VTODO\r\n");
    }

    public void endCalendar() throws IOException {
        out.write("END: VCALENDAR\r\n");
        // the text reaches the caller's stream whole; the stream itself stays open
        out.flush();
    }

    /** The categories, separated by ";". */
    public void writeCategories(String[] categories) throws IOException {
        out.write("CATEGORIES: ");
        for (int i = 0; i < categories.length; i++) {
            if (i > 0) {
                out.write(';');
            }
            out.write(categories[i]);
        }
        out.write("\r\n");
    }

    /** One line per value of an event field. */
    public void writeEventField(int field, PIMItemImpl item) throws IOException {
        int n = item.countValues(field);
        int k = field - Event.ALARM;
        String name = k >= 0 && k < EVENT_NAMES.length ? EVENT_NAMES[k] : "";
        for (int i = 0; i < n; i++) {
            String text;
            switch (field) {
                case Event.ALARM:
                    text = formatDateTime(item.getDate(Event.START, i) - item.getInt(Event.ALARM, i) * 1000L);
                    break;
                case Event.CLASS:
                    text = classText(item.getInt(field, i));
                    break;
                case Event.END:
                case Event.REVISION:
                case Event.START:
                    text = formatDateTime(item.getDate(field, i));
                    break;
                case Event.LOCATION:
                case Event.NOTE:
                case Event.SUMMARY:
                case Event.UID:
                    text = item.getString(field, i);
                    break;
                default:
                    text = null;
                    break;
            }
            writeLine(out, name, "", text);
        }
    }

    /** One line per value of a to-do field. */
    public void writeToDoField(int field, PIMItemImpl item) throws IOException {
        int n = item.countValues(field);
        int k = field - ToDo.CLASS;
        String name = k >= 0 && k < TODO_NAMES.length ? TODO_NAMES[k] : "";
        for (int i = 0; i < n; i++) {
            String text;
            switch (field) {
                case ToDo.CLASS:
                    text = classText(item.getInt(field, i));
                    break;
                case ToDo.COMPLETED:
                    text = item.getBoolean(field, i) ? "COMPLETED" : "NEEDS ACTION";
                    break;
                case ToDo.COMPLETION_DATE:
                case ToDo.DUE:
                case ToDo.REVISION:
                    text = formatDateTime(item.getDate(field, i));
                    break;
                case ToDo.PRIORITY:
                    text = Integer.toString(item.getInt(field, i));
                    break;
                case ToDo.NOTE:
                case ToDo.SUMMARY:
                case ToDo.UID:
                    text = item.getString(field, i);
                    break;
                default:
                    text = null;
                    break;
            }
            writeLine(out, name, "", text);
        }
    }

    /**
     * Writes name, params, ": ", value and CR LF; nothing for a null value. A value with a
     * control character is written quoted-printable with its charset.
     */
    static void writeLine(OutputStreamWriter out, String name, String params, String value) throws IOException {
        if (value == null) {
            return;
        }
        out.write(name);
        if (PimValueCodec.needsQuoting(value)) {
            out.write(params);
            out.write(QUOTED);
            out.write(": ");
            out.write(PimValueCodec.encodeQuotedPrintable(value));
        } else {
            if (params.length() > 0) {
                out.write(params);
            }
            out.write(": ");
            out.write(value);
        }
        out.write("\r\n");
    }

    /** The CLASS word of a class value, null for another value. */
    static String classText(int value) {
        switch (value) {
            case 200: return "CONFIDENTIAL";
            case 201: return "PRIVATE";
            case 202: return "PUBLIC";
            default: return null;
        }
    }

    /** The RRULE line and, when there are except dates, the EXDATE line. */
    public void writeRepeatRule(RepeatRule rule) throws IOException {
        String text = repeatRuleText(rule);
        if (text.length() == 0) {
            return;
        }
        out.write(text);
        out.write("\r\n");
        Enumeration e = rule.getExceptDates();
        if (e.hasMoreElements()) {
            out.write(exceptDatesText(e));
            out.write("\r\n");
        }
    }

    /** Whether the rule lists a field. */
    private static boolean listed(RepeatRule rule, int field) {
        int[] f = rule.getFields();
        for (int i = 0; i < f.length; i++) {
            if (f[i] == field) {
                return true;
            }
        }
        return false;
    }

    /** An int field of the rule, or the default when it is not listed or empty. */
    private static int intOr(RepeatRule rule, int field, int dflt) {
        if (!listed(rule, field)) {
            return dflt;
        }
        try {
            return rule.getInt(field);
        } catch (RuntimeException e) {
            return dflt;
        }
    }

    /** The vCalendar 1.0 recurrence text of a rule ("RRULE: ..."), or "". */
    static String repeatRuleText(RepeatRule rule) {
        int frequency = rule.getInt(RepeatRule.FREQUENCY);
        int count = intOr(rule, RepeatRule.COUNT, 0);
        int interval = intOr(rule, RepeatRule.INTERVAL, 1);
        long end = 0;
        if (listed(rule, RepeatRule.END)) {
            try {
                end = rule.getDate(RepeatRule.END);
            } catch (RuntimeException e) {
                end = 0;
            }
        }
        int months = intOr(rule, RepeatRule.MONTH_IN_YEAR, 0);
        int weeks = intOr(rule, RepeatRule.WEEK_IN_MONTH, 0);
        int dayInMonth = intOr(rule, RepeatRule.DAY_IN_MONTH, 0);
        int dayInYear = intOr(rule, RepeatRule.DAY_IN_YEAR, 0);
        int days = intOr(rule, RepeatRule.DAY_IN_WEEK, 0);
        String duration = count == 0 && end != 0 ? formatDateTime(end) : "#" + count;
        StringBuffer sb = new StringBuffer();
        switch (frequency) {
            case RepeatRule.DAILY:
                sb.append('D').append(interval).append(' ').append(duration);
                break;
            case RepeatRule.WEEKLY:
                sb.append('W').append(interval).append(' ').append(dayTokens(days)).append(duration);
                break;
            case RepeatRule.MONTHLY:
                if (weeks != 0 && days != 0) {
                    sb.append("MP").append(interval).append(' ').append(positionText(weeks, days)).append(duration);
                } else if (dayInMonth != 0) {
                    sb.append("MD").append(interval).append(' ').append(dayInMonth).append(' ').append(duration);
                }
                break;
            case RepeatRule.YEARLY:
                boolean written = true;
                if (months != 0) {
                    sb.append("YM").append(interval).append(' ').append(monthTokens(months)).append(duration);
                } else if (dayInYear != 0) {
                    sb.append("YD").append(interval).append(' ').append(dayInYear).append(' ').append(duration);
                } else {
                    written = false;
                }
                if (written) {
                    if (weeks != 0 && days != 0) {
                        sb.append(' ').append("MP").append("1 ").append(positionText(weeks, days)).append("#1");
                    } else if (dayInMonth != 0) {
                        sb.append(" MD").append("1 ").append(dayInMonth).append(' ').append("#1");
                    }
                }
                break;
            default:
                break;
        }
        if (sb.length() > 0) {
            sb.insert(0, "RRULE: ");
        }
        return sb.toString();
    }

    /** The weekday tokens of a day mask, Sunday first. */
    private static String dayTokens(int days) {
        StringBuffer sb = new StringBuffer();
        for (int i = 0; i < DAY_BITS.length; i++) {
            if ((days & DAY_BITS[i]) != 0) {
                sb.append(DAY_TOKENS[i]);
            }
        }
        return sb.toString();
    }

    /** The position token of a single week bit (none for another value) and the weekday tokens. */
    private static String positionText(int weeks, int days) {
        String p = "";
        for (int i = 0; i < POSITIONS.length; i++) {
            if (weeks == POSITIONS[i]) {
                p = POSITION_TOKENS[i];
            }
        }
        return p + dayTokens(days);
    }

    /** The month number tokens of a month mask. */
    private static String monthTokens(int months) {
        StringBuffer sb = new StringBuffer();
        for (int m = 0; m < 12; m++) {
            if ((months & (RepeatRule.JANUARY << m)) != 0) {
                sb.append(m + 1).append(' ');
            }
        }
        return sb.toString();
    }

    /** "EXDATE: " and the except dates separated by ";". */
    static String exceptDatesText(Enumeration dates) {
        StringBuffer sb = new StringBuffer("EXDATE: ");
        boolean first = true;
        while (dates.hasMoreElements()) {
            if (!first) {
                sb.append(';');
            }
            first = false;
            sb.append(formatDateTime(((Date) dates.nextElement()).getTime()));
        }
        return sb.toString();
    }

    /** A UTC calendar set to a time. */
    private static Calendar utc(long time) {
        Calendar c = Calendar.getInstance(TimeZone.getTimeZone("UTC"));
        c.setTime(new Date(time));
        return c;
    }

    /** Two digits. */
    private static String two(int v) {
        return v < 10 ? "0" + v : Integer.toString(v);
    }

    /** YYYYMMDD of the UTC date. */
    public static String formatDate(long time) {
        Calendar c = utc(time);
        return Integer.toString(c.get(Calendar.YEAR)) + two(c.get(Calendar.MONTH) + 1)
            + two(c.get(Calendar.DAY_OF_MONTH));
    }

    /** YYYYMMDDTHHMMSSZ of the UTC time. */
    public static String formatDateTime(long time) {
        Calendar c = utc(time);
        return formatDate(time) + "T" + two(c.get(Calendar.HOUR_OF_DAY)) + two(c.get(Calendar.MINUTE))
            + two(c.get(Calendar.SECOND)) + "Z";
    }
}

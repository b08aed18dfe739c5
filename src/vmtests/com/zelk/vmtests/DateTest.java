/*
 * Dates in the VM: calendar fields of known instants, the leap day and the calendar
 * change-over of 1582, fields that roll over, field/time round trips over a wide range
 * (64-bit division and remainder of compiled code), custom zones and Date.toString.
 */
package com.zelk.vmtests;

import java.util.Calendar;
import java.util.Date;
import java.util.Random;
import java.util.TimeZone;

public final class DateTest implements VmTest {
    /** Known instants: time, zone, year, month, date, weekday, hour, minute, second, ms. */
    private static final Object[][] KNOWN = {
        {new Long(0L), "GMT", new int[] {1970, 0, 1, 5, 0, 0, 0, 0}},
        {new Long(-1L), "GMT", new int[] {1969, 11, 31, 4, 23, 59, 59, 999}},
        {new Long(951782400000L), "GMT", new int[] {2000, 1, 29, 3, 0, 0, 0, 0}},
        {new Long(951782400000L), "GMT-0130", new int[] {2000, 1, 28, 2, 22, 30, 0, 0}},
        {new Long(1234567890123L), "GMT+05:30", new int[] {2009, 1, 14, 7, 5, 1, 30, 123}},
        {new Long(-12219292800000L), "GMT", new int[] {1582, 9, 15, 6, 0, 0, 0, 0}},
        {new Long(-12219292800001L), "GMT", new int[] {1582, 9, 4, 5, 23, 59, 59, 999}},
        {new Long(-62135769600000L), "GMT", new int[] {1, 0, 1, 7, 0, 0, 0, 0}},
        {new Long(253402300799999L), "GMT", new int[] {9999, 11, 31, 6, 23, 59, 59, 999}},
    };
    private static final int[] FIELDS = {Calendar.YEAR, Calendar.MONTH, Calendar.DATE, Calendar.DAY_OF_WEEK,
        Calendar.HOUR_OF_DAY, Calendar.MINUTE, Calendar.SECOND, Calendar.MILLISECOND};

    /** Runs the date checks. */
    public void run(Check c) {
        knownInstants(c);
        rollOver(c);
        roundTrips(c);
        zones(c);
        c.equal("Thu Jan 01 00:00:00 GMT 1970", new Date(0).toString(), "Date.toString of time 0");
        c.equal("Tue Feb 29 00:00:00 GMT 2000", new Date(951782400000L).toString(), "Date.toString of a leap day");
        Date d = new Date(5000);
        c.that(d.equals(new Date(5000)) && !d.equals(new Date(5001)) && !d.equals(new Long(5000)), "Date.equals");
        long now = System.currentTimeMillis();
        long made = new Date().getTime();
        c.that(made >= now && made - now < 60000, "new Date() is the current time");
    }

    /** Fields of each known instant in its zone. */
    private static void knownInstants(Check c) {
        for (int i = 0; i < KNOWN.length; i++) {
            long t = ((Long) KNOWN[i][0]).longValue();
            Calendar cal = Calendar.getInstance(TimeZone.getTimeZone((String) KNOWN[i][1]));
            cal.setTime(new Date(t));
            int[] want = (int[]) KNOWN[i][2];
            for (int f = 0; f < FIELDS.length; f++) {
                c.equal(want[f], cal.get(FIELDS[f]), "field " + FIELDS[f] + " of " + t + " in " + KNOWN[i][1]);
            }
        }
    }

    /** Out-of-range fields roll over into the next month and year. */
    private static void rollOver(Check c) {
        Calendar cal = Calendar.getInstance(TimeZone.getTimeZone("GMT"));
        cal.setTime(new Date(0));
        cal.set(Calendar.YEAR, 2000);
        cal.set(Calendar.MONTH, Calendar.FEBRUARY);
        cal.set(Calendar.DATE, 29);
        c.equal(29, cal.get(Calendar.DATE), "29 February 2000 exists");
        cal.set(Calendar.DATE, 30);
        c.equal(Calendar.MARCH, cal.get(Calendar.MONTH), "30 February 2000 is in March");
        c.equal(1, cal.get(Calendar.DATE), "30 February 2000 is 1 March");
        cal.set(Calendar.MONTH, 12);
        c.equal(2001, cal.get(Calendar.YEAR), "month 12 is January of the next year");
        cal.set(Calendar.HOUR_OF_DAY, 1000);
        c.equal(2001, cal.get(Calendar.YEAR), "1000 hours stay in the year");
        c.equal(Calendar.FEBRUARY, cal.get(Calendar.MONTH), "1000 hours roll over into February");
        c.equal(11, cal.get(Calendar.DATE), "1000 hours are 41 days and 16 hours");
        c.equal(16, cal.get(Calendar.HOUR_OF_DAY), "the rolled-over hour");
        cal.set(Calendar.HOUR, 3);
        cal.set(Calendar.AM_PM, Calendar.AM);
        c.equal(3, cal.get(Calendar.HOUR_OF_DAY), "HOUR and AM_PM give the hour of the day");
    }

    /** Fields written back give the same time, over times from far past to far future. */
    private static void roundTrips(Check c) {
        Random r = new Random(7);
        Calendar from = Calendar.getInstance(TimeZone.getTimeZone("GMT+0745"));
        Calendar to = Calendar.getInstance(from.getTimeZone());
        Date d = new Date();
        int bad = 0;
        for (int i = 0; i < 300; i++) {
            long t = r.nextLong() >> (16 + i % 30);
            d.setTime(t);
            from.setTime(d);
            to.setTime(new Date(0));
            for (int f = 0; f < FIELDS.length; f++) {
                if (FIELDS[f] != Calendar.DAY_OF_WEEK) {
                    to.set(FIELDS[f], from.get(FIELDS[f]));
                }
            }
            if (to.getTime().getTime() != t || to.get(Calendar.DAY_OF_WEEK) != from.get(Calendar.DAY_OF_WEEK)) {
                bad++;
                c.that(false, "round trip of " + t);
            }
        }
        c.equal(0, bad, "300 round trips");
    }

    /** Zone names, identity and offsets. */
    private static void zones(Check c) {
        TimeZone gmt = TimeZone.getTimeZone("GMT");
        c.that(gmt == TimeZone.getTimeZone("GMT"), "GMT is one object");
        c.that(gmt == TimeZone.getTimeZone("Europe/Paris"), "an unknown zone is GMT");
        c.that(gmt == TimeZone.getTimeZone("GMT+24"), "GMT+24 is GMT");
        c.that(gmt == TimeZone.getDefault(), "the default zone is GMT");
        TimeZone a = TimeZone.getTimeZone("GMT+01:00");
        c.that(a != TimeZone.getTimeZone("GMT+01:00"), "a custom zone is new on every call");
        c.equal("GMT+05:00", TimeZone.getTimeZone("GMT+5").getID(), "GMT+5 reads back");
        c.equal(-5400000, TimeZone.getTimeZone("GMT-0130").getRawOffset(), "GMT-0130 raw offset");
        c.that(!a.useDaylightTime(), "no daylight saving");
        try {
            a.getOffset(1, 2000, 12, 1, 1, 0);
            c.that(false, "month 12 must be refused");
        } catch (IllegalArgumentException e) {
            c.equal("Illegal month 12", e.getMessage(), "the message of a bad month");
        }
        Calendar x = Calendar.getInstance();
        Calendar y = Calendar.getInstance();
        x.setTime(new Date(77));
        y.setTime(new Date(77));
        c.that(x.equals(y), "calendars of the default zone at one time are equal");
        Calendar p = Calendar.getInstance(TimeZone.getTimeZone("GMT+1"));
        Calendar q = Calendar.getInstance(TimeZone.getTimeZone("GMT+1"));
        p.setTime(new Date(77));
        q.setTime(new Date(77));
        c.that(!p.equals(q), "calendars of two custom zone objects are not equal");
        q.setTime(new Date(78));
        c.that(p.before(q) && q.after(p) && !p.after(q), "before and after");
    }
}

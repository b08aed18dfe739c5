/*
 * Date, Calendar and TimeZone of the library (compiled from its sources on the host) against
 * the JDK's GregorianCalendar, whose default change-over (Julian up to 4 October 1582,
 * Gregorian from 15 October 1582) is the library's: calendar fields over every day of six
 * centuries and over random times far into the past and future, field-to-time round trips
 * with rolled-over fields, custom zone names, and Date.toString.
 */
package com.zelk.library;

import static com.zelk.library.LibraryCopies.call;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotSame;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.text.SimpleDateFormat;
import java.util.Calendar;
import java.util.GregorianCalendar;
import java.util.Locale;
import java.util.Random;
import java.util.TimeZone;
import org.junit.jupiter.api.Test;

class DateTest {
    static final long DAY = 86400000L;
    /** Zones whose names the library and the JDK read alike (fixed offsets, no daylight saving). */
    static final String[] ZONES = {"GMT", "GMT+05:30", "GMT-08:00", "GMT+14", "GMT-0130"};
    /** The field slots the library computes. */
    static final int[] COMPUTED = {Calendar.YEAR, Calendar.MONTH, Calendar.DATE, Calendar.DAY_OF_WEEK,
        Calendar.AM_PM, Calendar.HOUR, Calendar.HOUR_OF_DAY, Calendar.MINUTE, Calendar.SECOND, Calendar.MILLISECOND};

    /** The library's fields of time t in zone id. */
    static int[] fields(long t, String id) throws Throwable {
        return (int[]) call("DateProbe", "fields", new Class<?>[] {long.class, String.class}, t, id);
    }

    /** The library's time and fields after setting (field, value) pairs on a calendar at t. */
    static long[] setFields(long t, String id, int... pairs) throws Throwable {
        return (long[]) call("DateProbe", "setFields", new Class<?>[] {long.class, String.class, int[].class}, t, id,
                pairs);
    }

    /** The JDK's calendar of zone id at time t. */
    static GregorianCalendar jdk(long t, String id) {
        GregorianCalendar g = new GregorianCalendar(TimeZone.getTimeZone(id), Locale.US);
        g.setTimeInMillis(t);
        return g;
    }

    /** The JDK's value of a field, with years before 1 AD counted astronomically (1 BC = 0). */
    static int jdkField(GregorianCalendar g, int field) {
        int v = g.get(field);
        if (field == Calendar.YEAR && g.get(Calendar.ERA) == GregorianCalendar.BC) {
            return 1 - v;
        }
        return v;
    }

    /** Compares every computed field of time t in zone id with the JDK's. */
    static void assertFieldsMatch(long t, String id) throws Throwable {
        int[] ours = fields(t, id);
        GregorianCalendar g = jdk(t, id);
        for (int f : COMPUTED) {
            if (ours[f] != jdkField(g, f)) {
                assertEquals(jdkField(g, f), ours[f], "field " + f + " of " + t + " in " + id);
            }
        }
    }

    @Test
    void everyDayOfSixCenturiesMatchesTheJdk() throws Throwable {
        long start = jdk(0, "GMT").getTimeInMillis() - 500L * 365 * DAY;
        long end = 530L * 365 * DAY;
        long ms = 0;
        for (long t = start; t < end; t += DAY) {
            ms = (ms * 7919 + 12345) % DAY;
            assertFieldsMatch(t + ms, ZONES[(int) ((t / DAY) & 3)]);
        }
    }

    @Test
    void randomTimesFarFromTheEpochMatchTheJdk() throws Throwable {
        Random r = new Random(11);
        for (int i = 0; i < 40000; i++) {
            long t = r.nextLong() >> (9 + r.nextInt(40));
            assertFieldsMatch(t, ZONES[i % ZONES.length]);
        }
        for (long t : new long[] {0, -1, 1, DAY - 1, -DAY, -DAY - 1, 951782400000L, 951868800000L}) {
            for (String z : ZONES) {
                assertFieldsMatch(t, z);
            }
        }
    }

    @Test
    void theCalendarChangeOverIsTenDaysWide() throws Throwable {
        long firstGregorian = -12219292800000L; // 15 October 1582 00:00 GMT
        int[] before = fields(firstGregorian - 1, "GMT");
        assertEquals(1582, before[Calendar.YEAR]);
        assertEquals(Calendar.OCTOBER, before[Calendar.MONTH]);
        assertEquals(4, before[Calendar.DATE]);
        assertEquals(Calendar.THURSDAY, before[Calendar.DAY_OF_WEEK]);
        int[] after = fields(firstGregorian, "GMT");
        assertEquals(15, after[Calendar.DATE]);
        assertEquals(Calendar.FRIDAY, after[Calendar.DAY_OF_WEEK]);
        // A date inside the gap is read as Gregorian and comes back in Julian form.
        long[] inGap = setFields(firstGregorian, "GMT", Calendar.DATE, 10);
        assertEquals(firstGregorian - 5 * DAY, inGap[0]);
        assertEquals(30, inGap[1 + Calendar.DATE]);
        assertEquals(Calendar.SEPTEMBER, inGap[1 + Calendar.MONTH]);
    }

    @Test
    void epochAndItsNeighbours() throws Throwable {
        int[] zero = fields(0, "GMT");
        assertEquals(1970, zero[Calendar.YEAR]);
        assertEquals(0, zero[Calendar.MONTH]);
        assertEquals(1, zero[Calendar.DATE]);
        assertEquals(5, zero[Calendar.DAY_OF_WEEK]);
        assertEquals(0, zero[Calendar.HOUR_OF_DAY]);
        int[] minus = fields(-1, "GMT");
        assertArrayEquals(new int[] {1969, 11, 31, 23, 999}, new int[] {minus[Calendar.YEAR], minus[Calendar.MONTH],
            minus[Calendar.DATE], minus[Calendar.HOUR_OF_DAY], minus[Calendar.MILLISECOND]});
        // Slots the calendar never computes stay 0.
        for (int f : new int[] {0, 3, 4, 6, 8}) {
            assertEquals(0, zero[f], "slot " + f);
        }
    }

    /** Field settings (pairs) applied to a JDK calendar at t the way the library applies them. */
    static long jdkSet(long t, String id, int... pairs) {
        GregorianCalendar g = jdk(t, id);
        for (int i = 0; i < pairs.length; i += 2) {
            g.set(pairs[i], pairs[i + 1]);
        }
        return g.getTimeInMillis();
    }

    @Test
    void settingFieldsRollsOverLikeTheJdk() throws Throwable {
        int y = Calendar.YEAR;
        int mo = Calendar.MONTH;
        int d = Calendar.DATE;
        int h = Calendar.HOUR_OF_DAY;
        int[][] cases = {
            {y, 2000, mo, 1, d, 29}, {y, 2000, mo, 1, d, 30}, {y, 1900, mo, 1, d, 29}, {y, 2001, mo, 11, d, 32},
            {y, 2004, mo, 0, d, 0}, {y, 2004, mo, 12, d, 1}, {y, 2004, mo, 13, d, 31}, {y, 2004, mo, 14, d, 1},
            {y, 2004, mo, 25, d, 3}, {y, 2004, mo, -1, d, 15}, {y, 2004, mo, -11, d, 29}, {y, 2004, mo, -13, d, 1},
            {y, 2004, mo, -30, d, 1}, {y, 1999, d, 400}, {y, 1999, d, -400}, {h, 1000}, {h, -5},
            {Calendar.MINUTE, 100000}, {Calendar.SECOND, -3000000}, {Calendar.MILLISECOND, Integer.MAX_VALUE},
            {y, 1600, mo, 1, d, 29}, {y, 2100, mo, 1, d, 29}, {y, 1583, mo, 0, d, 1}, {y, 9999, mo, 11, d, 31},
            {Calendar.HOUR, 7}, {Calendar.AM_PM, Calendar.PM}, {Calendar.HOUR, 3, Calendar.AM_PM, Calendar.PM},
        };
        long base = 1234567890123L;
        for (int[] c : cases) {
            for (String z : ZONES) {
                long[] ours = setFields(base, z, c);
                assertEquals(jdkSet(base, z, c), ours[0], "time after " + java.util.Arrays.toString(c) + " in " + z);
                GregorianCalendar g = jdk(ours[0], z);
                for (int f : COMPUTED) {
                    assertEquals(jdkField(g, f), ours[1 + f], "normalised field " + f + " of " + java.util.Arrays.toString(c));
                }
            }
        }
    }

    @Test
    void fieldsReadBackTheirTime() throws Throwable {
        Random r = new Random(5);
        for (int i = 0; i < 3000; i++) {
            long t = r.nextLong() >> 20;
            String z = ZONES[i % ZONES.length];
            int[] f = fields(t, z);
            long[] back = setFields(0, z, Calendar.YEAR, f[Calendar.YEAR], Calendar.MONTH, f[Calendar.MONTH],
                    Calendar.DATE, f[Calendar.DATE], Calendar.HOUR_OF_DAY, f[Calendar.HOUR_OF_DAY], Calendar.MINUTE,
                    f[Calendar.MINUTE], Calendar.SECOND, f[Calendar.SECOND], Calendar.MILLISECOND, f[Calendar.MILLISECOND]);
            assertEquals(t, back[0], "round trip of " + t + " in " + z);
        }
    }

    /** getID, getRawOffset and useDaylightTime of the library's zone of id. */
    static Object[] describe(String id) throws Throwable {
        return (Object[]) call("DateProbe", "describe", new Class<?>[] {String.class}, id);
    }

    @Test
    void customZoneNamesAreReadLikeTheJdk() throws Throwable {
        String[] ids = {"GMT+1", "GMT+01", "GMT+0130", "GMT+01:30", "GMT-5:00", "GMT-0130", "GMT+130", "GMT+23:59",
            "GMT-12", "GMT+5"};
        for (String id : ids) {
            Object[] ours = describe(id);
            TimeZone z = TimeZone.getTimeZone(id);
            assertEquals(z.getID(), ours[0], id);
            assertEquals(z.getRawOffset(), ours[1], id);
            assertEquals(false, ours[2], id);
            assertNotSame(call("DateProbe", "zone", new Class<?>[] {String.class}, id),
                    call("DateProbe", "zone", new Class<?>[] {String.class}, id), "a custom zone is new each time");
        }
        assertEquals(-5400000, describe("GMT-0130")[1]);
        assertEquals("GMT-01:30", describe("GMT-0130")[0]);
    }

    @Test
    void unknownAndMalformedNamesGiveTheGmtZone() throws Throwable {
        Object gmt = call("DateProbe", "zone", new Class<?>[] {String.class}, "GMT");
        assertSame(gmt, call("DateProbe", "zone", new Class<?>[] {String.class}, "GMT"));
        String[] ids = {"Europe/Paris", "UTC", "GMT+24", "GMT+1:5", "GMT*01", "GMT+", "gmt+01", "GMT+01:3", "GMT+001:30",
            "GMT++5", "GMT+-5", "GMT+1a", "GMT+123456", "GMT+01:60", "", "GMT 01", "Nowhere/Zone"};
        for (String id : ids) {
            assertSame(gmt, call("DateProbe", "zone", new Class<?>[] {String.class}, id), id);
            if (!TimeZone.getTimeZone(id).getID().equals(id) && !id.equals("UTC")) {
                assertEquals("GMT", TimeZone.getTimeZone(id).getID(), "the JDK reads " + id + " as GMT too");
            }
        }
        assertThrows(NullPointerException.class, () -> call("DateProbe", "zone", new Class<?>[] {String.class},
                (Object) null));
        Object[] d = (Object[]) call("DateProbe", "defaults", new Class<?>[0]);
        assertSame(gmt, d[0], "the default zone without the property is GMT");
        assertSame(d[1], d[2], "the available IDs are one array");
        assertArrayEquals(new String[] {"GMT"}, (String[]) d[1]);
    }

    /** getOffset of the library's GMT+2 zone. */
    static int offset(int era, int year, int month, int day, int dow, int ms) throws Throwable {
        return (Integer) call("DateProbe", "offset", new Class<?>[] {String.class, int.class, int.class, int.class,
            int.class, int.class, int.class}, "GMT+2", era, year, month, day, dow, ms);
    }

    @Test
    void getOffsetChecksItsArguments() throws Throwable {
        assertEquals(7200000, offset(1, 2001, 1, 29, 3, 0), "29 February of any year");
        assertEquals(7200000, offset(0, -50, 11, 31, 7, 86399999));
        IllegalArgumentException e = assertThrows(IllegalArgumentException.class, () -> offset(1, 2000, 12, 1, 1, 0));
        assertEquals("Illegal month 12", e.getMessage());
        assertEquals("Illegal month -1", assertThrows(IllegalArgumentException.class,
                () -> offset(1, 2000, -1, 1, 1, 0)).getMessage());
        int[][] bad = {{2, 2000, 1, 1, 1, 0}, {1, 2000, 1, 30, 1, 0}, {1, 2000, 3, 31, 1, 0}, {1, 2000, 0, 0, 1, 0},
            {1, 2000, 0, 1, 0, 0}, {1, 2000, 0, 1, 8, 0}, {1, 2000, 0, 1, 1, -1}, {1, 2000, 0, 1, 1, 86400000}};
        for (int[] b : bad) {
            IllegalArgumentException x = assertThrows(IllegalArgumentException.class,
                () -> offset(b[0], b[1], b[2], b[3], b[4], b[5]), java.util.Arrays.toString(b));
            assertNull(x.getMessage());
        }
    }

    @Test
    void dateTextMatchesTheJdkFormat() throws Throwable {
        SimpleDateFormat f = new SimpleDateFormat("EEE MMM dd HH:mm:ss 'GMT' yyyy", Locale.US);
        f.setTimeZone(TimeZone.getTimeZone("GMT"));
        assertEquals("Thu Jan 01 00:00:00 GMT 1970", call("DateProbe", "text", new Class<?>[] {long.class}, 0L));
        Random r = new Random(3);
        for (int i = 0; i < 2000; i++) {
            long t = -30610224000000L + (long) (r.nextDouble() * 2.5e14); // years 1000 to about 8900
            assertEquals(f.format(new java.util.Date(t)), call("DateProbe", "text", new Class<?>[] {long.class}, t));
        }
    }

    @Test
    void equalityOfDatesAndCalendars() throws Throwable {
        long t = 987654321012L;
        int[] d = (int[]) call("DateProbe", "dateIdentity", new Class<?>[] {long.class, long.class}, t, t);
        assertArrayEquals(new int[] {1, new java.util.Date(t).hashCode(), 0}, d);
        assertEquals(0, ((int[]) call("DateProbe", "dateIdentity", new Class<?>[] {long.class, long.class}, t, t + 1))[0]);
        Class<?>[] sig = {long.class, Object.class, long.class, Object.class};
        Object gmt = call("DateProbe", "zone", new Class<?>[] {String.class}, "GMT");
        Object one = call("DateProbe", "zone", new Class<?>[] {String.class}, "GMT+1");
        Object other = call("DateProbe", "zone", new Class<?>[] {String.class}, "GMT+1");
        boolean[] same = (boolean[]) call("DateProbe", "compare", sig, t, gmt, t, gmt);
        assertTrue(same[0], "same time, shared zone");
        assertFalse(same[1] || same[2], "neither before nor after");
        assertFalse(same[3], "a Date is not a Calendar");
        assertFalse(((boolean[]) call("DateProbe", "compare", sig, t, one, t, other))[0], "zones compare by identity");
        boolean[] earlier = (boolean[]) call("DateProbe", "compare", sig, t, gmt, t + 1, one);
        assertTrue(earlier[1] && !earlier[2] && !earlier[0]);
    }
}

/*
 * The calendar of the library: proleptic Julian up to 4 October 1582 and Gregorian from
 * 15 October 1582. Dates convert through day numbers shifted by a large positive offset, so
 * that every long time value divides without negative operands.
 */
package java.util;

class CalendarImpl extends Calendar {
    private static final long MS_PER_DAY = 86400000L;
    /** Added to a day number so that it is a positive multiple of 7 plus the weekday of day 0. */
    private static final long WEEKDAY_BASE = 0x22C9C71E49L;
    /** Added to a day number to count days from the start of the Gregorian cycle origin. */
    private static final long DAY_BASE = 0x22C9C71E45L;
    /** The last shifted day number (4 October 1582) counted in the Julian calendar. */
    private static final long LAST_JULIAN_DAY = 0x22C9C4F5D1L;
    /** Added to a day number to count Julian days from the Julian origin. */
    private static final long JULIAN_BASE = 0x22C9C68F9AL;
    /** Centuries of the Julian origin. */
    private static final int JULIAN_CENTURIES = -4090716;
    /** Centuries subtracted from the Gregorian cycle count. */
    private static final int GREGORIAN_CENTURIES = 4090801;
    /** Day count (from the field arithmetic) of 5 October 1582, the first date read as Gregorian. */
    private static final long FIRST_GREGORIAN_FIELD_DAY = 578044L;
    /** Field-arithmetic day count of 1970-01-01. */
    private static final long EPOCH_FIELD_DAY = 755993L;

    /** A calendar of the default zone at the current time. */
    CalendarImpl() {
    }

    /**
     * Sets YEAR, MONTH, DATE and DAY_OF_WEEK from the local time t and returns the
     * milliseconds into that day.
     */
    private int setDateFields(long t) {
        long days = t >= 0 ? t / MS_PER_DAY : (t + 1) / MS_PER_DAY - 1;
        int msOfDay = (int) (t - days * MS_PER_DAY);
        fields[DAY_OF_WEEK] = (int) ((days + WEEKDAY_BASE) % 7) + 1;
        long d = days + DAY_BASE;
        long dayOfCycle;
        long centuries;
        if (d <= LAST_JULIAN_DAY) {
            dayOfCycle = days + JULIAN_BASE;
            centuries = JULIAN_CENTURIES;
        } else {
            long q = 4 * d;
            centuries = q / 146097 - GREGORIAN_CENTURIES;
            dayOfCycle = (q % 146097) / 4;
        }
        long q2 = 4 * dayOfCycle + 3;
        long year = q2 / 1461;
        int dayOfYear = (int) ((q2 % 1461) / 4);
        int h = 5 * dayOfYear + 2;
        int m = h / 153;
        fields[DATE] = (h % 153) / 5 + 1;
        int month = m + 2;
        if (month >= 12) {
            month = m - 10;
            year++;
        }
        fields[YEAR] = (int) (year + 100 * centuries);
        fields[MONTH] = month;
        return msOfDay;
    }

    /** Computes the fields from time in the calendar's zone. */
    protected void computeFields() {
        TimeZone tz = getTimeZone();
        if (tz == null) {
            throw new NullPointerException();
        }
        int raw = tz.getRawOffset();
        int msOfDay = setDateFields(time + raw);
        int offset = tz.getOffset(1, fields[YEAR], fields[MONTH], fields[DATE], fields[DAY_OF_WEEK], msOfDay);
        msOfDay += offset - raw;
        if (msOfDay < 0 || msOfDay >= MS_PER_DAY) {
            msOfDay = setDateFields(time + offset);
        }
        fields[MILLISECOND] = msOfDay % 1000;
        fields[SECOND] = (msOfDay / 1000) % 60;
        fields[MINUTE] = (msOfDay / 60000) % 60;
        fields[HOUR_OF_DAY] = msOfDay / 3600000;
        fields[AM_PM] = fields[HOUR_OF_DAY] / 12;
        fields[HOUR] = fields[HOUR_OF_DAY] % 12;
    }

    /**
     * Computes time from the fields in the calendar's zone. Months outside 0..11 move the year
     * first, so any month value rolls over like the other fields; the time of day is summed in
     * 64 bits, so large hour, minute or second values roll over into the following days.
     */
    protected void computeTime() {
        long y = fields[YEAR];
        int month = fields[MONTH];
        y += month >= 0 ? month / 12 : (month + 1) / 12 - 1;
        int m = month % 12;
        if (m < 0) {
            m += 12;
        }
        if (m < 2) {
            m += 12;
            y--;
        }
        long l = ((y * 1461) >> 2) + (m * 153 - 304) / 5 + fields[DATE];
        long n = l + 36522;
        if (l >= FIRST_GREGORIAN_FIELD_DAY) {
            n -= (3 * (y / 100) - 5) >> 2;
        }
        int hour;
        if (isSet[HOUR_OF_DAY]) {
            hour = fields[HOUR_OF_DAY];
        } else if (isSet[HOUR] || isSet[AM_PM]) {
            hour = fields[AM_PM] * 12 + fields[HOUR];
        } else {
            hour = fields[HOUR_OF_DAY];
        }
        isSet[HOUR_OF_DAY] = false;
        isSet[HOUR] = false;
        isSet[AM_PM] = false;
        long ms = ((hour * 60L + fields[MINUTE]) * 60L + fields[SECOND]) * 1000L + fields[MILLISECOND];
        long local = (n - EPOCH_FIELD_DAY) * MS_PER_DAY + ms;
        int msOfDay = setDateFields(local);
        int offset = getTimeZone().getOffset(1, fields[YEAR], fields[MONTH], fields[DATE], fields[DAY_OF_WEEK],
                msOfDay);
        time = local - offset;
    }
}

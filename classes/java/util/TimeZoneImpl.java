/*
 * A zone with a fixed offset from GMT and no daylight saving: the named GMT zone and the
 * custom "GMT+hh:mm" zones.
 */
package java.util;

class TimeZoneImpl extends TimeZone {
    /** Days of each month, February as 29 (the offset is the same in every year). */
    private static final byte[] MONTH_LENGTHS = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

    /** The zone's name, or null for a custom zone (named from its offset). */
    private String id;
    private int offsetMinutes;

    /** A custom zone offsetMinutes east of GMT. */
    TimeZoneImpl(int offsetMinutes) {
        this.offsetMinutes = offsetMinutes;
    }

    /** A named zone. */
    TimeZoneImpl(String id, int offsetMinutes) {
        this.id = id;
        this.offsetMinutes = offsetMinutes;
    }

    /** The raw offset, after checking that the arguments name a real local date and time. */
    public int getOffset(int era, int year, int month, int day, int dayOfWeek, int millis) {
        if (month < 0 || month > 11) {
            throw new IllegalArgumentException("Illegal month " + month);
        }
        int monthLength = MONTH_LENGTHS[month];
        if (era < 0 || era > 1 || day < 1 || day > monthLength || dayOfWeek < 1 || dayOfWeek > 7 || millis < 0
                || millis >= 86400000 || monthLength < 28 || monthLength > 31) {
            throw new IllegalArgumentException();
        }
        return getRawOffset();
    }

    /** The offset in milliseconds. */
    public int getRawOffset() {
        return offsetMinutes * 60000;
    }

    /** Always false: these zones keep one offset all year. */
    public boolean useDaylightTime() {
        return false;
    }

    /** The name, or "GMT+hh:mm" / "GMT-hh:mm" built from the offset of a custom zone. */
    public String getID() {
        if (id != null) {
            return id;
        }
        int abs = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
        StringBuffer b = new StringBuffer(9);
        b.append("GMT").append(offsetMinutes >= 0 ? '+' : '-');
        appendTwoDigits(b, abs / 60);
        b.append(':');
        appendTwoDigits(b, abs % 60);
        return b.toString();
    }

    /** Appends v (0..99) as two digits. */
    private static void appendTwoDigits(StringBuffer b, int v) {
        b.append((char) ('0' + v / 10)).append((char) ('0' + v % 10));
    }
}

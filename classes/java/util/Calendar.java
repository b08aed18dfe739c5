/*
 * Calendar fields over a time value. A Calendar keeps either the time or the fields valid (or
 * both) and recomputes the other on demand: reads of a field make the time valid first, so a
 * field set out of its usual range rolls over into the neighbouring ones before it is read.
 * CalendarImpl supplies the arithmetic; no method locks anything.
 */
package java.util;

public abstract class Calendar {
    public static final int YEAR = 1;
    public static final int MONTH = 2;
    public static final int DATE = 5;
    public static final int DAY_OF_MONTH = 5;
    public static final int DAY_OF_WEEK = 7;
    public static final int AM_PM = 9;
    public static final int HOUR = 10;
    public static final int HOUR_OF_DAY = 11;
    public static final int MINUTE = 12;
    public static final int SECOND = 13;
    public static final int MILLISECOND = 14;

    public static final int SUNDAY = 1;
    public static final int MONDAY = 2;
    public static final int TUESDAY = 3;
    public static final int WEDNESDAY = 4;
    public static final int THURSDAY = 5;
    public static final int FRIDAY = 6;
    public static final int SATURDAY = 7;

    public static final int JANUARY = 0;
    public static final int FEBRUARY = 1;
    public static final int MARCH = 2;
    public static final int APRIL = 3;
    public static final int MAY = 4;
    public static final int JUNE = 5;
    public static final int JULY = 6;
    public static final int AUGUST = 7;
    public static final int SEPTEMBER = 8;
    public static final int OCTOBER = 9;
    public static final int NOVEMBER = 10;
    public static final int DECEMBER = 11;

    public static final int AM = 0;
    public static final int PM = 1;

    /** Number of field slots (0..14; slots 0, 3, 4, 6 and 8 are never computed). */
    private static final int FIELD_COUNT = 15;

    /** The time in milliseconds since 1970-01-01 00:00:00 GMT, when timeValid. */
    protected long time;
    /** The field values, when fieldsValid (or as set by set). */
    protected int[] fields;
    /** Which fields set has written since the time was last computed from them. */
    protected boolean[] isSet;
    /** Whether time reflects the fields. */
    private boolean timeValid;
    /** Whether the fields reflect time. */
    private boolean fieldsValid;
    private TimeZone zone;

    /** A calendar of the default zone at the current time. */
    protected Calendar() {
        fields = new int[FIELD_COUNT];
        isSet = new boolean[FIELD_COUNT];
        zone = TimeZone.getDefault();
        setTimeInMillis(System.currentTimeMillis());
    }

    /** Computes the fields from time in the calendar's zone. */
    protected abstract void computeFields();

    /** Computes time from the fields in the calendar's zone. */
    protected abstract void computeTime();

    /** The time in milliseconds, computed from the fields when they were set since. */
    protected long getTimeInMillis() {
        if (!timeValid) {
            computeTime();
            timeValid = true;
        }
        return time;
    }

    /** Sets the time in milliseconds; the fields are recomputed when next read. */
    protected void setTimeInMillis(long millis) {
        time = millis;
        timeValid = true;
        fieldsValid = false;
    }

    /** Sets the zone (null is kept); the time stays and the fields follow the new zone. */
    public void setTimeZone(TimeZone value) {
        zone = value;
        fieldsValid = false;
    }

    /** The calendar's zone. */
    public TimeZone getTimeZone() {
        return zone;
    }

    /** Whether when is a Calendar with a later time. */
    public boolean before(Object when) {
        return when instanceof Calendar && getTimeInMillis() < ((Calendar) when).getTimeInMillis();
    }

    /** Whether when is a Calendar with an earlier time. */
    public boolean after(Object when) {
        return when instanceof Calendar && getTimeInMillis() > ((Calendar) when).getTimeInMillis();
    }

    /** A calendar of the default zone at the current time. */
    public static Calendar getInstance() {
        return new CalendarImpl();
    }

    /** A calendar of the given zone at the current time. */
    public static Calendar getInstance(TimeZone zone) {
        Calendar c = new CalendarImpl();
        c.setTimeZone(zone);
        return c;
    }

    /** The calendar's time as a new Date. */
    public final Date getTime() {
        return new Date(getTimeInMillis());
    }

    /** Sets the calendar's time to the Date's; NullPointerException for null. */
    public final void setTime(Date date) {
        setTimeInMillis(date.getTime());
    }

    /** The value of a field, normalised from the time. */
    public final int get(int field) {
        getTimeInMillis();
        if (!fieldsValid) {
            computeFields();
            fieldsValid = true;
        }
        return fields[field];
    }

    /** Sets a field; the time is computed from the fields when next needed. */
    public final void set(int field, int value) {
        if (timeValid && !fieldsValid) {
            computeFields();
            fieldsValid = true;
        }
        fields[field] = value;
        isSet[field] = true;
        timeValid = false;
        fieldsValid = false;
    }

    /** This object, or a Calendar of the same time sharing an equal zone. */
    public boolean equals(Object obj) {
        if (obj == this) {
            return true;
        }
        if (!(obj instanceof Calendar)) {
            return false;
        }
        Calendar other = (Calendar) obj;
        TimeZone z = getTimeZone();
        TimeZone oz = other.getTimeZone();
        return getTimeInMillis() == other.getTimeInMillis() && (z == null ? oz == null : z.equals(oz));
    }
}

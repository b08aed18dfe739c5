/*
 * A point in time: milliseconds since 1970-01-01 00:00:00 GMT. Field arithmetic lives in
 * Calendar; a Date only holds the instant and prints itself through a Calendar of the default
 * zone.
 */
package java.util;

public class Date {
    /** Day names, four characters each (name and blank), Sunday first. */
    private static final String DAY_NAMES = "Sun Mon Tue Wed Thu Fri Sat ";
    /** Month names, four characters each (name and blank), January first. */
    private static final String MONTH_NAMES = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec ";

    private long time;

    /** The current time of the platform clock. */
    public Date() {
        this(System.currentTimeMillis());
    }

    /** The given time in milliseconds since 1970-01-01 00:00:00 GMT. */
    public Date(long date) {
        time = date;
    }

    /** The time in milliseconds since 1970-01-01 00:00:00 GMT. */
    public long getTime() {
        return time;
    }

    /** Sets the time in milliseconds since 1970-01-01 00:00:00 GMT. */
    public void setTime(long time) {
        this.time = time;
    }

    /** This object, or another Date holding the same time. */
    public boolean equals(Object obj) {
        return obj == this || obj instanceof Date && ((Date) obj).getTime() == getTime();
    }

    /** The two halves of the time combined by exclusive or. */
    public int hashCode() {
        long t = getTime();
        return (int) (t ^ (t >> 32));
    }

    /** "Thu Jan 01 00:00:00 GMT 1970": day, month, date, time, zone and year in the default zone. */
    public String toString() {
        Calendar c = Calendar.getInstance();
        c.setTime(this);
        StringBuffer b = new StringBuffer(32);
        int day = (c.get(Calendar.DAY_OF_WEEK) - 1) * 4;
        b.append(DAY_NAMES.substring(day, day + 4));
        int month = c.get(Calendar.MONTH) * 4;
        b.append(MONTH_NAMES.substring(month, month + 4));
        appendTwoDigits(b, c.get(Calendar.DATE));
        b.append(' ');
        appendTwoDigits(b, c.get(Calendar.HOUR_OF_DAY));
        b.append(':');
        appendTwoDigits(b, c.get(Calendar.MINUTE));
        b.append(':');
        appendTwoDigits(b, c.get(Calendar.SECOND));
        b.append(' ');
        b.append(c.getTimeZone().getID());
        b.append(' ');
        b.append(Math.abs(c.get(Calendar.YEAR)));
        return b.toString();
    }

    /** Appends v with a leading '0' when it is below 10. */
    private static void appendTwoDigits(StringBuffer b, int v) {
        if (v < 10) {
            b.append('0');
        }
        b.append(v);
    }
}

/*
 * How an event repeats, and the expansion of that pattern into the occurrence times inside a
 * window. The expansion walks a calendar grid (years, months, Sunday-first calendar weeks,
 * weekdays) with its own day arithmetic; occurrences are whole days from 1970-01-01 plus the
 * start's time of day.
 */
package javax.microedition.pim;

import java.util.Calendar;
import java.util.Date;
import java.util.Enumeration;
import java.util.Vector;

public class RepeatRule {
    public static final int FREQUENCY = 0;
    public static final int DAY_IN_MONTH = 1;
    public static final int DAY_IN_WEEK = 2;
    public static final int DAY_IN_YEAR = 4;
    public static final int MONTH_IN_YEAR = 8;
    public static final int WEEK_IN_MONTH = 16;
    public static final int COUNT = 32;
    public static final int END = 64;
    public static final int INTERVAL = 128;
    public static final int DAILY = 16;
    public static final int WEEKLY = 17;
    public static final int MONTHLY = 18;
    public static final int YEARLY = 19;
    public static final int FIRST = 1;
    public static final int SECOND = 2;
    public static final int THIRD = 4;
    public static final int FOURTH = 8;
    public static final int FIFTH = 16;
    public static final int LAST = 32;
    public static final int SECONDLAST = 64;
    public static final int THIRDLAST = 128;
    public static final int FOURTHLAST = 256;
    public static final int FIFTHLAST = 512;
    public static final int SATURDAY = 0x400;
    public static final int FRIDAY = 0x800;
    public static final int THURSDAY = 0x1000;
    public static final int WEDNESDAY = 0x2000;
    public static final int TUESDAY = 0x4000;
    public static final int MONDAY = 0x8000;
    public static final int SUNDAY = 0x10000;
    public static final int JANUARY = 0x20000;
    public static final int FEBRUARY = 0x40000;
    public static final int MARCH = 0x80000;
    public static final int APRIL = 0x100000;
    public static final int MAY = 0x200000;
    public static final int JUNE = 0x400000;
    public static final int JULY = 0x800000;
    public static final int AUGUST = 0x1000000;
    public static final int SEPTEMBER = 0x2000000;
    public static final int OCTOBER = 0x4000000;
    public static final int NOVEMBER = 0x8000000;
    public static final int DECEMBER = 0x10000000;

    private static final long DAY = 86400000L;
    private static final int ALL_DAYS = 0x1fc00;
    private static final int ALL_MONTHS = 0x1ffe0000;
    private static final int ALL_WEEKS = 0x3ff;
    /** The weekday bits from Sunday (1) to Saturday (7). */
    private static final int[] WEEKDAY_BITS = {SUNDAY, MONDAY, TUESDAY, WEDNESDAY, THURSDAY, FRIDAY, SATURDAY};
    /** The week bits and the week numbers they stand for (0 last, -1 second last, ...). */
    private static final int[] WEEK_BITS = {FIRST, SECOND, THIRD, FOURTH, FIFTH, LAST, SECONDLAST, THIRDLAST,
        FOURTHLAST, FIFTHLAST};
    private static final int[] WEEK_NUMBERS = {1, 2, 3, 4, 5, 0, -1, -2, -3, -4};
    private static final int[] DAYS_IN_MONTH = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

    private Vector exceptDates = new Vector(10);
    private int frequency;
    private int count;
    private int interval;
    private int monthInYear;
    private int dayInWeek;
    private int weekInMonth;
    private int dayInMonth;
    private int dayInYear;
    private boolean intervalSet;
    private long end = Long.MIN_VALUE;

    // Working state of one expansion.
    private long windowFrom;
    private long windowTo;
    private long startDate;
    private long timeOfDay;
    private int remaining;
    private Vector result;

    /** A rule with no field set. */
    public RepeatRule() {
    }

    /** Sets an int field after checking it is known, supported and valid. */
    public void setInt(int field, int value) {
        checkIntField(field);
        if (!validValue(field, value)) {
            throw new IllegalArgumentException("Invalid value");
        }
        switch (field) {
            case FREQUENCY:
                frequency = value;
                if (interval == 0) {
                    interval = 1;
                }
                break;
            case DAY_IN_MONTH:
                dayInMonth = value;
                break;
            case DAY_IN_WEEK:
                dayInWeek = value;
                break;
            case DAY_IN_YEAR:
                dayInYear = value;
                break;
            case MONTH_IN_YEAR:
                monthInYear = value;
                break;
            case WEEK_IN_MONTH:
                weekInMonth = value;
                break;
            case COUNT:
                count = value;
                break;
            default:
                interval = value;
                intervalSet = true;
                break;
        }
    }

    /** An int field; FieldEmptyException when it holds nothing. */
    public int getInt(int field) {
        checkIntField(field);
        int v = intValue(field);
        if (v == 0) {
            throw new FieldEmptyException("Not have any values");
        }
        return v;
    }

    /** Sets the end date. */
    public void setDate(int field, long value) {
        if (field != END) {
            throw new IllegalArgumentException("Invalid field");
        }
        end = value;
    }

    /** The end date; FieldEmptyException when none is set. */
    public long getDate(int field) {
        if (field != END) {
            throw new IllegalArgumentException("Invalid field data type (int)");
        }
        if (end == Long.MIN_VALUE) {
            throw new FieldEmptyException("Not have any values");
        }
        return end;
    }

    /** The fields that hold a value. */
    public int[] getFields() {
        int[] all = {FREQUENCY, COUNT, INTERVAL, MONTH_IN_YEAR, DAY_IN_WEEK, WEEK_IN_MONTH, DAY_IN_MONTH,
            DAY_IN_YEAR, END};
        int[] held = new int[all.length];
        int n = 0;
        for (int i = 0; i < all.length; i++) {
            int f = all[i];
            boolean set;
            if (f == END) {
                set = end != Long.MIN_VALUE;
            } else if (f == INTERVAL) {
                set = intervalSet && interval != 0;
            } else {
                set = intValue(f) != 0;
            }
            if (set) {
                held[n++] = f;
            }
        }
        int[] r = new int[n];
        System.arraycopy(held, 0, r, 0, n);
        return r;
    }

    /** Adds a date on which the event does not occur. */
    public void addExceptDate(long date) {
        exceptDates.addElement(new Long(date));
    }

    /** Removes the first equal except date. */
    public void removeExceptDate(long date) {
        for (int i = 0; i < exceptDates.size(); i++) {
            if (((Long) exceptDates.elementAt(i)).longValue() == date) {
                exceptDates.removeElementAt(i);
                return;
            }
        }
    }

    /** The except dates as new Date objects. */
    public Enumeration getExceptDates() {
        Vector v = new Vector(exceptDates.size());
        for (int i = 0; i < exceptDates.size(); i++) {
            v.addElement(new Date(((Long) exceptDates.elementAt(i)).longValue()));
        }
        return v.elements();
    }

    /** Whether two times fall on the same calendar day of the default time zone. */
    private static boolean compareDate(long a, long b) {
        Calendar ca = Calendar.getInstance();
        ca.setTime(new Date(a));
        Calendar cb = Calendar.getInstance();
        cb.setTime(new Date(b));
        return ca.get(Calendar.YEAR) == cb.get(Calendar.YEAR) && ca.get(Calendar.MONTH) == cb.get(Calendar.MONTH)
            && ca.get(Calendar.DAY_OF_MONTH) == cb.get(Calendar.DAY_OF_MONTH);
    }

    /** Same fields with the same values, and except dates on the same days. */
    public boolean equals(Object obj) {
        if (!(obj instanceof RepeatRule)) {
            return false;
        }
        RepeatRule o = (RepeatRule) obj;
        int[] mine = getFields();
        if (mine.length != o.getFields().length) {
            return false;
        }
        try {
            for (int i = 0; i < mine.length; i++) {
                int f = mine[i];
                if (f == END) {
                    long theirs = o.getDate(END);
                    if (theirs != end && !compareDate(end, theirs)) {
                        return false;
                    }
                } else if (o.getInt(f) != intValue(f)) {
                    return false;
                }
            }
        } catch (RuntimeException e) {
            return false;
        }
        if (exceptDates.size() != o.exceptDates.size()) {
            return false;
        }
        for (int i = 0; i < exceptDates.size(); i++) {
            long d = ((Long) exceptDates.elementAt(i)).longValue();
            boolean found = false;
            for (int j = 0; j < o.exceptDates.size() && !found; j++) {
                found = compareDate(d, ((Long) o.exceptDates.elementAt(j)).longValue());
            }
            if (!found) {
                return false;
            }
        }
        return true;
    }

    /** The occurrence dates of an event starting at startDate inside [subsetBeginning, subsetEnding]. */
    public Enumeration dates(long startDate, long subsetBeginning, long subsetEnding) {
        if (subsetBeginning > subsetEnding || startDate > subsetEnding) {
            throw new IllegalArgumentException("ending date is greater than starting date");
        }
        long to = subsetEnding;
        if (end != Long.MIN_VALUE) {
            to = Math.min(to, end);
            if (startDate > to) {
                throw new IllegalArgumentException("ending date is greater than starting date");
            }
        }
        this.startDate = startDate;
        this.windowTo = to;
        this.windowFrom = subsetBeginning < startDate ? startDate : subsetBeginning;
        this.timeOfDay = startDate - (startDate / DAY) * DAY;
        this.remaining = count;
        this.result = new Vector();
        Vector out = result;
        if ((frequency == MONTHLY || frequency == YEARLY) && (dayInMonth != 0 || dayInYear != 0)) {
            dayOfMonthDates();
        } else if (frequency == 0 || frequency == DAILY) {
            dailyDates();
        } else {
            weekGridDates();
        }
        result = null;
        return out.elements();
    }

    /** Offers one day to the result; false when the expansion is to stop. */
    private boolean emitOccurrence(long day) {
        long t = day * DAY + timeOfDay;
        if (t < startDate) {
            return true;
        }
        if (t > windowTo) {
            return false;
        }
        for (int i = 0; i < exceptDates.size(); i++) {
            if (((Long) exceptDates.elementAt(i)).longValue() == t) {
                return true;
            }
        }
        remaining--;
        if (t >= windowFrom) {
            result.addElement(new Date(t));
        }
        return remaining != 0;
    }

    /** Every interval-th day from the start. */
    private void dailyDates() {
        int step = interval == 0 ? 1 : interval;
        long day = startDate / DAY;
        while (emitOccurrence(day)) {
            day += step;
        }
    }

    /** The weekday numbers (1 Sunday .. 7 Saturday) of the rule. */
    private int[] weekdays() {
        int mask = dayInWeek == 0 ? ALL_DAYS : dayInWeek;
        int[] r = new int[7];
        int n = 0;
        for (int i = 0; i < 7; i++) {
            if ((mask & WEEKDAY_BITS[i]) != 0) {
                r[n++] = i + 1;
            }
        }
        return trim(r, n);
    }

    /** The week numbers of the rule (1..5, or 0, -1, ... counted from the month's end). */
    private int[] weeks() {
        if (frequency == WEEKLY || weekInMonth == 0) {
            int step = frequency == WEEKLY && intervalSet ? interval : 1;
            int n = 6 / step;
            int[] r = new int[n];
            for (int i = 0; i < n; i++) {
                r[i] = 1 + i * step;
            }
            return r;
        }
        int[] r = new int[WEEK_BITS.length];
        int n = 0;
        for (int i = 0; i < WEEK_BITS.length; i++) {
            if ((weekInMonth & WEEK_BITS[i]) != 0) {
                r[n++] = WEEK_NUMBERS[i];
            }
        }
        return trim(r, n);
    }

    /** The month numbers (1..12) of the rule. */
    private int[] months() {
        if (frequency == MONTHLY || monthInYear == 0) {
            int step = frequency == MONTHLY && intervalSet ? interval : 1;
            int n = 12 / step;
            int[] r = new int[n];
            for (int i = 0; i < n; i++) {
                r[i] = 1 + i * step;
            }
            return r;
        }
        int[] r = new int[12];
        int n = 0;
        for (int m = 0; m < 12; m++) {
            if ((monthInYear & (JANUARY << m)) != 0) {
                r[n++] = m + 1;
            }
        }
        return trim(r, n);
    }

    /** The weeks 1..n of a month of n weeks that the week list names, in week order. */
    private static int[] resolveWeeks(int[] list, int n) {
        Vector v = new Vector();
        for (int w = 1; w <= n; w++) {
            for (int i = 0; i < list.length; i++) {
                if (list[i] == w || n + list[i] == w) {
                    v.addElement(new Integer(w));
                }
            }
        }
        int[] r = new int[v.size()];
        for (int i = 0; i < r.length; i++) {
            r[i] = ((Integer) v.elementAt(i)).intValue();
        }
        return r;
    }

    /** The calendar year of a time in the default time zone. */
    private static int yearOf(long t) {
        Calendar c = Calendar.getInstance();
        c.setTime(new Date(t));
        return c.get(Calendar.YEAR);
    }

    /** The step between years of the expansion. */
    private int yearStep() {
        return frequency == YEARLY && intervalSet ? interval : 1;
    }

    /** The days of the week grid: months, then calendar weeks, then weekdays. */
    private void weekGridDates() {
        int[] days = weekdays();
        int[] weekList = weeks();
        int[] monthList = months();
        int lastYear = yearOf(windowTo);
        for (int y = yearOf(startDate); y <= lastYear; y += yearStep()) {
            for (int mi = 0; mi < monthList.length; mi++) {
                int m = monthList[mi];
                int first = dayOfWeek(1, m, y);
                int dim = daysInMonth(m, y);
                int[] ws = resolveWeeks(weekList, weeksInMonth(m, y));
                for (int wi = 0; wi < ws.length; wi++) {
                    int w = ws[wi];
                    for (int di = 0; di < days.length; di++) {
                        int d = days[di];
                        int day;
                        if (w == 1) {
                            if (d < first) {
                                continue;
                            }
                            day = d - first + 1;
                        } else {
                            day = (8 - first) + (w - 2) * 7 + d;
                            if (day > dim) {
                                continue;
                            }
                        }
                        if (!emitOccurrence(dayNumber(day, m, y))) {
                            return;
                        }
                    }
                }
            }
        }
    }

    /** The days given by day of month or day of year, filtered by weekday, week and month. */
    private void dayOfMonthDates() {
        int[] days = weekdays();
        int[] weekList = weeks();
        int[] monthList = months();
        int lastYear = yearOf(windowTo);
        Calendar cal = Calendar.getInstance();
        for (int y = yearOf(startDate); y <= lastYear; y += yearStep()) {
            long target = dayInYear != 0 && frequency == YEARLY ? dayNumber(1, 1, y) + dayInYear - 1 : 0;
            if (dayInMonth != 0) {
                for (int mi = 0; mi < monthList.length; mi++) {
                    long dn = dayNumber(dayInMonth, monthList[mi], y);
                    if ((dayInYear == 0 || dn == target) && !checkDay(cal, dn, days, weekList, monthList)) {
                        return;
                    }
                }
            } else if (!checkDay(cal, target, days, weekList, monthList)) {
                return;
            }
        }
    }

    /** Offers day dn when it passes the filters; false when the expansion is to stop. */
    private boolean checkDay(Calendar cal, long dn, int[] days, int[] weekList, int[] monthList) {
        cal.setTime(new Date(dn * DAY));
        int day = cal.get(Calendar.DAY_OF_MONTH);
        int month = cal.get(Calendar.MONTH) + 1;
        int year = cal.get(Calendar.YEAR);
        int week = (dayOfWeek(1, month, year) + day - 2) / 7 + 1;
        if (!contains(days, dayOfWeek(day, month, year))
            || !contains(resolveWeeks(weekList, weeksInMonth(month, year)), week)
            || !contains(monthList, month)) {
            return true;
        }
        return emitOccurrence(dn);
    }

    /** Days from 1970-01-01 to a proleptic Gregorian date. */
    private static long dayNumber(int d, int m, int y) {
        long yy = y;
        long mm = m;
        if (mm <= 2) {
            yy--;
            mm += 12;
        }
        // Days from 0000-03-01, shifted to the epoch (719469 days from there to 1970-01-01).
        long era = (yy >= 0 ? yy : yy - 399) / 400;
        long yoe = yy - era * 400;
        long doy = (153 * (mm - 3) + 2) / 5 + d - 1;
        long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + doe - 719468;
    }

    /** The weekday of a date, 1 Sunday .. 7 Saturday (Zeller's congruence). */
    private static int dayOfWeek(int d, int m, int y) {
        if (m < 3) {
            m += 12;
            y -= 1;
        }
        int r = (d + 26 * (m + 1) / 10 + 125 * y / 100 - y / 100 + y / 400 - 1) % 7;
        if (r < 0) {
            r += 7;
        }
        return r + 1;
    }

    /** The length of a month. */
    private static int daysInMonth(int m, int y) {
        if (m < 1 || m > 12) {
            throw new IllegalArgumentException("Field value is invalid");
        }
        if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) {
            return 29;
        }
        return DAYS_IN_MONTH[m - 1];
    }

    /** The Sunday-first calendar weeks a month touches. */
    private static int weeksInMonth(int m, int y) {
        return (dayOfWeek(1, m, y) + daysInMonth(m, y) - 2) / 7 + 1;
    }

    /** Whether a holds v. */
    private static boolean contains(int[] a, int v) {
        for (int i = 0; i < a.length; i++) {
            if (a[i] == v) {
                return true;
            }
        }
        return false;
    }

    /** The first n entries of a. */
    private static int[] trim(int[] a, int n) {
        int[] r = new int[n];
        System.arraycopy(a, 0, r, 0, n);
        return r;
    }

    /** The stored value of an int field. */
    private int intValue(int field) {
        switch (field) {
            case FREQUENCY: return frequency;
            case DAY_IN_MONTH: return dayInMonth;
            case DAY_IN_WEEK: return dayInWeek;
            case DAY_IN_YEAR: return dayInYear;
            case MONTH_IN_YEAR: return monthInYear;
            case WEEK_IN_MONTH: return weekInMonth;
            case COUNT: return count;
            default: return interval;
        }
    }

    /** A known int field that the default event list supports, else IllegalArgumentException. */
    private static void checkIntField(int field) {
        switch (field) {
            case FREQUENCY: case DAY_IN_MONTH: case DAY_IN_WEEK: case DAY_IN_YEAR: case MONTH_IN_YEAR:
            case WEEK_IN_MONTH: case COUNT: case INTERVAL:
                break;
            default:
                throw new IllegalArgumentException("Invalid field");
        }
        if (!com.zelk.pim.EventListImpl.isSupportedRuleField(field)) {
            throw new IllegalArgumentException("Unsupported field");
        }
    }

    /** Whether value is valid for the field. */
    private static boolean validValue(int field, int value) {
        if (value <= 0) {
            return false;
        }
        switch (field) {
            case FREQUENCY: return value >= DAILY && value <= YEARLY;
            case DAY_IN_MONTH: return value <= 31;
            case DAY_IN_YEAR: return value <= 366;
            case DAY_IN_WEEK: return (value & ~ALL_DAYS) == 0;
            case MONTH_IN_YEAR: return (value & ~ALL_MONTHS) == 0;
            case WEEK_IN_MONTH: return (value & ~ALL_WEEKS) == 0;
            default: return true;
        }
    }
}

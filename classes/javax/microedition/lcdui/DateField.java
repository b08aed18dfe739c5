/*
 * A date, a time of day, or both, held in a Calendar of the field's own time zone and
 * normalised to the parts its input mode shows. The native date control works in wall-clock
 * time written as UTC milliseconds, so the bridge sends and receives the field's wall-clock
 * time in its zone (toWallClock and fromWallClock).
 */
package javax.microedition.lcdui;

import com.zelk.midp.lcdui.DateFieldPeer;
import com.zelk.midp.lcdui.ItemPeer;
import java.util.Calendar;
import java.util.Date;
import java.util.TimeZone;

public class DateField extends Item {
    public static final int DATE = 1;
    public static final int TIME = 2;
    public static final int DATE_TIME = 3;

    /** A TIME value further ahead than this counts as no value. */
    private static final long ONE_DAY = 86400000L;

    int mode;
    boolean initialized;
    Calendar calendar;

    public DateField(String label, int mode) {
        this(label, mode, null);
    }

    public DateField(String label, int mode, TimeZone timeZone) {
        super(label);
        if (mode < DATE || mode > DATE_TIME) {
            throw new IllegalArgumentException();
        }
        this.mode = mode;
        calendar = Calendar.getInstance(timeZone != null ? timeZone : TimeZone.getDefault());
    }

    public Date getDate() {
        synchronized (Display.lcduiLock) {
            takeChosen();
            return initialized ? calendar.getTime() : null;
        }
    }

    /**
     * Takes in a value the user chose in the native control that it has not handed over yet
     * (it does so when the focus leaves it or a command is chosen). Nobody is notified: the
     * control's commit still follows, unless the control is about to go (commitUnread). True
     * when the value changed. The caller holds the lock.
     */
    private boolean takeChosen() {
        DateFieldPeer p = getDateFieldListener();
        if (p == null) {
            return false;
        }
        long wall = p.readDate(this);
        if (wall == Long.MIN_VALUE || (initialized && wall == nativeMillis())) {
            return false;
        }
        setDateImpl(fromWallClock(wall));
        return true;
    }

    boolean commitUnread() {
        return takeChosen();
    }

    public void setDate(Date date) {
        synchronized (Display.lcduiLock) {
            setDateImpl(date);
            DateFieldPeer p = getDateFieldListener();
            if (p != null) {
                p.setDate(this, calendar.getTime());
            }
        }
    }

    public void setInputMode(int mode) {
        if (mode < DATE || mode > DATE_TIME) {
            throw new IllegalArgumentException();
        }
        synchronized (Display.lcduiLock) {
            this.mode = mode;
            setDate(getDate());
            DateFieldPeer p = getDateFieldListener();
            if (p != null) {
                Date d = initialized ? getDate() : calendar.getTime();
                p.setInputMode(this, mode, d);
            }
        }
    }

    public int getInputMode() {
        return mode;
    }

    /** The user's value from the native control, then the item state notification. */
    void setDateInternal(Date date) {
        synchronized (Display.lcduiLock) {
            setDateImpl(date);
            fireItemStateChanged();
        }
    }

    /** Stores a copy of date normalised for the mode; null leaves the field without value. */
    void setDateImpl(Date date) {
        initialized = false;
        if (date == null) {
            return;
        }
        long t = date.getTime();
        calendar.setTime(new Date(t));
        if (mode == TIME) {
            initialized = t <= System.currentTimeMillis() + ONE_DAY;
            calendar.set(Calendar.YEAR, 1970);
            calendar.set(Calendar.MONTH, Calendar.JANUARY);
            calendar.set(Calendar.DATE, 1);
        } else {
            if (mode == DATE) {
                calendar.set(Calendar.HOUR_OF_DAY, 0);
                calendar.set(Calendar.MINUTE, 0);
            }
            initialized = true;
        }
        calendar.set(Calendar.SECOND, 0);
        calendar.set(Calendar.MILLISECOND, 0);
    }

    /**
     * The instant whose UTC fields are date's wall-clock fields in the field's zone: what the
     * native control, which counts in UTC, must show.
     */
    Date toWallClock(Date date) {
        Calendar zoned = Calendar.getInstance(calendar.getTimeZone());
        zoned.setTime(date);
        Calendar utc = Calendar.getInstance(TimeZone.getTimeZone("GMT"));
        copyFields(zoned, utc);
        return utc.getTime();
    }

    /** The inverse of toWallClock: the instant of the native control's wall-clock value. */
    Date fromWallClock(long wallMillis) {
        Calendar utc = Calendar.getInstance(TimeZone.getTimeZone("GMT"));
        utc.setTime(new Date(wallMillis));
        Calendar zoned = Calendar.getInstance(calendar.getTimeZone());
        copyFields(utc, zoned);
        return zoned.getTime();
    }

    /** Sets to's date and time-of-day fields to from's. */
    private static void copyFields(Calendar from, Calendar to) {
        to.set(Calendar.YEAR, from.get(Calendar.YEAR));
        to.set(Calendar.MONTH, from.get(Calendar.MONTH));
        to.set(Calendar.DATE, from.get(Calendar.DATE));
        to.set(Calendar.HOUR_OF_DAY, from.get(Calendar.HOUR_OF_DAY));
        to.set(Calendar.MINUTE, from.get(Calendar.MINUTE));
        to.set(Calendar.SECOND, from.get(Calendar.SECOND));
        to.set(Calendar.MILLISECOND, from.get(Calendar.MILLISECOND));
    }

    /** The field's value as the native control shows it: wall-clock ms, or 0 without value. */
    long nativeMillis() {
        return initialized ? toWallClock(calendar.getTime()).getTime() : 0L;
    }

    DateFieldPeer getDateFieldListener() {
        Form f = parent;
        return f == null ? null : f.getDateFieldListener();
    }

    ItemPeer getItemListener() {
        return getDateFieldListener();
    }
}

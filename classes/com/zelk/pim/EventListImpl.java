/*
 * The event list: the event fields, the event factories and removal, the repeat rule fields
 * the store supports, and the search of events in a time window with repeat rule expansion.
 */
package com.zelk.pim;

import java.util.Date;
import java.util.Enumeration;
import java.util.Vector;
import javax.microedition.pim.Event;
import javax.microedition.pim.EventList;
import javax.microedition.pim.PIM;
import javax.microedition.pim.PIMException;
import javax.microedition.pim.PIMItem;
import javax.microedition.pim.RepeatRule;
import javax.microedition.pim.UnsupportedFieldException;

public final class EventListImpl extends CalendarListImpl implements EventList {
    /** Field id (from 100), data type, label id. */
    private static final int[][] FIELDS = {
        {Event.ALARM, PIMItem.INT, 48}, {Event.CLASS, PIMItem.INT, 49}, {Event.END, PIMItem.DATE, 46},
        {Event.LOCATION, PIMItem.STRING, 43}, {Event.NOTE, PIMItem.STRING, 44},
        {Event.REVISION, PIMItem.DATE, 1}, {Event.START, PIMItem.DATE, 47},
        {Event.SUMMARY, PIMItem.STRING, 45}, {Event.UID, PIMItem.STRING, 0},
    };

    /** A closed event list of a name ("" for the default list). */
    public EventListImpl(String name) {
        super(name, PIM.EVENT_LIST, FIELDS);
    }

    /** Whether field is an event field. */
    static boolean isStandard(int field) {
        return dataType(field) >= 0;
    }

    /** The data type of an event field, -1 when it is none. */
    static int dataType(int field) {
        return dataTypeIn(FIELDS, Event.ALARM, field);
    }

    /** Whether the default event list supports a repeat rule field for some frequency. */
    public static boolean isSupportedRuleField(int field) {
        if (field == RepeatRule.FREQUENCY) {
            return true;
        }
        EventListImpl list;
        try {
            list = (EventListImpl) PIMImpl.openPIMListInternal(PIM.EVENT_LIST, PIM.READ_ONLY);
        } catch (PIMException e) {
            return false;
        }
        try {
            int[] frequencies = {RepeatRule.DAILY, RepeatRule.WEEKLY, RepeatRule.MONTHLY, RepeatRule.YEARLY};
            for (int i = 0; i < frequencies.length; i++) {
                int[] f = list.getSupportedRepeatRuleFields(frequencies[i]);
                if (f != null && ((f.length == 1 && f[0] == 0) || holds(f, field))) {
                    return true;
                }
            }
            return false;
        } finally {
            try {
                list.close();
            } catch (PIMException e) {
                // the answer stands; a list that is already closed has nothing to end
            }
        }
    }

    /** A new event. */
    public Event createEvent() {
        return new EventImpl(this);
    }

    /** A new event copied from one of this implementation, without its repeat rule. */
    public Event importEvent(Event item) {
        if (item == null) {
            throw new NullPointerException("Item is null");
        }
        EventImpl source = (EventImpl) item;
        EventImpl copy = new EventImpl(this);
        copy.importFrom(source);
        return copy;
    }

    /** Removes a committed event. */
    public void removeEvent(Event item) throws PIMException {
        checkWritable();
        checkOpen();
        removeCommitted((EventImpl) item);
    }

    /** Removal by kind, for category deletion. */
    void removeItem(PIMItemImpl item) throws PIMException {
        removeEvent((Event) item);
    }

    /** The repeat rule fields the store supports for a frequency. */
    public int[] getSupportedRepeatRuleFields(int frequency) {
        if (frequency < RepeatRule.DAILY || frequency > RepeatRule.YEARLY) {
            throw new IllegalArgumentException("Unsupported frequency: " + frequency);
        }
        return PimStore.current().supportedRepeatRuleFields(this, frequency);
    }

    /** The events that start, end or occur in [startDate, endDate], sorted by that time. */
    public Enumeration items(int searchType, long startDate, long endDate, boolean initialEventOnly)
        throws PIMException {
        if (startDate > endDate) {
            throw new IllegalArgumentException("ending date is greater than starting date");
        }
        checkReadable();
        checkOpen();
        if (searchType < STARTING || searchType > OCCURRING) {
            throw new IllegalArgumentException("Invalid search type");
        }
        Vector found = new Vector();
        Vector times = new Vector();
        for (Enumeration e = new PimItemEnumeration(this); e.hasMoreElements();) {
            EventImpl event = (EventImpl) e.nextElement();
            long t = matchTime(event, searchType, startDate, endDate, initialEventOnly);
            if (t > 0) {
                found.addElement(event);
                times.addElement(new Long(t));
            }
        }
        boolean swapped = found.size() > 1;
        while (swapped) {
            swapped = false;
            for (int i = 0; i + 1 < found.size(); i++) {
                long a = ((Long) times.elementAt(i)).longValue();
                long b = ((Long) times.elementAt(i + 1)).longValue();
                if (a > b) {
                    Object t = times.elementAt(i);
                    times.setElementAt(times.elementAt(i + 1), i);
                    times.setElementAt(t, i + 1);
                    Object f = found.elementAt(i);
                    found.setElementAt(found.elementAt(i + 1), i);
                    found.setElementAt(f, i + 1);
                    swapped = true;
                }
            }
        }
        return found.elements();
    }

    /** The time at which an event matches the window, 0 for none. */
    private static long matchTime(EventImpl event, int searchType, long from, long to, boolean initialOnly) {
        int nStart = 0;
        int nEnd = 0;
        try {
            nStart = event.countValues(Event.START);
            nEnd = event.countValues(Event.END);
        } catch (UnsupportedFieldException e) {
            // the field and those after it count as empty
        }
        long s;
        if (nStart > 0) {
            s = event.getDate(Event.START, 0);
        } else if (nEnd > 0) {
            s = event.getDate(Event.END, 0);
        } else {
            return 0;
        }
        long e = nEnd > 0 ? event.getDate(Event.END, 0) : s;
        if (s >= to) {
            return 0;
        }
        RepeatRule rule = event.getRepeat();
        if (initialOnly || rule == null) {
            return matches(searchType, s, e, from, to) ? s : 0;
        }
        long d = e - s;
        Enumeration dates;
        try {
            dates = rule.dates(s, from - d, to + d);
        } catch (IllegalArgumentException x) {
            return 0;
        }
        while (dates.hasMoreElements()) {
            long t = ((Date) dates.nextElement()).getTime();
            if (t > to) {
                return 0;
            }
            if (matches(searchType, t, t + d, from, to)) {
                return t;
            }
        }
        return 0;
    }

    /** Whether an occurrence [s, e] matches the window by the search type. */
    private static boolean matches(int searchType, long s, long e, long from, long to) {
        switch (searchType) {
            case STARTING: return from <= s && s <= to;
            case ENDING: return from <= e && e <= to;
            default: return s <= to && e >= from;
        }
    }
}

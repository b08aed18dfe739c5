/*
 * An event, with its repeat rule.
 */
package com.zelk.pim;

import java.util.Date;
import java.util.Enumeration;
import javax.microedition.pim.Event;
import javax.microedition.pim.RepeatRule;

public final class EventImpl extends PIMItemImpl implements Event {
    public RepeatRule repeat;

    /** A new event of a list (or of none). */
    public EventImpl(PimListImpl list) {
        super(list, UID, REVISION);
    }

    /** A new rule with the stored rule's fields and except dates, or null. */
    public RepeatRule getRepeat() {
        if (repeat == null) {
            return null;
        }
        RepeatRule r = new RepeatRule();
        int[] f = repeat.getFields();
        for (int i = 0; i < f.length; i++) {
            if (f[i] == RepeatRule.END) {
                r.setDate(RepeatRule.END, repeat.getDate(RepeatRule.END));
            } else {
                r.setInt(f[i], repeat.getInt(f[i]));
            }
        }
        for (Enumeration e = repeat.getExceptDates(); e.hasMoreElements();) {
            r.addExceptDate(((Date) e.nextElement()).getTime());
        }
        return r;
    }

    /** Stores the rule itself. */
    public void setRepeat(RepeatRule value) {
        repeat = value;
        modified = true;
    }
}

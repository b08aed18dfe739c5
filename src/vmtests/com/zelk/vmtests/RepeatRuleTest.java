/*
 * RepeatRule: field checks, and the expansion of rules into occurrence dates (daily with an
 * interval and with a count, weekly Mondays every other week, monthly on the 15th, yearly on
 * 15 June, except dates), and equals, against dates worked out by hand on the UTC calendar.
 */
package com.zelk.vmtests;

import com.zelk.pim.PimStore;
import java.util.Date;
import java.util.Enumeration;
import javax.microedition.pim.RepeatRule;

public final class RepeatRuleTest implements VmTest {
    private static final long DAY = 86400000L;
    /** 2007-01-01 09:00 UTC, a Monday. */
    private static final long JAN1 = 1167642000000L;

    public void run(Check c) throws Throwable {
        PimStore old = PimStore.install(new PimFixtureStore());
        try {
            fields(c);
            expansion(c);
            equality(c);
        } finally {
            PimStore.install(old);
        }
    }

    private static void fields(Check c) {
        final RepeatRule r = new RepeatRule();
        Object[][] refusals = {
            {new PimAttempt() { void run() { r.setInt(RepeatRule.DAY_IN_MONTH, 32); } },
                "IllegalArgumentException: Invalid value"},
            {new PimAttempt() { void run() { r.setInt(RepeatRule.END, 1); } }, "IllegalArgumentException: Invalid field"},
            {new PimAttempt() { void run() { r.getDate(RepeatRule.COUNT); } },
                "IllegalArgumentException: Invalid field data type (int)"},
            {new PimAttempt() { void run() { r.getInt(RepeatRule.COUNT); } },
                "FieldEmptyException: Not have any values"},
            {new PimAttempt() { void run() { r.setInt(RepeatRule.FREQUENCY, 20); } },
                "IllegalArgumentException: Invalid value"},
            {new PimAttempt() { void run() { r.setInt(RepeatRule.DAY_IN_WEEK, 0x200); } },
                "IllegalArgumentException: Invalid value"},
            {new PimAttempt() { void run() { r.setInt(3, 1); } }, "IllegalArgumentException: Invalid field"},
        };
        for (int i = 0; i < refusals.length; i++) {
            c.equal(refusals[i][1], ((PimAttempt) refusals[i][0]).error(), "rule refusal " + i);
        }
        r.setInt(RepeatRule.FREQUENCY, RepeatRule.WEEKLY);
        c.equal(1, r.getInt(RepeatRule.INTERVAL), "a frequency sets interval 1");
        c.equal(1, r.getFields().length, "but INTERVAL is not listed");
    }

    /** Days after JAN1 of the dates, as "d1,d2,...". */
    private static String days(Enumeration e, long start) {
        StringBuffer sb = new StringBuffer();
        while (e.hasMoreElements()) {
            long t = ((Date) e.nextElement()).getTime();
            if (sb.length() > 0) {
                sb.append(',');
            }
            sb.append((t - start) / DAY);
            if ((t - start) % DAY != 0) {
                sb.append("+" + (t - start) % DAY);
            }
        }
        return sb.toString();
    }

    private static void expansion(Check c) {
        // {frequency, (field, value)...}, window from, window to (days after JAN1), expected days
        Object[][] cases = {
            {new int[] {RepeatRule.DAILY, RepeatRule.INTERVAL, 3}, new int[] {4, 15}, "6,9,12,15"},
            {new int[] {RepeatRule.DAILY, RepeatRule.COUNT, 5}, new int[] {0, 30}, "0,1,2,3,4"},
            {new int[] {RepeatRule.DAILY, RepeatRule.COUNT, 5}, new int[] {5, 30}, ""},
            // Mondays of weeks 1, 3 and 5 of each month; January 2007 starts on a Monday
            {new int[] {RepeatRule.WEEKLY, RepeatRule.INTERVAL, 2, RepeatRule.DAY_IN_WEEK, RepeatRule.MONDAY},
                new int[] {0, 40}, "0,14,28"},
            {new int[] {RepeatRule.WEEKLY, RepeatRule.DAY_IN_WEEK, RepeatRule.MONDAY}, new int[] {0, 20}, "0,7,14"},
            {new int[] {RepeatRule.MONTHLY, RepeatRule.DAY_IN_MONTH, 15}, new int[] {0, 100}, "14,45,73"},
            {new int[] {RepeatRule.YEARLY, RepeatRule.MONTH_IN_YEAR, RepeatRule.JUNE, RepeatRule.DAY_IN_MONTH, 15},
                new int[] {0, 800}, "165,531"},
        };
        for (int i = 0; i < cases.length; i++) {
            RepeatRule r = PimTextTest.rule((int[]) cases[i][0], null);
            int[] w = (int[]) cases[i][1];
            c.equal(cases[i][2], days(r.dates(JAN1, JAN1 + w[0] * DAY, JAN1 + w[1] * DAY), JAN1), "expansion " + i);
        }
        RepeatRule daily = PimTextTest.rule(new int[] {RepeatRule.DAILY, RepeatRule.COUNT, 4}, null);
        daily.addExceptDate(JAN1 + DAY);
        daily.addExceptDate(JAN1 + 2 * DAY + 1000);
        c.equal("0,2,3,4", days(daily.dates(JAN1, JAN1, JAN1 + 30 * DAY), JAN1),
            "an except date removes its occurrence without using up the count; another time does not");
        RepeatRule d = PimTextTest.rule(new int[] {RepeatRule.DAILY}, null);
        c.equal("2,3", days(d.dates(JAN1, JAN1 + 2 * DAY, JAN1 + 3 * DAY), JAN1), "a first window");
        c.equal("7", days(d.dates(JAN1, JAN1 + 7 * DAY, JAN1 + 7 * DAY), JAN1), "a second window, its own dates");
        d.setDate(RepeatRule.END, JAN1 + 2 * DAY);
        c.equal("0,1,2", days(d.dates(JAN1, JAN1, JAN1 + 9 * DAY), JAN1), "the end date bounds the window");
        final RepeatRule ended = d;
        c.equal("IllegalArgumentException: ending date is greater than starting date", new PimAttempt() {
            void run() {
                ended.dates(JAN1 + 5 * DAY, JAN1, JAN1 + 9 * DAY);
            }
        }.error(), "a rule that ends before its start");
    }

    private static void equality(Check c) {
        int[] spec = {RepeatRule.WEEKLY, RepeatRule.DAY_IN_WEEK, RepeatRule.MONDAY, RepeatRule.COUNT, 3};
        RepeatRule a = PimTextTest.rule(spec, null);
        RepeatRule b = PimTextTest.rule(spec, null);
        a.addExceptDate(JAN1);
        a.addExceptDate(JAN1 + 7 * DAY);
        b.addExceptDate(JAN1 + 7 * DAY + 3600000L);
        b.addExceptDate(JAN1);
        c.that(a.equals(b), "except dates in another order and at another time of the same day");
        b.removeExceptDate(JAN1);
        b.addExceptDate(JAN1 + DAY);
        c.that(!a.equals(b), "an except date on another day");
        c.that(!a.equals(PimTextTest.rule(new int[] {RepeatRule.WEEKLY, RepeatRule.COUNT, 3}, null)), "fewer fields");
        c.that(!a.equals(null), "null");
    }
}

/*
 * The application manager's texts by number through the localized texts when they exist,
 * else in their missing form; and commands labelled with them.
 */
package com.zelk.ams;

import com.zelk.system.LocalizedStrings;
import javax.microedition.lcdui.Command;

public final class AmsText {
    /** No instances. */
    private AmsText() {
    }

    /** Text number n. */
    public static String get(int n) {
        return get(n, null);
    }

    /** Text number n with %1.. filled from args (null for none). */
    public static String get(int n, String[] args) {
        LocalizedStrings s = LocalizedStrings.getInstance();
        if (s == null) {
            return AmsTexts.text(n, args);
        }
        return s.formatText(LocalizedStrings.GROUP_AMS, n, args);
    }

    /** A command labelled with text label and long label text longLabel. */
    public static Command command(int label, int longLabel, int type, int priority) {
        return new Command(get(label), get(longLabel), type, priority);
    }
}

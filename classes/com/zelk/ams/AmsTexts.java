/*
 * The application manager's texts by number, from the localized texts: a text the wording
 * file lacks shows as "I18N:4-" and the number (the arguments then follow it after a blank
 * each, so that nothing the caller passed is lost).
 */
package com.zelk.ams;

import com.zelk.system.LocalizedStrings;

public final class AmsTexts {
    /** The category of the application manager's texts. */
    public static final int CATEGORY = 4;

    /** No instances. */
    private AmsTexts() {
    }

    /** The text with number id. */
    public static String text(int id) {
        return text(id, null);
    }

    /** The text with number id and its arguments (null for none). */
    public static String text(int id, String[] args) {
        String worded = LocalizedStrings.amsText(id, args);
        if (!worded.startsWith("I18N:")) {
            return worded;
        }
        StringBuffer b = new StringBuffer(32);
        b.append("I18N:").append(CATEGORY).append('-').append(id);
        if (args != null) {
            for (int i = 0; i < args.length; i++) {
                b.append(' ').append(args[i]);
            }
        }
        return b.toString();
    }
}

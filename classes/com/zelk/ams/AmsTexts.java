/*
 * The application manager's texts by number. The localized string table is not part of the
 * runtime yet, so every text takes its missing form, "I18N:4-" and the number, with the
 * arguments that a localized text would have placed at "%1".."%9" following it after a blank
 * each; callers already pass the numbers and arguments that the localized table will use.
 */
package com.zelk.ams;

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

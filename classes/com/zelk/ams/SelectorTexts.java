/*
 * The texts the selector shows by number: the root folder's name (application manager text
 * 260) and the names of nodes that carry "i18n-name" (selector texts). The localized string
 * table is not part of the runtime yet, so each text takes the form the table gives a missing
 * text, "I18N:" + category + "-" + number; the numbers are the ones the table will serve.
 */
package com.zelk.ams;

public final class SelectorTexts {
    /** Category of the application manager's texts. */
    public static final int AMS = 4;
    /** Category of the names of selector nodes. */
    public static final int SELECTOR = 6;
    /** The application manager's text that names the root folder. */
    public static final int ROOT_NAME = 260;

    /** No instances. */
    private SelectorTexts() {
    }

    /** The application manager's text with number id. */
    public static String amsText(int id) {
        return missing(AMS, id);
    }

    /** The selector text with number id. */
    public static String selectorText(int id) {
        return missing(SELECTOR, id);
    }

    /** The form of a text the table does not hold. */
    private static String missing(int category, int id) {
        return "I18N:" + category + "-" + id;
    }
}

/*
 * The texts the selector shows by number: the root folder's name (application manager text
 * 260) and the names of nodes that carry "i18n-name" (selector texts), from the localized
 * texts; a text the wording file lacks shows as "I18N:" + category + "-" + number.
 */
package com.zelk.ams;

import com.zelk.system.LocalizedStrings;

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
        return LocalizedStrings.amsText(id);
    }

    /** The selector text with number id. */
    public static String selectorText(int id) {
        return LocalizedStrings.selectorText(id);
    }
}

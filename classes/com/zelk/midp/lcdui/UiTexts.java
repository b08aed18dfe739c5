/*
 * The UI's localized texts by number (category 2), from the localized texts; the select and
 * done labels keep a short English label when the wording file lacks them.
 */
package com.zelk.midp.lcdui;

import com.zelk.system.LocalizedStrings;

public final class UiTexts {
    /** No instances. */
    private UiTexts() {
    }

    /** UI text n. */
    public static String text(int n) {
        String worded = LocalizedStrings.uiText(n);
        if (!worded.startsWith("I18N:")) {
            return worded;
        }
        switch (n) {
            case 5: return "Select";
            case 6: return "Done";
            default: return "I18N:2-" + n;
        }
    }
}

/*
 * The UI's localized texts by number (category 2). The localized text library is not in the
 * class library yet, so the short labels below answer until it is; this is the one call to
 * switch over.
 */
package com.zelk.midp.lcdui;

public final class UiTexts {
    /** No instances. */
    private UiTexts() {
    }

    /** UI text n. */
    public static String text(int n) {
        switch (n) {
            case 5: return "Select";
            case 6: return "Done";
            default: return "I18N:2-" + n;
        }
    }
}

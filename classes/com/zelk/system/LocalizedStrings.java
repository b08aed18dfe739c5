/*
 * The texts the system shows to the user, by group and number, from the localized resource
 * library, with the numbered arguments %1 to %9 filled in. One instance exists, made while
 * the VM starts; the user interface, the application manager and PIM reach it through the
 * static shortcuts.
 */
package com.zelk.system;

public abstract class LocalizedStrings {
    /** Group of the user-interface labels. */
    public static final int GROUP_UI = 2;
    /** Group of the application manager's texts. */
    public static final int GROUP_AMS = 4;
    /** Group of the selector's texts. */
    public static final int GROUP_SELECTOR = 6;
    /** Group of the PIM field names. */
    public static final int GROUP_PIM = 7;

    private static LocalizedStrings instance;

    /** The buffer every formatting with arguments reuses, under its own monitor. */
    private final StringBuffer formatBuffer = new StringBuffer(512);

    /** Makes this object the one instance. */
    protected LocalizedStrings() {
        instance = this;
    }

    /** The one instance, made now when no class initialiser has made it yet. */
    public static LocalizedStrings getInstance() {
        return current();
    }

    /**
     * The instance the shortcuts use. Initialisers run in class order at start, so a class
     * ahead of the concrete one may ask for a text (or a labelled Command) before it exists.
     */
    private static synchronized LocalizedStrings current() {
        if (instance == null) {
            new DeviceLocalizedStrings();
        }
        return instance;
    }

    /** The text of the resource library, or null when it has none. */
    private native String getLocalizedString(int group, int number);

    /**
     * The text (group, number) with %1 to %9 replaced by args (a missing argument gives
     * "???", %% and % before any other character give "%"); unchanged when args is null;
     * "I18N:" + group + "-" + number when there is no such text.
     */
    public String formatText(int group, int number, String[] args) {
        String text = getLocalizedString(group, number);
        if (text == null) {
            return "I18N:" + group + "-" + number;
        }
        if (args == null) {
            return text;
        }
        synchronized (formatBuffer) {
            StringBuffer b = formatBuffer;
            b.setLength(0);
            int at = 0;
            int n = text.length();
            while (true) {
                int p = text.indexOf('%', at);
                if (p < 0 || p == n - 1) {
                    b.append(text.substring(at));
                    break;
                }
                b.append(text.substring(at, p));
                char c = text.charAt(p + 1);
                at = p + 2;
                if (c >= '1' && c <= '9') {
                    int i = c - '1';
                    if (i < args.length) {
                        b.append(args[i]);
                    } else {
                        b.append("???");
                    }
                } else {
                    b.append('%');
                }
            }
            return b.toString();
        }
    }

    /** A user-interface label. */
    public static String uiText(int number) {
        return current().formatText(GROUP_UI, number, null);
    }

    /** A name of the selector. */
    public static String selectorText(int number) {
        return current().formatText(GROUP_SELECTOR, number, null);
    }

    /** A PIM field name. */
    public static String pimText(int number) {
        return current().formatText(GROUP_PIM, number, null);
    }

    /** An application-manager text with its arguments. */
    public static String amsText(int number, String[] args) {
        return current().formatText(GROUP_AMS, number, args);
    }

    /** An application-manager text without arguments. */
    public static String amsText(int number) {
        return current().formatText(GROUP_AMS, number, null);
    }

    /** An application-manager text with one argument. */
    public static String amsText(int number, String arg) {
        return current().formatText(GROUP_AMS, number, new String[] {arg});
    }

    /**
     * A Command labelled with the application manager's texts shortNumber and longNumber; equal
     * numbers fetch the text once and use it for both labels.
     */
    public static javax.microedition.lcdui.Command newCommand(int shortNumber, int longNumber, int type,
            int priority) {
        String shortLabel = amsText(shortNumber);
        String longLabel = longNumber == shortNumber ? shortLabel : amsText(longNumber);
        return new javax.microedition.lcdui.Command(shortLabel, longLabel, type, priority);
    }
}

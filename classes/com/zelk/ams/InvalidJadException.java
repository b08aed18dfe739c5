/*
 * The installer's failure: a reason code with up to two extra texts. One table gives, for
 * each reason, its English text (what the command line prints), the number of its localized
 * text and the hint that follows it; the status a failed JAR download reports comes from the
 * reason too.
 */
package com.zelk.ams;

import java.io.IOException;

import com.zelk.system.LocalizedStrings;

public class InvalidJadException extends IOException {
    /** The reason code. */
    public final int reason;
    /** The first extra text, or null. */
    public final String extraData;
    /** The second extra text, or null. */
    public final String extraData2;

    /** Hints that follow a localized text. */
    private static final int HINT_NONE = 0;
    private static final int HINT_A = 1;
    private static final int HINT_B = 2;

    /** Text numbers of the hints A and B. */
    private static final int HINT_A_TEXT = 387;
    private static final int HINT_B_TEXT = 388;

    private static final String MISSING = "A required attribute is missing";
    private static final String AUTH = "Error authenticating the application suite";
    private static final String MISMATCH = "An attribute in the JAR manifest does not match the one in the JAD";
    private static final String FORMAT = "A key or value is not in the proper format";
    private static final String CONFIRM = "Install requires user confirmation. (use -force)";

    /**
     * One row per reason: reason, localized text (-1 none), hint, English text (null: the
     * exception's message). A row whose English text ends with "it had " gets the extra text.
     */
    private static final Object[][] TABLE = {
        {new int[] {1, 72, HINT_A}, "JAD server not found"},
        {new int[] {2, 72, HINT_A}, "JAD not found"},
        {new int[] {4, 64, HINT_B}, MISSING},
        {new int[] {5, 87, HINT_B}, AUTH},
        {new int[] {8, 90, HINT_B}, AUTH},
        {new int[] {9, 90, HINT_B}, AUTH},
        {new int[] {13, 64, HINT_B}, MISSING},
        {new int[] {14, 64, HINT_B}, MISSING},
        {new int[] {15, 64, HINT_B}, MISSING},
        {new int[] {16, 74, HINT_B}, AUTH},
        {new int[] {17, 68, HINT_B}, "The application is an older version of one that is already installed"},
        {new int[] {18, 64, HINT_B}, MISSING},
        {new int[] {19, 73, HINT_A}, "JAR server not found"},
        {new int[] {20, 73, HINT_A}, "JAR not found"},
        {new int[] {21, 64, HINT_B}, MISSING},
        {new int[] {25, 67, HINT_B}, MISMATCH},
        {new int[] {26, 67, HINT_B}, MISMATCH},
        {new int[] {27, 67, HINT_B}, MISMATCH},
        {new int[] {28, 74, HINT_B}, FORMAT},
        {new int[] {29, 74, HINT_B}, FORMAT},
        {new int[] {30, 75, HINT_NONE}, "There is insuffient storage to install this suite"},
        {new int[] {31, 67, HINT_B}, "The Jar downloaded was not the size in the JAD"},
        {new int[] {32, 69, HINT_NONE}, "The application is a newer version of one that is already installed"},
        {new int[] {33, -1, HINT_A}, "Authentication required or failed"},
        {new int[] {34, 79, HINT_NONE},
            "The JAD to be installed is for an existing suite, but not from the same domain as the existing one."},
        {new int[] {35, 80, HINT_A}, "Cannot authenticate with the server, unsupported scheme"},
        {new int[] {36, 78, HINT_A}, "JAR is corrupt"},
        {new int[] {37, 77, HINT_A}, "JAD did not have the correct media type, it had "},
        {new int[] {38, 76, HINT_A}, "JAR did not have the correct media type, it had "},
        {new int[] {39, 70, HINT_NONE}, "This version of the application is already installed"},
        {new int[] {40, 81, HINT_NONE}, "Either the configuration or profile is not supported."},
        {new int[] {41, 64, HINT_B}, MISSING},
        {new int[] {42, 64, HINT_B}, MISSING},
        {new int[] {43, -1, HINT_B}, "Missing JAD file URL."},
        {new int[] {44, 91, HINT_NONE}, CONFIRM},
        {new int[] {45, 125, HINT_A}, "Unsupported content encoding."},
        {new int[] {48, 83, HINT_NONE}, null},
        {new int[] {49, 74, HINT_B}, null},
        {new int[] {50, 84, HINT_B}, null},
        {new int[] {51, 74, HINT_B}, null},
        {new int[] {52, 143, HINT_A}, null},
        {new int[] {53, 67, HINT_B}, MISMATCH},
        {new int[] {56, 89, HINT_B}, null},
        {new int[] {58, 86, HINT_A}, null},
        {new int[] {59, 71, HINT_B}, "The application is not signed, so cannot replace the currently installed suite"},
        {new int[] {60, 91, HINT_NONE}, CONFIRM},
        {new int[] {61, 265, HINT_NONE}, null},
        {new int[] {66, 308, HINT_NONE}, null},
        {new int[] {74, 58, HINT_NONE}, null},
        {new int[] {76, 404, HINT_NONE}, "Local JAD file is not found"},
        {new int[] {77, 405, HINT_NONE}, "Local JAR file is not found"},
        {new int[] {78, 74, HINT_B}, "MIDlet-Install-Notify too long"},
        {new int[] {79, 74, HINT_B}, "MIDlet-Delete-Notify too long"},
        {new int[] {80, 64, HINT_B}, MISSING},
        {new int[] {89, 616, HINT_A}, "HTTP error"},
        {new int[] {90, 615, HINT_A}, "HTTP 403 Forbidden"},
        {new int[] {92, -1, HINT_A}, "Loss of service"},
        {new int[] {98, 81, HINT_B}, null},
        {new int[] {100, 640, HINT_B}, "There is insuffient storage to download this suite"},
    };

    /** A failure with no extra text. */
    public InvalidJadException(int reason) {
        this(reason, null, null);
    }

    /** A failure with one extra text. */
    public InvalidJadException(int reason, String extraData) {
        this(reason, extraData, null);
    }

    /** A failure with two extra texts. */
    public InvalidJadException(int reason, String extraData, String extraData2) {
        super("Reason = " + reason);
        this.reason = reason;
        this.extraData = extraData;
        this.extraData2 = extraData2;
    }

    /** The table row of a reason, or null. */
    private static Object[] row(int reason) {
        for (int i = 0; i < TABLE.length; i++) {
            if (((int[]) TABLE[i][0])[0] == reason) {
                return TABLE[i];
            }
        }
        return null;
    }

    /** The English text of the reason; the exception's message when it has none. */
    public String englishMessage() {
        Object[] r = row(reason);
        if (r == null || r[1] == null) {
            return getMessage();
        }
        String text = (String) r[1];
        if (text.endsWith("it had ")) {
            return text + extraData;
        }
        return text;
    }

    /**
     * The localized text of the reason with {arg1, arg2, extraData, extraData2}, " - " and
     * the reason when withReason, then the hint; the exception's message without a text.
     */
    public String userMessage(String arg1, String arg2, boolean withReason) {
        Object[] r = row(reason);
        int[] nums = r == null ? null : (int[]) r[0];
        if (nums == null || nums[1] < 0) {
            return getMessage();
        }
        int text = nums[1];
        if (reason == 100 && arg1 != null) {
            text = 639;
        }
        StringBuffer b = new StringBuffer(LocalizedStrings.amsText(text,
            new String[] {arg1, arg2, extraData, extraData2}));
        if (withReason) {
            b.append(" - ").append(reason);
        }
        if (nums[2] == HINT_A) {
            b.append('\n').append(LocalizedStrings.amsText(HINT_A_TEXT));
        } else if (nums[2] == HINT_B) {
            b.append('\n').append(LocalizedStrings.amsText(HINT_B_TEXT));
        }
        return b.toString();
    }

    /**
     * What the command line prints for this failure: the English text where the reason has
     * one, else the localized text about the suite name and URL with its hint on the same
     * line; the exception's own message when neither exists. The caller adds the number.
     */
    public String commandLineMessage(String name, String url) {
        Object[] r = row(reason);
        if (r != null && r[1] != null) {
            return englishMessage();
        }
        String text = userMessage(name, url, false);
        if (text.startsWith("I18N:") || text.indexOf("\nI18N:") >= 0) {
            return getMessage();
        }
        return text.replace('\n', ' ');
    }

    /**
     * The status a failed JAR download reports, as {Integer status, String extra}; status 0
     * means no report.
     */
    public Object[] statusReport() {
        int status = 0;
        String extra = null;
        switch (reason) {
            case 19:
            case 20:
            case 38:
                status = 7;
                break;
            case 31:
                status = 4;
                break;
            case 89:
                status = 13;
                extra = extraData;
                break;
            case 90:
                status = 14;
                break;
            default:
                break;
        }
        return new Object[] {new Integer(status), extra};
    }
}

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

    /**
     * The reasons; the table below gives each its texts. The warnings (OLD_VERSION,
     * NEW_VERSION, SUITE_NOT_FROM_SAME_SITE, ALREADY_INSTALLED, CONFIRM_INSTALL,
     * CONFIRM_PERMISSIONS) stop an install for the caller to decide, and "-force" accepts them.
     */
    public static final int JAD_SERVER_NOT_FOUND = 1;
    public static final int JAD_NOT_FOUND = 2;
    public static final int MISSING_PROVIDER_CERT = 4;
    public static final int CORRUPT_PROVIDER_CERT = 5;
    public static final int CORRUPT_SIGNATURE = 8;
    public static final int INVALID_SIGNATURE = 9;
    public static final int MISSING_SUITE_NAME = 13;
    public static final int MISSING_VENDOR = 14;
    public static final int MISSING_VERSION = 15;
    public static final int INVALID_VERSION = 16;
    public static final int OLD_VERSION = 17;
    public static final int MISSING_JAR_URL = 18;
    public static final int JAR_SERVER_NOT_FOUND = 19;
    public static final int JAR_NOT_FOUND = 20;
    public static final int MISSING_JAR_SIZE = 21;
    public static final int SUITE_NAME_MISMATCH = 25;
    public static final int VERSION_MISMATCH = 26;
    public static final int VENDOR_MISMATCH = 27;
    public static final int INVALID_KEY = 28;
    public static final int INVALID_VALUE = 29;
    public static final int INSUFFICIENT_STORAGE = 30;
    public static final int JAR_SIZE_MISMATCH = 31;
    public static final int NEW_VERSION = 32;
    public static final int UNAUTHORIZED = 33;
    public static final int SUITE_NOT_FROM_SAME_SITE = 34;
    public static final int UNSUPPORTED_AUTH_SCHEME = 35;
    public static final int CORRUPT_JAR = 36;
    public static final int INVALID_JAD_TYPE = 37;
    public static final int INVALID_JAR_TYPE = 38;
    public static final int ALREADY_INSTALLED = 39;
    public static final int DEVICE_INCOMPATIBLE = 40;
    public static final int MISSING_CONFIGURATION = 41;
    public static final int MISSING_PROFILE = 42;
    public static final int INVALID_JAD_URL = 43;
    public static final int CONFIRM_INSTALL = 44;
    public static final int UNSUPPORTED_ENCODING = 45;
    public static final int PUSH_IO_FAILURE = 48;
    public static final int PUSH_FORMAT_FAILURE = 49;
    public static final int PUSH_PROTOCOL_FAILURE = 50;
    public static final int PUSH_CLASS_FAILURE = 51;
    public static final int PUSH_PERMISSION_DENIED = 52;
    public static final int ATTRIBUTE_MISMATCH = 53;
    public static final int UNKNOWN_CA = 56;
    public static final int PERMISSION_DENIED = 58;
    public static final int UNSIGNED_REPLACES_SIGNED = 59;
    public static final int CONFIRM_PERMISSIONS = 60;
    public static final int COMPILE_FAILED = 61;
    public static final int COMPILE_OUT_OF_MEMORY = 66;
    public static final int CANCELLED = 74;
    public static final int LOCAL_JAD_NOT_FOUND = 76;
    public static final int LOCAL_JAR_NOT_FOUND = 77;
    public static final int INSTALL_NOTIFY_TOO_LONG = 78;
    public static final int DELETE_NOTIFY_TOO_LONG = 79;
    public static final int MISSING_MIDLET_1 = 80;
    public static final int HTTP_ERROR = 89;
    public static final int HTTP_FORBIDDEN = 90;
    public static final int LOSS_OF_SERVICE = 92;
    public static final int UNSUPPORTED_ENVIRONMENT = 98;
    public static final int DOWNLOAD_INSUFFICIENT_STORAGE = 100;
    /** A download that lost its connection, before it becomes LOSS_OF_SERVICE. */
    public static final int CONNECTION_LOST = 101;

    /** Hints that follow a localized text. */
    private static final int HINT_NONE = 0;
    private static final int HINT_A = 1;
    private static final int HINT_B = 2;

    /** Text numbers of the hints A and B. */
    static final int HINT_A_TEXT = 387;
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
        {new int[] {JAD_SERVER_NOT_FOUND, 72, HINT_A}, "JAD server not found"},
        {new int[] {JAD_NOT_FOUND, 72, HINT_A}, "JAD not found"},
        {new int[] {MISSING_PROVIDER_CERT, 64, HINT_B}, MISSING},
        {new int[] {CORRUPT_PROVIDER_CERT, 87, HINT_B}, AUTH},
        {new int[] {CORRUPT_SIGNATURE, 90, HINT_B}, AUTH},
        {new int[] {INVALID_SIGNATURE, 90, HINT_B}, AUTH},
        {new int[] {MISSING_SUITE_NAME, 64, HINT_B}, MISSING},
        {new int[] {MISSING_VENDOR, 64, HINT_B}, MISSING},
        {new int[] {MISSING_VERSION, 64, HINT_B}, MISSING},
        {new int[] {INVALID_VERSION, 74, HINT_B}, AUTH},
        {new int[] {OLD_VERSION, 68, HINT_B}, "The application is an older version of one that is already installed"},
        {new int[] {MISSING_JAR_URL, 64, HINT_B}, MISSING},
        {new int[] {JAR_SERVER_NOT_FOUND, 73, HINT_A}, "JAR server not found"},
        {new int[] {JAR_NOT_FOUND, 73, HINT_A}, "JAR not found"},
        {new int[] {MISSING_JAR_SIZE, 64, HINT_B}, MISSING},
        {new int[] {SUITE_NAME_MISMATCH, 67, HINT_B}, MISMATCH},
        {new int[] {VERSION_MISMATCH, 67, HINT_B}, MISMATCH},
        {new int[] {VENDOR_MISMATCH, 67, HINT_B}, MISMATCH},
        {new int[] {INVALID_KEY, 74, HINT_B}, FORMAT},
        {new int[] {INVALID_VALUE, 74, HINT_B}, FORMAT},
        {new int[] {INSUFFICIENT_STORAGE, 75, HINT_NONE}, "There is insuffient storage to install this suite"},
        {new int[] {JAR_SIZE_MISMATCH, 67, HINT_B}, "The Jar downloaded was not the size in the JAD"},
        {new int[] {NEW_VERSION, 69, HINT_NONE}, "The application is a newer version of one that is already installed"},
        {new int[] {UNAUTHORIZED, -1, HINT_A}, "Authentication required or failed"},
        {new int[] {SUITE_NOT_FROM_SAME_SITE, 79, HINT_NONE},
            "The JAD to be installed is for an existing suite, but not from the same domain as the existing one."},
        {new int[] {UNSUPPORTED_AUTH_SCHEME, 80, HINT_A}, "Cannot authenticate with the server, unsupported scheme"},
        {new int[] {CORRUPT_JAR, 78, HINT_A}, "JAR is corrupt"},
        {new int[] {INVALID_JAD_TYPE, 77, HINT_A}, "JAD did not have the correct media type, it had "},
        {new int[] {INVALID_JAR_TYPE, 76, HINT_A}, "JAR did not have the correct media type, it had "},
        {new int[] {ALREADY_INSTALLED, 70, HINT_NONE}, "This version of the application is already installed"},
        {new int[] {DEVICE_INCOMPATIBLE, 81, HINT_NONE}, "Either the configuration or profile is not supported."},
        {new int[] {MISSING_CONFIGURATION, 64, HINT_B}, MISSING},
        {new int[] {MISSING_PROFILE, 64, HINT_B}, MISSING},
        {new int[] {INVALID_JAD_URL, -1, HINT_B}, "Missing JAD file URL."},
        {new int[] {CONFIRM_INSTALL, 91, HINT_NONE}, CONFIRM},
        {new int[] {UNSUPPORTED_ENCODING, 125, HINT_A}, "Unsupported content encoding."},
        {new int[] {PUSH_IO_FAILURE, 83, HINT_NONE}, null},
        {new int[] {PUSH_FORMAT_FAILURE, 74, HINT_B}, null},
        {new int[] {PUSH_PROTOCOL_FAILURE, 84, HINT_B}, null},
        {new int[] {PUSH_CLASS_FAILURE, 74, HINT_B}, null},
        {new int[] {PUSH_PERMISSION_DENIED, 143, HINT_A}, null},
        {new int[] {ATTRIBUTE_MISMATCH, 67, HINT_B}, MISMATCH},
        {new int[] {UNKNOWN_CA, 89, HINT_B}, null},
        {new int[] {PERMISSION_DENIED, 86, HINT_A}, null},
        {new int[] {UNSIGNED_REPLACES_SIGNED, 71, HINT_B}, "The application is not signed, so cannot replace the currently installed suite"},
        {new int[] {CONFIRM_PERMISSIONS, 91, HINT_NONE}, CONFIRM},
        {new int[] {COMPILE_FAILED, 265, HINT_NONE}, null},
        {new int[] {COMPILE_OUT_OF_MEMORY, 308, HINT_NONE}, null},
        {new int[] {CANCELLED, 58, HINT_NONE}, null},
        {new int[] {LOCAL_JAD_NOT_FOUND, 404, HINT_NONE}, "Local JAD file is not found"},
        {new int[] {LOCAL_JAR_NOT_FOUND, 405, HINT_NONE}, "Local JAR file is not found"},
        {new int[] {INSTALL_NOTIFY_TOO_LONG, 74, HINT_B}, "MIDlet-Install-Notify too long"},
        {new int[] {DELETE_NOTIFY_TOO_LONG, 74, HINT_B}, "MIDlet-Delete-Notify too long"},
        {new int[] {MISSING_MIDLET_1, 64, HINT_B}, MISSING},
        {new int[] {HTTP_ERROR, 616, HINT_A}, "HTTP error"},
        {new int[] {HTTP_FORBIDDEN, 615, HINT_A}, "HTTP 403 Forbidden"},
        {new int[] {LOSS_OF_SERVICE, -1, HINT_A}, "Loss of service"},
        {new int[] {UNSUPPORTED_ENVIRONMENT, 81, HINT_B}, null},
        {new int[] {DOWNLOAD_INSUFFICIENT_STORAGE, 640, HINT_B}, "There is insuffient storage to download this suite"},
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
        if (reason == DOWNLOAD_INSUFFICIENT_STORAGE && arg1 != null) {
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
            case JAR_SERVER_NOT_FOUND:
            case JAR_NOT_FOUND:
            case INVALID_JAR_TYPE:
                status = InstallNotifier.INVALID_JAR;
                break;
            case JAR_SIZE_MISMATCH:
                status = InstallNotifier.JAR_SIZE_MISMATCH;
                break;
            case HTTP_ERROR:
                status = InstallNotifier.SERVER_ERROR;
                extra = extraData;
                break;
            case HTTP_FORBIDDEN:
                status = InstallNotifier.FORBIDDEN;
                break;
            default:
                break;
        }
        return new Object[] {new Integer(status), extra};
    }
}

/*
 * The fixed vocabulary of the MIDP 2.0 security model: the 23 permissions in table order and
 * their 7 function groups, the 16-bit permission level encoding, the built-in protection
 * domains and their group levels, the built-in root-to-domain pairs, the group pairs that may
 * not both be granted blanket, the classes of domain names and the numbers of the texts that
 * name groups, categories and questions. All static; DomainPermissions extends it with the
 * levels of one suite.
 */
package com.zelk.ams;

public class PermissionTable {
    /** Bit 15: the level is the policy's; no decision has been taken yet. */
    public static final int LEVEL_DEFAULT_BIT = 0x8000;
    /** Bit 9: group settings and answers do not change the permission. */
    public static final int LEVEL_FIXED_BIT = 0x200;
    /** Bits 3..8: the answers the user may give. */
    public static final int LEVEL_ALLOWED_MASK = 0x1F8;
    /** Bits 0..2: the mode in force (or proposed while bit 15 is set). */
    public static final int LEVEL_MODE_MASK = 0x7;
    /** Fixed, only A allowed, mode A (policy letter M). */
    public static final short LEVEL_MANDATORY = 0x305;
    /** Fixed, only N allowed, mode N (policy letter X, and every permission not requested). */
    public static final short LEVEL_EXCLUDED = 0x280;

    /** Modes, by number. */
    public static final int MODE_NEVER = 0;
    public static final int MODE_SESSION_DENIED = 1;
    public static final int MODE_ONESHOT_DENIED = 2;
    public static final int MODE_ONESHOT = 3;
    public static final int MODE_SESSION = 4;
    public static final int MODE_BLANKET = 5;

    /** The letter of each mode, indexed by mode. */
    public static final char[] MODE_LETTERS = {'N', 's', 'o', 'O', 'S', 'A'};
    /** The allowed-answer bit of each mode, indexed by mode. */
    public static final int[] MODE_BITS = {0x80, 0x20, 0x08, 0x10, 0x40, 0x100};

    /** The permissions; the index is a permission's identity everywhere. */
    public static final String[] PERMISSIONS = {
        "javax.microedition.io.Connector.comm",
        "javax.microedition.io.Connector.sms",
        "javax.microedition.io.Connector.datagram",
        "javax.microedition.io.Connector.datagramreceiver",
        "javax.microedition.io.Connector.http",
        "javax.microedition.io.Connector.https",
        "javax.microedition.io.Connector.file.read",
        "javax.microedition.io.Connector.file.write",
        "javax.microedition.pim.ContactList.read",
        "javax.microedition.pim.EventList.read",
        "javax.microedition.pim.ToDoList.read",
        "javax.microedition.pim.ContactList.write",
        "javax.microedition.pim.EventList.write",
        "javax.microedition.pim.ToDoList.write",
        "javax.microedition.io.PushRegistry",
        "javax.wireless.messaging.sms.receive",
        "javax.microedition.media.control.RecordControl",
        "javax.microedition.io.Connector.rtsp",
        "javax.wireless.messaging.sms.send",
        "javax.microedition.io.Connector.serversocket",
        "javax.microedition.io.Connector.socket",
        "javax.microedition.io.Connector.ssl",
        "javax.microedition.media.control.VideoControl.getSnapshot",
    };

    /** Index of "javax.microedition.io.Connector.sms". */
    public static final int PERMISSION_SMS = 1;
    /** Index of "javax.wireless.messaging.sms.receive". */
    public static final int PERMISSION_SMS_RECEIVE = 15;
    /** Index of "javax.wireless.messaging.sms.send" (asked with its own question text). */
    public static final int PERMISSION_SMS_SEND = 18;
    /** The question text of sms.send. */
    public static final int SMS_SEND_QUESTION_TEXT = 294;

    /** The function group of each permission. */
    public static final byte[] GROUP_OF_PERMISSION = {
        1, 2, 4, 4, 4, 4, 5, 6, 5, 5, 5, 6, 6, 6, 0, 2, 3, 4, 2, 4, 4, 4, 3,
    };

    /** Whether the platform supports each permission (all of them). */
    public static final boolean[] PERMISSION_SUPPORTED = {
        true, true, true, true, true, true, true, true, true, true, true, true,
        true, true, true, true, true, true, true, true, true, true, true,
    };

    /** The groups, by index. */
    public static final String[] GROUP_NAMES = {
        "AppAutoInvocation", "LocalConnectivity", "Messaging", "MultimediaRecording",
        "NetAccess", "ReadUserDataAccess", "WriteUserDataAccess",
    };

    /** Group indexes. */
    public static final int GROUP_AUTO_INVOCATION = 0;
    public static final int GROUP_LOCAL_CONNECTIVITY = 1;
    public static final int GROUP_MESSAGING = 2;
    public static final int GROUP_MULTIMEDIA_RECORDING = 3;
    public static final int GROUP_NET_ACCESS = 4;
    public static final int GROUP_READ_USER_DATA = 5;
    public static final int GROUP_WRITE_USER_DATA = 6;

    /** The members of each group, in order (the inverse of GROUP_OF_PERMISSION). */
    public static final byte[][] GROUP_PERMISSIONS = new byte[7][];

    /** The text of each group's display name. */
    public static final int[] GROUP_TEXT_IDS = {288, 289, 287, 290, 286, 350, 329};

    /** The category of each group (settings screen order and question). */
    public static final byte[] GROUP_CATEGORY = {3, 0, 2, 1, 2, 4, 5};

    /** The headings of the categories. */
    public static final int[] CATEGORY_TEXT_IDS = {150, 293, 149, 151, 351, 330};

    /** The permission questions of the categories. */
    public static final int[] QUESTION_TEXT_IDS = {154, 295, 153, 155, 352, 331};

    /** The same questions for a check that names no resource (a PIM list, a push registration). */
    public static final int[] QUESTION_NO_DETAIL_TEXT_IDS = {157, 296, 156, 161, 353, 332};

    /** The built-in protection domains (the fourth is "tckma" and four blanks). */
    public static final String[] BUILTIN_DOMAINS = {"manufacturer", "operator", "trusted", "tckma    "};

    /** The name of the base row of every domain that is not manufacturer, operator or trusted. */
    public static final String TEST_DOMAIN_ROW = "tckma    ";

    /**
     * The classes of domain names that classifyDomain gives; trusted, operator and manufacturer
     * (DOMAIN_TRUSTED and above) are the trusted classes.
     */
    public static final int DOMAIN_UNTRUSTED = -1;
    public static final int DOMAIN_TEST = 0;
    public static final int DOMAIN_TRUSTED = 1;
    public static final int DOMAIN_OPERATOR = 2;
    public static final int DOMAIN_MANUFACTURER = 3;

    /** The answers of checkLevel and of DomainPermissions.requestPermission. */
    public static final int ANSWER_ALLOWED = 1;
    public static final int ANSWER_ASK_USER = 0;
    /** requestPermission only: never allowed, or no permission of that name (checkLevel throws). */
    public static final int ANSWER_DENIED = -1;

    /** The group levels of each built-in domain, groups 0..6. */
    public static final short[][] BUILTIN_LEVELS = {
        {(short) 0x8105, (short) 0x8105, (short) 0x8105, (short) 0x8105, (short) 0x8105, (short) 0x8105, (short) 0x8105},
        {(short) 0x8105, (short) 0x8105, (short) 0x8105, (short) 0x8105, (short) 0x8105, (short) 0x8105, (short) 0x8105},
        {(short) 0x81FC, (short) 0x81E4, (short) 0x809B, (short) 0x81E4, (short) 0x81FC, (short) 0x81FB, (short) 0x81FB},
        {(short) 0x80FC, (short) 0x81FC, (short) 0x809B, (short) 0x80FB, (short) 0x80FC, (short) 0x809B, (short) 0x809B},
    };

    /**
     * The built-in (root certificate hash, domain) pairs. The hashes are build configuration;
     * the test root's pair exists only in builds with the test facilities.
     */
    public static final String[] BUILTIN_DOMAIN_MAP = builtinDomainMap(SecurityBuild.TEST_FACILITIES);

    /** Group pairs of which only one may hold A; conflicts reported with bit 31 and text 292. */
    public static final byte[][] EXCLUSIVE_PAIRS_A = {{4, 0}};
    public static final String[][] EXCLUSIVE_MODES_A = {{"A", "A"}};
    /** The second table; conflicts reported with bit 30 and text 291. */
    public static final byte[][] EXCLUSIVE_PAIRS_B = {{2, 3}, {4, 3}, {1, 3}};
    public static final String[][] EXCLUSIVE_MODES_B = {{"A", "A"}, {"A", "A"}, {"A", "A"}};
    /** The texts of the two conflict messages. */
    public static final int CONFLICT_TEXT_A = 292;
    public static final int CONFLICT_TEXT_B = 291;
    /** The result bits of the two tables. */
    public static final long CONFLICT_BIT_A = 1L << 31;
    public static final long CONFLICT_BIT_B = 1L << 30;

    static {
        for (int g = 0; g < GROUP_NAMES.length; g++) {
            int n = 0;
            for (int p = 0; p < GROUP_OF_PERMISSION.length; p++) {
                if (GROUP_OF_PERMISSION[p] == g) {
                    n++;
                }
            }
            byte[] members = new byte[n];
            n = 0;
            for (int p = 0; p < GROUP_OF_PERMISSION.length; p++) {
                if (GROUP_OF_PERMISSION[p] == g) {
                    members[n++] = (byte) p;
                }
            }
            GROUP_PERMISSIONS[g] = members;
        }
    }

    /** The built-in pairs of a build with or without the test facilities. */
    public static String[] builtinDomainMap(boolean testFacilities) {
        if (testFacilities) {
            return new String[] {SecurityBuild.TEST_ROOT_HASH, "tcktrusted", SecurityBuild.TRUSTED_ROOT_HASH, "trusted"};
        }
        return new String[] {SecurityBuild.TRUSTED_ROOT_HASH, "trusted"};
    }

    /** Whether this build has the test facilities. */
    public static boolean testFacilities() {
        return SecurityBuild.TEST_FACILITIES;
    }

    /** Only subclasses (the per-suite levels) make instances. */
    protected PermissionTable() {
    }

    /** The index of a permission name (exact match); SecurityException naming it when unknown. */
    public static int permissionIndex(String name) {
        if (name != null) {
            for (int i = 0; i < PERMISSIONS.length; i++) {
                if (PERMISSIONS[i].equals(name)) {
                    return i;
                }
            }
        }
        throw new SecurityException("Permission " + name + " is unknown");
    }

    /** The group of a permission index; SecurityException for an unknown index. */
    public static byte groupOf(int permission) {
        if (permission < 0 || permission >= GROUP_OF_PERMISSION.length) {
            throw new SecurityException("unknown permission");
        }
        return GROUP_OF_PERMISSION[permission];
    }

    /** The group of a permission name, else the group whose display text is name. */
    public static int groupIndex(String name) {
        if (name != null) {
            for (int i = 0; i < PERMISSIONS.length; i++) {
                if (PERMISSIONS[i].equals(name)) {
                    return GROUP_OF_PERMISSION[i];
                }
            }
            for (int g = 0; g < GROUP_NAMES.length; g++) {
                if (groupText(g).equals(name)) {
                    return g;
                }
            }
        }
        throw new SecurityException("unknown permission");
    }

    /** The number of function groups. */
    public static int groupCount() {
        return GROUP_NAMES.length;
    }

    /** The display name of a group. */
    public static String groupText(int group) {
        if (group < 0 || group >= GROUP_NAMES.length) {
            throw new SecurityException("unknown permission");
        }
        return AmsTexts.text(GROUP_TEXT_IDS[group]);
    }

    /** The heading of a category 0..5. */
    public static String categoryText(int category) {
        return AmsTexts.text(CATEGORY_TEXT_IDS[category]);
    }

    /** The last two dot-separated parts of a permission's name; "" when there is none. */
    public static String shortName(int permission) {
        String name = permission >= 0 && permission < PERMISSIONS.length ? PERMISSIONS[permission] : null;
        if (name == null) {
            return "";
        }
        int last = name.lastIndexOf('.');
        if (last <= 0) {
            return name;
        }
        int before = name.lastIndexOf('.', last - 1);
        return name.substring(before + 1);
    }

    /** The short name of a permission name; "Unknown Permission" for null or an unknown name. */
    public static String shortName(String name) {
        if (name != null) {
            for (int i = 0; i < PERMISSIONS.length; i++) {
                if (PERMISSIONS[i].equals(name)) {
                    return shortName(i);
                }
            }
        }
        return "Unknown Permission";
    }

    /**
     * The answer to a permission check at level (a 16-bit level, sign-extended): ANSWER_ALLOWED
     * or ANSWER_ASK_USER; a denial throws SecurityException.
     */
    public static int checkLevel(int level) {
        if ((level & LEVEL_DEFAULT_BIT) == 0) {
            int mode = level & LEVEL_MODE_MASK;
            if (mode <= MODE_ONESHOT_DENIED) {
                throw new SecurityException("Operation not permitted");
            }
            return ANSWER_ALLOWED;
        }
        int answers = level & 0xFFF8;
        if (answers == 0x8100) {
            return ANSWER_ALLOWED;
        }
        if (answers == 0x8080) {
            throw new SecurityException("Operation never permitted");
        }
        return ANSWER_ASK_USER;
    }

    /**
     * The class of a domain name: DOMAIN_TEST (null, "tckma" with or without its blanks, other
     * "tck" names), DOMAIN_TRUSTED ("trusted", "tcktrusted"), DOMAIN_OPERATOR,
     * DOMAIN_MANUFACTURER, DOMAIN_UNTRUSTED any other. Exact, case-sensitive comparisons in
     * this order.
     */
    public static int classifyDomain(String domain) {
        if (domain == null || domain.equals(TEST_DOMAIN_ROW) || domain.equals("tckma")) {
            return DOMAIN_TEST;
        }
        if (domain.equals("manufacturer")) {
            return DOMAIN_MANUFACTURER;
        }
        if (domain.equals("operator")) {
            return DOMAIN_OPERATOR;
        }
        if (domain.equals("trusted") || domain.equals("tcktrusted")) {
            return DOMAIN_TRUSTED;
        }
        if (domain.startsWith("tck")) {
            return DOMAIN_TEST;
        }
        return DOMAIN_UNTRUSTED;
    }

    /** The built-in group levels of domain, else of fallback, else null (the row itself). */
    public static short[] builtinGroupLevels(String domain, String fallback) {
        for (int i = 0; i < BUILTIN_DOMAINS.length; i++) {
            if (BUILTIN_DOMAINS[i].equals(domain)) {
                return BUILTIN_LEVELS[i];
            }
        }
        for (int i = 0; i < BUILTIN_DOMAINS.length; i++) {
            if (BUILTIN_DOMAINS[i].equals(fallback)) {
                return BUILTIN_LEVELS[i];
            }
        }
        return null;
    }

    /**
     * Checks the new choice letter of group against the current letters of all groups: the
     * conflicting groups as bits 0..6, with bit 31 (first table) or bit 30 (second table);
     * names then holds the conflict message. 0 and names unchanged when nothing conflicts.
     */
    public static long exclusiveConflicts(int group, char letter, char[] choices, StringBuffer names) {
        long r = findConflicts(group, letter, choices, names, EXCLUSIVE_PAIRS_A, EXCLUSIVE_MODES_A, 0, 1)
            | findConflicts(group, letter, choices, names, EXCLUSIVE_PAIRS_A, EXCLUSIVE_MODES_A, 1, 0);
        if (r != 0) {
            replaceWithText(names, CONFLICT_TEXT_A);
            return r | CONFLICT_BIT_A;
        }
        r = findConflicts(group, letter, choices, names, EXCLUSIVE_PAIRS_B, EXCLUSIVE_MODES_B, 0, 1)
            | findConflicts(group, letter, choices, names, EXCLUSIVE_PAIRS_B, EXCLUSIVE_MODES_B, 1, 0);
        if (r != 0) {
            replaceWithText(names, CONFLICT_TEXT_B);
            return r | CONFLICT_BIT_B;
        }
        return 0;
    }

    /** The conflicts of one table in one direction (side a holds group, side b the other). */
    private static long findConflicts(int group, char letter, char[] choices, StringBuffer names,
            byte[][] pairs, String[][] letters, int a, int b) {
        long result = 0;
        for (int i = 0; i < pairs.length; i++) {
            if (pairs[i][a] != group || letters[i][a].indexOf(letter) < 0) {
                continue;
            }
            int other = pairs[i][b];
            if (letters[i][b].indexOf(choices[other]) < 0) {
                continue;
            }
            if (names.length() > 0) {
                names.append(", ");
            }
            names.append(groupText(other));
            result |= 1L << other;
        }
        return result;
    }

    /** Replaces the collected names by the message text that takes them as its argument. */
    private static void replaceWithText(StringBuffer names, int text) {
        String message = AmsTexts.text(text, new String[] {names.toString()});
        names.setLength(0);
        names.append(message);
    }

    /**
     * The permission that guards a connection URL: "javax.microedition.io.Connector." and the
     * lower-cased scheme, with the server forms of socket and datagram and the apdu and jcrmi
     * names; IllegalArgumentException when the URL has no ":".
     */
    public static String connectorPermission(String url) {
        String u = url.toLowerCase();
        int colon = u.indexOf(':');
        if (colon < 0) {
            throw new IllegalArgumentException();
        }
        if (u.startsWith("socket://:")) {
            return "javax.microedition.io.Connector.serversocket";
        }
        if (u.startsWith("datagram://:")) {
            return "javax.microedition.io.Connector.datagramreceiver";
        }
        if (u.startsWith("apdu:")) {
            return u.indexOf("sat") >= 0 ? "javax.microedition.apdu.sat" : "javax.microedition.apdu.aid";
        }
        if (u.startsWith("jcrmi:")) {
            return "javax.microedition.jcrmi";
        }
        return "javax.microedition.io.Connector." + u.substring(0, colon);
    }
}

/*
 * The permission levels of one suite in one protection domain: the built-in group levels of
 * the domain, then the policy's records for that domain, then the letters the user chose
 * earlier. Answers and settings change the levels and letters of whole groups; the installer
 * marks the requested permissions and excludes the rest.
 *
 * A letter A (blanket) takes effect only where the level allows A; one-time and session
 * answers never turn into a stored A, for Messaging as for every other group.
 * A policy that exists but cannot be read denies everything instead of giving the defaults.
 */
package com.zelk.ams;

import java.io.DataInputStream;
import java.io.IOException;

public class DomainPermissions extends PermissionTable {
    /** One level per permission. */
    protected short[] permissionLevels = new short[PERMISSIONS.length];
    /** One level per group. */
    protected short[] groupLevels = new short[GROUP_NAMES.length];
    /** The suite's domain; null for none (no policy applies). */
    protected String domain;
    /** Whether the policy has been read (or there is none to read). */
    protected boolean policyLoaded;
    /** Whether the stored letters have been applied. */
    protected boolean choicesApplied;
    /** One letter per permission. */
    protected char[] permissionChoices = new char[PERMISSIONS.length];
    /** One letter per group. */
    protected char[] groupChoices = new char[GROUP_NAMES.length];
    /** The permissions the installer requested, between the first request and finishRequests. */
    protected boolean[] requested;
    /** The policy could not be read: every permission is denied. */
    private boolean policyUnreadable;

    /** The levels of domain with the stored permission and group letters (either may be null). */
    public DomainPermissions(String domain, String permissionLetters, String groupLetters) {
        this.domain = domain;
        int k = classifyDomain(domain);
        String fallback = k == DOMAIN_TEST || k == DOMAIN_UNTRUSTED ? TEST_DOMAIN_ROW : "trusted";
        short[] row = builtinGroupLevels(domain, fallback);
        for (int g = 0; g < groupLevels.length; g++) {
            groupChoices[g] = 'D';
            groupLevels[g] = row[g];
            byte[] members = GROUP_PERMISSIONS[g];
            for (int m = 0; m < members.length; m++) {
                permissionLevels[members[m]] = row[g];
            }
        }
        for (int p = 0; p < permissionChoices.length; p++) {
            permissionChoices[p] = 'D';
        }
        copyLetters(permissionLetters, permissionChoices);
        copyLetters(groupLetters, groupChoices);
        if (domain == null) {
            policyLoaded = true;
        }
    }

    /** Copies as many letters as both lengths allow from index 0. */
    private static void copyLetters(String letters, char[] into) {
        if (letters == null) {
            return;
        }
        int n = Math.min(letters.length(), into.length);
        for (int i = 0; i < n; i++) {
            into[i] = letters.charAt(i);
        }
    }

    /** The domain name (null for none). */
    public String getDomain() {
        return domain;
    }

    /** Whether the policy was found unreadable, so that every permission is denied. */
    public boolean isPolicyUnreadable() {
        ensureLoaded();
        return policyUnreadable;
    }

    /** Reads the policy and applies the stored letters, each once. */
    protected void ensureLoaded() {
        if (!policyLoaded) {
            try {
                loadPolicy(SecurityService.openPolicy());
            } catch (PolicyUnreadableException e) {
                denyAll(e.getMessage());
            } catch (IOException e) {
                // No security root or no policy: the built-in levels stay.
            }
            policyLoaded = true;
        }
        if (!choicesApplied) {
            if (!policyUnreadable) {
                applyChoices(permissionChoices, permissionLevels);
                applyChoices(groupChoices, groupLevels);
            }
            choicesApplied = true;
        }
    }

    /** Reports an unreadable policy and excludes every permission and group. */
    private void denyAll(String reason) {
        System.out.println("Security policy unreadable (" + reason + "): every permission denied");
        policyUnreadable = true;
        for (int i = 0; i < permissionLevels.length; i++) {
            permissionLevels[i] = LEVEL_EXCLUDED;
        }
        for (int g = 0; g < groupLevels.length; g++) {
            groupLevels[g] = LEVEL_EXCLUDED;
        }
    }

    /**
     * Applies the policy's records for this domain. The end of the data ends the parse; a
     * record cut short or not valid modified UTF-8 makes the whole policy unreadable.
     */
    protected void loadPolicy(DataInputStream in) throws IOException {
        if (in == null) {
            return;
        }
        try {
            short level = 0;
            boolean levelValid = false;
            String sectionDomain = "";
            while (in.available() > 0) {
                String raw;
                try {
                    raw = in.readUTF();
                } catch (IOException e) {
                    throw new PolicyUnreadableException("record cut short or malformed");
                }
                String record = raw.trim();
                if (record.length() == 0 || record.startsWith("#")) {
                    continue;
                }
                if (raw.charAt(0) == '\t') {
                    if (levelValid && sectionDomain.equals(domain)) {
                        applyPolicyLine(record, level);
                    }
                    continue;
                }
                int colon = record.indexOf(':');
                if (colon < 0) {
                    continue;
                }
                String letters = record.substring(0, colon);
                sectionDomain = record.substring(colon + 1);
                int parsed = headerLevel(letters);
                levelValid = parsed != -1;
                level = (short) parsed;
            }
        } finally {
            in.close();
        }
    }

    /** The level of a header's letter set; -1 when it makes no level. */
    static int headerLevel(String letters) {
        if (letters.indexOf('M') >= 0) {
            return LEVEL_MANDATORY;
        }
        if (letters.indexOf('X') >= 0) {
            return LEVEL_EXCLUDED;
        }
        int open = letters.indexOf('(');
        if (open < 0 || letters.indexOf(')') < 0) {
            return -1;
        }
        int level = LEVEL_DEFAULT_BIT;
        for (int i = 0; i < open; i++) {
            int mode = modeOfLetter(letters.charAt(i));
            if (mode >= 0) {
                level |= MODE_BITS[mode];
            }
        }
        int mode = open + 1 < letters.length() ? modeOfLetter(letters.charAt(open + 1)) : -1;
        return level | (mode < 0 ? 0 : mode);
    }

    /** The mode of a letter A N S s O o, or -1. */
    private static int modeOfLetter(char c) {
        for (int m = 0; m < MODE_LETTERS.length; m++) {
            if (MODE_LETTERS[m] == c) {
                return m;
            }
        }
        return -1;
    }

    /** Gives level to the groups and permissions that target names ("*", a group, a name, a prefix*). */
    protected void applyPolicyLine(String target, short level) {
        for (int g = 0; g < GROUP_NAMES.length; g++) {
            if (GROUP_NAMES[g].equals(target) || target.equals("*")) {
                groupLevels[g] = level;
                byte[] members = GROUP_PERMISSIONS[g];
                for (int m = 0; m < members.length; m++) {
                    permissionLevels[members[m]] = level;
                }
            }
        }
        int star = target.indexOf('*');
        String prefix = star >= 0 ? target.substring(0, star) : null;
        for (int p = 0; p < PERMISSIONS.length; p++) {
            if (star < 0 ? PERMISSIONS[p].equals(target) : PERMISSIONS[p].startsWith(prefix)) {
                permissionLevels[p] = level;
            }
        }
    }

    /**
     * Applies stored letters to levels of equal length: A and N decide where the level allows
     * them (else the letter becomes D), M and X fix the level, D S s P keep it, any other
     * letter decides mode 0. Opening sms connections and receiving keep a stored A under any
     * level that is not fixed: a Yes to Messaging grants receiving for good (only sending asks
     * each time), so the answer outlives the run.
     */
    protected void applyChoices(char[] letters, short[] levels) {
        boolean permissions = levels == permissionLevels;
        for (int i = 0; i < letters.length; i++) {
            short level = levels[i];
            switch (letters[i]) {
            case 'A':
                if ((level & MODE_BITS[MODE_BLANKET]) != 0 || (permissions && isReceiving(i) && !isFixed(level))) {
                    levels[i] = decided(level, MODE_BLANKET);
                } else {
                    letters[i] = 'D';
                }
                break;
            case 'N':
                if ((level & MODE_BITS[MODE_NEVER]) != 0) {
                    levels[i] = decided(level, MODE_NEVER);
                } else {
                    letters[i] = 'D';
                }
                break;
            case 'D':
            case 'S':
            case 's':
            case 'P':
                break;
            case 'M':
                levels[i] = LEVEL_MANDATORY;
                break;
            case 'X':
                levels[i] = LEVEL_EXCLUDED;
                break;
            default:
                levels[i] = decided(level, MODE_NEVER);
                break;
            }
        }
    }

    /** The level with its allowed answers kept, bit 15 cleared and mode in force. */
    static short decided(int level, int mode) {
        return (short) ((level & 0x7FF8) | (mode & LEVEL_MODE_MASK));
    }

    /** Whether permission p is one that a Yes to Messaging grants for good (sms, sms.receive). */
    private static boolean isReceiving(int p) {
        return p == PERMISSION_SMS || p == PERMISSION_SMS_RECEIVE;
    }

    /** Whether a level is fixed (mandatory, excluded or a policy's fixed level). */
    private static boolean isFixed(int level) {
        return (level & LEVEL_FIXED_BIT) != 0;
    }

    /** Whether a level offers the answer A. */
    static boolean allowsBlanket(int level) {
        return (level & MODE_BITS[MODE_BLANKET]) != 0;
    }

    /** The level of a permission by name; SecurityException for an unknown name. */
    public short getPermissionLevel(String name) {
        ensureLoaded();
        return permissionLevels[permissionIndex(name)];
    }

    /** The level of a group. */
    public short getGroupLevel(int group) {
        ensureLoaded();
        return groupLevels[group];
    }

    /** The letter of a permission. */
    public char getPermissionChoice(int permission) {
        ensureLoaded();
        return permissionChoices[permission];
    }

    /** The letter of a group. */
    public char getGroupChoice(int group) {
        ensureLoaded();
        return groupChoices[group];
    }

    /** The 23 permission letters. */
    public String permissionLetters() {
        return new String(permissionChoices);
    }

    /** The 7 group letters. */
    public String groupLetters() {
        return new String(groupChoices);
    }

    /**
     * The installer requests a permission: ANSWER_ALLOWED when its level allows only A,
     * ANSWER_DENIED when it allows only N or the name is unknown, ANSWER_ASK_USER when the user
     * decides.
     */
    public int requestPermission(String name) {
        ensureLoaded();
        int p;
        try {
            p = permissionIndex(name);
        } catch (SecurityException e) {
            return ANSWER_DENIED;
        }
        if (requested == null) {
            requested = new boolean[PERMISSIONS.length];
        }
        requested[p] = true;
        int answers = permissionLevels[p] & 0x7FF8;
        if (answers == 0x100) {
            return ANSWER_ALLOWED;
        }
        if (answers == 0x80) {
            return ANSWER_DENIED;
        }
        return ANSWER_ASK_USER;
    }

    /** Excludes every supported permission not requested; the 23 letters of the result. */
    public String finishRequests() {
        ensureLoaded();
        for (int p = 0; p < PERMISSIONS.length; p++) {
            if (PERMISSION_SUPPORTED[p] && (requested == null || !requested[p])) {
                permissionChoices[p] = 'X';
                permissionLevels[p] = LEVEL_EXCLUDED;
            }
        }
        requested = null;
        return new String(permissionChoices);
    }

    /**
     * Records a decision for a whole group (mode 0..5); with a store the letters are saved.
     * One-time answers change nothing; Messaging follows its own rows.
     */
    public void setGroupMode(int group, int mode, PermissionChoiceStore store) throws IOException {
        if (group < 0 || group >= GROUP_NAMES.length) {
            return;
        }
        ensureLoaded();
        if (group == GROUP_MESSAGING) {
            setMessagingMode(mode, store);
            return;
        }
        if (mode == MODE_ONESHOT || mode == MODE_ONESHOT_DENIED) {
            return;
        }
        short level = decided(groupLevels[group], mode);
        groupLevels[group] = level;
        byte[] members = GROUP_PERMISSIONS[group];
        for (int m = 0; m < members.length; m++) {
            if ((permissionLevels[members[m]] & LEVEL_FIXED_BIT) == 0) {
                permissionLevels[members[m]] = level;
            }
        }
        char letter = mode == MODE_BLANKET ? 'A' : mode == MODE_NEVER ? 'N' : 'D';
        groupChoices[group] = letter;
        if (store != null) {
            for (int m = 0; m < members.length; m++) {
                if ((permissionLevels[members[m]] & LEVEL_FIXED_BIT) == 0) {
                    permissionChoices[members[m]] = letter;
                }
            }
            save(store);
        }
    }

    /**
     * Messaging: a one-time answer (Yes or No) changes nothing, like every other group's, so
     * the next check asks again and no single Yes becomes a lasting grant; a session answer
     * decides the group and its members for the session (letters S or s, not applied again);
     * "always" and "never" decide for good (A, N); a blanket answer the level does not offer
     * counts as a session answer. The group letter never changes here.
     */
    private void setMessagingMode(int mode, PermissionChoiceStore store) throws IOException {
        if (mode == MODE_ONESHOT || mode == MODE_ONESHOT_DENIED || mode < 0 || mode > MODE_BLANKET) {
            return;
        }
        int group = GROUP_MESSAGING;
        if (mode == MODE_BLANKET && !allowsBlanket(groupLevels[group])) {
            mode = MODE_SESSION;
        }
        groupLevels[group] = decided(groupLevels[group], mode);
        char letter = MODE_LETTERS[mode];
        byte[] members = GROUP_PERMISSIONS[group];
        for (int m = 0; m < members.length; m++) {
            setMember(members[m], groupLevels[group], letter, store != null);
        }
        if (store != null) {
            save(store);
        }
    }

    /** Gives a Messaging member a level (and letter) unless it is fixed. */
    private void setMember(int p, short level, char letter, boolean withLetter) {
        if ((permissionLevels[p] & LEVEL_FIXED_BIT) != 0) {
            return;
        }
        permissionLevels[p] = level;
        if (withLetter) {
            permissionChoices[p] = letter;
        }
    }

    /** Saves both letter arrays into the store. */
    private void save(PermissionChoiceStore store) throws IOException {
        store.savePermissionChoices(new String(permissionChoices), new String(groupChoices));
    }

    /**
     * Records a letter chosen on the settings screen without touching levels: the group and
     * its non-fixed members take it (Messaging members take A for D, sms.send the group letter).
     */
    public void setGroupChoice(int group, char letter) {
        ensureLoaded();
        groupChoices[group] = letter;
        char member = group == GROUP_MESSAGING && letter == 'D' ? 'A' : letter;
        byte[] members = GROUP_PERMISSIONS[group];
        for (int m = 0; m < members.length; m++) {
            if ((permissionLevels[members[m]] & LEVEL_FIXED_BIT) == 0) {
                permissionChoices[members[m]] = member;
            }
        }
        if (group == GROUP_MESSAGING && (permissionLevels[PERMISSION_SMS_SEND] & LEVEL_FIXED_BIT) == 0) {
            permissionChoices[PERMISSION_SMS_SEND] = letter;
        }
    }

    /** The conflicts of a mode for group with this suite's group letters (modes 4, 5 as S; 1..3 as O). */
    public long conflictsForMode(int group, int mode, StringBuffer names) {
        if (mode == MODE_NEVER) {
            return 0;
        }
        char letter = mode >= MODE_SESSION ? 'S' : 'O';
        return exclusiveConflicts(group, letter, groupChoices, names);
    }

    /** The question for a check of permission by suite, on detail, signed by signer (or unsigned). */
    public String questionText(String permission, String suite, String detail, String signer) {
        int p = permissionIndex(permission);
        int g = GROUP_OF_PERMISSION[p];
        int c = GROUP_CATEGORY[g];
        // A suite without a signer (a forced domain, a test domain) is named alone: "signed by ,"
        // would tell the user nothing.
        boolean unsigned = signer == null || signer.length() == 0;
        String first = classifyDomain(domain) == DOMAIN_TEST || unsigned
            ? AmsTexts.text(324, new String[] {suite})
            : AmsTexts.text(325, new String[] {suite, signer});
        // A check without a resource gets the question without one, not an empty ": ." in it.
        boolean noDetail = detail == null || detail.length() == 0;
        int text = p == PERMISSION_SMS_SEND ? SMS_SEND_QUESTION_TEXT
            : noDetail ? QUESTION_NO_DETAIL_TEXT_IDS[c] : QUESTION_TEXT_IDS[c];
        return AmsTexts.text(text, new String[] {first, groupText(g), detail});
    }
}

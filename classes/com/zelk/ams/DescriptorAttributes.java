/*
 * The attributes of a suite being installed: its JAD, then its manifest merged into the same
 * list. A JAD keeps the first non-empty value of a key; a manifest adds keys the JAD lacks and
 * is compared with the JAD where both have a key. Also the version rules of suites.
 */
package com.zelk.ams;

import java.io.IOException;
import java.io.InputStream;
import java.util.Hashtable;

public class DescriptorAttributes extends AttributeFileParser {
    /** The text being parsed is a manifest. */
    protected boolean manifestMode;
    /** When the manifest parse began, the list already held MIDlet-Jar-RSA-SHA1. */
    protected boolean jadSigned;
    /** During a verified manifest parse: the manifest's own name, version and vendor. */
    protected Hashtable manifestSeen;
    /** Check the required attributes. */
    public boolean verify;

    /** The attributes a JAD must carry, with the reason each gives when missing. */
    public static final String[] JAD_REQUIRED = {
        "MIDlet-Name", "MIDlet-Version", "MIDlet-Vendor", "MIDlet-Jar-URL", "MIDlet-Jar-Size"};
    public static final byte[] JAD_REQUIRED_REASONS = {InvalidJadException.MISSING_SUITE_NAME,
        InvalidJadException.MISSING_VERSION, InvalidJadException.MISSING_VENDOR, InvalidJadException.MISSING_JAR_URL,
        InvalidJadException.MISSING_JAR_SIZE};
    /** The attributes a manifest must carry itself and that are compared with the JAD. */
    public static final String[] MANIFEST_OWN = {"MIDlet-Name", "MIDlet-Version", "MIDlet-Vendor"};
    public static final byte[] MANIFEST_OWN_REASONS = {InvalidJadException.MISSING_SUITE_NAME,
        InvalidJadException.MISSING_VERSION, InvalidJadException.MISSING_VENDOR};
    /** The further attributes a manifest must carry. */
    public static final String[] MANIFEST_REQUIRED = {
        "MIDlet-1", "MicroEdition-Profile", "MicroEdition-Configuration"};
    public static final byte[] MANIFEST_REQUIRED_REASONS = {InvalidJadException.MISSING_MIDLET_1,
        InvalidJadException.MISSING_PROFILE, InvalidJadException.MISSING_CONFIGURATION};

    /** The 19 separators that a JAD key may not hold (tab is tested apart). */
    private static final String SEPARATORS = "()<>@,;:'\"/[]?={} ";

    /** An empty list; verify says whether the required attributes are checked. */
    public DescriptorAttributes(boolean verify) {
        this.verify = verify;
    }

    /** The text being parsed, as messages name it. */
    protected String textName() {
        return manifestMode ? "manifest" : "JAD";
    }

    /** Checks and takes one pair of a JAD or a manifest (see the class comment). */
    public int addAttribute(String key, String value) {
        if (!keySyntaxOk(key, manifestMode)) {
            return InvalidJadException.INVALID_KEY;
        }
        if (!manifestMode) {
            for (int i = 0; i < value.length(); i++) {
                char c = value.charAt(i);
                if ((c < 0x20 && c != '\t') || c == 0x7F) {
                    return InvalidJadException.INVALID_VALUE;
                }
            }
            String old = get(key);
            if (old == null || old.length() == 0) {
                put(key, value);
            }
            return 0;
        }
        int mismatch = mismatchCode(key);
        // The reasons of the manifest's own name, version and vendor are consecutive.
        if (manifestSeen != null && mismatch >= InvalidJadException.SUITE_NAME_MISMATCH
                && mismatch <= InvalidJadException.VENDOR_MISMATCH) {
            manifestSeen.put(key, value);
        }
        String old = get(key);
        if (old == null) {
            put(key, value);
            return 0;
        }
        return agree(key, old, value) ? 0 : mismatch;
    }

    /** The reason a manifest value that differs from the JAD gives; 0 when a difference is allowed. */
    private int mismatchCode(String key) {
        if (key.equals("MIDlet-Name")) {
            return InvalidJadException.SUITE_NAME_MISMATCH;
        }
        if (key.equals("MIDlet-Version")) {
            return InvalidJadException.VERSION_MISMATCH;
        }
        if (key.equals("MIDlet-Vendor")) {
            return InvalidJadException.VENDOR_MISMATCH;
        }
        return jadSigned ? InvalidJadException.ATTRIBUTE_MISMATCH : 0;
    }

    /** Whether a JAD value and a manifest value of key agree. */
    private static boolean agree(String key, String jad, String manifest) {
        if (key.equals("MIDlet-Version")) {
            try {
                return compareVersions(jad, manifest) == 0;
            } catch (NumberFormatException e) {
                return false;
            }
        }
        if (key.equals("MIDlet-Permissions") || key.equals("MIDlet-Permissions-Opt")) {
            String[] a = splitList(jad);
            String[] b = splitList(manifest);
            if (a.length != b.length) {
                return false;
            }
            for (int i = 0; i < b.length; i++) {
                boolean found = false;
                for (int j = 0; j < a.length && !found; j++) {
                    found = a[j].equals(b[i]);
                }
                if (!found) {
                    return false;
                }
            }
            return true;
        }
        return jad.equals(manifest);
    }

    /** The comma-separated, trimmed names of a list. */
    public static String[] splitList(String list) {
        int n = 1;
        for (int i = 0; i < list.length(); i++) {
            if (list.charAt(i) == ',') {
                n++;
            }
        }
        String[] out = new String[n];
        int start = 0;
        for (int k = 0; k < n; k++) {
            int end = list.indexOf(',', start);
            if (end < 0) {
                end = list.length();
            }
            out[k] = list.substring(start, end).trim();
            start = end + 1;
        }
        return out;
    }

    /** Whether key is a valid attribute name of a manifest (manifest) or of a JAD. */
    public static boolean keySyntaxOk(String key, boolean manifest) {
        if (key.length() == 0) {
            return false;
        }
        for (int i = 0; i < key.length(); i++) {
            char c = key.charAt(i);
            if (manifest) {
                boolean ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                    || c == '_' || c == '-';
                if (!ok) {
                    return false;
                }
            } else if (c < 0x20 || c == 0x7F || c == '\t' || SEPARATORS.indexOf(c) >= 0) {
                return false;
            }
        }
        return true;
    }

    /** Parses a JAD; with verify a syntax code or a missing attribute throws. */
    public synchronized int parseJad(InputStream in, String charset) throws IOException {
        manifestMode = false;
        int code = parse(in, charset);
        if (verify) {
            if (code != 0) {
                throw new InvalidJadException(code, problem());
            }
            checkRequired(JAD_REQUIRED, JAD_REQUIRED_REASONS);
        }
        return code;
    }

    /**
     * Parses a manifest into the list (over a JAD when there is one); with verify the
     * manifest's own name, version and vendor and the further required attributes must be
     * there. Returns 0 or the first mismatch code.
     */
    public synchronized int parseManifest(InputStream in) throws IOException {
        manifestMode = true;
        jadSigned = get("MIDlet-Jar-RSA-SHA1") != null;
        try {
            if (!verify) {
                return parse(in, "UTF-8");
            }
            manifestSeen = new Hashtable();
            int code = parse(in, "UTF-8");
            for (int i = 0; i < MANIFEST_OWN.length; i++) {
                String v = (String) manifestSeen.get(MANIFEST_OWN[i]);
                if (v == null || v.length() == 0) {
                    throw new InvalidJadException(MANIFEST_OWN_REASONS[i], MANIFEST_OWN[i]);
                }
            }
            checkRequired(MANIFEST_REQUIRED, MANIFEST_REQUIRED_REASONS);
            return code;
        } finally {
            manifestSeen = null;
            manifestMode = false;
        }
    }

    /** Checks the syntax of a version: one to three decimal parts; NumberFormatException. */
    public static void checkVersion(String v) {
        int parts = 0;
        int start = 0;
        for (;;) {
            int dot = v.indexOf('.', start);
            String part = dot < 0 ? v.substring(start) : v.substring(start, dot);
            if (part.length() == 0) {
                throw new NumberFormatException(v);
            }
            Integer.parseInt(part);
            parts++;
            if (parts > 3) {
                throw new NumberFormatException(v);
            }
            if (dot < 0) {
                return;
            }
            start = dot + 1;
        }
    }

    /** Compares two versions part by part (a missing part is 0); NumberFormatException. */
    public static int compareVersions(String a, String b) {
        if (a == null) {
            return b == null ? 0 : -1;
        }
        if (b == null) {
            return 1;
        }
        int sa = 0;
        int sb = 0;
        for (int i = 0; i < 3; i++) {
            int[] pa = nextPart(a, sa);
            int[] pb = nextPart(b, sb);
            if (pa[0] != pb[0]) {
                return pa[0] > pb[0] ? 1 : -1;
            }
            sa = pa[1];
            sb = pb[1];
        }
        return 0;
    }

    /** {value, next start} of the part of v at start; a part past the end is 0. */
    private static int[] nextPart(String v, int start) {
        if (start > v.length()) {
            return new int[] {0, start};
        }
        int dot = v.indexOf('.', start);
        String part = dot < 0 ? v.substring(start) : v.substring(start, dot);
        return new int[] {Integer.parseInt(part), dot < 0 ? v.length() + 1 : dot + 1};
    }

    /** "CLDC-x.y" as x * 1000 + y; -1 when it does not have that form. */
    public static int configurationNumber(String text) {
        if (text == null || !text.startsWith("CLDC-")) {
            return -1;
        }
        String rest = text.substring(5);
        int dot = rest.indexOf('.');
        if (dot < 0) {
            return -1;
        }
        try {
            return Integer.parseInt(rest.substring(0, dot)) * 1000 + Integer.parseInt(rest.substring(dot + 1));
        } catch (NumberFormatException e) {
            return -1;
        }
    }
}

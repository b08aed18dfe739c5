/*
 * Static text helpers shared by the runtime: splitting, character filtering, ASCII
 * case-insensitive comparison, resource-path canonicalisation and %-unescaping.
 */
package com.zelk.system;

public final class TextUtil {
    /** No instances. */
    private TextUtil() {
    }

    /**
     * Cuts s at every delimiter. Without skipEmpty every piece is kept, empty ones included;
     * with it, no piece is empty.
     */
    public static String[] split(String s, char delimiter, boolean skipEmpty) {
        String[] pieces = new String[10];
        int count = 0;
        int start = 0;
        int n = s.length();
        while (true) {
            if (skipEmpty) {
                while (start < n && s.charAt(start) == delimiter) {
                    start++;
                }
                if (start >= n) {
                    break;
                }
            }
            int end = s.indexOf(delimiter, start);
            if (count == pieces.length) {
                String[] grown = new String[count + 10];
                System.arraycopy(pieces, 0, grown, 0, count);
                pieces = grown;
            }
            if (end < 0) {
                pieces[count++] = s.substring(start);
                break;
            }
            pieces[count++] = s.substring(start, end);
            start = end + 1;
        }
        return truncateArray(pieces, count);
    }

    /**
     * split, then every piece trimmed in place; a piece that trimming empties stays, even with
     * skipEmpty (which drops only pieces empty before the trim).
     */
    public static String[] splitAndTrim(String s, char delimiter, boolean skipEmpty) {
        String[] pieces = split(s, delimiter, skipEmpty);
        for (int i = 0; i < pieces.length; i++) {
            pieces[i] = pieces[i].trim();
        }
        return pieces;
    }

    /** array itself when n is its length, else a new array of its first n elements. */
    public static String[] truncateArray(String[] array, int n) {
        if (n == array.length) {
            return array;
        }
        String[] cut = new String[n];
        System.arraycopy(array, 0, cut, 0, n);
        return cut;
    }

    /**
     * Keeps (keep true) or removes (keep false) the characters of s that occur in set; s itself
     * when none is dropped.
     */
    public static String filterChars(String s, String set, boolean keep) {
        int n = s.length();
        StringBuffer sb = null;
        for (int i = 0; i < n; i++) {
            char c = s.charAt(i);
            boolean inSet = set.indexOf(c) >= 0;
            if (inSet == keep) {
                if (sb != null) {
                    sb.append(c);
                }
            } else if (sb == null) {
                sb = new StringBuffer(n);
                sb.append(s.substring(0, i));
            }
        }
        return sb == null ? s : sb.toString();
    }

    /** Equality after folding 'a'..'z' to upper case (no other letters fold). */
    public static boolean equalsIgnoreCaseAscii(String a, String b) {
        int n = a.length();
        if (n != b.length()) {
            return false;
        }
        for (int i = 0; i < n; i++) {
            if (foldAscii(a.charAt(i)) != foldAscii(b.charAt(i))) {
                return false;
            }
        }
        return true;
    }

    /** c with 'a'..'z' made upper case. */
    private static char foldAscii(char c) {
        return c >= 'a' && c <= 'z' ? (char) (c - 0x20) : c;
    }

    /**
     * Resolves "." and ".." segments and collapses separators ('/' or '\\', written as '/').
     * Steps above the root are counted into upCount[0]; without upCount they give
     * IllegalArgumentException. A trailing "." or ".." stays as written.
     */
    public static String canonicalizePath(String path, int[] upCount) {
        int n = path.length();
        char[] out = new char[n];
        int o = 0;
        int segLen = 0;
        boolean normal = false;
        boolean dotdot = false;
        int up = 0;
        for (int i = 0; i < n; i++) {
            char c = path.charAt(i);
            if (c == '/' || c == '\\') {
                if (o == 0) {
                    out[o++] = '/';
                } else if (out[o - 1] == '/') {
                    // Repeated separators collapse.
                } else if (normal) {
                    out[o++] = '/';
                } else if (dotdot) {
                    if (o == 2) {
                        o = 0;
                        up++;
                    } else if (o == 3 && out[0] == '/') {
                        o = 1;
                        up++;
                    } else {
                        int j = o - 4;
                        while (j >= 0 && out[j] != '/') {
                            j--;
                        }
                        o = j + 1;
                    }
                } else {
                    o--;
                }
                segLen = 0;
                normal = false;
                dotdot = false;
            } else {
                out[o++] = c;
                segLen++;
                if (c != '.' || segLen >= 3) {
                    normal = true;
                }
                dotdot = !normal && segLen == 2;
            }
        }
        if (upCount != null) {
            upCount[0] = up;
        } else if (up != 0) {
            throw new IllegalArgumentException();
        }
        return new String(out, 0, o);
    }

    /** s with every %XX replaced by the character of that code. */
    public static String unescapeUri(String s) {
        int n = s.length();
        StringBuffer sb = new StringBuffer(n);
        for (int i = 0; i < n; i++) {
            char c = s.charAt(i);
            if (c != '%') {
                sb.append(c);
                continue;
            }
            if (n - i < 3) {
                throw new IllegalArgumentException("Incomplete URI escape sequence in ");
            }
            int hi = Character.digit(s.charAt(i + 1), 16);
            int lo = Character.digit(s.charAt(i + 2), 16);
            if (hi < 0 || lo < 0) {
                throw new IllegalArgumentException(s);
            }
            sb.append((char) ((hi << 4) | lo));
            i += 2;
        }
        return sb.toString();
    }
}

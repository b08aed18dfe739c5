/*
 * The name handling of file connections, free of natives so the host can check it: the
 * unescaping of names (refusing NUL and control characters, which no file system name may
 * carry), the host part of a file URL, the dot-segment rule, the mapping of a URL path onto
 * the native path of its storage root, list filters, the escaping of URLs, and the final
 * segment of a listing entry.
 */
package com.zelk.io;

import java.io.IOException;
import java.util.Vector;

import com.zelk.system.TextUtil;

public final class FileNames {
    /** The loopback address accepted as host. */
    public static final String LOOPBACK = "127.0.0.1";

    private static final String HEX = "0123456789ABCDEF";
    private static final String KEPT = "-_.!~*'()/:";

    /** No instances. */
    private FileNames() {
    }

    /** %XX escapes decoded; IllegalArgumentException for a bad escape, NUL or a control character. */
    public static String unescape(String name) {
        String s = TextUtil.unescapeUri(name);
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            if (c < 0x20 || c == 0x7f) {
                throw new IllegalArgumentException();
            }
        }
        return s;
    }

    /**
     * {host, path} of an unescaped name after "file:": IllegalArgumentException unless it
     * starts with "//", IOException for a host other than empty, "localhost" (any case) or
     * the loopback address.
     */
    public static String[] splitHost(String name) throws IOException {
        if (!name.startsWith("//")) {
            throw new IllegalArgumentException();
        }
        if (name.startsWith("///")) {
            return new String[] {"", name.substring(3)};
        }
        String localhost = "//localhost/";
        if (name.length() > localhost.length() && name.regionMatches(true, 0, localhost, 0, localhost.length())) {
            return new String[] {"localhost", name.substring(localhost.length())};
        }
        String loopback = "//" + LOOPBACK + "/";
        if (name.startsWith(loopback)) {
            return new String[] {LOOPBACK, name.substring(loopback.length())};
        }
        throw new IOException();
    }

    /** IllegalArgumentException for a path with a "." or ".." segment. */
    public static void checkDotSegments(String path) {
        if (path.indexOf("/../") >= 0 || path.indexOf("/./") >= 0 || path.startsWith("../")
            || path.startsWith("./") || path.equals("..") || path.equals(".") || path.endsWith("/..")
            || path.endsWith("/.")) {
            throw new IllegalArgumentException();
        }
    }

    /**
     * The native path of a URL path: the first root name (of names, Strings ending with '/')
     * that is a prefix of path gives its root path (same index of paths) + the rest of the
     * path; SecurityException when no root matches. The caller holds the lists' lock.
     */
    public static String toNativePath(String path, Vector names, Vector paths) {
        int index = rootIndex(path, names);
        if (index < 0) {
            throw new SecurityException();
        }
        String name = (String) names.elementAt(index);
        return (String) paths.elementAt(index) + path.substring(name.length());
    }

    /** The index of the first root name that is a prefix of path, -1 when none is. */
    public static int rootIndex(String path, Vector names) {
        for (int i = 0; i < names.size(); i++) {
            String name = (String) names.elementAt(i);
            if (name != null && path.startsWith(name)) {
                return i;
            }
        }
        return -1;
    }

    /** The final segment of an entry: after the last '/' that is not its final character. */
    public static String finalSegment(String entry) {
        int end = entry.endsWith("/") ? entry.length() - 1 : entry.length();
        int slash = entry.lastIndexOf('/', end - 1);
        return entry.substring(slash + 1);
    }

    /** Whether name matches filter ('*' matches any run of characters, case-sensitive). */
    public static boolean matches(String name, String filter) {
        if (filter.indexOf('*') < 0) {
            return name.equals(filter);
        }
        // Literal pieces between the '*' runs, in order; empty pieces mark a star at an end.
        Vector pieces = new Vector();
        int i = 0;
        while (i <= filter.length()) {
            int star = filter.indexOf('*', i);
            if (star < 0) {
                star = filter.length();
            }
            pieces.addElement(filter.substring(i, star));
            i = star + 1;
        }
        int count = pieces.size();
        String first = (String) pieces.elementAt(0);
        String last = (String) pieces.elementAt(count - 1);
        if (!name.startsWith(first)) {
            return false;
        }
        int position = first.length();
        for (int k = 1; k < count - 1; k++) {
            String piece = (String) pieces.elementAt(k);
            if (piece.length() == 0) {
                continue;
            }
            int at = name.indexOf(piece, position);
            if (at < 0) {
                return false;
            }
            position = at + piece.length();
        }
        if (last.length() == 0) {
            return true;
        }
        return name.length() - last.length() >= position && name.endsWith(last);
    }

    /** The URL form of a path: letters, digits and "-_.!~*'()/:" stay, other bytes become %XX. */
    public static String escape(String path) {
        StringBuffer sb = new StringBuffer(path.length() + 8);
        for (int i = 0; i < path.length(); i++) {
            char c = path.charAt(i);
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || KEPT.indexOf(c) >= 0) {
                sb.append(c);
                continue;
            }
            byte[] bytes = String.valueOf(c).getBytes();
            for (int b = 0; b < bytes.length; b++) {
                int v = bytes[b] & 0xff;
                sb.append('%');
                sb.append(HEX.charAt(v >> 4));
                sb.append(HEX.charAt(v & 15));
            }
        }
        return sb.toString();
    }
}

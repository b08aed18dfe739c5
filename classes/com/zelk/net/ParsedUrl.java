/*
 * A URL taken apart: scheme, authority, path, query, fragment, host, port and the domain
 * (the host after its first '.'). The http, https and ssl handlers and the installer use it.
 */
package com.zelk.net;

public final class ParsedUrl {
    public String scheme;
    public String authority;
    public String path;
    public String query;
    public String fragment;
    public String host;
    public int port = -1;
    public String domain;

    /** Parses a whole URL. */
    public ParsedUrl(String url) {
        int n = url.length();
        int i = 0;
        while (i < n) {
            char c = url.charAt(i);
            if (c == '#' || c == '/' || c == '?' || c == ':') {
                break;
            }
            i++;
        }
        if (i < n && url.charAt(i) == ':') {
            scheme = url.substring(0, i);
            if (i == n - 1) {
                return;
            }
            parseRest(url, i + 1);
        } else {
            parseRest(url, 0);
        }
    }

    /** Parses the rest of a URL whose scheme is known. */
    public ParsedUrl(String scheme, String rest) {
        this.scheme = scheme;
        parseRest(rest, 0);
    }

    /** The steps after the scheme, starting at index start of text. */
    private void parseRest(String text, int start) {
        int end = text.length();
        boolean hasAuthority = text.startsWith("//", start);
        int authStart = hasAuthority ? start + 2 : start;
        int hash = text.indexOf('#', authStart);
        if (hash >= 0) {
            if (hash + 1 < end) {
                fragment = text.substring(hash + 1);
            }
            end = hash;
        }
        int q = indexBefore(text, '?', authStart, end);
        if (q >= 0) {
            if (q + 1 < end) {
                query = text.substring(q + 1, end);
            }
            end = q;
        }
        int pathStart = hasAuthority ? indexBefore(text, '/', authStart, end) : authStart;
        if (pathStart >= 0 && end - pathStart >= 2) {
            path = text.substring(pathStart, end);
        }
        if (!hasAuthority) {
            return;
        }
        int authEnd = pathStart >= 0 ? pathStart : end;
        authority = text.substring(authStart, authEnd);
        if (authority.length() == 0) {
            return;
        }
        int colon = authority.lastIndexOf(':');
        int bracket = authority.lastIndexOf(']');
        if (colon >= 0 && colon > bracket) {
            String portText = authority.substring(colon + 1);
            if (portText.length() > 0) {
                try {
                    port = Integer.parseInt(portText);
                } catch (NumberFormatException e) {
                    throw new IllegalArgumentException("invalid port");
                }
            }
            host = authority.substring(0, colon);
        } else {
            host = authority;
        }
        for (int k = 0; k < host.length(); k++) {
            char c = host.charAt(k);
            if (c <= ' ' || c == 0x7F || c == '"' || c == '#' || c == '<' || c == '>' || c > 0xFF) {
                throw new IllegalArgumentException();
            }
        }
        if (host.length() > 0) {
            char first = host.charAt(0);
            int dot = host.indexOf('.');
            if (!(first >= '0' && first <= '9') && first != '[' && dot >= 0) {
                domain = host.substring(dot + 1);
            }
        }
    }

    /** The first index of c in [from, to), or -1. */
    private static int indexBefore(String s, char c, int from, int to) {
        int i = s.indexOf(c, from);
        return i >= 0 && i < to ? i : -1;
    }

    /** Completes a relative URL from a base: scheme and authority, and the base's path. */
    public void completeFrom(ParsedUrl base) {
        if (authority != null) {
            return;
        }
        scheme = base.scheme;
        authority = base.authority;
        if (path == null) {
            path = base.path;
        } else if (path.charAt(0) != '/' && base.path != null && base.path.charAt(0) == '/') {
            path = base.path.substring(0, base.path.lastIndexOf('/')) + "/" + path;
        }
    }

    /** url completed from the parsed base text. */
    public static void resolve(ParsedUrl url, String baseText) {
        url.completeFrom(new ParsedUrl(baseText));
    }

    /** The URL text from its parts. */
    public String toString() {
        StringBuffer sb = new StringBuffer();
        if (scheme != null) {
            sb.append(scheme).append("://");
        }
        if (authority != null) {
            sb.append(authority);
        }
        if (path != null) {
            sb.append(path);
        }
        if (query != null) {
            sb.append('?').append(query);
        }
        if (fragment != null) {
            sb.append('#').append(fragment);
        }
        return sb.toString();
    }
}

/*
 * The open algorithm behind javax.microedition.io.Connector: splits "scheme:target", checks
 * the name, the ports an unsigned suite may not use and the scheme's permission, then makes
 * the scheme's handler and lets it open the target. The runtime's own connections (the socket
 * under an http or ssl connection) open through openInternal, trusted, after their outer
 * scheme was checked; this class is not part of the applications' API, so no suite can skip
 * the checks.
 */
package com.zelk.net;

import java.io.IOException;

import javax.microedition.io.Connection;
import javax.microedition.io.ConnectionNotFoundException;
import javax.microedition.io.Connector;

import com.zelk.ams.PermissionTable;
import com.zelk.io.FileConnectionImpl;
import com.zelk.system.TextUtil;
import com.zelk.wma.SmsConnection;

public final class ConnectionOpener {
    /** No instances. */
    private ConnectionOpener() {
    }

    /**
     * The open algorithm; trusted skips the port restriction and the permission check (the
     * runtime's own inner connections).
     */
    public static Connection openInternal(String name, int mode, boolean timeouts, boolean trusted)
            throws IOException {
        String[] parts = splitConnectorName(name);
        String scheme = parts[0];
        String target = parts[1];
        if (mode < Connector.READ || mode > Connector.READ_WRITE) {
            throw new IllegalArgumentException();
        }
        requireProtocolSupport(scheme, target);
        if (target.startsWith("//") && (scheme.equals("http") || scheme.equals("https") || scheme.equals("socket"))) {
            String authority;
            try {
                authority = authorityOf(target);
            } catch (IndexOutOfBoundsException e) {
                throw new IllegalArgumentException();
            }
            // A server socket ("socket://:port", "socket://:") may leave its port empty.
            boolean portRequired = scheme.equals("socket") && !authority.startsWith(":");
            if (!isValidHostPort(authority, portRequired)) {
                throw new IllegalArgumentException();
            }
        }
        if (!trusted) {
            if (!NetSecurity.isCurrentSuiteSigned()) {
                checkRestrictedPort(scheme, target);
            }
            checkPermission(name, scheme, target, mode);
        }
        ProtocolHandler h = openProtocolHandler(scheme, target);
        return h.openTarget(target, mode, timeouts);
    }

    /** The text after "//" up to the first '/', '#' or '?'. */
    private static String authorityOf(String target) {
        int end = target.length();
        for (int i = 2; i < target.length(); i++) {
            char c = target.charAt(i);
            if (c == '/' || c == '#' || c == '?') {
                end = i;
                break;
            }
        }
        return target.substring(2, end);
    }

    /** Refuses the ports an unsigned suite may not reach: socket 80, 443, 8080; ssl 443. */
    private static void checkRestrictedPort(String scheme, String target) {
        boolean socket = scheme.equals("socket");
        if (!socket && !scheme.equals("ssl")) {
            return;
        }
        int colon = target.indexOf(':');
        if (colon < 0) {
            return;
        }
        String text = target.substring(colon + 1);
        if (text.length() == 0) {
            return;
        }
        int port = Integer.parseInt(text);
        if (port < 0 || port > 65535) {
            throw new IllegalArgumentException("port " + port);
        }
        if (port == 443 || (socket && (port == 80 || port == 8080))) {
            throw new SecurityException("port " + port);
        }
    }

    /** The permission check of the running suite for a name. */
    private static void checkPermission(String name, String scheme, String target, int mode) {
        if (scheme.equals("file")) {
            String resource = TextUtil.unescapeUri(name);
            String permission = PermissionTable.connectorPermission(name);
            if ((mode & Connector.READ) != 0) {
                NetSecurity.checkPermission(permission + ".read", resource);
            }
            if ((mode & Connector.WRITE) != 0) {
                NetSecurity.checkPermission(permission + ".write", resource);
            }
            return;
        }
        NetSecurity.checkPermission(PermissionTable.connectorPermission(name.toLowerCase()), target);
    }

    /** {scheme in lower case, target}; IllegalArgumentException (the name) for a bad name. */
    public static String[] splitConnectorName(String name) {
        if (name == null) {
            throw new IllegalArgumentException("null");
        }
        int colon = name.indexOf(':');
        if (colon <= 0) {
            throw new IllegalArgumentException(name);
        }
        String scheme = name.substring(0, colon).toLowerCase();
        for (int i = 0; i < scheme.length(); i++) {
            char c = scheme.charAt(i);
            boolean ok = (c >= 'a' && c <= 'z')
                || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
            if (!ok) {
                throw new IllegalArgumentException(name);
            }
        }
        return new String[] {scheme, name.substring(colon + 1)};
    }

    /** ConnectionNotFoundException unless the scheme has a handler for the target. */
    public static void requireProtocolSupport(String scheme, String target) throws ConnectionNotFoundException {
        if (target == null) {
            throw new ConnectionNotFoundException("No protocol specified");
        }
        if (!isProtocolSupported(scheme, target)) {
            throw new ConnectionNotFoundException("Cannot create " + scheme + "," + target);
        }
    }

    /** Whether a handler exists for the scheme and target. */
    public static boolean isProtocolSupported(String scheme, String target) {
        if (target.length() == 0) {
            return false;
        }
        return scheme.equals("socket") || scheme.equals("http") || scheme.equals("https") || scheme.equals("ssl")
            || scheme.equals("sms") || scheme.equals("file");
    }

    /** The handler of a scheme; ConnectionNotFoundException for a null target. */
    public static ProtocolHandler openProtocolHandler(String scheme, String target) throws IOException {
        if (target == null) {
            throw new ConnectionNotFoundException("No protocol specified");
        }
        return createProtocolHandler(scheme, target);
    }

    /** Makes the handler of the scheme table. */
    public static ProtocolHandler createProtocolHandler(String scheme, String target) throws IOException {
        if (target.length() == 0) {
            throw new ConnectionNotFoundException("No protocol specified");
        }
        if (scheme.equals("http")) {
            return new HttpConnectionImpl();
        }
        if (scheme.equals("https")) {
            return new HttpsConnectionImpl();
        }
        if (scheme.equals("socket")) {
            return target.startsWith("//:") ? (ProtocolHandler) new ServerSocketConnectionImpl() : new SocketConnectionImpl();
        }
        if (scheme.equals("ssl")) {
            return new SecureConnectionImpl();
        }
        if (scheme.equals("file")) {
            return new FileConnectionImpl();
        }
        if (scheme.equals("sms")) {
            return new SmsConnection();
        }
        throw new ConnectionNotFoundException("Cannot create " + scheme + " protocol instance.");
    }

    /** The host check of an authority ("host" or "host:port"). */
    public static boolean isValidHostPort(String authority, boolean portRequired) {
        if (authority == null) {
            return false;
        }
        if (authority.length() == 0) {
            return true;
        }
        int colon = authority.indexOf(':');
        String host;
        if (colon < 0) {
            if (portRequired) {
                return false;
            }
            host = authority;
        } else {
            host = authority.substring(0, colon);
            String portText = authority.substring(colon + 1);
            if (portText.length() == 0) {
                if (portRequired) {
                    return false;
                }
            } else {
                int port;
                try {
                    port = Integer.parseInt(portText);
                } catch (NumberFormatException e) {
                    return false;
                }
                if (port < 0 || port > 65535) {
                    throw new IllegalArgumentException("port " + portText);
                }
            }
        }
        if (host.length() == 0) {
            return true;
        }
        return isValidHost(host);
    }

    /** The label rules of a host name or numeric address. */
    private static boolean isValidHost(String host) {
        boolean numeric = true;
        int labels = 0;
        String last = null;
        int start = 0;
        while (true) {
            int dot = host.indexOf('.', start);
            String label = dot < 0 ? host.substring(start) : host.substring(start, dot);
            if (label.length() == 0) {
                return false;
            }
            labels++;
            last = label;
            if (numeric && !isByteNumber(label)) {
                numeric = false;
            }
            if (!numeric && !isAlnumLabel(label)) {
                return false;
            }
            if (dot < 0) {
                break;
            }
            start = dot + 1;
        }
        if (numeric && labels >= 2) {
            return true;
        }
        if (!isAlnum(last.charAt(0))) {
            return false;
        }
        if (labels == 4 && !numeric) {
            for (int i = 0; i < last.length(); i++) {
                if (!isLetter(last.charAt(i))) {
                    return false;
                }
            }
        }
        return true;
    }

    /** A decimal number 0..255. */
    private static boolean isByteNumber(String s) {
        if (s.length() > 3) {
            return false;
        }
        int v = 0;
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            if (c < '0' || c > '9') {
                return false;
            }
            v = v * 10 + (c - '0');
        }
        return v <= 255;
    }

    /** Starts and ends with a letter or digit; letters, digits and '-' between. */
    private static boolean isAlnumLabel(String s) {
        if (!isAlnum(s.charAt(0)) || !isAlnum(s.charAt(s.length() - 1))) {
            return false;
        }
        for (int i = 1; i < s.length() - 1; i++) {
            char c = s.charAt(i);
            if (!isAlnum(c) && c != '-') {
                return false;
            }
        }
        return true;
    }

    /** An ASCII letter or digit. */
    private static boolean isAlnum(char c) {
        return isLetter(c) || (c >= '0' && c <= '9');
    }

    /** An ASCII letter. */
    private static boolean isLetter(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }
}

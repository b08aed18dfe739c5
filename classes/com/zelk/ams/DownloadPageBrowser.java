/*
 * Web discovery: fetches a web page, lists its links to suite descriptors, suite archives and
 * further pages, and installs a chosen suite or follows a chosen page (cancel goes back a page,
 * past the first to the manager). The page is scanned as characters for "href =" attributes;
 * link targets and texts are bounded, a page holds at most MAX_LINKS usable links, and a
 * link of a page fetched from the network leads only to http or https.
 */
package com.zelk.ams;

import com.zelk.net.ParsedUrl;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.Reader;
import java.util.Vector;
import javax.microedition.io.Connector;
import javax.microedition.io.HttpConnection;
import javax.microedition.lcdui.Alert;
import javax.microedition.lcdui.AlertType;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.List;

public class DownloadPageBrowser implements Runnable, CommandListener {
    /** The longest link target and link text kept, in characters. */
    public static final int MAX_TARGET = 2048;
    public static final int MAX_TEXT = 256;
    /** The most links one page lists. */
    public static final int MAX_LINKS = 200;
    /** The suffixes of the links a page lists. */
    static final String[] KEPT = {".jad", ".jar", ".html", ".htm"};

    final Manager manager;
    String url;
    final Vector history = new Vector(10, 0);
    List list;
    Vector links;
    public final Command openCommand = AmsText.command(236, 19, Command.SCREEN, 1);

    /** A browser of the page at url for the manager. */
    public DownloadPageBrowser(Manager manager, String url) {
        this.manager = manager;
        this.url = url;
    }

    /** Shows the loading form for url and loads the page on a thread of its own. */
    static DownloadPageBrowser browse(Manager manager, String url) {
        DownloadPageBrowser b = new DownloadPageBrowser(manager, url);
        Form f = AmsScreens.progressForm(AmsText.get(118), url, null);
        f.addCommand(manager.cancelCommand);
        f.setCommandListener(b);
        manager.display.setCurrent(f);
        new Thread(b).start();
        return b;
    }

    /** Loads the page in url and shows its links, or an alert. */
    public void run() {
        String page = url;
        HttpConnection c = null;
        InputStream s = null;
        Reader in = null;
        String message = null;
        Vector found = null;
        try {
            // The installer's own ways in: the device's files, or http and https through the
            // manager's trusted opener; any other scheme is a bad URL.
            String lower = page.toLowerCase();
            if (SuiteDownload.isLocal(page)) {
                s = SuiteFiles.openInput(page.substring("file://".length()));
            } else if (lower.startsWith("http://") || lower.startsWith("https://")) {
                c = AmsPlatform.openHttp(page, Connector.READ);
                // an error answer's body is the server's message, not the page asked for
                if (c.getResponseCode() != HttpConnection.HTTP_OK) {
                    throw new IOException("HTTP " + c.getResponseCode() + " for " + page);
                }
                s = c.openInputStream();
            } else {
                throw new IllegalArgumentException(page);
            }
            in = new InputStreamReader(s, "ISO8859_1");
            found = scanLinks(in, isRemote(page));
        } catch (IllegalArgumentException e) {
            message = AmsText.get(129);
        } catch (IOException e) {
            message = AmsText.get(129);
        } catch (RuntimeException e) {
            message = AmsText.get(82, new String[] {e.toString()});
        } finally {
            try {
                if (in != null) {
                    in.close();
                } else if (s != null) {
                    s.close();
                }
                if (c != null) {
                    c.close();
                }
            } catch (IOException e) {
                // closed as far as it goes
            }
        }
        if (message == null && (found == null || found.isEmpty())) {
            message = AmsText.get(128);
        }
        if (message != null) {
            Alert a = new Alert(AmsText.get(49), message, null, AlertType.ERROR);
            a.setTimeout(Alert.FOREVER);
            manager.show(a);
            return;
        }
        List l = new List(AmsText.get(127), List.IMPLICIT);
        for (int i = 1; i < found.size(); i += 2) {
            l.append((String) found.elementAt(i), null);
        }
        l.addCommand(manager.cancelCommand);
        l.addCommand(openCommand);
        l.setCommandListener(this);
        links = found;
        list = l;
        manager.display.setCurrent(l);
    }

    /** Whether a page at that URL comes from the network (its links then stay on the web). */
    static boolean isRemote(String page) {
        String s = page.toLowerCase();
        return !s.startsWith("file:");
    }

    /** Whether a link target may be followed from a page: no scheme, or http or https off a remote page. */
    static boolean allowedTarget(String target, boolean remote) {
        String scheme = new ParsedUrl(target).scheme;
        if (scheme == null) {
            return true;
        }
        String s = scheme.toLowerCase();
        return s.equals("http") || s.equals("https") || (!remote && s.equals("file"));
    }

    /**
     * The usable links of a page: target and text, two elements per link, in page order.
     * Targets and texts longer than their bounds and targets another page may not lead to are
     * skipped; the scan stops after MAX_LINKS links.
     */
    public static Vector scanLinks(Reader in, boolean remote) throws IOException {
        Vector out = new Vector();
        while (out.size() < 2 * MAX_LINKS) {
            String href = nextTarget(in);
            if (href == null) {
                break;
            }
            String text = linkText(in);
            if (text == null) {
                break;
            }
            if (href.length() == 0 || text.length() > MAX_TEXT || !kept(href) || !allowedTarget(href, remote)) {
                continue;
            }
            out.addElement(href);
            out.addElement(text);
        }
        return out;
    }

    /** Whether the target ends, in any case, with a suffix the page lists. */
    static boolean kept(String href) {
        String s = href.toLowerCase();
        for (int i = 0; i < KEPT.length; i++) {
            if (s.endsWith(KEPT[i])) {
                return true;
            }
        }
        return false;
    }

    /**
     * The next "href =" target up to the closing ">", trimmed and unquoted; null at the end
     * of the input; "" for one longer than MAX_TARGET (skipped by the caller).
     */
    static String nextTarget(Reader in) throws IOException {
        if (!skipTo(in, "href =")) {
            return null;
        }
        StringBuffer b = new StringBuffer();
        boolean tooLong = false;
        for (;;) {
            int c = in.read();
            if (c < 0) {
                return null;
            }
            if (c == '>') {
                break;
            }
            if (b.length() <= MAX_TARGET) {
                b.append((char) c);
            } else {
                tooLong = true;
            }
        }
        String t = b.toString().trim();
        if (t.length() >= 2 && t.charAt(0) == '"' && t.charAt(t.length() - 1) == '"') {
            t = t.substring(1, t.length() - 1);
        }
        return tooLong || t.length() > MAX_TARGET ? "" : t;
    }

    /**
     * Reads past the pattern, matched without regard to case; a blank in the pattern stands
     * for any run of blanks and tabs. False at the end of the input.
     */
    static boolean skipTo(Reader in, String pattern) throws IOException {
        int pending = -1;
        for (;;) {
            int c = pending >= 0 ? pending : in.read();
            pending = -1;
            if (c < 0) {
                return false;
            }
            if (Character.toLowerCase((char) c) != pattern.charAt(0)) {
                continue;
            }
            boolean matched = true;
            for (int i = 1; i < pattern.length() && matched; i++) {
                char p = pattern.charAt(i);
                if (p == ' ') {
                    do {
                        c = in.read();
                    } while (c == ' ' || c == '\t');
                    i++;
                    p = i < pattern.length() ? pattern.charAt(i) : 0;
                } else {
                    c = in.read();
                }
                if (c < 0) {
                    return false;
                }
                if (Character.toLowerCase((char) c) != p) {
                    matched = false;
                    pending = c;
                }
            }
            if (matched) {
                return true;
            }
        }
    }

    /**
     * The link text up to the next "<": white space and control characters folded into
     * single blanks, numeric character references decoded; null at the end of the input or
     * when empty. Characters past MAX_TEXT + 1 are read and dropped.
     */
    static String linkText(Reader in) throws IOException {
        StringBuffer b = new StringBuffer();
        for (;;) {
            int c = in.read();
            if (c < 0) {
                return null;
            }
            if (c == '<') {
                break;
            }
            if (c <= ' ') {
                if (b.length() == 0 || b.charAt(b.length() - 1) == ' ') {
                    continue;
                }
                c = ' ';
            }
            if (b.length() <= MAX_TEXT) {
                b.append((char) c);
            }
        }
        if (b.length() == 0) {
            return null;
        }
        return decodeReferences(b.toString());
    }

    /** The text with "&#n;" and "&#xh;" replaced by their characters; other "&...;" kept. */
    static String decodeReferences(String s) {
        StringBuffer b = new StringBuffer(s.length());
        int at = 0;
        while (at < s.length()) {
            char ch = s.charAt(at);
            int semi = ch == '&' ? s.indexOf(';', at) : -1;
            if (semi > at + 1 && s.charAt(at + 1) == '#') {
                boolean hex = semi > at + 2 && (s.charAt(at + 2) == 'x' || s.charAt(at + 2) == 'X');
                String digits = s.substring(at + (hex ? 3 : 2), semi);
                try {
                    int code = Integer.parseInt(digits, hex ? 16 : 10);
                    if (code >= 0 && code <= 0xFFFF && digits.length() > 0 && digits.charAt(0) != '-'
                            && digits.charAt(0) != '+') {
                        b.append((char) code);
                        at = semi + 1;
                        continue;
                    }
                } catch (NumberFormatException e) {
                    // not a number: the reference stays as written
                }
            }
            b.append(ch);
            at++;
        }
        return b.toString();
    }

    /** A target completed from the page's URL when it has no scheme. */
    static String resolve(String target, String page) {
        if (new ParsedUrl(target).scheme != null) {
            return target;
        }
        String r = SuiteDownload.resolve(page, target);
        return r != null ? r : target;
    }

    public void commandAction(Command c, Displayable d) {
        if ((c == List.SELECT_COMMAND || c == openCommand) && d == list) {
            int i = list.getSelectedIndex();
            if (i < 0 || 2 * i + 1 >= links.size()) {
                return;
            }
            String target = resolve((String) links.elementAt(2 * i), url);
            String name = (String) links.elementAt(2 * i + 1);
            String lower = target.toLowerCase();
            if (lower.endsWith(".html") || lower.endsWith(".htm")) {
                history.addElement(url);
                url = target;
                new Thread(this).start();
                return;
            }
            InstallRequest r = new InstallRequest(target, false, InstallRequest.ORIGIN_BROWSER);
            AmsScreens.startInstall(manager, manager.display, name, r, false);
        } else if (c == manager.cancelCommand) {
            if (history.isEmpty()) {
                manager.showMain();
                return;
            }
            url = (String) history.lastElement();
            history.removeElementAt(history.size() - 1);
            new Thread(this).start();
        }
    }
}

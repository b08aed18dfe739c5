/*
 * Install status reports: one queued report per instance, the queue kept in "notify.data"
 * (rewritten whole through the atomic replace after every change, deleted when it empties) and
 * sent by an HTTP POST of the status line. Only http and https report URLs are used. A report
 * that is to be kept until it is sent is in the file before its first try, so a process ended
 * during the try still leaves it for the next command. Every report of one command shares one
 * budget of time, each report is bounded as a whole (its name lookup too), and a command tries
 * each queued report at most once; a command that says an outcome holds its reports back
 * until it has said it.
 */
package com.zelk.ams;

import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.util.Vector;

public final class InstallNotifier {
    /** Attempts left; the report is dropped when it falls below 0. */
    public int retries;
    /** The status line, sent as the body. */
    public String status;
    /** The tag that groups reports for sendPending, or null. */
    public String key;
    /** The report URL. */
    public String url;

    /** The queue, made by load(). */
    static Vector queue;

    /** The file name of the queue. */
    public static final String FILE = "notify.data";

    /**
     * How long one report may take in all, in milliseconds: the name lookup, the connect,
     * the request and the whole answer together, so that a name server that never answers, a
     * server that never answers or one that trickles its answer costs no more. Reports are
     * sent in line with a command (at every start, before a MIDlet runs, after an install's
     * outcome), so a report that misses it stays queued for the next try.
     */
    static final int REPORT_BOUND_MS = 2000;

    /**
     * How long all the reports of one command may take together, in milliseconds: the
     * pending ones, the install's own and the passes after it share it. A report the command
     * has no time left for is not tried and keeps its retries.
     */
    static final int COMMAND_BUDGET_MS = 4000;

    /** What the current command has spent on reports so far, in milliseconds. */
    private static long spentMs;

    /**
     * The queued records the current command has tried or queued itself: each is tried at
     * most once a command, and one the command queued waits for the next command's pass.
     */
    private static Vector tried = new Vector();

    /** What the current budget belongs to (a command state, an install request). */
    private static Object budgetOwner;

    /**
     * The reports held back until the command has said its outcome (Runnable each, run in
     * order by release), or null when reports go out as they come.
     */
    private static Vector held;

    /** The status codes, each the index of its line below. */
    public static final int SUCCESS = 0;
    public static final int INSUFFICIENT_MEMORY = 1;
    public static final int USER_CANCELLED = 2;
    public static final int LOSS_OF_SERVICE = 3;
    public static final int JAR_SIZE_MISMATCH = 4;
    public static final int ATTRIBUTE_MISMATCH = 5;
    public static final int INVALID_DESCRIPTOR = 6;
    public static final int INVALID_JAR = 7;
    public static final int INCOMPATIBLE = 8;
    public static final int AUTHENTICATION_FAILURE = 9;
    public static final int AUTHORIZATION_FAILURE = 10;
    public static final int PUSH_FAILURE = 11;
    public static final int DELETION_NOTIFICATION = 12;
    public static final int SERVER_ERROR = 13;
    public static final int FORBIDDEN = 14;
    /** Codes of the installer's own that report an existing line: a bad attribute value, a notify URL too long, a missing attribute (906), and a JAR whose content is wrong (907). */
    public static final int BAD_ATTRIBUTE = 22;
    public static final int NOTIFY_TOO_LONG = 23;
    public static final int MISSING_ATTRIBUTE = 26;
    public static final int BAD_JAR_CONTENT = 30;

    /** The status lines by code. */
    private static final String[] STATUS = {
        "900 Success", "901 Insufficient Memory", "902 User Cancelled", "903 Loss of Service",
        "904 JAR size mismatch", "905 Attribute Mismatch", "906 Invalid Descriptor", "907 Invalid JAR",
        "908 Incompatible Configuration or Profile", "909 Application authentication failure",
        "910 Application authorization failure", "911 Push registration failure",
        "912 Deletion Notification", "950 Server Error", "951 Forbidden",
    };

    /** A record. */
    private InstallNotifier(String url, String key, int retries, String status) {
        this.url = url;
        this.key = key;
        this.retries = retries;
        this.status = status;
    }

    /** The status line of an installer code. */
    public static String statusText(int code) {
        switch (code) {
            case BAD_ATTRIBUTE:
            case NOTIFY_TOO_LONG:
            case MISSING_ATTRIBUTE:
                return STATUS[INVALID_DESCRIPTOR];
            case BAD_JAR_CONTENT:
                return STATUS[INVALID_JAR];
            default:
                return code >= 0 && code < STATUS.length ? STATUS[code] : STATUS[INVALID_DESCRIPTOR];
        }
    }

    /** The path of the queue file. */
    private static String path() {
        return SuiteFiles.suiteStoragePath(FILE);
    }

    /** The queue, loaded on first use. */
    static synchronized Vector queue() {
        if (queue == null) {
            load();
        }
        return queue;
    }

    /**
     * Reads the queue; a damaged or missing file gives the records before the damage. A
     * temporary file that a save cut short left behind is deleted unread: the rename is what
     * commits a save, so one never renamed holds nothing the queue ever had.
     */
    public static synchronized void load() {
        queue = new Vector();
        String temp = path() + SuiteFiles.TEMP_SUFFIX;
        if (SuiteFiles.exists(temp)) {
            SuiteFiles.delete(temp);
        }
        DataInputStream in = null;
        try {
            in = SuiteFiles.openDataInput(path());
            for (;;) {
                int r = in.readInt();
                String k = in.readBoolean() ? in.readUTF() : null;
                String s = in.readUTF();
                String u = in.readUTF();
                queue.addElement(new InstallNotifier(u, k, r, s));
            }
        } catch (IOException e) {
            // the end of the file, or the records before the damage
        } finally {
            SuiteFiles.closeQuietly(in);
        }
    }

    /**
     * Writes the queue; a failed write keeps the old file and is ignored. An empty queue is no
     * file at all (load reads a missing file as an empty queue), so an install whose advance
     * report was replaced by one that went out leaves nothing behind.
     */
    public static synchronized void save() {
        final Vector q = queue();
        if (q.isEmpty()) {
            if (SuiteFiles.exists(path())) {
                SuiteFiles.delete(path());
            }
            return;
        }
        try {
            SuiteFiles.writeAtomically(path(), new SuiteFiles.Writer() {
                public void writeTo(DataOutputStream out) throws IOException {
                    for (int i = 0; i < q.size(); i++) {
                        InstallNotifier n = (InstallNotifier) q.elementAt(i);
                        out.writeInt(n.retries);
                        out.writeBoolean(n.key != null);
                        if (n.key != null) {
                            out.writeUTF(n.key);
                        }
                        out.writeUTF(n.status);
                        out.writeUTF(n.url);
                    }
                }
            });
        } catch (IOException e) {
            // a report that cannot be kept is lost; the install goes on
        }
    }

    /** Appends a report to the queue and saves it. */
    public static synchronized InstallNotifier queueReport(String url, String key, int retries, String status) {
        InstallNotifier n = new InstallNotifier(url, key, retries, status);
        queue().addElement(n);
        tried.addElement(n);
        save();
        return n;
    }

    /**
     * Puts a new report in the place of old (when it is queued) in one save, so that the file
     * holds one of the two whenever the process ends; the new report counts as tried by this
     * command.
     */
    public static synchronized InstallNotifier replaceReport(InstallNotifier old, String url, String key, int retries,
            String status) {
        InstallNotifier n = new InstallNotifier(url, key, retries, status);
        Vector q = queue();
        int at = old == null ? -1 : q.indexOf(old);
        if (at >= 0) {
            q.setElementAt(n, at);
        } else {
            q.addElement(n);
        }
        tried.addElement(n);
        save();
        return n;
    }

    /**
     * Tries a queued report once within the command's budget: removed when the server
     * answered, kept as it is otherwise (its first try, made by the command that queued it,
     * costs no retry). True when the server answered.
     */
    public static boolean sendQueued(InstallNotifier n) {
        boolean ok = sendWithinBudget(n.url, n.status);
        if (ok) {
            remove(n);
        }
        return ok;
    }

    /** Removes a record and saves. */
    public static synchronized void remove(InstallNotifier n) {
        if (queue().removeElement(n)) {
            save();
        }
    }

    /** The queued records (a copy, for tests and the manager). */
    public static synchronized InstallNotifier[] pending() {
        Vector q = queue();
        InstallNotifier[] out = new InstallNotifier[q.size()];
        q.copyInto(out);
        return out;
    }

    /**
     * Starts the report budget of a new command for owner, unless owner has it already: no
     * time spent, no record tried.
     */
    public static synchronized void beginCommand(Object owner) {
        if (owner != null && owner == budgetOwner) {
            return;
        }
        budgetOwner = owner;
        spentMs = 0;
        tried = new Vector();
    }

    /** From now on the reports of the command wait for release(), after its outcome is said. */
    public static synchronized void holdUntilSaid() {
        if (held == null) {
            held = new Vector();
        }
    }

    /**
     * Keeps report (a Runnable that sends one report) for release() when reports are held;
     * false when they are not, and the caller sends it now.
     */
    static synchronized boolean holdReport(Runnable report) {
        if (held == null) {
            return false;
        }
        held.addElement(report);
        return true;
    }

    /** Whether reports are held until the command's outcome is said. */
    static synchronized boolean holding() {
        return held != null;
    }

    /**
     * Ends the holding: sends the held reports first (the command's own, in the order they
     * came: the freshest news, and a failure's report is never queued), then tries the queue
     * once, all within the command's budget.
     */
    public static void release() {
        Vector h;
        synchronized (InstallNotifier.class) {
            h = held;
            held = null;
        }
        if (h == null) {
            return;
        }
        for (int i = 0; i < h.size(); i++) {
            ((Runnable) h.elementAt(i)).run();
        }
        sendPending(null);
    }

    /** What is left of the command's budget for one more report, in milliseconds (0: none). */
    static synchronized int budgetLeft() {
        long left = Math.min(COMMAND_BUDGET_MS - spentMs, bound());
        return left > 0 ? (int) left : 0;
    }

    /**
     * Retries queued reports (all with a null key, else those of key), last first, each at
     * most once a command and all within the command's budget; a report the command had no
     * time left for is not counted as tried.
     */
    public static synchronized void sendPending(String key) {
        Vector q = queue();
        boolean handled = false;
        for (int i = q.size() - 1; i >= 0; i--) {
            InstallNotifier n = (InstallNotifier) q.elementAt(i);
            if ((key != null && !key.equals(n.key)) || tried.contains(n)) {
                continue;
            }
            if (budgetLeft() <= 0) {
                break;
            }
            handled = true;
            tried.addElement(n);
            if (sendWithinBudget(n.url, n.status)) {
                q.removeElement(n);
            } else if (--n.retries < 0) {
                q.removeElement(n);
            }
        }
        if (handled) {
            save();
        }
    }

    /** The wait of one report: REPORT_BOUND_MS, or the download bound when that is shorter. */
    static int bound() {
        return Math.min(REPORT_BOUND_MS, SuiteDownload.timeoutSeconds() * 1000);
    }

    /**
     * One POST within what is left of the command's budget, counted against it; false
     * without trying when nothing is left.
     */
    private static boolean sendWithinBudget(String url, String status) {
        int left = budgetLeft();
        if (left <= 0) {
            return false;
        }
        long start = System.currentTimeMillis();
        try {
            return send(url, status, left, start + left);
        } finally {
            synchronized (InstallNotifier.class) {
                spentMs += Math.max(0, System.currentTimeMillis() - start);
            }
        }
    }

    /** Whether url may receive reports: http or https only. */
    public static boolean isReportUrl(String url) {
        if (url == null) {
            return false;
        }
        String l = url.toLowerCase();
        return l.startsWith("http://") || l.startsWith("https://");
    }

    /**
     * One POST of status to url; when key is not null the report is queued with key and
     * retries before the try and stays queued unless the server answers. True when the
     * server answered.
     */
    public static boolean post(String url, int retries, String status, String key) {
        if (key == null) {
            return sendWithinBudget(url, status);
        }
        return sendQueued(queueReport(url, key, retries, status));
    }

    /**
     * One POST of status to url, each wait bounded by timeoutMs and the whole exchange by the
     * System.currentTimeMillis() deadline; true when the server answered.
     */
    private static boolean send(String url, String status, int timeoutMs, long deadline) {
        boolean ok = false;
        HttpLink link = null;
        OutputStream out = null;
        try {
            if (!isReportUrl(url)) {
                throw new IOException("not an HTTP report URL");
            }
            link = HttpLink.open(url, true);
            link.setTimeout(timeoutMs);
            link.setDeadline(deadline);
            link.setRequestMethod("POST");
            link.setRequestProperty("Connection", "close");
            link.setRequestProperty("Content-type", "text/plain");
            link.setRequestProperty("User-Agent", Installer.userAgent());
            out = link.openOutputStream();
            out.write(status.getBytes("ISO8859_1"));
            out.close();
            out = null;
            link.getResponseCode();
            ok = true;
        } catch (IOException e) {
            ok = false;
        } catch (IllegalArgumentException e) {
            ok = false;
        } catch (ClassCastException e) {
            ok = false;
        } finally {
            SuiteFiles.closeQuietly(out);
            if (link != null) {
                try {
                    link.close();
                } catch (IOException e) {
                    // the answer is in already
                }
            }
        }
        return ok;
    }

}

/*
 * The installer's downloads: the JAD into memory and the JAR into the temporary file, from a
 * local "file:///" URL or over HTTP (redirects to http and https only, at most five; 503
 * retried a bounded number of times; credentials never sent to another origin after a
 * redirect), with media type, encoding and length checks, progress callbacks and every
 * failure turned into an install reason. A name server that gives no address, or a server
 * that takes no connection, gives no answer or stops sending, for the download bound (the
 * setting "com.zelk.ams.downloadTimeout") fails the download in words, so that no install
 * waits for ever. Also the URL helpers of the installer.
 */
package com.zelk.ams;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.InterruptedIOException;
import java.io.OutputStream;

import com.zelk.io.Base64Codec;
import com.zelk.io.NativeFile;
import com.zelk.net.LookupTimedOutException;

final class SuiteDownload {
    /** Redirects followed before the next one counts as a final status. */
    static final int MAX_REDIRECTS = 5;
    /** 503 answers retried before the next one counts as a final status. */
    static final int MAX_RETRIES = 3;
    /** The longest wait a Retry-After may ask for, in seconds. */
    static final int MAX_RETRY_SECONDS = 60;

    /**
     * The setting that bounds, in seconds, how long a download waits for the connection and
     * for each read of the answer, and its default.
     */
    static final String TIMEOUT_SETTING = "com.zelk.ams.downloadTimeout";
    static final int DEFAULT_TIMEOUT_SECONDS = 30;

    /** The media types of a JAD and of a JAR. */
    static final String[] JAD_TYPES = {"text/vnd.sun.j2me.app-descriptor", "text/vnd.wap.wml"};
    static final String[] JAR_TYPES = {"application/java", "application/java-archive"};

    /** No instances. */
    private SuiteDownload() {
    }

    /** The download bound in seconds: the setting when it is a number from 1, else the default. */
    static int timeoutSeconds() {
        String v = System.getProperty(TIMEOUT_SETTING);
        try {
            int n = v == null ? 0 : Integer.parseInt(v.trim());
            return n > 0 ? Math.min(n, Integer.MAX_VALUE / 1000) : DEFAULT_TIMEOUT_SECONDS;
        } catch (NumberFormatException e) {
            return DEFAULT_TIMEOUT_SECONDS;
        }
    }

    /**
     * Whether a failed wait of an HTTP download was its bound passing: a read or connect that
     * ended in InterruptedIOException while the request was not cancelled (a cancel closes the
     * connection, which ends the wait the same way).
     */
    static boolean stalled(IOException e, InstallRequest r) {
        return e instanceof InterruptedIOException && (r == null || !r.cancelled);
    }

    /** Whether url names a local file ("file:///", any case). */
    static boolean isLocal(String url) {
        return url != null && url.length() >= 8 && url.substring(0, 8).toLowerCase().equals("file:///");
    }

    /** The JAD of the installer's request, at most MAX_DESCRIPTOR bytes; jadCharset set. */
    static byte[] downloadJad(Installer inst, InstallRequest r) throws IOException {
        String enc = System.getProperty("microedition.encoding");
        String charsets = "UTF-8, " + (enc == null || enc.equals("ISO8859_1") ? "ISO-8859-1" : enc);
        String locale = System.getProperty("microedition.locale");
        String[] names = {"Accept-Charset", locale == null ? null : "Accept-Language"};
        String[] values = {charsets, locale};
        ByteArrayOutputStream out = new ByteArrayOutputStream(1024);
        String[] charset = new String[1];
        download(inst, r.url, names, values, JAD_TYPES, false, new BoundedOutput(out, Installer.MAX_DESCRIPTOR),
            charset, 0, new Kind(true));
        r.jadCharset = charset[0];
        return out.toByteArray();
    }

    /** The JAR at url into path; reports the status of a failure once and rethrows. */
    static int downloadJarTo(Installer inst, String url, String path, int expectedLength) throws IOException {
        OutputStream out = null;
        try {
            out = SuiteFiles.openOutput(path);
            return download(inst, url, null, null, JAR_TYPES, true, out, null, expectedLength, new Kind(false));
        } catch (ReportedFailure e) {
            throw e.failure;
        } catch (InvalidJadException e) {
            int status = ((Integer) e.statusReport()[0]).intValue();
            if (status != 0) {
                inst.postStatus(status);
            }
            throw e;
        } finally {
            SuiteFiles.closeQuietly(out);
        }
    }

    /** A failure whose status report was sent already. */
    private static final class ReportedFailure extends IOException {
        final InvalidJadException failure;

        ReportedFailure(InvalidJadException failure) {
            this.failure = failure;
        }
    }

    /** The reasons and limits of one download: the JAD's or the JAR's. */
    private static final class Kind {
        final boolean jad;
        final int serverReason;
        final int notFoundLocal;
        final int notFound;
        final int typeReason;

        Kind(boolean jad) {
            this.jad = jad;
            serverReason = jad ? InvalidJadException.JAD_SERVER_NOT_FOUND : InvalidJadException.JAR_SERVER_NOT_FOUND;
            notFoundLocal = jad ? InvalidJadException.LOCAL_JAD_NOT_FOUND : InvalidJadException.LOCAL_JAR_NOT_FOUND;
            notFound = jad ? InvalidJadException.JAD_NOT_FOUND : InvalidJadException.JAR_NOT_FOUND;
            typeReason = jad ? InvalidJadException.INVALID_JAD_TYPE : InvalidJadException.INVALID_JAR_TYPE;
        }
    }

    /** The common download; returns the bytes copied. */
    private static int download(Installer inst, String url, String[] headerNames, String[] headerValues,
            String[] acceptTypes, boolean acceptAny, OutputStream out, String[] charsetOut, int expectedLength,
            Kind kind) throws IOException {
        boolean jad = kind.jad;
        int serverReason = kind.serverReason;
        int notFoundLocal = kind.notFoundLocal;
        int typeReason = kind.typeReason;
        inst.connection = null;
        if (isLocal(url)) {
            return downloadLocal(inst, url.substring(8), out, notFoundLocal, expectedLength);
        }
        int notFound = kind.notFound;
        InstallRequest r = inst.request;
        String origin = originOf(url);
        int redirects = 0;
        int retries = 0;
        int bound = timeoutSeconds();
        for (;;) {
            String lower = url.toLowerCase();
            if (!lower.startsWith("http://") && !lower.startsWith("https://")) {
                throw new InvalidJadException(serverReason, url);
            }
            HttpLink link;
            try {
                link = HttpLink.open(url, false);
            } catch (Exception e) {
                if (Installer.trace) {
                    e.printStackTrace();
                }
                throw new InvalidJadException(serverReason, url);
            }
            inst.connection = link;
            boolean done = false;
            try {
                link.setTimeout(bound * 1000);
                link.setRequestProperty("User-Agent", Installer.userAgent());
                for (int i = 0; headerNames != null && i < headerNames.length && headerNames[i] != null; i++) {
                    link.setRequestProperty(headerNames[i], headerValues[i]);
                }
                link.setRequestProperty("Accept", join(acceptTypes));
                link.setRequestMethod("GET");
                // Credentials go only to the origin the user gave them for.
                if (r.userName != null && r.password != null && origin.equals(originOf(url))) {
                    link.setRequestProperty("Authorization", "Basic " + basic(r.userName, r.password));
                }
                int code;
                try {
                    code = link.getResponseCode();
                } catch (IOException e) {
                    if (stalled(e, r) && e instanceof LookupTimedOutException) {
                        throw new DownloadStalledException(serverReason, bound, false,
                            ((LookupTimedOutException) e).host);
                    }
                    if (stalled(e, r)) {
                        throw new DownloadStalledException(serverReason, bound, false);
                    }
                    throw new InvalidJadException(serverReason, url);
                }
                if (code >= 300 && code <= 307 && redirects < MAX_REDIRECTS) {
                    String location = link.getHeaderField("Location");
                    if (location != null && code != 305) {
                        redirects++;
                        String next = resolve(url, location);
                        if (next == null) {
                            throw new InvalidJadException(serverReason, location);
                        }
                        url = next;
                        continue;
                    }
                }
                if (code == 503 && retries < MAX_RETRIES) {
                    int wait = retryAfter(link.getHeaderField("Retry-After"));
                    if (wait >= 0) {
                        retries++;
                        sleepSeconds(Math.min(wait, MAX_RETRY_SECONDS));
                        if (r.cancelled) {
                            inst.postStatus(2);
                            throw new InvalidJadException(InvalidJadException.CANCELLED);
                        }
                        continue;
                    }
                }
                if (code != 200) {
                    throw statusFailure(link, code, url, notFound, typeReason);
                }
                String type = mediaType(link.getType());
                if (!acceptAny && type != null && !accepted(type, acceptTypes)) {
                    throw new InvalidJadException(typeReason, type);
                }
                if (charsetOut != null) {
                    charsetOut[0] = charsetOf(link.getType());
                }
                if (link.getEncoding() != null) {
                    throw new InvalidJadException(InvalidJadException.UNSUPPORTED_ENCODING);
                }
                int length = expectedLength;
                String cl = link.getHeaderField("Content-Length");
                int announced = -1;
                try {
                    announced = cl == null ? -1 : Integer.parseInt(cl.trim());
                } catch (NumberFormatException e) {
                    announced = -1;
                }
                if (expectedLength != 0) {
                    if (announced != -1 && announced != expectedLength) {
                        throw new InvalidJadException(InvalidJadException.JAR_SIZE_MISMATCH);
                    }
                } else if (announced > 0) {
                    length = announced;
                }
                InputStream in = link.openInputStream();
                inst.input = in;
                try {
                    int n = copyReported(inst, in, out, length, jad);
                    done = true;
                    return n;
                } finally {
                    SuiteFiles.closeQuietly(in);
                    inst.input = null;
                }
            } finally {
                inst.connection = null;
                try {
                    link.close();
                } catch (IOException e) {
                    // the answer is in, or the failure is reported already
                }
                if (!done) {
                    inst.input = null;
                }
            }
        }
    }

    /** The reason of a final HTTP status other than 200. */
    private static IOException statusFailure(HttpLink link, int code, String url, int notFound, int typeReason)
            throws IOException {
        if (code == 401) {
            String challenge = link.getHeaderField("WWW-Authenticate");
            if (challenge == null || !challenge.trim().toLowerCase().startsWith("basic")) {
                return new InvalidJadException(InvalidJadException.UNSUPPORTED_AUTH_SCHEME);
            }
            return new InvalidJadException(InvalidJadException.UNAUTHORIZED, challenge);
        }
        if (code == 403) {
            return new InvalidJadException(InvalidJadException.HTTP_FORBIDDEN);
        }
        if (code == 404) {
            return new InvalidJadException(notFound);
        }
        if (code == 406) {
            return new InvalidJadException(typeReason, "406");
        }
        if (code >= 400 && code <= 599) {
            return new InvalidJadException(InvalidJadException.HTTP_ERROR, String.valueOf(code));
        }
        return new IOException("Failed to download " + url + " HTTP response code: " + code);
    }

    /** The copy of a body with the reports of its failures (sent once for a JAR). */
    private static int copyReported(Installer inst, InputStream in, OutputStream out, int length, boolean jad)
            throws IOException {
        InstallRequest r = inst.request;
        try {
            return copyBody(inst, in, out, length, false);
        } catch (InvalidJadException e) {
            if (jad) {
                throw e.reason == InvalidJadException.CONNECTION_LOST ? lossOfService(e) : e;
            }
            if (e.reason == InvalidJadException.JAR_SIZE_MISMATCH) {
                inst.postStatus(4);
                throw new ReportedFailure(e);
            }
            if (e.reason == InvalidJadException.CONNECTION_LOST) {
                inst.postStatus(3);
                throw new ReportedFailure(lossOfService(e));
            }
            if (e.reason == InvalidJadException.DOWNLOAD_INSUFFICIENT_STORAGE) {
                System.out.println("-------------echo test reason == InvalidJadException.DOWNLOADING_INSUFFICIENT_STORAGE");
                inst.postStatus(1);
                throw new ReportedFailure(e);
            }
            throw e;
        } catch (IOException e) {
            if (r.cancelled) {
                if (!jad) {
                    inst.postStatus(2);
                }
                if (jad) {
                    throw new InvalidJadException(InvalidJadException.CANCELLED);
                }
                throw new ReportedFailure(new InvalidJadException(InvalidJadException.CANCELLED));
            }
            if (jad) {
                throw new InvalidJadException(InvalidJadException.LOSS_OF_SERVICE, e.getMessage());
            }
            inst.postStatus(3);
            throw new ReportedFailure(new InvalidJadException(InvalidJadException.LOSS_OF_SERVICE, e.getMessage()));
        }
    }

    /** A connection lost during the copy as the loss of service it ends in, in its own words. */
    private static InvalidJadException lossOfService(InvalidJadException lost) {
        if (lost instanceof DownloadStalledException) {
            return ((DownloadStalledException) lost).withReason(InvalidJadException.LOSS_OF_SERVICE);
        }
        return new InvalidJadException(InvalidJadException.LOSS_OF_SERVICE, lost.extraData);
    }

    /** A local file: opened, its length checked, copied. */
    private static int downloadLocal(Installer inst, String path, OutputStream out, int notFound, int expectedLength)
            throws IOException {
        InputStream in = null;
        try {
            try {
                if (!NativeFile.isFile(path)) {
                    throw new InvalidJadException(notFound, path);
                }
                in = SuiteFiles.openInput(path);
            } catch (InvalidJadException e) {
                throw e;
            } catch (IllegalArgumentException e) {
                throw new InvalidJadException(notFound, path);
            } catch (IOException e) {
                if (Installer.trace) {
                    e.printStackTrace();
                }
                throw new InvalidJadException(notFound, path);
            }
            int size = NativeFile.fileSize(path);
            if (expectedLength != 0 && size >= 0 && size != expectedLength) {
                throw new InvalidJadException(InvalidJadException.JAR_SIZE_MISMATCH);
            }
            return copyBody(inst, in, out, expectedLength, true);
        } finally {
            SuiteFiles.closeQuietly(in);
        }
    }

    /** Copies in to out in 1024-byte pieces with progress and size checks; the total. */
    static int copyBody(Installer inst, InputStream in, OutputStream out, int length, boolean local)
            throws IOException {
        InstallRequest r = inst.request;
        InstallCallbacks cb = r == null ? null : r.callbacks;
        byte[] buffer = new byte[1024];
        int total = 0;
        int lastPercent = 0;
        for (;;) {
            int n;
            try {
                n = in.read(buffer, 0, buffer.length);
            } catch (IOException e) {
                if (local || (r != null && r.cancelled)) {
                    throw e;
                }
                if (stalled(e, r)) {
                    throw new DownloadStalledException(InvalidJadException.CONNECTION_LOST, timeoutSeconds(), true);
                }
                throw new InvalidJadException(InvalidJadException.CONNECTION_LOST, e.getMessage());
            }
            if (n < 0) {
                if (cb != null && length > 0) {
                    cb.setProgress(100);
                }
                if (length > 0 && total != length) {
                    throw new InvalidJadException(InvalidJadException.JAR_SIZE_MISMATCH);
                }
                return total;
            }
            try {
                out.write(buffer, 0, n);
            } catch (InvalidJadException e) {
                throw e;
            } catch (IOException e) {
                if (SuiteFiles.availableSpace() < 4096) {
                    throw new InvalidJadException(InvalidJadException.DOWNLOAD_INSUFFICIENT_STORAGE,
                            length > 0 ? String.valueOf((length + 1023) / 1024) : null);
                }
                throw e;
            }
            total += n;
            if (length > 0) {
                if (total > length) {
                    throw new InvalidJadException(InvalidJadException.JAR_SIZE_MISMATCH);
                }
                int percent = (int) (100L * total / length);
                if (percent - lastPercent > 5) {
                    if (cb != null) {
                        cb.setProgress(percent);
                    }
                    lastPercent = percent;
                }
            }
        }
    }

    /** An output stream that refuses more than limit bytes (reason 29: the JAD is too large). */
    private static final class BoundedOutput extends OutputStream {
        private final OutputStream out;
        private final int limit;
        private int written;

        BoundedOutput(OutputStream out, int limit) {
            this.out = out;
            this.limit = limit;
        }

        public void write(int b) throws IOException {
            write(new byte[] {(byte) b}, 0, 1);
        }

        public void write(byte[] b, int off, int len) throws IOException {
            if (len > limit - written) {
                throw new InvalidJadException(InvalidJadException.INVALID_VALUE,
                        "descriptor larger than " + limit + " bytes");
            }
            out.write(b, off, len);
            written += len;
        }
    }

    // ---- URL helpers ----

    /** {scheme, host, path} of an absolute URL (parts may be null). */
    static String[] splitUrl(String url) {
        String[] out = new String[3];
        if (url == null) {
            return out;
        }
        int colon = url.indexOf(':');
        int slash = url.indexOf('/');
        if (colon <= 0 || (slash >= 0 && slash < colon)) {
            out[2] = url;
            return out;
        }
        out[0] = url.substring(0, colon);
        String rest = url.substring(colon + 1);
        if (rest.startsWith("//")) {
            int end = 2;
            while (end < rest.length() && "/?#".indexOf(rest.charAt(end)) < 0) {
                end++;
            }
            String authority = rest.substring(2, end);
            int at = authority.lastIndexOf('@');
            if (at >= 0) {
                authority = authority.substring(at + 1);
            }
            String host = authority;
            if (host.startsWith("[")) {
                int close = host.indexOf(']');
                host = close < 0 ? host : host.substring(0, close + 1);
            } else {
                int port = host.indexOf(':');
                if (port >= 0) {
                    host = host.substring(0, port);
                }
            }
            out[1] = host;
            rest = rest.substring(end);
        }
        int q = 0;
        while (q < rest.length() && "?#".indexOf(rest.charAt(q)) < 0) {
            q++;
        }
        out[2] = rest.substring(0, q);
        return out;
    }

    /** The domain of a host (after its first '.'); null for a host without one. */
    static String domainOf(String host) {
        if (host == null || host.length() == 0 || host.startsWith("[")) {
            return null;
        }
        char c = host.charAt(0);
        if (c >= '0' && c <= '9') {
            return null;
        }
        int dot = host.indexOf('.');
        return dot < 0 ? null : host.substring(dot + 1);
    }

    /** scheme://authority of a URL in lower case, for comparing origins. */
    static String originOf(String url) {
        int colon = url.indexOf("://");
        if (colon < 0) {
            return "";
        }
        int end = colon + 3;
        while (end < url.length() && "/?#".indexOf(url.charAt(end)) < 0) {
            end++;
        }
        return url.substring(0, end).toLowerCase();
    }

    /** url resolved against base; null when it has a scheme that is not a URL's. */
    static String resolve(String base, String url) {
        int colon = url.indexOf(':');
        int slash = url.indexOf('/');
        if (colon > 0 && (slash < 0 || colon < slash)) {
            for (int i = 0; i < colon; i++) {
                char c = url.charAt(i);
                boolean ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
                    || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
                if (!ok) {
                    return null;
                }
            }
            return url;
        }
        if (base == null) {
            return null;
        }
        if (url.startsWith("//")) {
            int c = base.indexOf(':');
            return c < 0 ? null : base.substring(0, c + 1) + url;
        }
        String origin = originOf(base);
        if (url.startsWith("/")) {
            if (isLocal(base)) {
                return "file://" + url;
            }
            return origin + url;
        }
        int q = base.length();
        for (int i = 0; i < base.length(); i++) {
            if (base.charAt(i) == '?' || base.charAt(i) == '#') {
                q = i;
                break;
            }
        }
        String path = base.substring(0, q);
        int last = path.lastIndexOf('/');
        return (last < 0 ? "" : path.substring(0, last + 1)) + url;
    }

    /** The media type of a Content-Type (before ';', lower case), or null. */
    static String mediaType(String contentType) {
        if (contentType == null) {
            return null;
        }
        int semi = contentType.indexOf(';');
        return (semi < 0 ? contentType : contentType.substring(0, semi)).trim().toLowerCase();
    }

    /** Whether type equals one of the accepted types, whole (a prefix is not a type). */
    static boolean accepted(String type, String[] types) {
        for (int i = 0; i < types.length; i++) {
            if (types[i].equalsIgnoreCase(type)) {
                return true;
            }
        }
        return false;
    }

    /** The charset parameter of a Content-Type, or null. */
    static String charsetOf(String contentType) {
        if (contentType == null) {
            return null;
        }
        String l = contentType.toLowerCase();
        int at = l.indexOf("charset");
        if (at < 0) {
            return null;
        }
        int eq = l.indexOf('=', at);
        if (eq < 0) {
            return null;
        }
        int end = l.indexOf(';', eq);
        return contentType.substring(eq + 1, end < 0 ? l.length() : end).trim();
    }

    /** Seconds of a Retry-After header; -1 when absent or not a decimal integer. */
    static int retryAfter(String v) {
        if (v == null) {
            return -1;
        }
        try {
            int n = Integer.parseInt(v.trim());
            return n < 0 ? -1 : n;
        } catch (NumberFormatException e) {
            return -1;
        }
    }

    /** Sleeps s seconds (an interrupted sleep ends early). */
    private static void sleepSeconds(int s) {
        if (s <= 0) {
            return;
        }
        try {
            Thread.sleep(s * 1000L);
        } catch (InterruptedException e) {
            // a retry sooner than asked is harmless
        }
    }

    /** The types joined by ", ". */
    private static String join(String[] types) {
        StringBuffer b = new StringBuffer();
        for (int i = 0; i < types.length; i++) {
            if (i > 0) {
                b.append(", ");
            }
            b.append(types[i]);
        }
        return b.toString();
    }

    /** Base64 of "user:password", each character as its low 8 bits. */
    static String basic(String user, String password) {
        String s = user + ":" + password;
        byte[] b = new byte[s.length()];
        for (int i = 0; i < b.length; i++) {
            b[i] = (byte) s.charAt(i);
        }
        return Base64Codec.encode(b, 0, b.length);
    }
}

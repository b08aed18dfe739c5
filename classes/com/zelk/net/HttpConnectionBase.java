/*
 * The HTTP/1.1 client behind HttpConnection: one request per connection. The request (method,
 * properties, buffered body that turns chunked when it overflows or is flushed) goes out on
 * the first read or write past the set-up; the status line, headers and body (Content-Length,
 * chunked, or up to the end of the stream) are read back through the input stream. Lines are
 * bounded (8 KiB each, 64 KiB of headers) so a hostile server cannot exhaust the heap, and
 * request properties and the request target are checked so nothing can inject header lines.
 */
package com.zelk.net;

import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

import javax.microedition.io.Connection;
import javax.microedition.io.HttpConnection;
import javax.microedition.io.StreamConnection;

import com.zelk.io.Base64Codec;
import com.zelk.system.AttributeList;
import com.zelk.system.VMRuntime;

public abstract class HttpConnectionBase implements HttpConnection, ProtocolHandler, StreamConnection {
    /** The longest status or header line accepted. */
    static final int MAX_LINE = 8192;
    /** The most header bytes accepted in one response (100 responses included). */
    static final int MAX_HEADERS = 65536;
    /** Body bytes start here in the output buffer; the bytes before take a chunk header. */
    static final int BODY_OFFSET = 24;

    static final int INPUT_BUFFER_SIZE;
    static final int OUTPUT_BUFFER_SIZE;
    static final int OUTPUT_DATA_LIMIT;

    static {
        INPUT_BUFFER_SIZE = sizeProperty("com.sun.midp.io.http.inputBufferSize", 256);
        OUTPUT_BUFFER_SIZE = sizeProperty("com.sun.midp.io.http.outputBufferSize", 2048);
        OUTPUT_DATA_LIMIT = OUTPUT_BUFFER_SIZE - 32;
    }

    String proxy;
    String proxyLogin;
    String proxyPassword;
    boolean tunnel;
    boolean open;
    HttpInputStream inputStream;
    HttpOutputStream outputStream;
    boolean inputOpened;
    boolean outputOpened;
    String protocol = "http";
    String url;
    int defaultPort = 80;
    ParsedUrl parsedUrl;
    String hostAndPort;
    int responseCode = -1;
    String responseMessage;
    AttributeList requestProperties = new AttributeList();
    AttributeList responseHeaders = new AttributeList();
    AttributeList proxyHeaders = new AttributeList();
    String method = GET;
    StreamConnection transport;
    DataOutputStream transportOutput;
    DataInputStream transportInput;
    StringBuffer lineBuffer = new StringBuffer(32);
    int contentLength = -1;
    int bodySize;
    int bytesRead;
    boolean responseChunked;
    boolean endOfBody;
    boolean requestChunked;
    boolean sending;
    boolean requestFinished;
    byte[] inputBuffer;
    int bufferedCount;
    int bufferedPos;
    byte[] outputBuffer;
    int outputCount;
    /** Header bytes read so far in this response. */
    private int headerBytes;

    /** Reads the proxy settings; the credentials only through the runtime's own lookup. */
    protected HttpConnectionBase() {
        String p = getProperty("com.sun.midp.io.http.proxy");
        if (p != null && p.length() > 0) {
            proxy = p;
            proxyLogin = VMRuntime.nativeGetProperty("com.sun.midp.io.http.proxy.login");
            proxyPassword = VMRuntime.nativeGetProperty("com.sun.midp.io.http.proxy.password");
        }
        inputBuffer = new byte[INPUT_BUFFER_SIZE];
    }

    /** A system property; IllegalArgumentException for an empty key. */
    static String getProperty(String key) {
        if (key.length() == 0) {
            throw new IllegalArgumentException("key can't be empty");
        }
        return System.getProperty(key);
    }

    /** A buffer size property (a number at least 0), else def. */
    private static int sizeProperty(String key, int def) {
        String s = getProperty(key);
        if (s == null) {
            return def;
        }
        try {
            int v = Integer.parseInt(s);
            return v >= 0 ? v : def;
        } catch (NumberFormatException e) {
            return def;
        }
    }

    /** Opens the transport (a socket, or TLS over one) and returns it. */
    abstract StreamConnection connectTransport() throws IOException;

    /** Closes the transport and its streams. */
    void closeTransport() throws IOException {
        IOException failure = null;
        try {
            if (transportOutput != null) {
                transportOutput.close();
            }
        } catch (IOException e) {
            failure = e;
        }
        try {
            if (transportInput != null) {
                transportInput.close();
            }
        } catch (IOException e) {
            failure = e;
        }
        try {
            transport.close();
        } catch (IOException e) {
            failure = e;
        }
        if (failure != null) {
            throw failure;
        }
    }

    /** Parses the URL and opens the connection object (no network yet). */
    public Connection openTarget(String target, int mode, boolean timeouts) throws IOException {
        url = target;
        parsedUrl = new ParsedUrl(protocol, target);
        if (parsedUrl.port == -1) {
            parsedUrl.port = defaultPort;
        }
        if (parsedUrl.host == null) {
            throw new IllegalArgumentException("missing host in URL");
        }
        hostAndPort = parsedUrl.host + ":" + parsedUrl.port;
        responseCode = -1;
        if (mode < 1 || mode > 3) {
            throw new IllegalArgumentException("Illegal mode");
        }
        open = true;
        return this;
    }

    /** IOException "Connection closed" unless open. */
    void ensureOpen() throws IOException {
        if (!open) {
            throw new IOException("Connection closed");
        }
    }

    /** IOException unless the request may still change. */
    private boolean ensureSetup() throws IOException {
        ensureOpen();
        if (transport != null) {
            throw new IOException("connection already open");
        }
        return outputStream == null;
    }

    public void setRequestMethod(String m) throws IOException {
        if (!ensureSetup()) {
            return;
        }
        if (!m.equals(GET) && !m.equals(HEAD) && !m.equals(POST)) {
            throw new IOException("unsupported method: " + m);
        }
        method = m;
    }

    public String getRequestMethod() {
        return method;
    }

    public String getURL() {
        return protocol + ":" + url;
    }

    public String getProtocol() {
        return protocol;
    }

    public String getHost() {
        return parsedUrl.host;
    }

    public int getPort() {
        return parsedUrl.port;
    }

    public String getFile() {
        return parsedUrl.path;
    }

    public String getQuery() {
        return parsedUrl.query;
    }

    public String getRef() {
        return parsedUrl.fragment;
    }

    public void setRequestProperty(String key, String value) throws IOException {
        if (!ensureSetup()) {
            return;
        }
        if (!isToken(key)) {
            throw new IllegalArgumentException("illegal key found");
        }
        checkValue(value);
        putRequestProperty(key, value);
    }

    /** A key must be an HTTP token: visible ASCII without separators. */
    static boolean isToken(String key) {
        if (key == null || key.length() == 0) {
            return false;
        }
        for (int i = 0; i < key.length(); i++) {
            char c = key.charAt(i);
            if (c <= ' ' || c >= 0x7F || "()<>@,;:\\\"/[]?={}".indexOf(c) >= 0) {
                return false;
            }
        }
        return true;
    }

    /** A value may hold CR or LF only as CR LF followed by a blank or tab, and no NUL. */
    static void checkValue(String value) {
        int n = value.length();
        for (int i = 0; i < n; i++) {
            char c = value.charAt(i);
            if (c == 0 || c == '\n') {
                throw new IllegalArgumentException("illegal value found");
            }
            if (c == '\r') {
                if (i + 2 >= n || value.charAt(i + 1) != '\n'
                        || (value.charAt(i + 2) != ' ' && value.charAt(i + 2) != '\t')) {
                    throw new IllegalArgumentException("illegal value found");
                }
                i++;
            }
        }
    }

    /** Stores a request property ("Transfer-Encoding: chunked" turns the request chunked). */
    void putRequestProperty(String key, String value) {
        if (key.equals("Transfer-Encoding") && value.equals("chunked")) {
            requestChunked = true;
        }
        requestProperties.put(key, value);
    }

    public String getRequestProperty(String key) {
        return requestProperties.get(key);
    }

    public OutputStream openOutputStream() throws IOException {
        ensureOpen();
        if (outputOpened) {
            throw new IOException();
        }
        outputOpened = true;
        outputBuffer = new byte[OUTPUT_BUFFER_SIZE];
        outputStream = new HttpOutputStream(this);
        return outputStream;
    }

    public DataOutputStream openDataOutputStream() throws IOException {
        return new DataOutputStream(openOutputStream());
    }

    public InputStream openInputStream() throws IOException {
        ensureOpen();
        if (inputOpened) {
            throw new IOException();
        }
        inputOpened = true;
        sendRequest(false, false);
        inputStream = new HttpInputStream(this);
        return inputStream;
    }

    public DataInputStream openDataInputStream() throws IOException {
        return new DataInputStream(openInputStream());
    }

    public void close() throws IOException {
        if (open) {
            open = false;
            disconnectCheck();
        }
    }

    /** Closes the transport once the connection and both streams are closed. */
    void disconnectCheck() throws IOException {
        if (open || inputStream != null || outputStream != null || transport == null) {
            return;
        }
        closeTransport();
    }

    /** The input stream was closed. */
    void inputClosed() throws IOException {
        inputStream = null;
        disconnectCheck();
    }

    /** The output stream was closed: the request is finished and the response read. */
    void outputClosed() throws IOException {
        try {
            sendRequest(false, true);
        } finally {
            outputStream = null;
            disconnectCheck();
        }
    }

    /** Buffers body bytes, sending full buffers as chunks; the number taken. */
    int writeBody(byte[] b, int off, int len) throws IOException {
        if (requestFinished) {
            throw new IllegalStateException("Write attempted after request finished");
        }
        if (outputCount >= OUTPUT_DATA_LIMIT) {
            sendRequest(true, false);
        }
        int n = Math.min(len, OUTPUT_DATA_LIMIT - outputCount);
        System.arraycopy(b, off, outputBuffer, BODY_OFFSET + outputCount, n);
        outputCount += n;
        return n;
    }

    /** Sends buffered body bytes as a chunk. */
    void flushBody() throws IOException {
        if (outputCount > 0) {
            sendRequest(true, false);
        }
    }

    /**
     * Sends the request line and headers once, then the buffered body (as a chunk when
     * chunked); with read, finishes the request and reads the response.
     */
    void sendRequest(boolean chunk, boolean read) throws IOException {
        if (sending || requestFinished) {
            return;
        }
        sending = true;
        try {
            if (chunk) {
                requestChunked = true;
            }
            if (transport == null) {
                transport = connectTransport();
                if (transportOutput == null) {
                    transportOutput = transport.openDataOutputStream();
                }
                if (transportInput == null) {
                    transportInput = transport.openDataInputStream();
                }
                byte[] head = (requestLine() + requestHeaders()).getBytes("ISO8859_1");
                transportOutput.write(head);
            }
            if (outputBuffer != null && outputCount != 0) {
                if (requestChunked) {
                    String size = Integer.toHexString(outputCount) + "\r\n";
                    int start = BODY_OFFSET - size.length();
                    for (int i = 0; i < size.length(); i++) {
                        outputBuffer[start + i] = (byte) size.charAt(i);
                    }
                    outputBuffer[BODY_OFFSET + outputCount] = '\r';
                    outputBuffer[BODY_OFFSET + outputCount + 1] = '\n';
                    transportOutput.write(outputBuffer, start, size.length() + outputCount + 2);
                } else {
                    transportOutput.write(outputBuffer, BODY_OFFSET, outputCount);
                }
                outputCount = 0;
            }
            if (read) {
                requestFinished = true;
                if (requestChunked) {
                    transportOutput.write(new byte[] {'0', '\r', '\n', '\r', '\n'});
                }
                transportOutput.flush();
                readResponse();
            }
        } finally {
            sending = false;
        }
    }

    /** "METHOD target[?query] HTTP/1.1" CR LF, the target percent-encoded where needed. */
    String requestLine() {
        String path = parsedUrl.path == null ? "/" : parsedUrl.path;
        StringBuffer sb = new StringBuffer(method).append(' ');
        if (proxy != null && !tunnel) {
            sb.append(protocol).append("://").append(parsedUrl.authority);
        }
        encodeTarget(sb, path);
        if (parsedUrl.query != null) {
            sb.append('?');
            encodeTarget(sb, parsedUrl.query);
        }
        return sb.append(" HTTP/1.1\r\n").toString();
    }

    /** Appends s with blanks, controls and characters above 0x7E percent-encoded (as UTF-8). */
    static void encodeTarget(StringBuffer sb, String s) {
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            if (c > ' ' && c < 0x7F) {
                sb.append(c);
            } else if (c < 0x80) {
                appendEscape(sb, c);
            } else if (c < 0x800) {
                appendEscape(sb, 0xC0 | (c >> 6));
                appendEscape(sb, 0x80 | (c & 0x3F));
            } else {
                appendEscape(sb, 0xE0 | (c >> 12));
                appendEscape(sb, 0x80 | ((c >> 6) & 0x3F));
                appendEscape(sb, 0x80 | (c & 0x3F));
            }
        }
    }

    /** Appends %XX. */
    private static void appendEscape(StringBuffer sb, int b) {
        sb.append('%').append("0123456789ABCDEF".charAt((b >> 4) & 0xF)).append("0123456789ABCDEF".charAt(b & 0xF));
    }

    /** The header block, ended by the empty line. */
    String requestHeaders() {
        if (!requestChunked && requestProperties.get("Content-Length") == null) {
            requestProperties.put("Content-Length", Integer.toString(outputCount));
        }
        requestProperties.put("Host", parsedUrl.authority);
        String appAgent = requestProperties.get("User-Agent");
        String agent = appAgent != null ? appAgent : getUserAgent();
        if (!NetSecurity.isCurrentSuiteSigned()) {
            agent = agent + " UNTRUSTED/1.0";
        }
        if (appAgent == null) {
            agent = propertyOrEmpty("microedition.ua.prefix") + agent + propertyOrEmpty("microedition.ua.postfix");
        }
        if (requestChunked) {
            requestProperties.put("Transfer-Encoding", "chunked");
        }
        if (proxy != null && !tunnel) {
            if (proxyLogin != null) {
                requestProperties.put("Proxy-Authorization", "Basic " + proxyCredentials());
            }
            requestProperties.put("Cache-Control", "no-cache");
            requestProperties.put("Pragma", "no-cache");
            requestProperties.put("Cache-Control", "no-store");
        }
        StringBuffer sb = new StringBuffer();
        boolean agentWritten = false;
        for (int i = 0; i < requestProperties.size(); i++) {
            String key = requestProperties.getKeyAt(i);
            String value = requestProperties.getValueAt(i);
            if (key.equals("Content-Length")) {
                if (requestChunked) {
                    continue;
                }
                value = Integer.toString(outputBuffer == null ? 0 : outputCount);
            } else if (key.equals("User-Agent")) {
                value = agent;
                agentWritten = true;
            }
            sb.append(key).append(": ").append(value).append("\r\n");
        }
        if (!agentWritten) {
            sb.append("User-Agent: ").append(agent).append("\r\n");
        }
        return sb.append("\r\n").toString();
    }

    /** Base64 of login or login:password. */
    String proxyCredentials() {
        String s = proxyPassword != null ? proxyLogin + ":" + proxyPassword : proxyLogin;
        byte[] b = s.getBytes();
        return Base64Codec.encode(b, 0, b.length);
    }

    /** A property's value, or "" when unset. */
    private static String propertyOrEmpty(String key) {
        String s = System.getProperty(key);
        return s == null ? "" : s;
    }

    private static String userAgent;

    /** The default User-Agent (cached). */
    public static synchronized String getUserAgent() {
        if (userAgent == null) {
            String s = System.getProperty("microedition.ua.default");
            if (s == null) {
                s = System.getProperty("microedition.platform") + " Profile/" + System.getProperty("microedition.profiles")
                    + " Configuration/" + System.getProperty("microedition.configuration");
            }
            userAgent = s;
        }
        return userAgent;
    }

    /** Opens the CONNECT tunnel through the proxy; IOException quoting the answer when refused. */
    void openTunnel(DataOutputStream out, DataInputStream in) throws IOException {
        StringBuffer sb = new StringBuffer("CONNECT ").append(hostAndPort).append(" HTTP/1.1\r\n");
        if (proxyLogin != null) {
            sb.append("Proxy-Authorization: Basic ").append(proxyCredentials()).append("\r\n");
            sb.append("Cache-Control: no-cache\r\nPragma: no-cache\r\nCache-Control: no-store\r\n");
        }
        for (int i = 0; i < proxyHeaders.size(); i++) {
            sb.append(proxyHeaders.getKeyAt(i)).append(": ").append(proxyHeaders.getValueAt(i)).append("\r\n");
        }
        sb.append("\r\n");
        out.write(sb.toString().getBytes("ISO8859_1"));
        out.flush();
        StringBuffer answer = new StringBuffer();
        boolean onlyCr = true;
        while (true) {
            int b = in.read();
            if (b < 0) {
                break;
            }
            if (b == '\n') {
                if (onlyCr) {
                    break;
                }
                answer.append('\n');
                onlyCr = true;
                continue;
            }
            if (b != '\r') {
                onlyCr = false;
            }
            if (answer.length() >= MAX_HEADERS) {
                throw new IOException("Error initializing HTTP tunnel connection: answer too long");
            }
            answer.append((char) b);
        }
        String text = answer.length() == 0 ? "none" : answer.toString();
        if (text.indexOf(" 200 ") < 0) {
            throw new IOException("Error initializing HTTP tunnel connection: \n" + text);
        }
    }

    // ---- The response ----

    /** Reads the status line, headers and body framing (again after a 100 response). */
    void readResponse() throws IOException {
        headerBytes = 0;
        readStatusAndHeaders();
        if (responseCode == 100) {
            readStatusAndHeaders();
        }
    }

    /** One status line and its headers, then the body size. */
    private void readStatusAndHeaders() throws IOException {
        String line = readLine();
        if (line != null && line.length() == 0) {
            line = readLine();
        }
        if (line == null) {
            throw new IOException("response empty");
        }
        int space = line.indexOf(' ');
        if (space < 0) {
            throw new IOException("cannot find status code in response: " + first10(line));
        }
        String version = line.substring(0, space);
        if (!version.startsWith("HTTP")) {
            throw new IOException("response does not start with HTTP it starts with: " + first10(version));
        }
        int second = line.indexOf(' ', space + 1);
        if (second < 0) {
            throw new IOException("cannot find reason phrase in response");
        }
        String code = line.substring(space + 1, second);
        if (!isDigits(code) || code.length() > 3) {
            throw new IOException("status code in response is not a number");
        }
        responseCode = Integer.parseInt(code);
        responseMessage = line.substring(second + 1);
        readHeaders();
        if (responseChunked) {
            bodySize = readChunkSize();
        } else if (method.equals(HEAD)) {
            bodySize = 0;
        } else {
            bodySize = contentLength;
        }
        bytesRead = 0;
        endOfBody = bodySize == 0;
    }

    /** The header lines up to the empty line. */
    private void readHeaders() throws IOException {
        while (true) {
            String line = readLine();
            if (line == null || line.length() == 0) {
                return;
            }
            char c = line.charAt(0);
            int n = responseHeaders.size();
            if ((c == ' ' || c == '\t') && n > 0) {
                responseHeaders.setValueAt(n - 1, responseHeaders.getValueAt(n - 1) + "\r\n" + line);
                continue;
            }
            int colon = line.indexOf(':');
            if (colon < 0) {
                throw new IOException("malformed header field " + line);
            }
            if (colon == 0) {
                throw new IOException("malformed header field, no key " + line);
            }
            String key = line.substring(0, colon).toLowerCase();
            String value = line.substring(colon + 1).trim();
            if (key.equals("content-length")) {
                if (!isDigits(value) || value.length() > 9) {
                    throw new IOException("bad content length: " + first10(value));
                }
                contentLength = Integer.parseInt(value);
            } else if (key.equals("transfer-encoding") && value.toLowerCase().equals("chunked")) {
                responseChunked = true;
            }
            responseHeaders.add(key, value);
        }
    }

    /** Whether s is one or more decimal digits. */
    private static boolean isDigits(String s) {
        if (s.length() == 0) {
            return false;
        }
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            if (c < '0' || c > '9') {
                return false;
            }
        }
        return true;
    }

    /** The first 10 characters of s. */
    private static String first10(String s) {
        return s.length() > 10 ? s.substring(0, 10) : s;
    }

    /**
     * One line without its CR and LF; null at the end of the stream (a partial line is
     * dropped). IOException past 8 KiB, or past 64 KiB of headers in this response.
     */
    String readLine() throws IOException {
        lineBuffer.setLength(0);
        while (true) {
            int b = readByte();
            if (b < 0) {
                return null;
            }
            if (++headerBytes > MAX_HEADERS) {
                throw new IOException("response headers too long");
            }
            if (b == '\r') {
                continue;
            }
            if (b == '\n') {
                return lineBuffer.toString();
            }
            if (lineBuffer.length() >= MAX_LINE) {
                throw new IOException("response line too long");
            }
            lineBuffer.append((char) b);
        }
    }

    /** One byte from the input buffer or the transport, -1 at the end. */
    private int readByte() throws IOException {
        if (bufferedPos < bufferedCount) {
            return inputBuffer[bufferedPos++] & 0xFF;
        }
        int n = transportInput.read(inputBuffer, 0, inputBuffer.length);
        if (n <= 0) {
            return -1;
        }
        bufferedCount = n;
        bufferedPos = 1;
        return inputBuffer[0] & 0xFF;
    }

    /** The size of the next chunk. */
    int readChunkSize() throws IOException {
        String line;
        int saved = headerBytes;
        headerBytes = 0;
        try {
            line = readLine();
        } catch (IOException e) {
            throw new IOException("No Chunk Size");
        } finally {
            headerBytes = saved;
        }
        if (line == null) {
            throw new IOException("No Chunk Size");
        }
        int i = 0;
        long size = 0;
        while (i < line.length() && Character.digit(line.charAt(i), 16) >= 0) {
            size = size * 16 + Character.digit(line.charAt(i), 16);
            if (size > Integer.MAX_VALUE) {
                throw new IOException("invalid chunk size number format");
            }
            i++;
        }
        if (i == 0) {
            throw new IOException("invalid chunk size number format");
        }
        return (int) size;
    }

    /** Reads body bytes into b; -1 at the end of the body. */
    int readBody(byte[] b, int off, int len) throws IOException {
        sendRequest(false, true);
        if (endOfBody) {
            return -1;
        }
        if (bodySize == -1) {
            if (bufferedPos < bufferedCount) {
                return copyBuffered(b, off, len);
            }
            if (len >= inputBuffer.length) {
                int n = transportInput.read(b, off, len);
                if (n <= 0) {
                    endOfBody = true;
                    return -1;
                }
                return n;
            }
            if (!refill(inputBuffer.length)) {
                endOfBody = true;
                return -1;
            }
            return copyBuffered(b, off, len);
        }
        int remaining = bodySize - bytesRead;
        int n;
        if (bufferedPos < bufferedCount) {
            n = copyBuffered(b, off, Math.min(len, remaining));
        } else if (len >= remaining || len >= inputBuffer.length) {
            n = transportInput.read(b, off, Math.min(len, remaining));
            if (n <= 0) {
                endOfBody = true;
                throw new IOException("unexpected end of stream");
            }
        } else {
            if (!refill(Math.min(inputBuffer.length, remaining))) {
                endOfBody = true;
                throw new IOException("unexpected end of stream");
            }
            n = copyBuffered(b, off, len);
        }
        bytesRead += n;
        if (bytesRead == bodySize) {
            if (responseChunked) {
                int cr = readByte();
                int lf = readByte();
                if (cr != '\r' || lf != '\n') {
                    throw new IOException("bad chunk terminator");
                }
                bodySize = readChunkSize();
                bytesRead = 0;
                if (bodySize == 0) {
                    endOfBody = true;
                }
            } else {
                bodySize = 0;
                endOfBody = true;
            }
        }
        return n;
    }

    /** Copies up to len buffered bytes. */
    private int copyBuffered(byte[] b, int off, int len) {
        int n = Math.min(len, bufferedCount - bufferedPos);
        System.arraycopy(inputBuffer, bufferedPos, b, off, n);
        bufferedPos += n;
        return n;
    }

    /** Refills the input buffer with one read of at most max bytes; false at the end. */
    private boolean refill(int max) throws IOException {
        int n = transportInput.read(inputBuffer, 0, max);
        if (n <= 0) {
            return false;
        }
        bufferedCount = n;
        bufferedPos = 0;
        return true;
    }

    /** Bytes readable without waiting. */
    int availableBody() throws IOException {
        if (endOfBody || !requestFinished) {
            return 0;
        }
        int socket = transportInput.available();
        if (responseChunked) {
            socket = Math.min(socket, bodySize - bytesRead);
        }
        return (bufferedCount - bufferedPos) + socket;
    }

    /** Makes sure the request went out and the response was read. */
    private void ensureResponse() throws IOException {
        ensureOpen();
        sendRequest(false, true);
    }

    public int getResponseCode() throws IOException {
        ensureResponse();
        return responseCode;
    }

    public String getResponseMessage() throws IOException {
        ensureResponse();
        return responseMessage;
    }

    public String getHeaderField(String name) throws IOException {
        ensureResponse();
        return responseHeaders.get(name.toLowerCase());
    }

    public String getHeaderField(int n) throws IOException {
        ensureResponse();
        return n >= 0 && n < responseHeaders.size() ? responseHeaders.getValueAt(n) : null;
    }

    public String getHeaderFieldKey(int n) throws IOException {
        ensureResponse();
        return n >= 0 && n < responseHeaders.size() ? responseHeaders.getKeyAt(n) : null;
    }

    public int getHeaderFieldInt(String name, int def) throws IOException {
        String v = getHeaderField(name);
        if (v == null) {
            return def;
        }
        try {
            return Integer.parseInt(v);
        } catch (NumberFormatException e) {
            return def;
        }
    }

    public long getHeaderFieldDate(String name, long def) throws IOException {
        String v = getHeaderField(name);
        if (v == null) {
            return def;
        }
        try {
            return HttpDateParser.parse(v);
        } catch (IllegalArgumentException e) {
            return def;
        }
    }

    public long getExpiration() throws IOException {
        return getHeaderFieldDate("expires", 0);
    }

    public long getDate() throws IOException {
        return getHeaderFieldDate("date", 0);
    }

    public long getLastModified() throws IOException {
        return getHeaderFieldDate("last-modified", 0);
    }

    public String getType() {
        try {
            return getHeaderField("content-type");
        } catch (IOException e) {
            return null;
        }
    }

    public String getEncoding() {
        try {
            return getHeaderField("content-encoding");
        } catch (IOException e) {
            return null;
        }
    }

    public long getLength() {
        try {
            ensureResponse();
        } catch (IOException e) {
            // the length known so far
        }
        return contentLength;
    }
}

/*
 * The HTTP/1.1 client behind HttpConnection: one request per connection. The request (method,
 * properties, buffered body that turns chunked when it overflows or is flushed) goes out on
 * the first read or write past the set-up; the response (HttpResponseReader) is read back
 * through the input stream. Request properties and the request target are checked so nothing
 * can inject header lines.
 */
package com.zelk.net;

import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

import javax.microedition.io.Connection;
import javax.microedition.io.Connector;
import javax.microedition.io.HttpConnection;
import javax.microedition.io.SocketConnection;
import javax.microedition.io.StreamConnection;

import com.zelk.io.Base64Codec;
import com.zelk.system.AttributeList;
import com.zelk.system.VMRuntime;

public abstract class HttpConnectionBase implements HttpConnection, ProtocolHandler, StreamConnection {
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
    AttributeList requestProperties = new AttributeList();
    AttributeList proxyHeaders = new AttributeList();
    String method = GET;
    StreamConnection transport;
    DataOutputStream transportOutput;
    DataInputStream transportInput;
    /** The response, once the request is finished. */
    HttpResponseReader response;
    boolean requestChunked;
    boolean sending;
    boolean requestFinished;
    byte[] inputBuffer;
    byte[] outputBuffer;
    int outputCount;
    /** Milliseconds the transport's lookup, connect and each of its reads may wait; 0: no bound. */
    int timeoutMs;
    /** The System.currentTimeMillis() by which the whole exchange must be done; 0: none. */
    long deadline;

    /**
     * Reads the proxy settings (after the network attach, which takes the host's own when no
     * option names one); the credentials only through the runtime's own lookup.
     */
    protected HttpConnectionBase() {
        attachNetwork();
        String p = getProperty("com.sun.midp.io.http.proxy");
        if (p != null && p.length() > 0) {
            proxy = p;
            proxyLogin = VMRuntime.nativeGetProperty("com.sun.midp.io.http.proxy.login");
            proxyPassword = VMRuntime.nativeGetProperty("com.sun.midp.io.http.proxy.password");
        }
        inputBuffer = new byte[INPUT_BUFFER_SIZE];
    }

    /**
     * Uses the network for a moment to learn its proxy settings: the host's proxy becomes the
     * proxy properties when none is set. The result (1 when they were published) is not used.
     */
    static native int attachNetwork();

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

    /**
     * Bounds the name lookup, the connect and every read of this connection's transport, for
     * the runtime's own downloads: a name server that takes longer than ms milliseconds to
     * answer, a server that takes that long to take the connection, or
     * sends nothing for that long, fails the waiting call with InterruptedIOException. Before
     * the request is sent; 0 removes the bound.
     */
    public void setTimeout(int ms) throws IOException {
        ensureSetup();
        timeoutMs = ms < 0 ? 0 : ms;
    }

    /**
     * Bounds the whole exchange of this connection, for the runtime's own status reports: once
     * the System.currentTimeMillis() deadline has passed, the lookup, the connect or the read
     * that waits fails with InterruptedIOException, however the server trickles its answer.
     * Before the request is sent; 0 removes the deadline.
     */
    public void setDeadline(long deadline) throws IOException {
        ensureSetup();
        this.deadline = deadline < 0 ? 0 : deadline;
    }

    /** The transport's socket to target ("host:port"), bounded as setTimeout and setDeadline asked. */
    SocketConnection openTransportSocket(String target) throws IOException {
        if (timeoutMs > 0 || deadline > 0) {
            return SocketConnectionImpl.openBounded(target, timeoutMs, deadline);
        }
        return (SocketConnection) ConnectionOpener.openInternal("socket://" + target, Connector.READ_WRITE, false, true);
    }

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
                response = new HttpResponseReader(transportInput, inputBuffer);
                response.readResponse(method.equals(HEAD));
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
            if (answer.length() >= HttpResponseReader.MAX_HEADERS) {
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

    /** Makes sure the request went out and the response was read. */
    private HttpResponseReader ensureResponse() throws IOException {
        ensureOpen();
        return sentResponse();
    }

    /** Sends the request if needed; the response, IOException when none could be read. */
    private HttpResponseReader sentResponse() throws IOException {
        sendRequest(false, true);
        if (response == null) {
            throw new IOException("no response");
        }
        return response;
    }

    /** Reads body bytes into b; -1 at the end of the body. */
    int readBody(byte[] b, int off, int len) throws IOException {
        return sentResponse().readBody(b, off, len);
    }

    /** Bytes readable without waiting. */
    int availableBody() throws IOException {
        if (!requestFinished || response == null) {
            return 0;
        }
        return response.available(transportInput.available());
    }

    public int getResponseCode() throws IOException {
        return ensureResponse().code;
    }

    public String getResponseMessage() throws IOException {
        return ensureResponse().message;
    }

    public String getHeaderField(String name) throws IOException {
        return ensureResponse().headers.get(name.toLowerCase());
    }

    public String getHeaderField(int n) throws IOException {
        AttributeList h = ensureResponse().headers;
        return n >= 0 && n < h.size() ? h.getValueAt(n) : null;
    }

    public String getHeaderFieldKey(int n) throws IOException {
        AttributeList h = ensureResponse().headers;
        return n >= 0 && n < h.size() ? h.getKeyAt(n) : null;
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
        return response == null ? -1 : response.contentLength;
    }
}

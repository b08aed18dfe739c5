/*
 * An HTTP/1.1 request and its response over one connection.
 */
package javax.microedition.io;

import java.io.IOException;

public interface HttpConnection extends ContentConnection {
    String HEAD = "HEAD";
    String GET = "GET";
    String POST = "POST";
    int HTTP_OK = 200;
    int HTTP_CREATED = 201;
    int HTTP_ACCEPTED = 202;
    int HTTP_NOT_AUTHORITATIVE = 203;
    int HTTP_NO_CONTENT = 204;
    int HTTP_RESET = 205;
    int HTTP_PARTIAL = 206;
    int HTTP_MULT_CHOICE = 300;
    int HTTP_MOVED_PERM = 301;
    int HTTP_MOVED_TEMP = 302;
    int HTTP_SEE_OTHER = 303;
    int HTTP_NOT_MODIFIED = 304;
    int HTTP_USE_PROXY = 305;
    int HTTP_TEMP_REDIRECT = 307;
    int HTTP_BAD_REQUEST = 400;
    int HTTP_UNAUTHORIZED = 401;
    int HTTP_PAYMENT_REQUIRED = 402;
    int HTTP_FORBIDDEN = 403;
    int HTTP_NOT_FOUND = 404;
    int HTTP_BAD_METHOD = 405;
    int HTTP_NOT_ACCEPTABLE = 406;
    int HTTP_PROXY_AUTH = 407;
    int HTTP_CLIENT_TIMEOUT = 408;
    int HTTP_CONFLICT = 409;
    int HTTP_GONE = 410;
    int HTTP_LENGTH_REQUIRED = 411;
    int HTTP_PRECON_FAILED = 412;
    int HTTP_ENTITY_TOO_LARGE = 413;
    int HTTP_REQ_TOO_LONG = 414;
    int HTTP_UNSUPPORTED_TYPE = 415;
    int HTTP_UNSUPPORTED_RANGE = 416;
    int HTTP_EXPECT_FAILED = 417;
    int HTTP_INTERNAL_ERROR = 500;
    int HTTP_NOT_IMPLEMENTED = 501;
    int HTTP_BAD_GATEWAY = 502;
    int HTTP_UNAVAILABLE = 503;
    int HTTP_GATEWAY_TIMEOUT = 504;
    int HTTP_VERSION = 505;

    /** The URL of the connection. */
    String getURL();

    /** "http" or "https". */
    String getProtocol();

    /** The host of the URL. */
    String getHost();

    /** The path of the URL, or null. */
    String getFile();

    /** The fragment of the URL, or null. */
    String getRef();

    /** The query of the URL, or null. */
    String getQuery();

    /** The port of the URL, or the protocol's default. */
    int getPort();

    /** The request method. */
    String getRequestMethod();

    /** Sets the request method (GET, HEAD or POST) before the request is sent. */
    void setRequestMethod(String method) throws IOException;

    /** A request property, or null. */
    String getRequestProperty(String key);

    /** Sets a request property before the request is sent. */
    void setRequestProperty(String key, String value) throws IOException;

    /** The status code of the response. */
    int getResponseCode() throws IOException;

    /** The reason phrase of the response. */
    String getResponseMessage() throws IOException;

    /** The "expires" header as milliseconds, 0 when absent. */
    long getExpiration() throws IOException;

    /** The "date" header as milliseconds, 0 when absent. */
    long getDate() throws IOException;

    /** The "last-modified" header as milliseconds, 0 when absent. */
    long getLastModified() throws IOException;

    /** The value of the named header, or null. */
    String getHeaderField(String name) throws IOException;

    /** The named header as an int, or def. */
    int getHeaderFieldInt(String name, int def) throws IOException;

    /** The named header as a date in milliseconds, or def. */
    long getHeaderFieldDate(String name, long def) throws IOException;

    /** The value of the n-th header, or null. */
    String getHeaderField(int n) throws IOException;

    /** The key of the n-th header, or null. */
    String getHeaderFieldKey(int n) throws IOException;
}

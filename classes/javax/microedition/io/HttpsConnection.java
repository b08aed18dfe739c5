/*
 * An HTTP request over TLS.
 */
package javax.microedition.io;

import java.io.IOException;

public interface HttpsConnection extends HttpConnection {
    /** The security parameters of the connection (the request is sent first). */
    SecurityInfo getSecurityInfo() throws IOException;

    /** The port of the URL, 443 by default. */
    int getPort();
}

/*
 * A socket connection over TLS.
 */
package javax.microedition.io;

import java.io.IOException;

public interface SecureConnection extends SocketConnection {
    /** The security parameters of the connection. */
    SecurityInfo getSecurityInfo() throws IOException;
}

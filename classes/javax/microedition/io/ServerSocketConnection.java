/*
 * A server socket (no scheme makes one here).
 */
package javax.microedition.io;

import java.io.IOException;

public interface ServerSocketConnection extends StreamConnectionNotifier {
    /** The local address in dotted form. */
    String getLocalAddress() throws IOException;

    /** The local port. */
    int getLocalPort() throws IOException;
}

/*
 * A server that hands out a stream connection per incoming client (no scheme makes one here).
 */
package javax.microedition.io;

import java.io.IOException;

public interface StreamConnectionNotifier extends Connection {
    /** Waits for a client and returns its connection. */
    StreamConnection acceptAndOpen() throws IOException;
}

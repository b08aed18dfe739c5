/*
 * The most basic connection of the Generic Connection Framework: one that can be closed.
 */
package javax.microedition.io;

import java.io.IOException;

public interface Connection {
    /** Closes the connection; streams opened from it stay usable until they are closed. */
    void close() throws IOException;
}

/*
 * A connection to which output streams can be opened.
 */
package javax.microedition.io;

import java.io.DataOutputStream;
import java.io.IOException;
import java.io.OutputStream;

public interface OutputConnection extends Connection {
    /** Opens an output stream over the connection. */
    OutputStream openOutputStream() throws IOException;

    /** Opens a data output stream over the connection. */
    DataOutputStream openDataOutputStream() throws IOException;
}

/*
 * A connection from which input streams can be opened.
 */
package javax.microedition.io;

import java.io.DataInputStream;
import java.io.IOException;
import java.io.InputStream;

public interface InputConnection extends Connection {
    /** Opens an input stream over the connection. */
    InputStream openInputStream() throws IOException;

    /** Opens a data input stream over the connection. */
    DataInputStream openDataInputStream() throws IOException;
}

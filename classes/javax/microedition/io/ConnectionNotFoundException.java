/*
 * Thrown when a connection's target cannot be found or its protocol is not supported.
 */
package javax.microedition.io;

import java.io.IOException;

public class ConnectionNotFoundException extends IOException {
    /** An exception without message. */
    public ConnectionNotFoundException() {
    }

    /** An exception with a message. */
    public ConnectionNotFoundException(String s) {
        super(s);
    }
}

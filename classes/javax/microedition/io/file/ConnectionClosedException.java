/*
 * Thrown by a method of a file connection that was closed.
 */
package javax.microedition.io.file;

public class ConnectionClosedException extends RuntimeException {
    /** An exception without a message. */
    public ConnectionClosedException() {
        super();
    }

    /** An exception with a message. */
    public ConnectionClosedException(String detailMessage) {
        super(detailMessage);
    }
}

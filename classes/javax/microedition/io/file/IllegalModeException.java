/*
 * Thrown by a method of a file connection whose access mode does not allow it (a read on a
 * connection opened for writing only, or a write on one opened for reading only).
 */
package javax.microedition.io.file;

public class IllegalModeException extends RuntimeException {
    /** An exception without a message. */
    public IllegalModeException() {
        super();
    }

    /** An exception with a message. */
    public IllegalModeException(String detailMessage) {
        super(detailMessage);
    }
}

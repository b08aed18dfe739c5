/*
 * Thrown when a blocking input or output operation is interrupted; tells how much was
 * transferred before.
 */
package java.io;

public class InterruptedIOException extends IOException {
    /** The number of bytes transferred before the interruption. */
    public int bytesTransferred;

    /** Creates an exception without a message. */
    public InterruptedIOException() {
    }

    /** Creates an exception with the given message. */
    public InterruptedIOException(String s) {
        super(s);
    }
}

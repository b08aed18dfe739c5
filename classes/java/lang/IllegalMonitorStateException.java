/*
 * Thrown when a thread uses a monitor it does not own.
 */
package java.lang;

public class IllegalMonitorStateException extends RuntimeException {
    /** Creates an exception without a message. */
    public IllegalMonitorStateException() {
    }

    /** Creates an exception with the given message. */
    public IllegalMonitorStateException(String s) {
        super(s);
    }
}

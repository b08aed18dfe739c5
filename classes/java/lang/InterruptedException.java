/*
 * Thrown when a waiting or sleeping thread is interrupted.
 */
package java.lang;

public class InterruptedException extends Exception {
    /** Creates an exception without a message. */
    public InterruptedException() {
    }

    /** Creates an exception with the given message. */
    public InterruptedException(String s) {
        super(s);
    }
}

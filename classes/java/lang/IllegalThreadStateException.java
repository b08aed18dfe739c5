/*
 * Thrown when a thread is not in the state an operation needs.
 */
package java.lang;

public class IllegalThreadStateException extends IllegalArgumentException {
    /** Creates an exception without a message. */
    public IllegalThreadStateException() {
    }

    /** Creates an exception with the given message. */
    public IllegalThreadStateException(String s) {
        super(s);
    }
}

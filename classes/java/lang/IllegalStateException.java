/*
 * Thrown when a method is called at a time it is not allowed.
 */
package java.lang;

public class IllegalStateException extends RuntimeException {
    /** Creates an exception without a message. */
    public IllegalStateException() {
    }

    /** Creates an exception with the given message. */
    public IllegalStateException(String s) {
        super(s);
    }
}

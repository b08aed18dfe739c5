/*
 * Thrown when a method receives an argument it cannot accept.
 */
package java.lang;

public class IllegalArgumentException extends RuntimeException {
    /** Creates an exception without a message. */
    public IllegalArgumentException() {
    }

    /** Creates an exception with the given message. */
    public IllegalArgumentException(String s) {
        super(s);
    }
}

/*
 * Thrown when null is used where an object is required.
 */
package java.lang;

public class NullPointerException extends RuntimeException {
    /** Creates an exception without a message. */
    public NullPointerException() {
    }

    /** Creates an exception with the given message. */
    public NullPointerException(String s) {
        super(s);
    }
}

/*
 * Thrown when the caller lacks the permission for an operation.
 */
package java.lang;

public class SecurityException extends RuntimeException {
    /** Creates an exception without a message. */
    public SecurityException() {
    }

    /** Creates an exception with the given message. */
    public SecurityException(String s) {
        super(s);
    }
}

/*
 * Thrown when a class may not be instantiated by the caller.
 */
package java.lang;

public class IllegalAccessException extends Exception {
    /** Creates an exception without a message. */
    public IllegalAccessException() {
    }

    /** Creates an exception with the given message. */
    public IllegalAccessException(String s) {
        super(s);
    }
}

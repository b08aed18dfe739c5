/*
 * Thrown when a cast to an incompatible class fails.
 */
package java.lang;

public class ClassCastException extends RuntimeException {
    /** Creates an exception without a message. */
    public ClassCastException() {
    }

    /** Creates an exception with the given message. */
    public ClassCastException(String s) {
        super(s);
    }
}

/*
 * Thrown when an array of negative size is created.
 */
package java.lang;

public class NegativeArraySizeException extends RuntimeException {
    /** Creates an exception without a message. */
    public NegativeArraySizeException() {
    }

    /** Creates an exception with the given message. */
    public NegativeArraySizeException(String s) {
        super(s);
    }
}

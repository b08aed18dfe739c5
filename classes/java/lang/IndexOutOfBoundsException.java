/*
 * Thrown when an index lies outside its range.
 */
package java.lang;

public class IndexOutOfBoundsException extends RuntimeException {
    /** Creates an exception without a message. */
    public IndexOutOfBoundsException() {
    }

    /** Creates an exception with the given message. */
    public IndexOutOfBoundsException(String s) {
        super(s);
    }
}

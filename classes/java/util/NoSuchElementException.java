/*
 * Thrown when an enumeration has no more elements.
 */
package java.util;

public class NoSuchElementException extends RuntimeException {
    /** Creates an exception without a message. */
    public NoSuchElementException() {
    }

    /** Creates an exception with the given message. */
    public NoSuchElementException(String s) {
        super(s);
    }
}

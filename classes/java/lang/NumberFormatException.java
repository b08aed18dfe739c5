/*
 * Thrown when a text does not hold a number of the expected form.
 */
package java.lang;

public class NumberFormatException extends IllegalArgumentException {
    /** Creates an exception without a message. */
    public NumberFormatException() {
    }

    /** Creates an exception with the given message. */
    public NumberFormatException(String s) {
        super(s);
    }
}

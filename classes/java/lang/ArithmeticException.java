/*
 * Thrown by integer division by zero.
 */
package java.lang;

public class ArithmeticException extends RuntimeException {
    /** Creates an exception without a message. */
    public ArithmeticException() {
    }

    /** Creates an exception with the given message. */
    public ArithmeticException(String s) {
        super(s);
    }
}

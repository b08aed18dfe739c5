/*
 * Thrown when input ends before the expected data.
 */
package java.io;

public class EOFException extends IOException {
    /** Creates an exception without a message. */
    public EOFException() {
    }

    /** Creates an exception with the given message. */
    public EOFException(String s) {
        super(s);
    }
}

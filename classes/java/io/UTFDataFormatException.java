/*
 * Thrown when modified UTF-8 data is malformed.
 */
package java.io;

public class UTFDataFormatException extends IOException {
    /** Creates an exception without a message. */
    public UTFDataFormatException() {
    }

    /** Creates an exception with the given message. */
    public UTFDataFormatException(String s) {
        super(s);
    }
}

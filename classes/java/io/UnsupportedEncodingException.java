/*
 * Thrown when a character encoding is not known.
 */
package java.io;

public class UnsupportedEncodingException extends IOException {
    /** Creates an exception without a message. */
    public UnsupportedEncodingException() {
    }

    /** Creates an exception with the given message. */
    public UnsupportedEncodingException(String s) {
        super(s);
    }
}

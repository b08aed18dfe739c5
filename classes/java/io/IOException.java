/*
 * Thrown when an input or output operation fails.
 */
package java.io;

public class IOException extends Exception {
    /** Creates an exception without a message. */
    public IOException() {
    }

    /** Creates an exception with the given message. */
    public IOException(String s) {
        super(s);
    }
}

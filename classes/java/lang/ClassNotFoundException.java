/*
 * Thrown when a class looked up by name does not exist.
 */
package java.lang;

public class ClassNotFoundException extends Exception {
    /** Creates an exception without a message. */
    public ClassNotFoundException() {
    }

    /** Creates an exception with the given message. */
    public ClassNotFoundException(String s) {
        super(s);
    }
}

/*
 * Exceptions that any method may throw without declaring them.
 */
package java.lang;

public class RuntimeException extends Exception {
    /** Creates an exception without a message. */
    public RuntimeException() {
    }

    /** Creates an exception with the given message. */
    public RuntimeException(String s) {
        super(s);
    }
}

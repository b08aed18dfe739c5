/*
 * Thrown when a class that was present at build time cannot be used.
 */
package java.lang;

public class NoClassDefFoundError extends Error {
    /** Creates an error without a message. */
    public NoClassDefFoundError() {
    }

    /** Creates an error with the given message. */
    public NoClassDefFoundError(String s) {
        super(s);
    }
}

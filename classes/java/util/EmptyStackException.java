/*
 * Thrown by Stack when an element is asked of an empty stack.
 */
package java.util;

public class EmptyStackException extends RuntimeException {
    /** Creates an exception without a message. */
    public EmptyStackException() {
    }
}

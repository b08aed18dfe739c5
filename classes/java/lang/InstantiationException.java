/*
 * Thrown when an abstract class, interface, array or primitive class is instantiated.
 */
package java.lang;

public class InstantiationException extends Exception {
    /** Creates an exception without a message. */
    public InstantiationException() {
    }

    /** Creates an exception with the given message. */
    public InstantiationException(String s) {
        super(s);
    }
}

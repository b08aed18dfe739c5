/*
 * Thrown when an object of the wrong class is stored into an array.
 */
package java.lang;

public class ArrayStoreException extends RuntimeException {
    /** Creates an exception without a message. */
    public ArrayStoreException() {
    }

    /** Creates an exception with the given message. */
    public ArrayStoreException(String s) {
        super(s);
    }
}

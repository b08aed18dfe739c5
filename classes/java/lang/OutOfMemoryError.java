/*
 * Thrown when the heap cannot satisfy an allocation.
 */
package java.lang;

public class OutOfMemoryError extends VirtualMachineError {
    /** Creates an error without a message. */
    public OutOfMemoryError() {
    }

    /** Creates an error with the given message. */
    public OutOfMemoryError(String s) {
        super(s);
    }
}

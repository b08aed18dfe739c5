/*
 * Thrown when the virtual machine cannot go on as asked.
 */
package java.lang;

public class VirtualMachineError extends Error {
    /** Creates an error without a message. */
    public VirtualMachineError() {
    }

    /** Creates an error with the given message. */
    public VirtualMachineError(String s) {
        super(s);
    }
}

/*
 * The error the runtime throws when a thread's stack cannot grow any more. The API of this
 * platform has no class for it, so it is an OutOfMemoryError: a MIDlet catches it as that, as
 * a VirtualMachineError, an Error or a Throwable. The runtime makes the one instance at start
 * and throws it without running a constructor.
 */
package com.zelk.system;

public final class StackOverflowError extends OutOfMemoryError {
    /** Creates an error without a message. */
    public StackOverflowError() {
    }

    /** Creates an error with the given message. */
    public StackOverflowError(String s) {
        super(s);
    }
}

/*
 * The error the runtime throws when compiled code reaches a member that did not link: a
 * method that is missing, that applications may not call, or an interface the receiver does
 * not implement. The API of this platform has no linkage error classes beyond Error, so a
 * MIDlet catches it as an Error or a Throwable.
 */
package com.zelk.system;

public final class IncompatibleClassChangeError extends Error {
    /** Creates an error without a message. */
    public IncompatibleClassChangeError() {
    }

    /** Creates an error with the given message. */
    public IncompatibleClassChangeError(String s) {
        super(s);
    }
}

/*
 * The security policy exists but cannot be read whole (an I/O failure, a cut or malformed
 * record, an oversized file): the suites it governs are denied instead of falling back to the
 * built-in levels.
 */
package com.zelk.ams;

import java.io.IOException;

public class PolicyUnreadableException extends IOException {
    /** With the reason. */
    public PolicyUnreadableException(String message) {
        super(message);
    }
}

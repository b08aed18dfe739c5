/*
 * What the runtime asks of the MIDlet record that the application manager keeps in a thread's
 * context word: its flags, whose bit 0 says that the MIDlet is trusted.
 */
package com.zelk.system;

public interface MidletContext {
    /** Bit 0 of the flags word: the MIDlet is trusted and may end the VM. */
    int TRUSTED = 1;

    /** The record's flags word. */
    int getContextFlags();
}

/*
 * A stream that accepts every byte and keeps none; System prints through it until the console
 * stream is installed.
 */
package com.zelk.io;

import java.io.OutputStream;

public class NullOutputStream extends OutputStream {
    /** Drops the byte. */
    public void write(int b) {
    }
}

/*
 * The stream behind System.err: each byte goes to the native error console line, which
 * prefixes every line with "[JAVA]" and hands it to the debug output (the host's standard
 * error) at a newline, apart from System.out's lines, which go to the standard output.
 */
package com.zelk.io;

import java.io.OutputStream;

public class ConsoleErrorStream extends OutputStream {
    /** Hands the byte to the error console line buffer. */
    public native void write(int b);
}

/*
 * The stream behind System.out: each byte goes to the native console line buffer, which
 * prefixes every line with "[JAVA]" and hands it to the standard output at a newline.
 * System.err gets a stream of its own over the error console (ConsoleErrorStream), so that
 * results and errors can be told apart.
 */
package com.zelk.io;

import com.zelk.system.VMRuntime;
import java.io.OutputStream;
import java.io.PrintStream;

public class ConsoleOutputStream extends OutputStream {
    static {
        VMRuntime.setSystemOut(new PrintStream(new ConsoleOutputStream()));
        VMRuntime.setSystemErr(new PrintStream(new ConsoleErrorStream()));
    }

    /** Hands the byte to the console line buffer. */
    public native void write(int b);
}

/*
 * The stream behind System.out and System.err: each byte goes to the native console line
 * buffer, which prefixes every line with "[JAVA]" and hands it to the debug output at a newline.
 */
package com.zelk.io;

import com.zelk.system.VMRuntime;
import java.io.OutputStream;
import java.io.PrintStream;

public class ConsoleOutputStream extends OutputStream {
    static {
        PrintStream console = new PrintStream(new ConsoleOutputStream());
        VMRuntime.setSystemOut(console);
        VMRuntime.setSystemErr(console);
    }

    /** Hands the byte to the console line buffer. */
    public native void write(int b);
}

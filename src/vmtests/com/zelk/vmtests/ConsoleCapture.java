/*
 * Captures what a piece of test code prints on the console, for checks of what the runtime
 * reports to the user.
 */
package com.zelk.vmtests;

import com.zelk.system.VMRuntime;
import java.io.ByteArrayOutputStream;
import java.io.PrintStream;

final class ConsoleCapture {
    private ConsoleCapture() {
    }

    /**
     * What r prints on System.out and System.err (one stream), or "threw " and the throwable;
     * the console is restored whatever happens.
     */
    static String printedBy(Runnable r) {
        PrintStream console = System.out;
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        PrintStream capture = new PrintStream(bytes);
        VMRuntime.setSystemOut(capture);
        VMRuntime.setSystemErr(capture);
        try {
            r.run();
        } catch (Throwable t) {
            return "threw " + t;
        } finally {
            capture.flush();
            VMRuntime.setSystemOut(console);
            VMRuntime.setSystemErr(console);
        }
        return new String(bytes.toByteArray());
    }
}

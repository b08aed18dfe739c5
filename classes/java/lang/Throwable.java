/*
 * The root of everything that can be thrown. The allocator fills the backtrace of every new
 * Throwable, so the constructors only store the message; printStackTrace turns the recorded
 * code addresses into class and method names.
 */
package java.lang;

import com.zelk.system.VMRuntime;
import java.io.PrintStream;

public class Throwable {
    /** Backtrace blocks filled by the allocator; read only through the VM. */
    private transient Object backtrace;
    private String detailMessage;

    /** Creates a throwable without a message. */
    public Throwable() {
    }

    /** Creates a throwable with the given message. */
    public Throwable(String message) {
        detailMessage = message;
    }

    /** Returns the message, or null. */
    public String getMessage() {
        return detailMessage;
    }

    /** Returns the class name, followed by ": " and the message when there is one. */
    public String toString() {
        String name = getClass().getName();
        if (detailMessage == null) {
            return name;
        }
        return name + ": " + detailMessage;
    }

    /** Prints this throwable and the methods of its backtrace to System.err. */
    public void printStackTrace() {
        PrintStream err = System.err;
        if (err == null) {
            return;
        }
        synchronized (err) {
            err.println(toString());
            for (int i = 0;; i++) {
                int pc = VMRuntime.backtraceEntry(this, i);
                if (pc == 0) {
                    break;
                }
                err.print("\tat ");
                String text = VMRuntime.textForPc(pc);
                err.print(text != null ? text : "unknown");
                err.println();
            }
        }
    }
}

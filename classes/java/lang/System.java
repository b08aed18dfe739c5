/*
 * The standard streams, the clock, array copies, the identity hash, the collector request,
 * system properties and exit. System has no instance: every method forwards to the runtime
 * core or to a native.
 */
package java.lang;

import com.zelk.io.NullOutputStream;
import com.zelk.system.MidletContext;
import com.zelk.system.PropertyHook;
import com.zelk.system.Task;
import com.zelk.system.VMRuntime;
import java.io.PrintStream;

public final class System {
    /** The standard output stream; always the same object as err. */
    public static final PrintStream out;
    /** The standard error stream; always the same object as out. */
    public static final PrintStream err;

    /** The stream used until the console stream replaces it at start. */
    private static PrintStream fallbackStream;

    static {
        fallbackStream = new PrintStream(new NullOutputStream());
        out = fallbackStream;
        err = fallbackStream;
    }

    /** No instances. */
    private System() {
    }

    /** Milliseconds since 1970-01-01 00:00 UTC from the platform clock. */
    public static native long currentTimeMillis();

    /**
     * Copies length elements of src from srcPos into dst from dstPos, with the type and bound
     * checks of the runtime (overlap-safe within one array; element by element with the store
     * check when the destination's element class is narrower).
     */
    public static native void arraycopy(Object src, int srcPos, Object dst, int dstPos, int length);

    /** The identity hash of obj even when its class overrides hashCode; 0 for null. */
    public static int identityHashCode(Object obj) {
        return obj == null ? 0 : VMRuntime.identityHash(obj);
    }

    /**
     * The value of a system property: the native property list first, then the class image's
     * built-in table, then the installed property hook; null when none knows the key.
     */
    public static String getProperty(String key) {
        if (key == null) {
            throw new NullPointerException();
        }
        if (key.length() == 0) {
            throw new IllegalArgumentException();
        }
        if (key.equals("com.sun.midp.io.http.proxy.login") || key.equals("com.sun.midp.io.http.proxy.password")) {
            return null;  // the proxy's credentials are for the runtime's HTTP client only
        }
        String value = VMRuntime.nativeGetProperty(key);
        if (value == null) {
            value = VMRuntime.getSystemPropertyTable(key);
        }
        if (value == null) {
            PropertyHook hook = Task.getPropertyHook();
            if (hook != null) {
                value = hook.getSystemProperty(key);
            }
        }
        return value;
    }

    /**
     * Requests the end of the VM with the status; a downloaded MIDlet that is not trusted gets
     * SecurityException. The call returns; Java stops at the next scheduling point.
     */
    public static void exit(int status) {
        Object context = VMRuntime.getThreadContext();
        if (context instanceof MidletContext && (((MidletContext) context).getContextFlags() & 1) == 0) {
            throw new SecurityException();
        }
        VMRuntime.requestVmExit(status);
    }

    /** Runs the collector and returns when it is done. */
    public static void gc() {
        VMRuntime.collect();
    }
}

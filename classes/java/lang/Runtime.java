/*
 * The one Runtime object: exit, the collector and the heap sizes.
 */
package java.lang;

import com.zelk.system.VMRuntime;

public class Runtime {
    private static final Runtime runtime = new Runtime();

    /** Only the one object. */
    private Runtime() {
    }

    /** The one Runtime object. */
    public static Runtime getRuntime() {
        return runtime;
    }

    /** Requests the end of the VM with status, as System.exit does. */
    public void exit(int status) {
        System.exit(status);
    }

    /** Bytes free in the heap. */
    public long freeMemory() {
        return VMRuntime.freeMemory();
    }

    /** Bytes of the heap in all. */
    public long totalMemory() {
        return VMRuntime.totalMemory();
    }

    /** Runs the collector. */
    public void gc() {
        VMRuntime.collect();
    }
}

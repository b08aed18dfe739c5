/*
 * The root of the class hierarchy. The class, the identity hash and the monitor operations
 * (with their argument and ownership checks) are natives of the VM; equality and the text
 * form are plain Java.
 */
package java.lang;

public class Object {
    /** Creates an object; the VM has already cleared its fields. */
    public Object() {
    }

    /** Returns the runtime class of this object. */
    public final native Class getClass();

    /** Returns the identity hash, which the VM keeps in the object header. */
    public native int hashCode();

    /** Compares by identity. */
    public boolean equals(Object obj) {
        return this == obj;
    }

    /** Returns the class name, an at sign and the hash code in lower-case hexadecimal. */
    public String toString() {
        return getClass().getName() + "@" + Integer.toHexString(hashCode());
    }

    /** Wakes one thread waiting on this object's monitor, which the caller must own. */
    public final native void notify();

    /** Wakes every thread waiting on this object's monitor, which the caller must own. */
    public final native void notifyAll();

    /** Waits without a time-out until notified or interrupted. */
    public final void wait() throws InterruptedException {
        wait(0L, 0);
    }

    /** Waits at most timeout milliseconds (0 = no time-out). */
    public final void wait(long timeout) throws InterruptedException {
        wait(timeout, 0);
    }

    /**
     * Waits at most timeout milliseconds plus nanos nanoseconds (both 0 = no time-out) on this
     * object's monitor, which the caller must own: IllegalArgumentException for a negative time
     * or nanos outside 0..999999, InterruptedException when an interrupt ends the wait.
     */
    public final native void wait(long timeout, int nanos) throws InterruptedException;
}

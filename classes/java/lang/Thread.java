/*
 * A Java thread. Threads are green threads of the runtime's scheduler; each Thread object has
 * a thread record in the runtime (stack, priorities, state, links), which the natives act on.
 */
package java.lang;

import com.zelk.system.VMRuntime;

public class Thread implements Runnable {
    /** The lowest priority. */
    public static final int MIN_PRIORITY = 1;
    /** The priority of the main thread and the default. */
    public static final int NORM_PRIORITY = 5;
    /** The highest priority. */
    public static final int MAX_PRIORITY = 10;

    /** The runtime's thread record. */
    private Object record;
    /** What run calls, or null. */
    private Runnable target;
    /** The given name, or the generated one once asked for. */
    private String name;

    /**
     * Runs the target, if there is one. Declared before every other overridable method:
     * a new thread enters run through dispatch slot 3, the first slot after Object's.
     */
    public void run() {
        Runnable t = target;
        if (t != null) {
            t.run();
        }
    }

    /** A thread that runs its own run method. */
    public Thread() {
        this(null, null);
    }

    /** A named thread that runs its own run method. */
    public Thread(String name) {
        this(null, name);
    }

    /** A thread that runs target. */
    public Thread(Runnable target) {
        this(target, null);
    }

    /** A named thread that runs target. */
    public Thread(Runnable target, String name) {
        this.target = target;
        this.name = name;
        record = VMRuntime.createThread(this, target);
    }

    /** The running thread. */
    public static Thread currentThread() {
        return VMRuntime.currentThread();
    }

    /** Lets the other ready threads of the same priority run. */
    public static void yield() {
        VMRuntime.yieldThread();
    }

    /** Sleeps millis milliseconds; an interrupt ends the sleep with InterruptedException. */
    public static void sleep(long millis) throws InterruptedException {
        if (millis < 0) {
            throw new IllegalArgumentException();
        }
        VMRuntime.sleep(millis > VMRuntime.MAX_WAIT_MILLIS ? VMRuntime.MAX_WAIT_MILLIS : millis);
    }

    /** Starts the thread; IllegalThreadStateException when it was started before. */
    public synchronized void start() {
        VMRuntime.startThread(record);
        yield();
    }

    /** Sets the thread's interrupted flag and wakes it from a sleep or wait. */
    public void interrupt() {
        VMRuntime.interrupt(record);
    }

    /** Whether the thread has started and not ended. */
    public final boolean isAlive() {
        return VMRuntime.isAlive(record);
    }

    /** Records the priority that getPriority answers (1..10). */
    public final void setPriority(int newPriority) {
        if (newPriority < MIN_PRIORITY || newPriority > MAX_PRIORITY) {
            throw new IllegalArgumentException();
        }
        VMRuntime.setRequestedPriority(record, newPriority);
    }

    /** The priority last recorded by setPriority (the creation priority until then). */
    public final int getPriority() {
        return VMRuntime.requestedPriority(record);
    }

    /** The given name, or "Thread-" and the thread number. */
    public final String getName() {
        if (name == null) {
            name = "Thread-" + VMRuntime.threadNumber(record);
        }
        return name;
    }

    /** The number of threads that are alive. */
    public static int activeCount() {
        return VMRuntime.activeCount();
    }

    /** Waits until the thread has ended. */
    public final void join() throws InterruptedException {
        VMRuntime.join(record, 0, 0);
    }

    /** "Thread[" name "," priority ",]". */
    public String toString() {
        return "Thread[" + getName() + "," + getPriority() + ",]";
    }
}

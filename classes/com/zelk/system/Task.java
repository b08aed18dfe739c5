/*
 * A task: an isolated context of the one heap with its start arguments, its signal event and
 * its VM state. The main task starts the Java side: its start prepares the runtime's Java-side
 * tables and starts the main Java thread, which runs the image's static initialisers in
 * class-number order and then the start class with the arguments.
 */
package com.zelk.system;

public final class Task implements Runnable {
    /** The VM argument that traces every throw. */
    public static final String TRACE_EXCEPTIONS = "-Xexcept";
    /** The priority of a task's main thread. */
    public static final int MAIN_PRIORITY = 5;

    /**
     * The VM states, agreed with the native side; a higher state is a step forward. Stop ends
     * the run, pause keeps the MIDlets paused (the VM in the background), behind is implied by
     * an active MIDlet that is not in front, run has a MIDlet in front.
     */
    public static final int STATE_STOP = 0;
    public static final int STATE_PAUSE = 1;
    public static final int STATE_BEHIND = 2;
    public static final int STATE_RUN = 3;

    /** The answers of requestState: recorded uncommitted, already there, above the allowed state. */
    public static final int REQUEST_RECORDED = 0;
    public static final int REQUEST_ALREADY = 1;
    public static final int REQUEST_ABOVE_ALLOWED = 2;

    private static RunWrapper runWrapper;
    private static PropertyHook propertyHook;
    private static Task current;

    private String[] args;
    private SignalEvent event;
    private int nativeRegistration;
    private int currentState;
    private int requestedState;
    private int allowedState;
    private int exitWord;

    /** A task with the given start arguments. */
    private Task(String[] args) {
        this.args = args;
        exitWord = -1;
    }

    /** Makes the main task over the start arguments and starts it (VM start). */
    public static Task create(String[] args) {
        Task t = new Task(args);
        current = t;
        t.start();
        return t;
    }

    /** The task of the running code, or null before the Java side started. */
    public static Task current() {
        return current;
    }

    /**
     * Prepares the Java side of the runtime and starts the main thread without yielding: the
     * String statics, the scheduler, the name tables, then a thread over this task at
     * priority 5 and the task's pinned signal event registered with the native side. The lock
     * table exists already: the runtime makes it with its other tables before any Java runs.
     */
    public void start() {
        exitWord = -1;
        VMRuntime.initStringStatics();
        VMRuntime.initScheduler();
        VMRuntime.buildNameTables();
        Thread main = new Thread(this);
        VMRuntime.setThreadPriority(main, MAIN_PRIORITY);
        event = (SignalEvent) VMRuntime.pin(new SignalEvent());
        nativeRegistration = VMRuntime.registerTaskEvent(event);
        VMRuntime.startWithoutYield(main);
    }

    /**
     * The main thread: every static initialiser of the image in order, then the start method
     * with the arguments ("-Xexcept" switches on the tracing of throws and stays in the array;
     * no arguments become an empty array). An exception that escapes ends the thread through
     * the runtime's thread trampoline, which reports it (reportUncaught).
     */
    public void run() {
        int[] initializers = VMRuntime.staticInitializers();
        for (int i = 0; i < initializers.length; i++) {
            VMRuntime.callFunction(initializers[i], 0);
        }
        String[] a = args;
        if (a == null) {
            a = new String[0];
            args = a;
        }
        for (int i = 0; i < a.length; i++) {
            if (TRACE_EXCEPTIONS.equals(a[i])) {
                VMRuntime.setTraceExceptions(true);
            }
        }
        // Without a start method the start has said so and set a failure exit code: the main
        // thread just ends.
        int start = VMRuntime.startMethod();
        if (start != 0) {
            VMRuntime.callObjectFunction(start, a);
        }
    }

    /** The start arguments (never null once the main thread ran). */
    public String[] arguments() {
        return args;
    }

    /** The task's signal event. */
    public SignalEvent signalEvent() {
        return event;
    }

    /** Hands t to the run wrapper when one is set, else prints its stack trace. */
    public static void reportUncaught(Throwable t) {
        RunWrapper w = runWrapper;
        if (w != null) {
            w.onUncaughtException(t);
        } else {
            t.printStackTrace();
        }
    }

    /** Sets the object through which uncaught exceptions are reported. */
    public static synchronized void setRunWrapper(RunWrapper w) {
        runWrapper = w;
    }

    /** Installs the last layer of System.getProperty; returns the previous one. */
    public static synchronized PropertyHook setPropertyHook(PropertyHook hook) {
        PropertyHook old = propertyHook;
        propertyHook = hook;
        return old;
    }

    /** The installed property hook, or null. */
    public static PropertyHook getPropertyHook() {
        return propertyHook;
    }

    /** The current VM state of the task. */
    public int getState() {
        return currentState;
    }

    /**
     * Asks for a state change: REQUEST_ALREADY when the task is in that state; REQUEST_RECORDED
     * when the request is recorded and reported uncommitted (a step back, or one not above the
     * allowed state; the current state stays until enterState); REQUEST_ABOVE_ALLOWED when the
     * state is above the allowed one.
     */
    public int requestState(int state, int argument) {
        if (state == currentState) {
            return REQUEST_ALREADY;
        }
        int allowed = allowedState;
        int fromNative = VMRuntime.allowedVmState();
        if (fromNative >= 0) {
            allowed = fromNative;
        }
        if (state < currentState || state <= allowed) {
            requestedState = state;
            VMRuntime.reportVmState(state, argument, false);
            return REQUEST_RECORDED;
        }
        return REQUEST_ABOVE_ALLOWED;
    }

    /**
     * Enters the requested state: leaving to state 0 detaches the signal event first; the
     * change is reported committed to the native side, which may ask for the VM thread to be
     * woken.
     */
    public void enterState(int state, int argument) {
        if (state == currentState) {
            return;
        }
        if (state == STATE_STOP) {
            VMRuntime.unregisterTaskEvent(nativeRegistration);
            nativeRegistration = 0;
        }
        currentState = state;
        requestedState = state;
        if (VMRuntime.reportVmState(state, argument, true)) {
            VMRuntime.wakeVmThread();
        }
    }
}

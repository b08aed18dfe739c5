/*
 * The Java side's door into the runtime core: objects and interning, monitors, threads and
 * the scheduler, backtraces, the VM exit and fatal-error paths, the standard streams and the
 * property stores. Every method is a native of the core (bound by the image builder's table of
 * native functions) except the few plain helpers at the end.
 */
package com.zelk.system;

import java.io.PrintStream;

public final class VMRuntime {
    /** The largest wait or sleep in milliseconds whose product with 1000 fits in a long. */
    public static final long MAX_WAIT_MILLIS = 9223372036854775L;

    /** No instances. */
    private VMRuntime() {
    }

    // Objects.

    /** The identity hash of o (never 0 for an object); 0 for null. */
    public static native int identityHash(Object o);

    /** The interned String equal to s; with add false null when none is interned yet. */
    public static native String internString(String s, boolean add);

    /**
     * Runs the collector and returns when it is done; the finalizers it queued run on the VM
     * thread first (unless one of them waits for the caller).
     */
    public static native void collect();

    /**
     * A collection, and a compaction after it, when free memory is at or below percent of the
     * heap (100: always both); the finalizers it queued run first, as with collect.
     */
    public static native void collectGarbageIfLow(int percent);

    /** The most bytes the heap may hold in all for the rest of this run (0 = no limit). */
    public static native int heapCeiling();

    /**
     * Sets the heap's ceiling for the rest of this run (0 = no limit; a ceiling below what the
     * heap holds only stops its growth) and returns the one it replaces.
     * IllegalArgumentException when negative.
     */
    public static native int setHeapCeiling(int bytes);

    /**
     * A collection and compaction, then every heap chunk left empty goes back to the platform,
     * so that later large objects get chunks of their own size.
     */
    public static native void releaseEmptyHeapChunks();

    /** Bytes free in the heap. */
    public static native long freeMemory();

    /** Bytes of the heap in all. */
    public static native long totalMemory();

    /** Shrinks the array a in place to n elements (n not above its length); returns a. */
    public static native Object resizeArray(Object a, int n);

    /**
     * A copy of value for another task: Strings, arrays and objects are copied with
     * everything they reach (an object reached twice is copied once); null, objects of the
     * library image and Task objects are shared. Error for an object with a finalizer
     * (a native peer) and for graphs too large or nested too deep; OutOfMemoryError.
     */
    public static native Object deepCopy(Object value);

    /** Pins o so the collector never moves it; returns o. */
    public static native Object pin(Object o);

    /** The next allocation (and only it) is placed pinned: it never moves. */
    public static native void pinNextAllocation();

    /**
     * The next allocation (and only it) is pinned and placed as code: a byte array of 16 lead
     * bytes and whole pages, whose pages from element 16 on then hold nothing but its own bytes.
     */
    public static native void placeNextAllocationAsCode();

    /**
     * Hands the running thread its asynch event (pinned) with the pinned scratch array that
     * its context's scratch word then holds; the thread keeps both alive while it lives.
     * IllegalArgumentException when either may move or the array is too short.
     */
    static native void setThreadAsynchEvent(SignalEvent event, byte[] scratch);

    /** Clears the current wait context; the running thread's asynch event, or null. */
    static native SignalEvent beginAsynchStep();

    /** Runs the cleanup hook of the event's context once and clears it. */
    static native void runAsynchCleanup(SignalEvent event);

    /** The size of a blocking native's scratch area in bytes. */
    static native int asynchScratchSize();

    /** The address of the first element of a pinned array. */
    public static native int arrayDataAddress(Object array);

    /** The character at an absolute address (the image's character pool). */
    public static native char readChar(int address);

    /** Copies n characters from an absolute address into dst from index at. */
    public static native void copyChars(int address, char[] dst, int at, int n);

    /** Clears the byte behind the last element of b when it still lies in b's heap block. */
    public static native void terminateByteArray(byte[] b);

    /** Installs the class image's intern table (checked to be a String array) for interning. */
    public static native void installImageInternTable();

    /** Makes table the dynamic intern table of interning. */
    public static native void setDynamicInternTable(String[] table);

    /** Runs java.lang.String's start-up step (intern tables and the default encoding). */
    public static native void initStringStatics();

    // Classes.

    /** The class named name (internal lookups include hidden classes; arrays are made on demand), or null. */
    public static native Class loadClass(String name, boolean internal);

    /** Runs the static initialiser of c once per task (and those of its superclasses first). */
    public static native void initializeClass(Class c);

    /** A new, cleared instance of c (its constructor not run). */
    public static native Object allocateObject(Class c);

    /** Calls the code at address with one reference argument (a constructor with its object). */
    public static native void callObjectFunction(int address, Object argument);

    /** The class of the method that called the caller of this native's caller (null for the VM). */
    public static native Class callerClass();

    // Monitors.

    /**
     * Waits on o's monitor for micros microseconds (0 = no time-out); true when the thread was
     * interrupted. IllegalMonitorStateException when the caller does not own the monitor.
     */
    public static native boolean monitorWait(Object o, long micros);

    // Threads.

    /** A new thread record for t running target (t itself when null); Error when the table is full. */
    public static native Object createThread(Thread t, Runnable target);

    /** Starts the record's thread; IllegalThreadStateException unless it is new. */
    public static native void startThread(Object record);

    /** The running thread's Thread object. */
    public static native Thread currentThread();

    /** Gives the processor to the threads of equal priority. */
    public static native void yieldThread();

    /** Sleeps ms milliseconds; IllegalArgumentException when negative, InterruptedException on an interrupt. */
    public static native void sleep(long ms) throws InterruptedException;

    /** Waits until the record's thread ended, at most ms milliseconds plus nanos (0 = no limit). */
    public static native void join(Object record, long ms, int nanos) throws InterruptedException;

    /** Sets the interrupted flag of the record's thread and wakes it from a sleep or wait. */
    public static native void interrupt(Object record);

    /** Whether the record's thread is alive. */
    public static native boolean isAlive(Object record);

    /** The number of registered threads that are alive. */
    public static native int activeCount();

    /** The thread number of the record (the VM thread 0, the others from 1). */
    public static native int threadNumber(Object record);

    /** The priority Thread.setPriority recorded (the creation priority until then). */
    public static native int requestedPriority(Object record);

    /** Records the priority that getPriority answers. */
    public static native void setRequestedPriority(Object record, int priority);

    /** The current thread's context word (the MIDlet context of the application manager). */
    public static native Object getThreadContext();

    /** Sets the current thread's context word. */
    public static native void setThreadContext(Object context);

    // Signal events.

    /** Links e into the scheduler's list of events with a waiter. */
    public static native void registerSignalEvent(Object e);

    /** Takes e out of the scheduler's list of events with a waiter. */
    public static native void unregisterSignalEvent(Object e);

    /** Raises the scheduler's flag that makes it look at signalled events. */
    public static native void signalEventsPending();

    /** Ends the current Java slice early so that the VM thread runs next. */
    public static native void wakeVmThread();

    // Exceptions.

    /** The code address of backtrace entry n of t, or 0 past the end. */
    public static native int backtraceEntry(Throwable t, int n);

    /** "Class.method" of the method whose code holds pc, or null. */
    public static native String textForPc(int pc);

    // VM start and end.

    /** Stores the exit code, raises the exit flag and ends the current slice. */
    public static native void requestVmExit(int code);

    /** The exit code stored by the last exit request. */
    public static native int vmExitCode();

    /** Ends the VM with the message and the object; never returns. */
    public static native void fatalError(String message, Object o);

    /** Stores the stream behind System.out. */
    public static native void setSystemOut(PrintStream s);

    /** Stores the stream behind System.err. */
    public static native void setSystemErr(PrintStream s);

    /** The value of key in the native property list, or null. */
    public static native String nativeGetProperty(String key);

    /** The value of key in the class image's built-in property table, or null. */
    public static native String getSystemPropertyTable(String key);

    /**
     * Calls the code at address with one argument word (a static initialiser with 0). The image's
     * own calls of this method and of callObjectFunction are compiled as calls of the runtime's
     * callFunction entry, so the code runs as a plain Java callee whose thread's stack can grow;
     * called through the native, it could not.
     */
    public static native void callFunction(int address, int argument);

    /** The code of the start method of the image's start class (the application manager's Main), or 0. */
    public static native int startMethod();

    /** Sets the debug switch that traces every throw. */
    public static native void setTraceExceptions(boolean on);

    /** The code addresses of the image's static initialisers, in class-number order. */
    public static native int[] staticInitializers();

    /** Replaces the lock table by one n slots longer, the old slots copied. */
    public static native void extendLockTable(int n);

    /** Sets up the scheduler (anchor, VM thread, thread table). */
    public static native void initScheduler();

    /** Builds the method-name, field-name and signature tables over the image's tables. */
    public static native void buildNameTables();

    /** Sets all three priorities of t's thread (1..10), requeueing it and yielding. */
    public static native void setThreadPriority(Thread t, int priority);

    /** Starts t's thread without yielding. */
    public static native void startWithoutYield(Thread t);

    /**
     * Reports a state of the current task to the native side: a requested state with commit
     * false (the current state stays), an entered one with commit true. True when the VM
     * thread must wake.
     */
    public static native boolean reportVmState(int state, int argument, boolean commit);

    /** The highest VM state the native side allows, read from its word (or -1 without one). */
    public static native int allowedVmState();

    /** Registers a task's signal event with the native side; returns the registration. */
    public static native int registerTaskEvent(Object event);

    /** Detaches a task's signal event registration from the native side. */
    public static native void unregisterTaskEvent(int registration);

    // Event words.

    /**
     * Makes q the queue that native event words go to, and creates the wake-up event.
     * NullPointerException for null; IllegalArgumentException unless q is a pinned
     * NativeEventQueue with its ring. The caller keeps q reachable while it is registered.
     */
    public static native void registerEventQueue(Object q);

    /** Forgets the registered event queue; event words are ignored from then on. */
    public static native void unregisterEventQueue();

    /**
     * Pushes a word into the NativeEventQueue q under the native producers' lock when q is
     * the registered queue: 1 queued, 0 dropped (full). -1 when q is not registered: nothing
     * was done, and no native producer writes q, so the caller pushes itself.
     */
    public static native int pushIfRegistered(Object q, int word);

    // Plain helpers.

    /** A collection (collect under the collector's own name). */
    public static void collectGarbage() {
        collect();
    }
}

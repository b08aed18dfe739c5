/*
 * The Java side of blocking natives. Java threads share one OS thread, so a native that has
 * to wait for a platform event records the wait in the context inside its thread's asynch
 * event and returns at once. Every blocking call is written as the loop
 *
 *     int result = 0;
 *     while (AsynchNative.asynchNativeStep()) {
 *         result = someNative(...);
 *     }
 *
 * and each step parks the thread on the event until the native's producer wakes it or its
 * time-out passes, then lets the native run again; the native's last result is final.
 * A thread's asynch event is an instance of this class, made pinned on the thread's first
 * blocking call together with the pinned scratch array in which the native keeps its state
 * across calls: producers on other OS threads write into the event, natives into the array.
 */
package com.zelk.system;

public final class AsynchNative extends SignalEvent {
    // The states of a thread's context.
    private static final int IDLE = 0;
    private static final int WAIT_REQUESTED = 1;
    private static final int FIRST_CALL = 2;
    private static final int WOKEN = 3;
    private static final int TIMED_OUT = 4;
    private static final int CALL_AGAIN = 5;

    /** Bytes of every thread's scratch array. */
    static final int SCRATCH_SIZE = VMRuntime.asynchScratchSize();

    /** The pinned scratch array that the context's scratch word holds by address. */
    private byte[] scratch;

    /** Made only by create. */
    private AsynchNative() {
    }

    /**
     * One step of a blocking call: true when the native is to be called (again), false when
     * its last result is final. A wait the native asked for parks the thread here; the
     * other Java threads run on meanwhile. Returning from a step passes a yield point.
     */
    public static boolean asynchNativeStep() {
        SignalEvent e = VMRuntime.beginAsynchStep();
        if (e == null) {
            e = create();
        }
        e.asynchWord1 = 0;  // a thread's context has no wake hook: a wake signals the event
        switch (e.asynchState) {
            case IDLE:
                e.asynchState = FIRST_CALL;
                e.clearSignal();
                e.asynchWord3 = 0;
                return true;
            case WAIT_REQUESTED:
                int timeout = e.asynchWord3;
                boolean signalled = e.waitForSignal(timeout > 0 ? timeout * 1000L : 0L);
                e.asynchWord3 = 0;
                e.asynchState = signalled ? WOKEN : TIMED_OUT;
                return true;
            case FIRST_CALL:
            case WOKEN:
            case TIMED_OUT:
                e.asynchState = IDLE;
                e.asynchWord1 = 0;
                VMRuntime.runAsynchCleanup(e);
                return false;
            case CALL_AGAIN:
                e.asynchState = WOKEN;
                return true;
            default:
                VMRuntime.fatalError("Undefined asynch state", null);
                return false;
        }
    }

    /** The running thread's asynch event and scratch array, both pinned, handed to the runtime. */
    private static SignalEvent create() {
        VMRuntime.pinNextAllocation();
        byte[] data = new byte[SCRATCH_SIZE];
        VMRuntime.pinNextAllocation();
        AsynchNative e = new AsynchNative();
        e.scratch = data;
        VMRuntime.setThreadAsynchEvent(e, data);
        return e;
    }
}

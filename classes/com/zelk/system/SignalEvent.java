/*
 * A one-shot wait object that native code may signal from any OS thread. Signalling only
 * stores the value and raises flags; the scheduler, on the VM thread, wakes the waiter. The
 * fields keep the order that the scheduler and the blocking natives read: two links of the
 * scheduler's list, the waiting and signalled flags, the private monitor, the two values and
 * the six words of the asynchronous-call context.
 */
package com.zelk.system;

public class SignalEvent {
    private SignalEvent listNext;
    private SignalEvent listPrev;
    private byte waiting;
    private byte signalled;
    private final Object monitor;
    private Object objectValue;
    private int intValue;
    // The asynchronous-call context of a blocking native (six words: state, wake hook,
    // cleanup hook, time-out in milliseconds, scratch array, wake flag), stepped by AsynchNative.
    int asynchState;
    int asynchWord1;
    private int asynchWord2;
    int asynchWord3;
    private int asynchWord4;
    private int asynchWord5;

    /** An event that is not signalled. */
    public SignalEvent() {
        monitor = new Object();
    }

    /** Waits without a time-out; whether the event was signalled (the flag is cleared). */
    public boolean waitForSignal() {
        return waitForSignal(0L);
    }

    /**
     * Waits at most micros microseconds (0 = no time-out) unless already signalled; returns
     * whether the event was signalled and clears the flag. A second waiter gets Error.
     */
    public boolean waitForSignal(long micros) {
        synchronized (monitor) {
            if (waiting != 0) {
                throw new Error();
            }
            waiting = 1;
            try {
                if (signalled == 0) {
                    VMRuntime.registerSignalEvent(this);
                    try {
                        VMRuntime.monitorWait(monitor, micros);
                    } finally {
                        VMRuntime.unregisterSignalEvent(this);
                    }
                }
            } finally {
                waiting = 0;
            }
            boolean result = signalled != 0;
            signalled = 0;
            return result;
        }
    }

    /** Marks the event signalled. */
    public void signal() {
        signalled = 1;
        VMRuntime.signalEventsPending();
    }

    /** Stores value and marks the event signalled. */
    public void signal(int value) {
        intValue = value;
        signal();
    }

    /** Stores value and marks the event signalled. */
    public void signal(Object value) {
        objectValue = value;
        signal();
    }

    /** The int value of the last signal(int). */
    public int intValue() {
        return intValue;
    }

    /** The object of the last signal(Object). */
    public Object objectValue() {
        return objectValue;
    }

    /** Clears the signalled flag (a blocking call starts afresh). */
    void clearSignal() {
        signalled = 0;
    }

    /** Whether the event is signalled and not yet taken by a waiter. */
    public boolean isSignalled() {
        return signalled != 0;
    }
}

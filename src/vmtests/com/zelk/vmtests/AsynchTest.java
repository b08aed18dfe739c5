/*
 * Blocking natives through AsynchNative.asynchNativeStep: a wait that nobody cuts short ends
 * in a timed-out call after about its time-out; a wait woken early by another OS thread ends
 * in a woken call long before its time-out; a native that asks to be called again at once is
 * called again; every call runs its cleanup hook exactly once; while one thread is parked
 * without a time-out the other Java threads run on, collect and compact, and the parked
 * thread comes back with its objects, its context and its scratch where they were.
 */
package com.zelk.vmtests;

import com.zelk.system.AsynchNative;

public final class AsynchTest implements VmTest {
    /** Waits ms milliseconds; the elapsed milliseconds once timed out. */
    private static native int timedWait(int ms);

    /** Waits until an OS thread wakes it after delay ms; the elapsed milliseconds once woken. */
    private static native int wakeFromThread(int delay);

    /** Asks to be called again at once until called times times; the number of calls. */
    private static native int callAgain(int times);

    /** Waits without a time-out until wakeParked; 1 when woken intact. */
    private static native int parkUntilWoken();

    /** Wakes the parked call from an OS thread; 0 when none is parked yet. */
    private static native int wakeParked();

    /** Whether a call of parkUntilWoken is parked. */
    private static native boolean isParked();

    /** Cleanup hooks run so far. */
    private static native int cleanups();

    public void run(Check c) throws Throwable {
        timedOut(c);
        wokenEarly(c);
        calledAgain(c);
        parkedWhileOthersRun(c);
    }

    /** A 50 ms wait is called again timed out, not before its time. */
    private void timedOut(Check c) {
        int before = cleanups();
        int result = 0;
        while (AsynchNative.asynchNativeStep()) {
            result = timedWait(50);
        }
        c.that(result >= 50 && result < 30000, "timed out after about 50 ms, got " + result);
        c.equal(before + 1, cleanups(), "the timed-out call cleaned up once");
    }

    /** A wait with a 60 s time-out woken by an OS thread after 20 ms ends woken, early. */
    private void wokenEarly(Check c) {
        for (int round = 0; round < 3; round++) {
            int before = cleanups();
            int result = 0;
            while (AsynchNative.asynchNativeStep()) {
                result = wakeFromThread(20);
            }
            c.that(result >= 20 && result < 30000, "round " + round + " woken early, got " + result);
            c.equal(before + 1, cleanups(), "round " + round + " cleaned up once");
        }
    }

    /** A native asking to be called again at once is called again, and cleaned up once. */
    private void calledAgain(Check c) {
        int[] times = {1, 2, 7};
        for (int i = 0; i < times.length; i++) {
            int before = cleanups();
            int result = 0;
            while (AsynchNative.asynchNativeStep()) {
                result = callAgain(times[i]);
            }
            c.equal(times[i], result, "calls of a native asking " + times[i] + " times");
            c.equal(before + 1, cleanups(), "cleaned up once after " + times[i] + " calls");
        }
    }

    /**
     * A thread parked without a time-out: another thread only starts its work once the call is
     * parked, allocates and collects, and then wakes it; the parked thread's objects survive.
     */
    private void parkedWhileOthersRun(Check c) throws InterruptedException {
        final int[] progress = new int[1];
        Thread other = new Thread() {
            public void run() {
                try {
                    while (wakeParkedWhenDone(progress) == 0) {
                        Thread.sleep(5);
                    }
                } catch (InterruptedException e) {
                    progress[0] = -1;
                }
            }
        };
        int[] kept = new int[500];
        StringBuffer text = new StringBuffer();
        for (int i = 0; i < kept.length; i++) {
            kept[i] = i * 31;
            text.append((char) ('a' + i % 26));
        }
        String expected = text.toString();
        other.start();
        int before = cleanups();
        int result = 0;
        while (AsynchNative.asynchNativeStep()) {
            result = parkUntilWoken();
        }
        other.join();
        c.equal(1, result, "the parked call came back woken in its own context");
        c.equal(20, progress[0], "the other thread ran while the call was parked");
        c.equal(before + 1, cleanups(), "the parked call cleaned up once");
        boolean same = true;
        for (int i = 0; i < kept.length; i++) {
            same &= kept[i] == i * 31;
        }
        c.that(same, "the parked thread's array survived the collections");
        c.equal(expected, text.toString(), "the parked thread's text survived the collections");
    }

    /**
     * Once the call is parked: allocates and collects 20 times, then wakes it (1); 0 while
     * nothing is parked yet.
     */
    static int wakeParkedWhenDone(int[] progress) {
        if (!isParked()) {
            return 0;
        }
        for (int i = 0; i < 20; i++) {
            Object[] garbage = new Object[10];
            for (int k = 0; k < garbage.length; k++) {
                garbage[k] = new int[k + 1];
            }
            if (i % 5 == 0) {
                System.gc();
            }
            progress[0]++;
            Thread.yield();
        }
        return wakeParked();
    }
}

/*
 * The native posting entries into a registered Java queue: key, pointer, task and system
 * posts arrive as the words the Java encoders give, a system post of another type and the
 * word -1 are not queued, and key posts from three OS threads racing a reader that waits
 * whenever the queue is empty all arrive, each thread's in order (a post that found the
 * reader just emptying the ring still wakes it).
 */
package com.zelk.vmtests;

import com.zelk.system.NativeEventQueue;
import com.zelk.system.VMRuntime;

public final class EventPostTest implements VmTest {
    private static final int PER_THREAD = 400;

    /** One post through each entry; the number queued. */
    private static native int postAll();

    /** Three OS threads each post perThread key presses (code (i << 2) | thread). */
    private static native void startKeyPosters(int perThread);

    /** Waits for the posting threads. */
    private static native void joinKeyPosters();

    public void run(Check c) {
        NativeEventQueue q = (NativeEventQueue) VMRuntime.pin(new NativeEventQueue());
        q.register();
        try {
            c.equal(9, postAll(), "every post queued");
            int[] want = {
                NativeEventQueue.keyPressed(-5), NativeEventQueue.keyReleased(49),
                NativeEventQueue.pointerPressed(1, 10, 20), NativeEventQueue.pointerReleased(0, 239, 300),
                NativeEventQueue.pointerDragged(3, 4), NativeEventQueue.playerEvent(2, 1, 0x12345),
                NativeEventQueue.furtherEvent(12, -8), 0x69, 0x2069,
            };
            for (int i = 0; i < want.length; i++) {
                c.equal(want[i], q.next(), "posted word " + i);
            }
            c.equal(-1, q.next(), "nothing else was queued");
            race(c, q);
        } finally {
            NativeEventQueue.unregister();
        }
    }

    /** Key posts of three OS threads: none lost, each thread's in order. */
    private void race(Check c, NativeEventQueue q) {
        int[] next = new int[3];
        boolean ordered = true;
        startKeyPosters(PER_THREAD);
        int received = 0;
        while (received < 3 * PER_THREAD) {
            q.waitForEvent();
            int w;
            while ((w = q.next()) != -1) {
                int code = w >> 4;
                int producer = code & 3;
                if ((w & 0xf) != 3 || producer > 2 || next[producer] != code >> 2) {
                    ordered = false;
                } else {
                    next[producer]++;
                }
                received++;
            }
        }
        joinKeyPosters();
        c.that(ordered, "every word a key press in its thread's order");
        for (int p = 0; p < 3; p++) {
            c.equal(PER_THREAD, next[p], "words of thread " + p);
        }
        c.equal(-1, q.next(), "no word twice");
    }
}

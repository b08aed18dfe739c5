/*
 * The cost of a Java event push (run by hand, bench/events.cmake): words pushed from Java into
 * the registered NativeEventQueue, as the event dispatcher's posters push keys, timers and
 * repaints, each taken out again before the ring fills. Argument: the number of pushes; prints
 * how many arrived, so that a count of guest instructions of a run of 2n minus a run of n is
 * the instructions of n pushes (and of the reads that empty the ring).
 */
package com.zelk.vmtests;

import com.zelk.system.NativeEventQueue;
import com.zelk.system.VMRuntime;

public final class EventPushBench {
    /** Words pushed between two emptyings of the ring (it holds 255). */
    private static final int BATCH = 200;

    /** No instances. */
    private EventPushBench() {
    }

    public static void main(String[] args) {
        int count = args.length > 0 ? Integer.parseInt(args[0]) : 10000;
        NativeEventQueue q = (NativeEventQueue) VMRuntime.pin(new NativeEventQueue());
        q.register();
        int arrived = 0;
        long start = System.currentTimeMillis();
        for (int done = 0; done < count;) {
            int n = Math.min(BATCH, count - done);
            for (int i = 0; i < n; i++) {
                q.push(NativeEventQueue.furtherEvent(10, done + i));
            }
            done += n;
            while (q.next() != -1) {
                arrived++;
            }
        }
        long ms = System.currentTimeMillis() - start;
        NativeEventQueue.unregister();
        System.out.println("event pushes: " + arrived + " of " + count + " arrived in " + ms + " ms");
    }
}

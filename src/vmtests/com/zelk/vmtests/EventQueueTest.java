/*
 * Event words from native code into Java: registration refuses what native producers could
 * not safely write into; words posted through the native entry arrive in order, 255 fit and
 * the 256th is dropped, only the first word into an empty queue signals it, and after
 * unregistering later posts are ignored. The event dispatcher forwards every word of a native
 * producer thread and of Java posters racing it, each producer's words in order.
 */
package com.zelk.vmtests;

import com.zelk.system.EventDispatcher;
import com.zelk.system.NativeEventQueue;
import com.zelk.system.VMRuntime;

public final class EventQueueTest implements VmTest {
    /** Words of the native producer have type 10, those of Java posters type 11. */
    private static final int NATIVE_TYPE = 10;
    private static final int JAVA_TYPE = 11;
    /** Words each producer posts in the race. */
    private static final int RACE_WORDS = 100;

    /** Posts a word through the native post entry, as the window procedures do. */
    private static native void postNative(int word);

    /** Starts an OS thread that posts count words (i << 4) | 10 through the native entry. */
    private static native void startPoster(int count);

    /** Waits for the thread of startPoster to end. */
    private static native void joinPoster();

    /** Whether the native side has a registered queue. */
    private static native boolean hasEventQueue();

    public void run(Check c) throws Throwable {
        refusals(c);
        ring(c);
        dispatcher(c);
    }

    /** Registration refuses null, other objects and queues that may move. */
    private void refusals(Check c) {
        Object[] bad = {null, new Object(), new NativeEventQueue()};
        String[] expected = {"java.lang.NullPointerException", "java.lang.IllegalArgumentException",
            "java.lang.IllegalArgumentException"};
        for (int i = 0; i < bad.length; i++) {
            String thrown = "nothing";
            try {
                VMRuntime.registerEventQueue(bad[i]);
            } catch (RuntimeException e) {
                thrown = e.getClass().getName();
            }
            c.equal(expected[i], thrown, "registering refusal " + i);
            c.that(!hasEventQueue(), "nothing registered after refusal " + i);
        }
    }

    /** Capacity, order, the first-word signal and unregistering over native posts. */
    private void ring(Check c) {
        NativeEventQueue q = (NativeEventQueue) VMRuntime.pin(new NativeEventQueue());
        q.register();
        c.that(hasEventQueue(), "a pinned queue registers");
        postNative(word(0, NATIVE_TYPE));
        c.that(q.isSignalled(), "the first word signals the queue");
        c.that(q.waitForSignal(1L), "the waiter takes the signal");
        postNative(word(1, NATIVE_TYPE));
        c.that(!q.isSignalled(), "a word into a queue that is not empty does not signal");
        for (int i = 2; i < 256; i++) {
            postNative(word(i, NATIVE_TYPE));
        }
        int n = 0;
        boolean ordered = true;
        for (int w = q.next(); w != -1; w = q.next()) {
            ordered &= w == word(n, NATIVE_TYPE);
            n++;
        }
        c.equal(255, n, "255 words fit, the 256th is dropped");
        c.that(ordered, "native words arrive in posting order");
        postNative(word(7, NATIVE_TYPE));
        c.that(q.isSignalled(), "a word into the emptied queue signals again");
        c.equal(word(7, NATIVE_TYPE), q.next(), "and arrives");
        NativeEventQueue.unregister();
        c.that(!hasEventQueue(), "unregistered");
        postNative(word(8, NATIVE_TYPE));
        c.that(q.isEmpty(), "words posted after unregistering are ignored");
    }

    /**
     * The dispatcher forwards the words of a native thread and of Java posters racing it; both
     * write the same ring, so none may be lost, and each producer's words keep their order.
     */
    private void dispatcher(Check c) throws InterruptedException {
        Object toolkit = new Object();
        NativeEventQueue forward = new NativeEventQueue();
        EventDispatcher.getDispatcher(toolkit).setForwardQueue(forward);
        EventDispatcher.start(toolkit);
        c.that(hasEventQueue(), "the dispatcher registers its queue");
        startPoster(RACE_WORDS);
        for (int i = 0; i < RACE_WORDS; i++) {
            EventDispatcher.postEvent(word(i, JAVA_TYPE));
        }
        joinPoster();
        int[] next = new int[16];
        int received = 0;
        boolean ordered = true;
        for (int waits = 0; received < 2 * RACE_WORDS && waits < 400;) {
            int w = forward.next();
            if (w == -1) {
                Thread.sleep(5);
                waits++;
                continue;
            }
            int type = w & 0xf;
            ordered &= (type == NATIVE_TYPE || type == JAVA_TYPE) && (w >>> 4) == next[type];
            next[type]++;
            received++;
        }
        c.equal(RACE_WORDS, next[NATIVE_TYPE], "every word of the native thread forwarded");
        c.equal(RACE_WORDS, next[JAVA_TYPE], "every word of the Java posters forwarded");
        c.that(ordered, "each producer's words in order");
        EventDispatcher.stop(toolkit);
        c.that(!hasEventQueue(), "stopping unregisters the queue");
        postNative(word(9, NATIVE_TYPE));
        Thread.sleep(20);
        c.that(forward.isEmpty(), "nothing reaches the stopped dispatcher");
    }

    /** The event word of sequence number n and a type. */
    private static int word(int n, int type) {
        return (n << 4) | type;
    }
}

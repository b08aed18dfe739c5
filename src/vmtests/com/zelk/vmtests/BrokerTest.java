/*
 * The task request broker: the request ring grows from 16 to 32 entries at the 17th queued
 * request without losing order, nine concurrent senders grow the reply slots from 8 to 16,
 * an event for an id without handlers reports 0, a handler's exception reaches the sender as
 * a copy, a removed handler never sees its queued requests (and their senders do not hang),
 * payloads arrive as deep copies, and an upcall posted from native code reaches the Java
 * handler registered under its kind. The ring checks come first: the broker is made here.
 */
package com.zelk.vmtests;

import com.zelk.system.Finalizable;
import com.zelk.system.TaskRequest;
import com.zelk.system.TaskRequestBroker;
import com.zelk.system.TaskRequestHandler;
import com.zelk.system.VMRuntime;

public final class BrokerTest implements VmTest {
    /** How long a check waits for the worker before it gives up. */
    private static final long PATIENCE_MS = 5000;

    // Ids of the handlers of this group (the upcall kind 111 is the application manager's).
    private static final int GATE = 7001;
    private static final int ORDERED = 7002;
    private static final int ECHO = 7003;
    private static final int THROWER = 7004;
    private static final int DOOMED = 7005;
    private static final int MARKER = 7006;
    private static final int COPIES = 7007;
    private static final int NOBODY = 7099;
    private static final int KIND_AMS = 111;
    private static final int KIND_MEDIA = 301;

    private TaskRequestBroker broker;
    private final Gate gate = new Gate();

    /** Records the events it gets, in order. */
    static final class Recorder implements TaskRequestHandler {
        private final int[] ids = new int[64];
        private final int[] codes = new int[64];
        private final Object[] payloads = new Object[64];
        private int count;

        public synchronized void handleEvent(int id, int code, Object payload, int extra) {
            if (count < ids.length) {
                ids[count] = id;
                codes[count] = code;
                payloads[count] = payload;
            }
            count++;
            notifyAll();
        }

        public void handleRequest(TaskRequest request) {
            handleEvent(request.id(), request.code(), request.payload(), 0);
            request.reply(new Integer(-1));
        }

        /** Waits until n events came (or the patience ran out); the number that came. */
        synchronized int await(int n) throws InterruptedException {
            long end = System.currentTimeMillis() + PATIENCE_MS;
            long left;
            while (count < n && (left = end - System.currentTimeMillis()) > 0) {
                wait(left);
            }
            return count;
        }

        synchronized int count() {
            return count;
        }

        synchronized int code(int i) {
            return codes[i];
        }

        synchronized int id(int i) {
            return ids[i];
        }

        synchronized Object payload(int i) {
            return payloads[i];
        }
    }

    /** Holds the worker inside its handler until opened, so that requests queue up. */
    static final class Gate implements TaskRequestHandler {
        private boolean closed;
        private boolean inside;

        public synchronized void handleEvent(int id, int code, Object payload, int extra) {
            inside = true;
            notifyAll();
            try {
                long end = System.currentTimeMillis() + 4 * PATIENCE_MS;
                long left;
                while (closed && (left = end - System.currentTimeMillis()) > 0) {
                    wait(left);
                }
            } catch (InterruptedException e) {
                // opens the gate
            }
            inside = false;
        }

        public void handleRequest(TaskRequest request) {
            request.reply(null);
        }

        /** Closes the gate and waits until the worker is held in it. */
        void hold(TaskRequestBroker b) throws InterruptedException {
            synchronized (this) {
                closed = true;
            }
            b.postEvent(GATE, 0, 0, null);
            synchronized (this) {
                long end = System.currentTimeMillis() + PATIENCE_MS;
                long left;
                while (!inside && (left = end - System.currentTimeMillis()) > 0) {
                    wait(left);
                }
            }
        }

        synchronized void open() {
            closed = false;
            notifyAll();
        }
    }

    /** Answers a request with code * 10 + the sender's argument. */
    static final class Echo implements TaskRequestHandler {
        public void handleEvent(int id, int code, Object payload, int extra) {
        }

        public void handleRequest(TaskRequest request) {
            request.reply(new Integer(request.code() * 10 + request.argument()));
        }
    }

    /** Throws the exception it keeps from every request. */
    static final class Thrower implements TaskRequestHandler {
        final IllegalArgumentException thrown = new IllegalArgumentException("refused");

        public void handleEvent(int id, int code, Object payload, int extra) {
        }

        public void handleRequest(TaskRequest request) {
            throw thrown;
        }
    }

    /** Sends one request on its own thread and keeps the outcome. */
    final class Sender extends Thread {
        private final int id;
        private final int code;
        volatile int result = Integer.MIN_VALUE;
        volatile Throwable thrown;

        Sender(int id, int code) {
            this.id = id;
            this.code = code;
        }

        public void run() {
            try {
                result = broker.sendRequest(id, code, null, 0);
            } catch (Throwable t) {
                thrown = t;
            }
        }
    }

    /** Runs the broker checks. */
    public void run(Check c) throws Throwable {
        broker = TaskRequestBroker.getInstance();
        c.that(broker == TaskRequestBroker.getInstance(), "one broker");
        broker.addHandler(gate, GATE, 0);
        broker.startWorker();
        ringGrowsInOrder(c);
        eventsWithoutHandlers(c);
        repliesAndExceptions(c);
        nineSendersGrowTheSlots(c);
        removedHandlerSeesNothing(c);
        payloadsAreDeepCopies(c);
        upcallReachesItsKind(c);
        manyHandlers(c);
        workerStopsAndRestarts(c);
    }

    /**
     * Eighty handlers grow the handler table past 16 entries and the registrations past five
     * per bucket (the buckets double); each id still reaches its own handler, and removing
     * them all leaves the ids empty.
     */
    private void manyHandlers(Check c) throws InterruptedException {
        int base = broker.handlerCount();
        Recorder[] rs = new Recorder[80];
        for (int i = 0; i < rs.length; i++) {
            rs[i] = new Recorder();
            broker.addHandler(rs[i], 8000 + i, 0);
        }
        c.equal(base + 80, broker.handlerCount(), "every handler is counted");
        for (int i = 0; i < rs.length; i++) {
            broker.postEvent(8000 + i, 0, i, null);
        }
        boolean own = true;
        for (int i = 0; i < rs.length; i++) {
            own = own && rs[i].await(1) == 1 && rs[i].id(0) == 8000 + i && rs[i].code(0) == i;
        }
        c.that(own, "each of 80 ids reaches its own handler after the tables grew");
        for (int i = 0; i < rs.length; i++) {
            broker.removeHandler(8000 + i);
        }
        c.equal(base, broker.handlerCount(), "removing them all gives the count back");
        int reached = 0;
        for (int i = 0; i < rs.length; i++) {
            reached += broker.postEvent(8000 + i, 0, 0, null);
        }
        c.equal(0, reached, "no removed id is reached");
    }

    /** A stopped worker leaves requests queued; a new one takes them; the group ends stopped. */
    private void workerStopsAndRestarts(Check c) throws InterruptedException {
        Recorder r = new Recorder();
        broker.addHandler(r, ORDERED + 100, 0);
        broker.stopWorker();
        Thread.sleep(50);
        broker.postEvent(ORDERED + 100, 0, 1, null);
        Thread.sleep(50);
        c.equal(1, broker.queuedRequests(), "a stopped worker takes no request");
        broker.startWorker();
        c.equal(1, r.await(1), "a restarted worker takes the queued request");
        broker.stopWorker();

        // A worker stopped while it waits and replaced at once: the old one wakes after the
        // new one went to wait, and requests posted then must still reach their handler.
        int reached = 0;
        for (int i = 0; i < 3; i++) {
            broker.startWorker();
            Thread.sleep(100);
            broker.stopWorker();
            broker.startWorker();
            Thread.sleep(100);
            broker.postEvent(ORDERED + 100, 0, 2 + i, null);
            if (r.await(2 + i) == 2 + i) {
                reached++;
            }
        }
        c.equal(3, reached, "a worker started right after a stop takes later requests");
        broker.stopWorker();
    }

    /** Waits until t has ended, or the patience ran out (a hung sender fails its check). */
    private static void finish(Thread t) throws InterruptedException {
        long end = System.currentTimeMillis() + PATIENCE_MS;
        while (t.isAlive() && System.currentTimeMillis() < end) {
            Thread.sleep(10);
        }
    }

    /** The 17th queued request doubles the ring; the worker still takes them in order. */
    private void ringGrowsInOrder(Check c) throws InterruptedException {
        Recorder r = new Recorder();
        broker.addHandler(r, ORDERED, 0);
        c.equal(16, broker.ringCapacity(), "a new ring has 16 entries");
        gate.hold(broker);
        for (int i = 1; i <= 16; i++) {
            broker.postEvent(ORDERED, 0, i, null);
        }
        c.equal(16, broker.queuedRequests(), "16 requests fill the ring");
        c.equal(16, broker.ringCapacity(), "16 requests fit without growing");
        broker.postEvent(ORDERED, 0, 17, null);
        c.equal(32, broker.ringCapacity(), "the 17th request grows the ring to 32");
        gate.open();
        c.equal(17, r.await(17), "every queued request arrives");
        boolean inOrder = true;
        for (int i = 0; i < 17; i++) {
            inOrder = inOrder && r.code(i) == i + 1 && r.id(i) == ORDERED;
        }
        c.that(inOrder, "requests arrive in order of arrival across the growth");
    }

    /** An event for an id nobody registered is dropped with 0; a request is refused. */
    private void eventsWithoutHandlers(Check c) throws InterruptedException {
        c.equal(0, broker.postEvent(NOBODY, 0, 1, "x"), "an event without handlers reports 0");
        c.equal(1, broker.postEvent(ORDERED, 0, 1, null), "an event with a handler reports 1");
        c.equal(0, broker.postEvent(ORDERED, 5, 1, null), "a sub-id nobody registered reports 0");
        Throwable t = null;
        try {
            broker.sendRequest(NOBODY, 1, null, 0);
        } catch (Throwable e) {
            t = e;
        }
        c.that(t instanceof IllegalStateException, "a request without a handler is refused, not left waiting");
        c.equal(0, TaskRequestBroker.replySlotsInUse(), "the refused request keeps no reply slot");
    }

    /** A reply comes back as an int; a handler's exception comes back as a copy. */
    private void repliesAndExceptions(Check c) throws Throwable {
        broker.addHandler(new Echo(), ECHO, 0);
        c.equal(73, broker.sendRequest(ECHO, 7, null, 3), "the reply's int value, with the sender's argument");
        Thrower thrower = new Thrower();
        broker.addHandler(thrower, THROWER, 0);
        Throwable t = null;
        try {
            broker.sendRequest(THROWER, 1, null, 0);
        } catch (Throwable e) {
            t = e;
        }
        c.that(t instanceof IllegalArgumentException, "the handler's exception reaches the sender: " + t);
        c.that(t != null && t != thrower.thrown, "the sender gets a copy, not the handler's object");
        c.equal("refused", t == null ? null : t.getMessage(), "the copy keeps the message");
        c.equal(0, TaskRequestBroker.replySlotsInUse(), "answered requests give their slots back");
    }

    /** Nine senders waiting at once need a ninth slot: the slots double to 16. */
    private void nineSendersGrowTheSlots(Check c) throws InterruptedException {
        c.equal(8, TaskRequestBroker.replySlotCapacity(), "eight reply slots at first");
        gate.hold(broker);
        Sender[] senders = new Sender[9];
        for (int i = 0; i < senders.length; i++) {
            senders[i] = new Sender(ECHO, i + 1);
            senders[i].start();
        }
        long end = System.currentTimeMillis() + PATIENCE_MS;
        while (TaskRequestBroker.replySlotsInUse() < 9 && System.currentTimeMillis() < end) {
            Thread.sleep(10);
        }
        c.equal(9, TaskRequestBroker.replySlotsInUse(), "nine senders wait at once");
        c.equal(16, TaskRequestBroker.replySlotCapacity(), "the ninth sender grows the slots to 16");
        gate.open();
        boolean all = true;
        for (int i = 0; i < senders.length; i++) {
            finish(senders[i]);
            all = all && senders[i].thrown == null && senders[i].result == (i + 1) * 10;
        }
        c.that(all, "every sender gets its own reply");
        c.equal(0, TaskRequestBroker.replySlotsInUse(), "every slot is given back");
    }

    /** Requests queued for a handler that is then removed never reach it. */
    private void removedHandlerSeesNothing(Check c) throws InterruptedException {
        Recorder doomed = new Recorder();
        Recorder marker = new Recorder();
        int before = broker.addHandler(doomed, DOOMED, 0);
        broker.addHandler(marker, MARKER, 0);
        gate.hold(broker);
        for (int i = 0; i < 3; i++) {
            broker.postEvent(DOOMED, 0, i, null);
        }
        Sender waiting = new Sender(DOOMED, 1);
        waiting.start();
        long end = System.currentTimeMillis() + PATIENCE_MS;
        while (broker.queuedRequests() < 4 && System.currentTimeMillis() < end) {
            Thread.sleep(10);
        }
        broker.removeHandler(DOOMED);
        c.equal(before, broker.handlerCount(), "removing takes one handler away");
        broker.postEvent(MARKER, 0, 1, null);
        gate.open();
        c.equal(1, marker.await(1), "the worker passes the removed handler's requests");
        finish(waiting);
        c.equal(0, doomed.count(), "a removed handler never sees its queued requests");
        c.that(waiting.thrown instanceof IllegalStateException,
            "the sender of a request for a removed handler is answered: " + waiting.thrown);
        c.equal(0, broker.postEvent(DOOMED, 0, 9, null), "nothing is registered under the id any more");
    }

    /** Each handler gets its own deep copy, made when the event was posted. */
    private void payloadsAreDeepCopies(Check c) throws InterruptedException {
        Recorder first = new Recorder();
        Recorder second = new Recorder();
        broker.addHandler(first, COPIES, 0);
        broker.addHandler(second, COPIES, 0);
        String text = new StringBuffer("pay").append("load").toString();
        int[] numbers = {1, 2, 3};
        Object[] payload = {text, numbers};
        gate.hold(broker);
        c.equal(1, broker.postEvent(COPIES, 0, 5, payload), "both handlers registered under one id");
        numbers[0] = 99;
        gate.open();
        c.equal(1, first.await(1), "the first handler gets the event");
        c.equal(1, second.await(1), "the second handler gets the event");
        Object got = first.payload(0);
        c.that(got instanceof Object[] && got != payload, "the payload is a new array");
        if (got instanceof Object[]) {
            Object[] a = (Object[]) got;
            c.that(text.equals(a[0]) && a[0] != text, "a String arrives as an equal copy");
            c.that(a[1] instanceof int[] && a[1] != numbers && ((int[]) a[1])[0] == 1,
                "an int array arrives as it was when posted");
        }
        c.that(second.payload(0) != got, "each handler gets its own copy");
        Object[] chain = null;
        for (int i = 0; i < 100; i++) {
            chain = new Object[] {chain};
        }
        Throwable t = null;
        try {
            VMRuntime.deepCopy(chain);
        } catch (Throwable e) {
            t = e;
        }
        c.that(t instanceof Error, "a graph nested 100 levels deep is refused with Error: " + t);
        t = null;
        try {
            broker.postEvent(COPIES, 0, 6, new Object[] {"peer", new Peer()});
        } catch (Throwable e) {
            t = e;
        }
        c.that(t instanceof Error, "a payload reaching a native peer is refused with Error: " + t);
        c.equal(1, first.count(), "the refused event reaches nobody");
    }

    /** An object with a finalizer, as a native peer has: it cannot cross to another task. */
    static final class Peer implements Finalizable {
        public void finalize() {
        }
    }

    /** An upcall posted from native code reaches the handler of its kind, with its items. */
    private void upcallReachesItsKind(Check c) throws InterruptedException {
        Recorder ams = new Recorder();
        broker.addHandler(ams, KIND_AMS, 0);
        String text = "h\u00e9\u4e2d";
        c.equal(1, UpcallProbe.post(KIND_MEDIA, 3, "elsewhere", 1), "an upcall of another kind is posted");
        c.equal(1, UpcallProbe.post(KIND_AMS, 77, text, 4242), "the upcall is posted");
        c.equal(1, ams.await(1), "the upcall reaches the handler registered under its kind");
        Thread.sleep(50);
        c.equal(1, ams.count(), "only the event of its kind reaches it");
        c.equal(KIND_AMS, ams.id(0), "the event's id is its kind");
        c.equal(77, ams.code(0), "the event's code is its subtype");
        Object args = ams.payload(0);
        c.that(args instanceof Object[] && ((Object[]) args).length == 2, "two items arrive as an Object array");
        if (args instanceof Object[] && ((Object[]) args).length == 2) {
            Object[] a = (Object[]) args;
            c.equal(text, a[0], "the 's' item arrives as its String");
            c.that(a[1] instanceof int[] && ((int[]) a[1]).length == 1 && ((int[]) a[1])[0] == 4242,
                "the 'i' item arrives as an int array of one element");
        }
        broker.removeHandler(KIND_AMS);
    }
}

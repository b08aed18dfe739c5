/*
 * The task request broker: the one way by which tasks talk to each other and by which
 * upcall events from native code reach Java. A receiver registers a handler under a numeric
 * id; a sender posts one-way events to every handler of an id, or sends a request to the
 * first handler of an id and waits for its reply. Payloads and replied exceptions cross the
 * task border as deep copies, never as shared objects. One worker thread runs every handler,
 * one request at a time, in order of arrival.
 */
package com.zelk.system;

public final class TaskRequestBroker implements Runnable {
    /** The largest request ring; a ring that would have to grow beyond it refuses the request. */
    public static final int MAX_RING = 2048;

    private static final int FIRST_BUCKETS = 16;
    private static final int REGISTRATIONS_PER_BUCKET = 5;
    private static final int FIRST_HANDLERS = 16;
    private static final int FIRST_RING = 16;
    private static final int FIRST_SLOTS = 8;

    private static TaskRequestBroker instance;

    // Reply slots shared by all senders: the waiting sender's event (null = free), the reply
    // object (a Throwable to rethrow, or null), the done flag, and the sender's argument.
    private static SignalEvent[] slotEvents = new SignalEvent[FIRST_SLOTS];
    private static Object[] slotReplies = new Object[FIRST_SLOTS];
    private static byte[] slotDone = new byte[FIRST_SLOTS];
    private static int[] slotArguments = new int[FIRST_SLOTS];
    private static int slotsInUse;

    /** One handler's registration: its id, sub-id (0 = any) and index in the handler table. */
    static final class Registration {
        final int id;
        final int subId;
        final int index;
        Registration next;

        Registration(int id, int subId, int index) {
            this.id = id;
            this.subId = subId;
            this.index = index;
        }
    }

    // Registrations by id (bucket = id & (buckets - 1)), in order of registration.
    private Registration[] buckets = new Registration[FIRST_BUCKETS];
    private int registrationCount;
    // The handler table and the registration that holds each entry.
    private Object[] handlers = new Object[FIRST_HANDLERS];
    private Registration[] registrations = new Registration[FIRST_HANDLERS];
    private int handlerCount;
    // The request ring: count requests from the read index on.
    private Object[] ring = new Object[FIRST_RING];
    private int writeIndex;
    private int readIndex;
    private int queued;
    // The worker thread and the event it waits on while the ring is empty.
    private SignalEvent workerEvent;
    private boolean workerWaiting;
    private volatile Thread worker;
    private volatile boolean running = true;

    /** Only getInstance makes the broker. */
    private TaskRequestBroker() {
    }

    /** The broker, made on first use. */
    public static synchronized TaskRequestBroker getInstance() {
        if (instance == null) {
            instance = new TaskRequestBroker();
        }
        return instance;
    }

    /**
     * Upcall delivery from the VM loop: the event (kind, subtype, args) goes to every handler
     * registered under kind as (kind, 0, subtype, args). Before the broker exists nobody can
     * have registered, so the event is dropped. Returns 1 when a handler got it.
     */
    static int dispatchUpcall(int kind, int subtype, Object args) {
        TaskRequestBroker b = instance;
        return b == null ? 0 : b.postEvent(kind, 0, subtype, args);
    }

    // Registration.

    /**
     * Registers handler (a TaskRequestHandler) under id and subId (0 for all events of the
     * id) in the first free entry of the handler table; returns the number of handlers.
     */
    public synchronized int addHandler(Object handler, int id, int subId) {
        if (!(handler instanceof TaskRequestHandler)) {
            throw new IllegalArgumentException();
        }
        int index = freeHandlerEntry();
        Registration r = new Registration(id, subId, index);
        handlers[index] = handler;
        registrations[index] = r;
        handlerCount++;
        link(r);
        return handlerCount;
    }

    /** Removes the first registration of id with sub-id 0 and its handler; none: nothing happens. */
    public void removeHandler(int id) {
        removeHandler(id, 0);
    }

    /** Removes the first registration of id with subId and its handler; none: nothing happens. */
    public synchronized void removeHandler(int id, int subId) {
        int b = id & (buckets.length - 1);
        Registration prev = null;
        for (Registration r = buckets[b]; r != null; prev = r, r = r.next) {
            if (r.id == id && r.subId == subId) {
                if (prev == null) {
                    buckets[b] = r.next;
                } else {
                    prev.next = r.next;
                }
                registrationCount--;
                handlers[r.index] = null;
                registrations[r.index] = null;
                handlerCount--;
                return;
            }
        }
    }

    /** The number of registered handlers. */
    public synchronized int handlerCount() {
        return handlerCount;
    }

    /** The index of the first free handler entry, doubling the table when all are used. */
    private int freeHandlerEntry() {
        for (int i = 0; i < handlers.length; i++) {
            if (handlers[i] == null) {
                return i;
            }
        }
        int n = handlers.length;
        Object[] h = new Object[2 * n];
        Registration[] r = new Registration[2 * n];
        System.arraycopy(handlers, 0, h, 0, n);
        System.arraycopy(registrations, 0, r, 0, n);
        handlers = h;
        registrations = r;
        return n;
    }

    /** Appends r to its bucket; at five registrations per bucket the table doubles. */
    private void link(Registration r) {
        append(buckets, r);
        registrationCount++;
        if (registrationCount >= REGISTRATIONS_PER_BUCKET * buckets.length) {
            Registration[] old = buckets;
            buckets = new Registration[2 * old.length];
            for (int i = 0; i < old.length; i++) {
                Registration x = old[i];
                while (x != null) {
                    Registration next = x.next;
                    append(buckets, x);
                    x = next;
                }
            }
        }
    }

    /** Puts r at the end of its bucket's chain in table. */
    private static void append(Registration[] table, Registration r) {
        r.next = null;
        int b = r.id & (table.length - 1);
        if (table[b] == null) {
            table[b] = r;
            return;
        }
        Registration last = table[b];
        while (last.next != null) {
            last = last.next;
        }
        last.next = r;
    }

    /** The registrations of id (and of subId unless it is 0), in order of registration. */
    private synchronized Registration[] matching(int id, int subId, boolean firstOnly) {
        int n = 0;
        Registration[] found = new Registration[4];
        for (Registration r = buckets[id & (buckets.length - 1)]; r != null; r = r.next) {
            if (r.id != id || (subId != 0 && r.subId != subId)) {
                continue;
            }
            if (n == found.length) {
                Registration[] more = new Registration[2 * n];
                System.arraycopy(found, 0, more, 0, n);
                found = more;
            }
            found[n++] = r;
            if (firstOnly) {
                break;
            }
        }
        Registration[] result = new Registration[n];
        System.arraycopy(found, 0, result, 0, n);
        return result;
    }

    // Events and requests.

    /**
     * Posts a one-way event to every handler of id (and of subId unless it is 0): each gets
     * its own deep copy of payload. Returns 1 when at least one handler got it, else 0.
     */
    public int postEvent(int id, int subId, int code, Object payload) {
        Registration[] targets = matching(id, subId, false);
        for (int i = 0; i < targets.length; i++) {
            enqueue(new TaskRequest(code, VMRuntime.deepCopy(payload), targets[i], -1));
        }
        return targets.length > 0 ? 1 : 0;
    }

    /**
     * Sends a request to the first handler of id with a deep copy of payload and waits for
     * the reply: returns its int value, or throws the copy of the Throwable the receiver
     * replied with. argument is kept with the reply slot for the receiver
     * (TaskRequest.argument). IllegalStateException when no handler is registered under id,
     * when the handler is removed before it takes the request, and when the broker's own
     * worker thread sends (it would wait for itself).
     */
    public int sendRequest(int id, int code, Object payload, int argument) throws Throwable {
        if (worker != null && Thread.currentThread() == worker) {
            throw new IllegalStateException();
        }
        Registration[] first = matching(id, 0, true);
        if (first.length == 0) {
            throw new IllegalStateException();
        }
        Object copy = VMRuntime.deepCopy(payload);
        SignalEvent event = new SignalEvent();
        int slot = takeSlot(event, argument);
        try {
            enqueue(new TaskRequest(code, copy, first[0], slot));
        } catch (Throwable t) {
            releaseSlot(slot);
            throw t;
        }
        while (!slotIsDone(slot)) {
            event.waitForSignal();
        }
        Object reply = releaseSlot(slot);
        if (reply instanceof Throwable) {
            throw (Throwable) reply;
        }
        return event.intValue();
    }

    /** Stores r in the ring (doubled when full, up to MAX_RING) and wakes a waiting worker. */
    private void enqueue(TaskRequest r) {
        SignalEvent e;
        synchronized (this) {
            if (queued == ring.length) {
                growRing();
            }
            ring[writeIndex] = r;
            writeIndex = (writeIndex + 1) & (ring.length - 1);
            queued++;
            e = workerWaiting ? workerEvent : null;
            workerWaiting = false;
        }
        if (e != null) {
            e.signal();
        }
    }

    /** Copies the ring, oldest request first, into one twice as long; Error beyond MAX_RING. */
    private void growRing() {
        int n = ring.length;
        if (2 * n > MAX_RING) {
            throw new Error();
        }
        Object[] bigger = new Object[2 * n];
        int head = n - readIndex;
        System.arraycopy(ring, readIndex, bigger, 0, head);
        System.arraycopy(ring, 0, bigger, head, readIndex);
        ring = bigger;
        readIndex = 0;
        writeIndex = n;
    }

    /** The next request in order of arrival, or null when the ring is empty. */
    private synchronized TaskRequest take() {
        if (queued == 0) {
            return null;
        }
        TaskRequest r = (TaskRequest) ring[readIndex];
        ring[readIndex] = null;
        readIndex = (readIndex + 1) & (ring.length - 1);
        queued--;
        return r;
    }

    /** Entries of the request ring (it only grows). */
    public synchronized int ringCapacity() {
        return ring.length;
    }

    /** Requests waiting in the ring. */
    public synchronized int queuedRequests() {
        return queued;
    }

    // The worker.

    /** Starts the worker thread unless it runs already. */
    public synchronized void startWorker() {
        if (worker == null) {
            running = true;
            worker = new Thread(this);
            worker.start();
        }
    }

    /**
     * Ends the worker thread once the handler it runs returns, so that the Java side can end;
     * requests still queued wait for the next startWorker.
     */
    public void stopWorker() {
        SignalEvent e;
        synchronized (this) {
            running = false;
            worker = null;
            e = workerEvent;
        }
        if (e != null) {
            e.signal();
        }
    }

    /**
     * The worker: runs every request, in order of arrival, while the broker runs. Each worker
     * waits on an event of its own and touches the shared waiting state only while it is the
     * current worker, so a stopped worker that wakes late cannot hide the next one's wait.
     */
    public void run() {
        Thread self = Thread.currentThread();
        SignalEvent wake = new SignalEvent();
        synchronized (this) {
            if (self != worker) {
                return;
            }
            workerEvent = wake;
        }
        while (true) {
            boolean idle;
            synchronized (this) {
                if (!running || worker != self) {
                    return;
                }
                idle = queued == 0;
                workerWaiting = idle;
            }
            if (idle) {
                wake.waitForSignal();
                continue;
            }
            TaskRequest r = take();
            if (r != null) {
                deliver(r);
            }
        }
    }

    /**
     * Hands r to its handler when its registration still holds its handler entry. A request
     * whose handler is gone is answered with IllegalStateException so that its sender does
     * not wait for ever; a Throwable that escapes a handler goes back to the sender.
     */
    private void deliver(TaskRequest r) {
        Registration reg = r.registration;
        Object h;
        synchronized (this) {
            h = registrations[reg.index] == reg ? handlers[reg.index] : null;
        }
        if (h == null) {
            r.replyException(new IllegalStateException());
            return;
        }
        try {
            if (r.expectsReply()) {
                ((TaskRequestHandler) h).handleRequest(r);
            } else {
                ((TaskRequestHandler) h).handleEvent(reg.id, r.code(), r.payload(), 0);
            }
        } catch (Throwable t) {
            r.replyException(t);
        }
    }

    // Reply slots.

    /** Takes the first free reply slot for event (doubling the slots when all are used). */
    private static synchronized int takeSlot(SignalEvent event, int argument) {
        int slot = -1;
        for (int i = 0; i < slotEvents.length && slot < 0; i++) {
            if (slotEvents[i] == null) {
                slot = i;
            }
        }
        if (slot < 0) {
            slot = slotEvents.length;
            growSlots();
        }
        slotEvents[slot] = event;
        slotReplies[slot] = null;
        slotDone[slot] = 0;
        slotArguments[slot] = argument;
        slotsInUse++;
        return slot;
    }

    /** Doubles the three slot arrays and the arguments. */
    private static void growSlots() {
        int n = slotEvents.length;
        SignalEvent[] e = new SignalEvent[2 * n];
        Object[] r = new Object[2 * n];
        byte[] d = new byte[2 * n];
        int[] a = new int[2 * n];
        System.arraycopy(slotEvents, 0, e, 0, n);
        System.arraycopy(slotReplies, 0, r, 0, n);
        System.arraycopy(slotDone, 0, d, 0, n);
        System.arraycopy(slotArguments, 0, a, 0, n);
        slotEvents = e;
        slotReplies = r;
        slotDone = d;
        slotArguments = a;
    }

    /** Whether slot's reply has come. */
    private static synchronized boolean slotIsDone(int slot) {
        return slotDone[slot] != 0;
    }

    /** Frees slot and returns its reply object. */
    private static synchronized Object releaseSlot(int slot) {
        Object reply = slotReplies[slot];
        slotEvents[slot] = null;
        slotReplies[slot] = null;
        slotDone[slot] = 0;
        slotArguments[slot] = 0;
        slotsInUse--;
        return reply;
    }

    /** The argument the sender of slot kept there. */
    static synchronized int slotArgument(int slot) {
        return slotArguments[slot];
    }

    /**
     * Completes slot: a Throwable to rethrow, or the result whose int value (an Integer's)
     * the sender returns (any other object reaches the sender's event as a copy); signals the
     * sender. A result that cannot be copied is answered with the reason.
     */
    static void completeSlot(int slot, Throwable exception, Object result) {
        Object copy = null;
        if (exception == null && result != null && !(result instanceof Integer)) {
            try {
                copy = VMRuntime.deepCopy(result);
            } catch (Throwable why) {
                exception = why;
            }
        }
        SignalEvent e = markDone(slot, exception);
        if (e == null) {
            return;
        }
        if (exception != null) {
            e.signal();
        } else if (result instanceof Integer) {
            e.signal(((Integer) result).intValue());
        } else {
            e.signal(copy);
        }
    }

    /** Stores slot's reply and sets its done flag; its sender's event, or null when free. */
    private static synchronized SignalEvent markDone(int slot, Throwable exception) {
        SignalEvent e = slotEvents[slot];
        if (e != null) {
            slotReplies[slot] = exception;
            slotDone[slot] = 1;
        }
        return e;
    }

    /** Reply slots in all (they only grow). */
    public static synchronized int replySlotCapacity() {
        return slotEvents.length;
    }

    /** Reply slots taken by waiting senders. */
    public static synchronized int replySlotsInUse() {
        return slotsInUse;
    }
}

/*
 * One request or one-way event on its way through the task request broker: the code, the
 * receiver's deep copy of the payload, the registration of the handler it goes to, and for a
 * request that expects a reply the sender's reply slot (-1 for one-way events).
 */
package com.zelk.system;

public final class TaskRequest {
    private final int code;
    private final Object payload;
    private final byte replyExpected;
    final TaskRequestBroker.Registration registration;
    private final int replySlot;
    private boolean answered;

    /** A request for the handler of registration (replySlot -1 for a one-way event). */
    TaskRequest(int code, Object payload, TaskRequestBroker.Registration registration, int replySlot) {
        this.code = code;
        this.payload = payload;
        this.registration = registration;
        this.replySlot = replySlot;
        this.replyExpected = (byte) (replySlot >= 0 ? 1 : 0);
    }

    /** The request's code. */
    public int code() {
        return code;
    }

    /** The receiver's copy of the payload (null when the sender gave none). */
    public Object payload() {
        return payload;
    }

    /** The id the handler was registered under. */
    public int id() {
        return registration.id;
    }

    /** Whether a sender waits for the reply. */
    public boolean expectsReply() {
        return replyExpected != 0;
    }

    /** The argument the sender kept with its reply slot (0 for one-way events). */
    public int argument() {
        return replySlot >= 0 ? TaskRequestBroker.slotArgument(replySlot) : 0;
    }

    /**
     * Completes the request: the sender's sendRequest returns the int value of result (an
     * Integer; 0 for null or any other object, whose copy the sender's event keeps as its
     * object value). Only the first answer counts; one-way events take none.
     */
    public void reply(Object result) {
        if (takeAnswer()) {
            TaskRequestBroker.completeSlot(replySlot, null, result);
        }
    }

    /**
     * Completes the request with a deep copy of t, which the sender's sendRequest throws.
     * Only the first answer counts; one-way events take none.
     */
    public void replyException(Throwable t) {
        if (takeAnswer()) {
            TaskRequestBroker.completeSlot(replySlot, copyOf(t), null);
        }
    }

    /** True once for a request that expects a reply: later answers would reach a reused slot. */
    private synchronized boolean takeAnswer() {
        if (replySlot < 0 || answered) {
            return false;
        }
        answered = true;
        return true;
    }

    /** A copy of t for the sender's task; when t cannot be copied, the reason instead. */
    private static Throwable copyOf(Throwable t) {
        if (t == null) {
            return new NullPointerException();
        }
        try {
            return (Throwable) VMRuntime.deepCopy(t);
        } catch (Throwable why) {
            return why;
        }
    }
}

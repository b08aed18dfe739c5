/*
 * A receiver of the task request broker: an object registered under a numeric id that gets
 * the one-way events posted to that id and the requests sent to it. The broker's worker
 * thread calls both methods, one request at a time in order of arrival.
 */
package com.zelk.system;

public interface TaskRequestHandler {
    /**
     * A one-way event posted to id: code and the handler's own deep copy of the payload;
     * extra is always 0. Upcall events from native code arrive with their kind as id, their
     * subtype as code and their items as payload.
     */
    void handleEvent(int id, int code, Object payload, int extra);

    /**
     * A request whose sender waits: answer it with request.reply(Object) or
     * request.replyException(Throwable), now or later from another thread. A Throwable that
     * escapes is sent back to the sender.
     */
    void handleRequest(TaskRequest request);
}

/*
 * The receiver of the native layer's network-activity requests (id 1501): element 0 of the
 * two int arrays of the payload are the kind and the state. The scheduler registers it for
 * the length of each suite run.
 */
package com.zelk.midp.lcdui;

import com.zelk.system.TaskRequest;
import com.zelk.system.TaskRequestBroker;
import com.zelk.system.TaskRequestHandler;

public final class NetworkIndicatorHandler implements TaskRequestHandler {
    private static NetworkIndicatorHandler instance;

    /** Registers the handler under 1501 (once). */
    public static synchronized void start() {
        if (instance == null) {
            instance = new NetworkIndicatorHandler();
            TaskRequestBroker.getInstance().addHandler(instance, 1501, 0);
        }
    }

    /** Removes the handler. */
    public static synchronized void stop() {
        if (instance != null) {
            TaskRequestBroker.getInstance().removeHandler(1501);
            instance = null;
        }
    }

    /** Whether the handler is registered (between the scheduler's start and stop). */
    public static synchronized boolean isStarted() {
        return instance != null;
    }

    public void handleEvent(int id, int code, Object payload, int extra) {
        Object[] items = (Object[]) payload;
        NetworkIndicatorHook.indicate(((int[]) items[0])[0], ((int[]) items[1])[0]);
    }

    public void handleRequest(TaskRequest request) {
    }
}

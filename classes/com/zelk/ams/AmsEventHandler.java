/*
 * The application manager's upcall events (kind 111) through the task request broker: install
 * requests handed over by another instance and the VM states the operating system asks for.
 * It exists, with its native queue, while the scheduler runs.
 */
package com.zelk.ams;

import com.zelk.net.PlatformHooks;
import com.zelk.system.TaskRequest;
import com.zelk.system.TaskRequestBroker;
import com.zelk.system.TaskRequestHandler;

public final class AmsEventHandler implements TaskRequestHandler {
    /** The upcall kind of the application manager. */
    public static final int KIND = 111;
    /** Subtypes: a record ({String, String, int[]}) the platform only hears of. */
    public static final int EVENT_NOTICE = 1;
    /** An install request another instance hands over ({descriptor, JAR[, user, password]}). */
    public static final int EVENT_INSTALL_REQUEST = 2;
    /** A VM state the operating system asks for ({state}). */
    public static final int EVENT_VM_STATE = 5;

    private static final AmsEventHandler instance = new AmsEventHandler();
    private static boolean registered;

    /** Registers the handler and creates the native queue. */
    static synchronized void register() {
        if (registered) {
            return;
        }
        if (createEventQueue() == 0) {
            throw new RuntimeException();
        }
        TaskRequestBroker.getInstance().addHandler(instance, KIND, 0);
        registered = true;
    }

    /** Removes the handler and destroys the native queue. */
    static synchronized void unregister() {
        if (!registered) {
            return;
        }
        TaskRequestBroker.getInstance().removeHandler(KIND);
        destroyEventQueue();
        registered = false;
    }

    /** Creates the native queue (1 done, 0 failed). */
    static native int createEventQueue();

    /** Destroys the native queue. */
    static native int destroyEventQueue();

    public void handleEvent(int id, int code, Object payload, int extra) {
        handle(code, payload);
    }

    public void handleRequest(TaskRequest request) {
        request.reply(null);
    }

    /** Decodes one event of subtype code; what it asks is forwarded to the scheduler. */
    public static void handle(int code, Object payload) {
        if (code == EVENT_INSTALL_REQUEST && payload instanceof Object[]) {
            Object[] a = (Object[]) payload;
            if (a.length != 2 && a.length != 4) {
                return;
            }
            String descriptor = emptyToNull(a[0]);
            String jar = emptyToNull(a[1]);
            AmsCommandLine st = Main.commandState;
            if (st != null && st.manage) {
                st.manage = false;
                st.command = AmsCommandLine.MANAGER_INSTALL;
            }
            if (a.length == 4) {
                Scheduler.installFile(descriptor, jar, emptyToNull(a[2]), emptyToNull(a[3]));
            } else {
                Scheduler.installFile(descriptor, jar);
            }
        } else if (code == EVENT_VM_STATE && payload instanceof int[] && ((int[]) payload).length > 0) {
            Scheduler.setRunState(((int[]) payload)[0], true);
        } else if (code == EVENT_NOTICE && payload instanceof Object[]) {
            Scheduler.tellPlatform(PlatformHooks.NOTICE, PlatformHooks.NOTICE_EVENT, null);
        }
    }

    /** The string, null when empty or not a string. */
    private static String emptyToNull(Object o) {
        return o instanceof String && ((String) o).length() > 0 ? (String) o : null;
    }
}

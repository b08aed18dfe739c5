/*
 * Where exceptions from application callbacks end up: the UI callbacks' list and the list of
 * Runnables posted to the LCDUI event thread. Registration and reporting hold the class lock;
 * listeners only grow. A listener that throws is passed over, so that a report never reaches
 * the callback wrapper that made it.
 */
package com.zelk.ams;

import com.zelk.system.ObjectList;

public final class UncaughtExceptionListeners {
    private static final ObjectList uiListeners = new ObjectList(10, 0);
    private static final ObjectList eventThreadListeners = new ObjectList(10, 0);

    /** No instances. */
    private UncaughtExceptionListeners() {
    }

    public static synchronized void addUiListener(UncaughtExceptionListener l) {
        uiListeners.addElement(l);
    }

    public static synchronized void addEventThreadListener(UncaughtExceptionListener l) {
        eventThreadListeners.addElement(l);
    }

    /** An exception of a UI callback of source (not passed on). */
    public static synchronized void reportUiException(Throwable error, Object source) {
        tell(uiListeners, error);
    }

    /** An exception of a Runnable posted to an event thread (toolkit and loop not passed on). */
    public static synchronized void reportEventThreadException(Throwable error, Object toolkit, Object loop) {
        tell(eventThreadListeners, error);
    }

    /** Tells every listener of list, in registration order. */
    private static void tell(ObjectList list, Throwable error) {
        for (int i = 0; i < list.size(); i++) {
            try {
                ((UncaughtExceptionListener) list.elementAt(i)).onUncaughtException(error);
            } catch (Throwable ignored) {
                // A failing listener must not stop the others nor reach the reporter.
            }
        }
    }
}

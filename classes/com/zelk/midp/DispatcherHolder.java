/*
 * The one holder of the process's event dispatcher, made by the class initialiser; every
 * toolkit shares it, so every toolkit reaches the same dispatcher.
 */
package com.zelk.midp;

import com.zelk.system.EventDispatcher;

final class DispatcherHolder extends DispatcherSlot {
    private static final DispatcherHolder INSTANCE = new DispatcherHolder();

    /** Only the class initialiser makes the holder. */
    private DispatcherHolder() {
    }

    /** The holder. */
    static DispatcherHolder instance() {
        return INSTANCE;
    }

    /** The dispatcher, made for the toolkit on first use. */
    synchronized EventDispatcher dispatcher(Object toolkit) {
        if (dispatcher == null) {
            dispatcher = EventDispatcher.getDispatcher(toolkit);
        }
        return dispatcher;
    }
}

/*
 * The base of the process's toolkit: it holds the one DispatcherHolder, under which the
 * system event dispatcher is found.
 */
package com.zelk.midp;

public abstract class ToolkitBase {
    final DispatcherHolder dispatcherHolder;

    /** Takes the process-wide holder. */
    protected ToolkitBase() {
        dispatcherHolder = DispatcherHolder.instance();
    }
}

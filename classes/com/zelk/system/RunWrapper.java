/*
 * The application manager's object through which a task reports exceptions that no Java code
 * caught.
 */
package com.zelk.system;

public interface RunWrapper {
    /** Reports an uncaught exception of the current task. */
    void onUncaughtException(Throwable t);
}

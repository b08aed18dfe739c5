/*
 * A receiver of the exceptions that application callbacks throw into the UI code.
 */
package com.zelk.ams;

public interface UncaughtExceptionListener {
    /** An exception an application callback threw; the caller has carried on. */
    void onUncaughtException(Object error);
}

/*
 * A Runnable of the event thread that is told when its handle cancels it.
 */
package com.zelk.midp.lcdui;

public interface UiTask extends Runnable {
    /** The handle was cancelled (runs on the cancelling thread). */
    void cancelled();
}

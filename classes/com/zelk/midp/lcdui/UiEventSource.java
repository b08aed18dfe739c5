/*
 * The state an LCDUI event thread waits on: its own queue of event words with its signal,
 * the pending wake-up, the timed tasks and the earliest deadline among them.
 */
package com.zelk.midp.lcdui;

import com.zelk.system.NativeEventQueue;

public abstract class UiEventSource implements Runnable {
    boolean wakePending;
    final NativeEventQueue queue;
    TimedTask tasks;
    boolean foreground;
    int waitTicks;
    int nextDeadline;

    /** A source with a new queue and no deadline within reach. */
    UiEventSource() {
        queue = new NativeEventQueue();
        nextDeadline = UiEventLoop.currentTick() + 0x7FFFFFFF;
    }
}

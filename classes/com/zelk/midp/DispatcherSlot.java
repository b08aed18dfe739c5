/*
 * The nearer base of DispatcherHolder: the slot of the process's event dispatcher.
 */
package com.zelk.midp;

import com.zelk.system.EventDispatcher;

abstract class DispatcherSlot extends DispatcherHolderBase {
    EventDispatcher dispatcher;
}

/*
 * The receiver of every native UI event (request id 501): the event's code is the target id
 * of the bridge whose Display was in the foreground, and the payload its items. Each event
 * becomes a decoder queued on that Display's serial calls. A bridge's index in the table is
 * its target id; a closed bridge frees its index.
 */
package com.zelk.midp.lcdui;

import com.zelk.system.TaskRequest;
import com.zelk.system.TaskRequestHandler;
import java.util.Vector;

public final class NativeUiEventHandler implements TaskRequestHandler {
    final Vector bridges = new Vector(10);

    /** The target id of b: the first free index, else a new one. */
    synchronized int register(NativeUiBridge b) {
        int i = bridges.indexOf(null);
        if (i < 0) {
            bridges.addElement(b);
            return bridges.size() - 1;
        }
        bridges.setElementAt(b, i);
        return i;
    }

    /** Frees target id of a closed bridge. */
    synchronized void unregister(int id, NativeUiBridge b) {
        if (id >= 0 && id < bridges.size() && bridges.elementAt(id) == b) {
            bridges.setElementAt(null, id);
        }
    }

    /** The bridge of a target id, or null. */
    public synchronized NativeUiBridge lookup(int id) {
        return id >= 0 && id < bridges.size() ? (NativeUiBridge) bridges.elementAt(id) : null;
    }

    public void handleEvent(int id, int code, Object payload, int extra) {
        try {
            NativeUiBridge b = lookup(code);
            if (b == null) {
                // Its bridge closed with its Display (the MIDlet ended) after the window posted
                // it: the event names screens that are gone.
                return;
            }
            // An event of one item (the opcode alone) arrives as that item itself.
            Object[] items = payload instanceof Object[] ? (Object[]) payload : new Object[] {payload};
            new NativeEventDecoder(b, items).post();
        } catch (Throwable t) {
            System.out.println("Dispatching upcall failed " + code + " " + payload);
            t.printStackTrace();
        }
    }

    public void handleRequest(TaskRequest request) {
        request.reply(null);
    }
}

/*
 * Serves a bridge's repaint requests: each post of the runner paints the first request on
 * the event thread; serviceRepaints takes the first Canvas request on the caller's thread.
 * Every paint holds the bridge's paint lock.
 */
package com.zelk.midp.lcdui;

import com.zelk.system.ObjectList;
import javax.microedition.lcdui.Canvas;

final class RepaintRunner implements Runnable {
    final NativeUiBridge bridge;
    final ObjectList requests;
    final Object requestsLock;
    final Object paintLock;

    RepaintRunner(NativeUiBridge b) {
        bridge = b;
        requests = b.repaintRequests;
        requestsLock = b.repaintLock;
        paintLock = b.paintLock;
    }

    public void run() {
        synchronized (paintLock) {
            RepaintRequest r;
            synchronized (requestsLock) {
                if (requests.size() == 0) {
                    return;
                }
                r = (RepaintRequest) requests.elementAt(0);
                requests.removeElementAt(0);
            }
            process(r);
        }
    }

    /** Paints the first Canvas request now, on the calling thread. */
    void serviceCanvas() {
        synchronized (paintLock) {
            RepaintRequest r = null;
            synchronized (requestsLock) {
                for (int i = 0; i < requests.size(); i++) {
                    RepaintRequest q = (RepaintRequest) requests.elementAt(i);
                    if (q.kind == 0) {
                        r = q;
                        requests.removeElementAt(i);
                        break;
                    }
                }
            }
            if (r != null) {
                process(r);
            }
        }
    }

    /** Whether a request for target is queued. */
    boolean isPending(Object target) {
        synchronized (requestsLock) {
            for (int i = 0; i < requests.size(); i++) {
                if (((RepaintRequest) requests.elementAt(i)).target == target) {
                    return true;
                }
            }
            return false;
        }
    }

    /** One paint. */
    void process(RepaintRequest r) {
        if (r.kind == 0) {
            bridge.paintCanvas((Canvas) r.target);
        } else {
            bridge.paintCustomItemRequest(r);
        }
    }
}

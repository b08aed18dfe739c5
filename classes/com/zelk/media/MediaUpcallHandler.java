/* Brings the native layer's media events (upcall kind 301) to the player owning the handle. */
package com.zelk.media;

import com.zelk.system.TaskRequest;
import com.zelk.system.TaskRequestHandler;

final class MediaUpcallHandler implements TaskRequestHandler {
    static final int KIND = 301;

    public void handleEvent(int id, int code, Object payload, int extra) {
        if (id != KIND) {
            return;
        }
        PlayerBase p = ContentTypeRegistry.playerOf(code);
        if (p == null) {
            return;
        }
        if (payload instanceof int[]) {
            int[] a = (int[]) payload;
            if (a.length >= 2) {
                p.event(a[0], new Integer(a[1]));
            }
        } else if (payload instanceof Object[]) {
            p.event(11, payload);
        }
    }

    public void handleRequest(TaskRequest request) {
    }
}

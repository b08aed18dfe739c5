/* One queued listener call. */
package com.zelk.media;

import com.zelk.ams.MIDletMap;

final class PlayerEventRecord {
    final Object player;
    final Object listener;
    final String event;
    final Object data;
    final MIDletMap map;

    PlayerEventRecord(Object player, Object listener, String event, Object data, MIDletMap map) {
        this.player = player;
        this.listener = listener;
        this.event = event;
        this.data = data;
        this.map = map;
    }
}

/* Reports an inner player's events as those of the outer player. */
package com.zelk.media;

final class ImplEventForwarder implements ImplEventListener {
    private final PlayerBase outer;

    /** A forwarder to outer. */
    ImplEventForwarder(PlayerBase outer) {
        this.outer = outer;
    }

    public void implEvent(PlayerBase source, int kind, Object data) {
        outer.event(kind, data);
    }
}

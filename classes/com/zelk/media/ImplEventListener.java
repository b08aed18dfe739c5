/* Receives the events of a player implementation. */
package com.zelk.media;

public interface ImplEventListener {
    /** One event of source: 0 error, 3 end of media, 4/5 device (un)available, 9 volume, 10 record error, 11 named. */
    void implEvent(PlayerBase source, int kind, Object data);
}

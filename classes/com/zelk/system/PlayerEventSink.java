/*
 * The media layer's handler of player events that arrive as event words.
 */
package com.zelk.system;

public interface PlayerEventSink {
    /** A player event of the player in slot: its kind and value. */
    void dispatchPlayerEvent(int slot, int kind, int value);
}

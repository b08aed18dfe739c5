/* The fields of a player's native peer: its native type, its owner and the native handle. */
package com.zelk.media;

abstract class NativePeer {
    int nativeType;
    PlatformPlayer player;
    /** The engine's player id; 0 when none. */
    int handle;
}

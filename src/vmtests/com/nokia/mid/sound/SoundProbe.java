/* Test access to a Sound's data, loop count and player. */
package com.nokia.mid.sound;

import javax.microedition.media.Player;

public final class SoundProbe {
    private SoundProbe() {
    }

    /** The player of the sound's last play, or null. */
    public static Player playerOf(Sound s) {
        return s.player;
    }

    /** The bytes handed to the player. */
    public static byte[] dataOf(Sound s) {
        return s.soundData;
    }

    /** The argument of the last play. */
    public static int loopCountOf(Sound s) {
        return s.loopCount;
    }
}

/* The VolumeControl of a player; level and mute live in the player, shared by all its controls. */
package com.zelk.media;

import javax.microedition.media.PlayerListener;
import javax.microedition.media.control.VolumeControl;

final class VolumeControlImpl implements VolumeControl {
    final CoreBasicPlayer player;
    final PlayerBase implementation;

    VolumeControlImpl(CoreBasicPlayer player) {
        this.player = player;
        this.implementation = player.implementation;
    }

    public int getLevel() {
        if (!player.muted) {
            try {
                player.volumeLevel = implementation.getVolume();
            } catch (MediaFailure f) {
                // the last known level stays
            }
        }
        return player.volumeLevel;
    }

    public boolean isMuted() {
        return player.muted;
    }

    public int setLevel(int level) {
        if (level < 0) {
            level = 0;
        } else if (level > 100) {
            level = 100;
        }
        synchronized (player) {
            if (level == player.volumeLevel) {
                return level;
            }
            int r;
            try {
                r = implementation.setVolume(level);
            } catch (MediaFailure f) {
                r = level;
            }
            if (player.muted) {
                try {
                    implementation.setVolume(0);
                } catch (MediaFailure f) {
                    // stays muted as far as it can
                }
            }
            if (r != player.volumeLevel) {
                player.volumeLevel = r;
                player.postEvent(PlayerListener.VOLUME_CHANGED, this);
            }
            return player.volumeLevel;
        }
    }

    public void setMute(boolean mute) {
        synchronized (player) {
            if (mute == player.muted) {
                return;
            }
            try {
                implementation.setVolume(mute ? 0 : player.volumeLevel);
            } catch (MediaFailure f) {
                // the flag still changes
            }
            player.postEvent(PlayerListener.VOLUME_CHANGED, this);
            player.muted = mute;
        }
    }
}

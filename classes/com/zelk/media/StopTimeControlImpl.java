/* The StopTimeControl: arms the player's clock. */
package com.zelk.media;

import javax.microedition.media.Player;
import javax.microedition.media.control.StopTimeControl;

final class StopTimeControlImpl implements StopTimeControl {
    final CoreBasicPlayer player;

    StopTimeControlImpl(CoreBasicPlayer player) {
        this.player = player;
    }

    public void setStopTime(long t) {
        if (t == RESET) {
            PlayerClock c = player.clock;
            if (c != null) {
                c.cancel();
                player.clock = null;
            }
            return;
        }
        PlayerClock c = player.clock;
        if (c != null) {
            if (player.getState() == Player.STARTED) {
                throw new IllegalStateException();
            }
            c.setStopTime(t);
        } else {
            c = new PlayerClock(player);
            player.clock = c;
            c.setStopTime(t);
        }
    }

    public long getStopTime() {
        PlayerClock c = player.clock;
        return c == null ? RESET : c.getStopTime();
    }
}

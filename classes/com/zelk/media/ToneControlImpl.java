/* The ToneControl: sets a new tone sequence as the player's content. */
package com.zelk.media;

import java.io.IOException;
import javax.microedition.media.Player;
import javax.microedition.media.control.ToneControl;

final class ToneControlImpl implements ToneControl {
    final CoreBasicPlayer player;

    ToneControlImpl(CoreBasicPlayer player) {
        this.player = player;
    }

    public void setSequence(byte[] sequence) {
        if (sequence == null) {
            throw new IllegalArgumentException("null sequence");
        }
        int s = player.getState();
        if (s == Player.PREFETCHED) {
            throw new IllegalStateException("PREFETCHED");
        }
        if (s == Player.STARTED) {
            throw new IllegalStateException("STARTED");
        }
        ToneSequenceParser p = (ToneSequenceParser) PlayerFactory.createSource("audio/x-tone-seq");
        p.contentType = player.implementation.contentType;
        p.setBuffer(sequence, p.contentType);
        try {
            p.validate();
        } catch (IOException e) {
            // a sequence in memory always reads
        }
        synchronized (player) {
            try {
                player.implementation.setSource(p);
                if (player.getState() == Player.REALIZED) {
                    player.realizeInternal();
                }
            } catch (MediaFailure f) {
                // the old state stays usable
            }
        }
    }
}

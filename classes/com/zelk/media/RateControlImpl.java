/* The RateControl of a MIDI player. */
package com.zelk.media;

import javax.microedition.media.control.RateControl;

class RateControlImpl implements RateControl {
    final CoreBasicPlayer player;
    final RateSupport rateSupport;

    RateControlImpl(CoreBasicPlayer player) {
        this.player = player;
        this.rateSupport = (RateSupport) player.implementation;
    }

    public int setRate(int rate) {
        return rateSupport.setRate(rate);
    }

    public int getRate() {
        return rateSupport.getRate();
    }

    public int getMaxRate() {
        return rateSupport.getMaxRate();
    }

    public int getMinRate() {
        return rateSupport.getMinRate();
    }
}

/* A native-backed player whose playback rate can be asked and set within the engine's limits. */
package com.zelk.media;

class RatePlatformPlayer extends PlatformPlayer implements RateSupport {
    int rate = 100000;
    final int maxRate;
    final int minRate;

    RatePlatformPlayer(int nativeType) {
        super(nativeType);
        maxRate = peer.getParameter(202);
        minRate = peer.getParameter(203);
    }

    public int setRate(int r) {
        if (r < minRate) {
            r = minRate;
        } else if (r > maxRate) {
            r = maxRate;
        }
        if (innerState < 3) {
            rate = r;
        } else {
            try {
                rate = command(102, r, 0, 0, false);
            } catch (MediaFailure f) {
                // unchanged
            }
        }
        return rate;
    }

    public int getRate() {
        if (innerState >= 3) {
            try {
                rate = command(103, 0, 0, 0, false);
            } catch (MediaFailure f) {
                // unchanged
            }
        }
        return rate;
    }

    public int getMaxRate() {
        return maxRate;
    }

    public int getMinRate() {
        return minRate;
    }
}

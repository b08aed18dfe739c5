/* Releases a Manager.playTone player when its tone has played. */
package com.zelk.media;

final class ToneEndListener implements ImplEventListener {
    public void implEvent(PlayerBase source, int kind, Object data) {
        if (kind != 3) {
            return;
        }
        try {
            source.release();
            source.releaseSource();
        } catch (MediaFailure f) {
            // nothing is left to play
        }
    }
}

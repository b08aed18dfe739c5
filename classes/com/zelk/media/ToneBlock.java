/* A block of a tone sequence: where its events start and how long it plays. */
package com.zelk.media;

final class ToneBlock {
    final int offset;
    /** Ticks while validating, then ms. */
    long duration;

    ToneBlock(int offset, long duration) {
        this.offset = offset;
        this.duration = duration;
    }
}

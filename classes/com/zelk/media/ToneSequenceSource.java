/* The content of a tone sequence: its duration and timing base. */
package com.zelk.media;

public abstract class ToneSequenceSource extends MediaSource {
    /** Duration in ms, -1 until validated. */
    int durationMs = -1;
    /** Resolution times tempo. */
    int ticksPerMinute = 7680;

    /** The duration in ms, -1 until validated. */
    public int getDurationMs() {
        return durationMs;
    }
}

/* One note or silence of a tone sequence. */
package com.zelk.media;

final class ToneEvent {
    /** MIDI note 0..127, or -1 for silence. */
    final int note;
    final int durationMs;
    final int volume;

    ToneEvent(int note, int durationMs, int volume) {
        this.note = note;
        this.durationMs = durationMs;
        this.volume = volume;
    }
}

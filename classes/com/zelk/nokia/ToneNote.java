/*
 * One note of a parsed ringing tone: a MIDI note number (-1 for a pause) and its length.
 */
package com.zelk.nokia;

public final class ToneNote {
    private byte note;
    private int durationMs;

    /** A note (or pause, -1) of durationMs. */
    public ToneNote(int note, int durationMs) {
        this.note = (byte) note;
        this.durationMs = durationMs;
    }

    public int getNote() {
        return note;
    }

    /** Sets the MIDI note number (-1 for a pause), kept as a signed byte. */
    public void setNote(int note) {
        this.note = (byte) note;
    }

    public int getDurationMs() {
        return durationMs;
    }

    public void setDurationMs(int durationMs) {
        this.durationMs = durationMs;
    }
}

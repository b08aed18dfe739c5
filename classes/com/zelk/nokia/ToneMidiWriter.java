/*
 * Writes a Standard MIDI File of one or more tracks from notes, controllers and program
 * changes: 500 ticks per quarter note and no tempo event, so one tick is one millisecond.
 * Every event goes to channel 1. Out-of-range arguments are ignored, never thrown.
 */
package com.zelk.nokia;

public final class ToneMidiWriter {
    /** "MThd", length 6, format 0, one track, 500 ticks per quarter note. */
    private static final byte[] headerChunk = {
        0x4D, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 0, 0, 1, 0x01, (byte) 0xF4};
    /** "MTrk" and a chunk length filled in by toByteArray. */
    private static final byte[] trackChunkHeader = {0x4D, 0x54, 0x72, 0x6B, 0, 0, 0, 0};
    /** Delta 0 and the end-of-track meta event. */
    private static final byte[] endOfTrack = {0, (byte) 0xFF, 0x2F, 0};
    /** Whole hertz of each MIDI note, equal temperament with note 69 at 440 Hz. */
    private static final int[] noteFrequencies = {
        8, 8, 9, 9, 10, 10, 11, 12, 12, 13, 14, 15,
        16, 17, 18, 19, 20, 21, 23, 24, 25, 27, 29, 30,
        32, 34, 36, 38, 41, 43, 46, 49, 51, 55, 58, 61,
        65, 69, 73, 77, 82, 87, 92, 98, 103, 110, 116, 123,
        130, 138, 146, 155, 164, 174, 185, 196, 207, 220, 233, 246,
        261, 277, 293, 311, 329, 349, 370, 392, 415, 440, 466, 493,
        523, 554, 587, 622, 659, 698, 740, 784, 830, 880, 932, 987,
        1046, 1108, 1174, 1244, 1318, 1396, 1480, 1568, 1661, 1760, 1864, 1975,
        2093, 2217, 2349, 2489, 2637, 2793, 2960, 3136, 3322, 3520, 3729, 3951,
        4186, 4435, 4698, 4978, 5274, 5587, 5920, 6272, 6645, 7040, 7458, 7902,
        8372, 8870, 9397, 9956, 10548, 11175, 11840, 12544};

    private final int trackCount;
    private final byte[][] tracks;
    private final int[] trackLength;
    private final int[] pendingDelta;

    /** A writer of trackCount tracks; below 1, one that ignores everything. */
    public ToneMidiWriter(int trackCount) {
        int n = trackCount < 1 ? 0 : trackCount;
        this.trackCount = n;
        tracks = new byte[n][];
        trackLength = new int[n];
        pendingDelta = new int[n];
        for (int i = 0; i < n; i++) {
            tracks[i] = new byte[32];
            System.arraycopy(trackChunkHeader, 0, tracks[i], 0, trackChunkHeader.length);
            trackLength[i] = trackChunkHeader.length;
        }
    }

    /** A note of durationMs; note -1 is a pause that delays the track's next event. */
    public void addNote(int track, int note, int velocity, int durationMs) {
        if (track < 0 || track >= trackCount || note > 127 || velocity < 0 || velocity > 127
                || durationMs <= 0) {
            return;
        }
        if (note == -1) {
            int sum = pendingDelta[track] + durationMs;
            // Pauses that add up past the int range stay at the longest delta.
            pendingDelta[track] = sum < 0 ? Integer.MAX_VALUE : sum;
            return;
        }
        if (note < 0) {
            return;
        }
        ensureCapacity(track, 14);
        writeDelta(track);
        put(track, 0x90, note, velocity);
        pendingDelta[track] = durationMs;
        writeDelta(track);
        put(track, 0x80, note, velocity);
    }

    /** A control change. */
    public void addController(int track, int controller, int value) {
        if (track < 0 || track >= trackCount || controller < 0 || controller > 127 || value < 0
                || value > 127) {
            return;
        }
        ensureCapacity(track, 7);
        writeDelta(track);
        put(track, 0xB0, controller, value);
    }

    /** A program change. */
    public void addProgramChange(int track, int program) {
        if (track < 0 || track >= trackCount || program < 0 || program > 127) {
            return;
        }
        ensureCapacity(track, 6);
        writeDelta(track);
        tracks[track][trackLength[track]++] = (byte) 0xC0;
        tracks[track][trackLength[track]++] = (byte) program;
    }

    /** The file, or null for a writer without tracks; pending pauses are not written. */
    public byte[] toByteArray() {
        if (trackCount < 1) {
            return null;
        }
        int size = headerChunk.length;
        for (int i = 0; i < trackCount; i++) {
            int len = trackLength[i] - 8 + 4;
            byte[] t = tracks[i];
            t[4] = (byte) (len >>> 24);
            t[5] = (byte) (len >>> 16);
            t[6] = (byte) (len >>> 8);
            t[7] = (byte) len;
            size += trackLength[i] + endOfTrack.length;
        }
        byte[] out = new byte[size];
        System.arraycopy(headerChunk, 0, out, 0, headerChunk.length);
        if (trackCount > 1) {
            out[9] = 1;
            out[10] = (byte) (trackCount >> 8);
            out[11] = (byte) trackCount;
        }
        int pos = headerChunk.length;
        for (int i = 0; i < trackCount; i++) {
            System.arraycopy(tracks[i], 0, out, pos, trackLength[i]);
            pos += trackLength[i];
            System.arraycopy(endOfTrack, 0, out, pos, endOfTrack.length);
            pos += endOfTrack.length;
        }
        return out;
    }

    /** The MIDI note nearest to a frequency, 0 to 127; half-way goes up. */
    public static int frequencyToNote(int hertz) {
        if (hertz <= noteFrequencies[0]) {
            return 0;
        }
        if (hertz >= noteFrequencies[127]) {
            return 127;
        }
        int lo = 0;
        int hi = 127;
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            int f = noteFrequencies[mid];
            if (f == hertz) {
                return mid;
            }
            if (f > hertz) {
                hi = mid - 1;
            } else {
                lo = mid + 1;
            }
        }
        return (noteFrequencies[hi + 1] - hertz) - (hertz - noteFrequencies[hi]) > 0 ? hi : hi + 1;
    }

    /** Writes the pending delta as a variable-length quantity (at most 0x0FFFFFFF). */
    private void writeDelta(int track) {
        int d = pendingDelta[track];
        pendingDelta[track] = 0;
        byte[] t = tracks[track];
        if (d <= 0) {
            t[trackLength[track]++] = 0;
            return;
        }
        if (d > 0x0FFFFFFF) {
            d = 0x0FFFFFFF;
        }
        boolean started = false;
        for (int shift = 21; shift > 0; shift -= 7) {
            int group = (d >>> shift) & 0x7F;
            if (group != 0 || started) {
                t[trackLength[track]++] = (byte) (group | 0x80);
                started = true;
            }
        }
        t[trackLength[track]++] = (byte) (d & 0x7F);
    }

    /** Makes room for an event of at most n bytes, doubling the buffer. */
    private void ensureCapacity(int track, int n) {
        byte[] t = tracks[track];
        if (trackLength[track] + n >= t.length) {
            byte[] bigger = new byte[t.length * 2];
            System.arraycopy(t, 0, bigger, 0, trackLength[track]);
            tracks[track] = bigger;
        }
    }

    /** Appends a three-byte channel event. */
    private void put(int track, int status, int a, int b) {
        byte[] t = tracks[track];
        int p = trackLength[track];
        t[p] = (byte) status;
        t[p + 1] = (byte) a;
        t[p + 2] = (byte) b;
        trackLength[track] = p + 3;
    }
}

/* Plays a MIDI file through the engine's MIDI player, with pitch, tempo and channel access. */
package com.zelk.media;

final class MidiPlatformPlayer extends RatePlatformPlayer implements MidiSupport {
    /** The creation argument that asks the media port for the MIDI device instead of a file player. */
    static final int CREATE_MIDI_DEVICE = 1;
    int pitch;
    final int maxPitch;
    final int minPitch;
    int tempo = 120000;

    MidiPlatformPlayer() {
        super(2);
        maxPitch = peer.getParameter(200);
        minPitch = peer.getParameter(201);
    }

    /** A file player is made from its content at realize; the MIDI device waits for prefetch. */
    boolean isReady() throws MediaFailure {
        return source != null && super.isReady();
    }

    void doPrefetch() throws MediaFailure {
        if (source == null && nativeHandle() == 0 && peer.create(CREATE_MIDI_DEVICE, null, 0) != 0) {
            throw new MediaFailure("cannot open the MIDI device");
        }
        super.doPrefetch();
        rate = command(102, rate, 0, 0, true);
        pitch = command(100, pitch, 0, 0, true);
        tempo = command(104, tempo, 0, 0, true);
    }

    int getDurationMs() throws MediaFailure {
        return source == null ? 0 : super.getDurationMs();
    }

    public int setPitch(int p) {
        if (p < minPitch) {
            p = minPitch;
        } else if (p > maxPitch) {
            p = maxPitch;
        }
        pitch = p;
        if (innerState >= 3) {
            try {
                pitch = command(100, p, 0, 0, false);
            } catch (MediaFailure f) {
                // unchanged
            }
        }
        return pitch;
    }

    public int getPitch() {
        if (innerState >= 3) {
            try {
                pitch = command(101, pitch, 0, 0, false);
            } catch (MediaFailure f) {
                // unchanged
            }
        }
        return pitch;
    }

    public int getMaxPitch() {
        return maxPitch;
    }

    public int getMinPitch() {
        return minPitch;
    }

    public int setTempo(int t) {
        try {
            tempo = command(104, t, 0, 0, false);
        } catch (MediaFailure f) {
            // unchanged
        }
        return tempo;
    }

    public int getTempo() {
        if (innerState >= 2) {
            try {
                tempo = command(105, 0, 0, 0, false);
            } catch (MediaFailure f) {
                // unchanged
            }
        }
        return tempo;
    }

    public int getChannelVolume(int channel) {
        try {
            return command(106, channel, 0, 0, false);
        } catch (MediaFailure f) {
            return 0;
        }
    }

    public void shortMidiEvent(int status, int data1, int data2) {
        NativePlayerPeer.shortEvent(nativeHandle(), status, data1, data2);
    }

    public int longMidiEvent(byte[] data, int offset, int length) {
        return NativePlayerPeer.longEvent(nativeHandle(), data, offset, length);
    }
}

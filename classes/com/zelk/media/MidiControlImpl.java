/* MIDIControl, PitchControl and TempoControl of a MIDI player, with their range checks. */
package com.zelk.media;

import javax.microedition.media.MediaException;
import javax.microedition.media.control.MIDIControl;
import javax.microedition.media.control.PitchControl;
import javax.microedition.media.control.TempoControl;

final class MidiControlImpl extends RateControlImpl implements MIDIControl, TempoControl, PitchControl {
    final MidiSupport midi;

    MidiControlImpl(CoreBasicPlayer player) {
        super(player);
        midi = (MidiSupport) player.implementation;
    }

    /** Refuses a value outside lo..hi. */
    private static void range(int v, int lo, int hi) {
        if (v < lo || v > hi) {
            throw new IllegalArgumentException("Midi player error: " + null);
        }
    }

    public int setPitch(int p) {
        return midi.setPitch(p);
    }

    public int getPitch() {
        return midi.getPitch();
    }

    public int getMaxPitch() {
        return midi.getMaxPitch();
    }

    public int getMinPitch() {
        return midi.getMinPitch();
    }

    public int setTempo(int t) {
        return midi.setTempo(t);
    }

    public int getTempo() {
        return midi.getTempo();
    }

    public boolean isBankQuerySupported() {
        return false;
    }

    public int[] getProgram(int channel) throws MediaException {
        try {
            return midi.getProgram(channel);
        } catch (MediaFailure f) {
            throw new MediaException(f.messageOr("no MIDI bank data"));
        }
    }

    public int getChannelVolume(int channel) {
        player.checkPrefetched();
        range(channel, 0, 15);
        return midi.getChannelVolume(channel);
    }

    public void setProgram(int channel, int bank, int program) {
        player.checkPrefetched();
        range(channel, 0, 15);
        range(bank, -1, 16383);
        range(program, 0, 127);
        if (bank != -1) {
            midi.shortMidiEvent(0xB0 | channel, 0, bank >> 7);
            midi.shortMidiEvent(0xB0 | channel, 0x20, bank & 0x7F);
        }
        midi.shortMidiEvent(0xC0 | channel, program, 0);
    }

    public void setChannelVolume(int channel, int volume) {
        player.checkPrefetched();
        range(channel, 0, 15);
        range(volume, 0, 127);
        midi.shortMidiEvent(0xB0 | channel, 7, volume);
    }

    public int[] getBankList(boolean custom) throws MediaException {
        try {
            return midi.getBankList(custom);
        } catch (MediaFailure f) {
            throw new MediaException(f.messageOr("no MIDI bank data"));
        }
    }

    public int[] getProgramList(int bank) throws MediaException {
        try {
            return midi.getProgramList(bank);
        } catch (MediaFailure f) {
            throw new MediaException(f.messageOr("no MIDI bank data"));
        }
    }

    public String getProgramName(int bank, int prog) throws MediaException {
        try {
            return midi.getProgramName(bank, prog);
        } catch (MediaFailure f) {
            throw new MediaException(f.messageOr("no MIDI bank data"));
        }
    }

    public String getKeyName(int bank, int prog, int key) throws MediaException {
        try {
            return midi.getKeyName(bank, prog, key);
        } catch (MediaFailure f) {
            throw new MediaException(f.messageOr("no MIDI bank data"));
        }
    }

    public void shortMidiEvent(int type, int data1, int data2) {
        player.checkPrefetched();
        if (type > 0xEF) {
            range(type, 0xF8, 0xFF);
        } else {
            range(type, 0x80, 0xEF);
        }
        range(data1, 0, 127);
        range(data2, 0, 127);
        midi.shortMidiEvent(type, data1, data2);
    }

    public int longMidiEvent(byte[] data, int offset, int length) {
        player.checkPrefetched();
        if (data == null || offset < 0 || length < 0 || offset > data.length - length) {
            throw new IllegalArgumentException();
        }
        if (length == 0) {
            return 0;
        }
        return midi.longMidiEvent(data, offset, length);
    }
}

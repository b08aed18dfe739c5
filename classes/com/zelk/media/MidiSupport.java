/* A player implementation with MIDI pitch, tempo, channels and raw events. */
package com.zelk.media;

public interface MidiSupport extends RateSupport {
    int setPitch(int pitch);

    int getPitch();

    int getMaxPitch();

    int getMinPitch();

    int setTempo(int tempo);

    int getTempo();

    int getChannelVolume(int channel);

    int[] getProgram(int channel) throws MediaFailure;

    int[] getProgramList(int bank) throws MediaFailure;

    int[] getBankList(boolean custom) throws MediaFailure;

    String getProgramName(int bank, int program) throws MediaFailure;

    String getKeyName(int bank, int program, int key) throws MediaFailure;

    void shortMidiEvent(int status, int data1, int data2);

    int longMidiEvent(byte[] data, int offset, int length);
}

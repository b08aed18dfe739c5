/*
 * Turns a ringing tone in the bit-packed Smart Messaging format into a Standard MIDI File:
 * the command blocks are walked to the sound command, each pattern's notes become timed
 * notes (tempo, volume and octave start again with every pattern), and ToneMidiWriter
 * writes them. Data that ends inside the song gives ArrayIndexOutOfBoundsException; data
 * without a single note gives IllegalArgumentException.
 */
package com.zelk.nokia;

import java.util.Vector;

public final class NokiaToneToMidi {
    public static final int DEFAULT_VELOCITY = 64;

    /** Length of the durations 0..7 in eighths of a beat (6 and 7 are reserved). */
    private static final int[] durationUnits = {32, 16, 8, 4, 2, 1, 0, 0};
    /** Milliseconds per beat of the 32 tempo codes (60000 / beats per minute). */
    private static final int[] beatMillisTable = {
        60000 / 25, 60000 / 28, 60000 / 31, 60000 / 35, 60000 / 40, 60000 / 45, 60000 / 50, 60000 / 56,
        60000 / 63, 60000 / 70, 60000 / 80, 60000 / 90, 60000 / 100, 60000 / 112, 60000 / 125, 60000 / 140,
        60000 / 160, 60000 / 180, 60000 / 200, 60000 / 225, 60000 / 250, 60000 / 285, 60000 / 320,
        60000 / 355, 60000 / 400, 60000 / 450, 60000 / 500, 60000 / 565, 60000 / 635, 60000 / 715,
        60000 / 800, 60000 / 900};
    /** Entry n: the low n bits set. */
    private static final byte[] bitMasks = {0x00, 0x01, 0x03, 0x07, 0x0F, 0x1F, 0x3F, 0x7F, (byte) 0xFF};

    private static final String NO_NOTE =
        "The Nokia Ringing Tone data is illegal, There is no note in it for playing";

    private static final int CMD_CANCEL = 5;
    private static final int CMD_SOUND = 29;
    private static final int CMD_UNICODE = 34;
    private static final int CMD_PROGRAMMING = 37;
    private static final int SONG_BASIC = 1;
    private static final int SONG_TEMPORARY = 2;
    private static final int INS_NOTE = 1;
    private static final int INS_SCALE = 2;
    private static final int INS_STYLE = 3;
    private static final int INS_TEMPO = 4;
    private static final int INS_VOLUME = 5;

    private int defaultBeatMillis;
    private byte[] toneData;
    private int toneLength;
    private int bytePos;
    private byte bitPos;
    private Vector toneNotes;

    public NokiaToneToMidi() {
        defaultBeatMillis = beatMillisTable[8];
    }

    /** The MIDI file of a ringing tone. */
    public byte[] convertToMidi(byte[] tone) {
        parse(tone);
        if (toneNotes == null) {
            throw new IllegalArgumentException(NO_NOTE);
        }
        ToneMidiWriter w = new ToneMidiWriter(1);
        for (int i = 0; i < toneNotes.size(); i++) {
            ToneNote n = (ToneNote) toneNotes.elementAt(i);
            w.addNote(0, n.getNote(), DEFAULT_VELOCITY, n.getDurationMs());
        }
        return w.toByteArray();
    }

    /** Collects the notes of every sound command into toneNotes. */
    private void parse(byte[] data) {
        toneNotes = null;
        if (data.length == 0) {
            return;
        }
        resetReader(data);
        while (true) {
            alignToByte();
            int commands = readBits(8);
            if (commands <= 0) {
                return;
            }
            for (; commands > 0; commands--) {
                alignToByte();
                int part = readBits(7);
                if (part == CMD_CANCEL) {
                    readBits(7);
                } else if (part == CMD_SOUND) {
                    if (!song()) {
                        return;
                    }
                } else if (part != CMD_UNICODE && part != CMD_PROGRAMMING) {
                    return;
                }
            }
        }
    }

    /** Reads one song after a sound command; false when its type ends the parse. */
    private boolean song() {
        int type = readBits(3);
        if (type == SONG_BASIC) {
            int titleLength = readBits(4);
            for (int i = 0; i < titleLength; i++) {
                readBits(8);
            }
        } else if (type != SONG_TEMPORARY) {
            return false;
        }
        int patterns = readBits(8);
        for (; patterns > 0; patterns--) {
            pattern();
        }
        return true;
    }

    /** Reads one pattern header and its instructions up to the next non-instruction. */
    private void pattern() {
        int beat = defaultBeatMillis;
        int volume = 7;
        int scale = 1;
        readBits(3);
        readBits(2);
        readBits(4);
        readBits(8);
        while (true) {
            int id = peekBits(3);
            if (id == INS_NOTE) {
                readBits(3);
                int value = readBits(4);
                int d = readBits(3);
                readBits(2);
                int note = value >= 1 && value <= 12 ? 60 + 12 * scale + (value - 1) : -1;
                if (volume != 0) {
                    addToneNote(note, beat * durationUnits[d] / 8);
                }
            } else if (id == INS_SCALE) {
                readBits(3);
                scale = readBits(2);
            } else if (id == INS_STYLE) {
                readBits(3);
                readBits(2);
            } else if (id == INS_TEMPO) {
                readBits(3);
                beat = beatMillisTable[readBits(5)];
            } else if (id == INS_VOLUME) {
                readBits(3);
                volume = readBits(4);
            } else {
                return;
            }
        }
    }

    /** Appends a note, making the list on the first one. */
    private void addToneNote(int note, int durationMs) {
        if (toneNotes == null) {
            toneNotes = new Vector(10);
        }
        toneNotes.addElement(new ToneNote(note, durationMs));
    }

    /** Takes n (1..8) bits, most significant first, as a signed byte; 0 at the very end. */
    private int readBits(int n) {
        int b = toneData[bytePos];
        int left = 8 - bitPos;
        if (n < left) {
            bitPos += n;
            return (byte) ((b >> (left - n)) & bitMasks[n]);
        }
        bytePos++;
        if (bytePos >= toneLength) {
            return 0;
        }
        int k = n - left;
        int r = ((b & bitMasks[left]) << k) | ((toneData[bytePos] >> (8 - k)) & bitMasks[k]);
        bitPos = (byte) ((bitPos + n) % 8);
        return (byte) r;
    }

    /** What readBits(n) would give, without moving; needs the next byte when n reaches it. */
    private int peekBits(int n) {
        int b = toneData[bytePos];
        int left = 8 - bitPos;
        if (n < left) {
            return (byte) ((b >> (left - n)) & bitMasks[n]);
        }
        int k = n - left;
        int next = toneData[bytePos + 1];
        return (byte) (((b & bitMasks[left]) << k) | ((next >> (8 - k)) & bitMasks[k]));
    }

    /** Moves to the next byte's first bit (in the last byte, back to its first bit). */
    private void alignToByte() {
        if (bitPos != 0) {
            bitPos = 0;
            if (bytePos < toneLength - 1) {
                bytePos++;
            }
        }
    }

    /** Starts reading data from its first bit. */
    private void resetReader(byte[] data) {
        toneData = data;
        toneLength = data.length;
        bytePos = 0;
        bitPos = 0;
    }
}

/*
 * Ringing tones to MIDI on the device: the two example files byte for byte (decoded by hand),
 * frequencyToNote, pauses, the tempo reset of every pattern, volume 0 dropping notes, the
 * refusals, and the writer ignoring bad arguments. Tones are built here bit by bit from the
 * ringing-tone format's fields.
 */
package com.zelk.vmtests;

import com.zelk.nokia.NokiaToneToMidi;
import com.zelk.nokia.ToneMidiWriter;

public final class ToneTest implements VmTest {
    static final String NO_NOTE = "The Nokia Ringing Tone data is illegal, There is no note in it for playing";

    public void run(Check c) throws Throwable {
        examples(c);
        frequencies(c);
        patterns(c);
        refusals(c);
        writer(c);
    }

    /** Writes fields most significant bit first. */
    static final class Bits {
        private final StringBuffer bits = new StringBuffer();

        Bits put(int value, int n) {
            for (int i = n - 1; i >= 0; i--) {
                bits.append((value >> i & 1) != 0 ? '1' : '0');
            }
            return this;
        }

        /** Pads to a byte boundary. */
        Bits align() {
            while (bits.length() % 8 != 0) {
                bits.append('0');
            }
            return this;
        }

        /** A note instruction: value 0 pause, 1..12 C..B; d the duration code. */
        Bits note(int value, int d) {
            return put(1, 3).put(value, 4).put(d, 3).put(0, 2);
        }

        /** A pattern header. */
        Bits pattern() {
            return put(0, 3).put(0, 2).put(0, 4).put(0, 8);
        }

        /** The bytes, then the end byte 0. */
        byte[] bytes() {
            align();
            byte[] b = new byte[bits.length() / 8 + 1];
            for (int i = 0; i < bits.length(); i++) {
                if (bits.charAt(i) == '1') {
                    b[i / 8] |= (byte) (0x80 >> (i % 8));
                }
            }
            return b;
        }
    }

    /** One sound command of a temporary song with n patterns; the caller adds the patterns. */
    static Bits song(int patterns) {
        return new Bits().put(1, 8).put(29, 7).put(2, 3).put(patterns, 8);
    }

    /** The bytes of a hex string. */
    static byte[] hex(String s) {
        byte[] b = new byte[s.length() / 2];
        for (int i = 0; i < b.length; i++) {
            b[i] = (byte) Integer.parseInt(s.substring(2 * i, 2 * i + 2), 16);
        }
        return b;
    }

    static String hex(byte[] b) {
        StringBuffer s = new StringBuffer();
        for (int i = 0; i < b.length; i++) {
            s.append("0123456789ABCDEF".charAt(b[i] >> 4 & 15)).append("0123456789ABCDEF".charAt(b[i] & 15));
        }
        return s.toString();
    }

    /** The events of a converted tone: the bytes after the track header, without the end. */
    static String events(byte[] tone) {
        String all = hex(new NokiaToneToMidi().convertToMidi(tone));
        return all.substring(44, all.length() - 8);
    }

    private void examples(Check c) {
        c.equal("4D546864000000060000000101F44D54726B0000000D00905140873880514000FF2F00",
            hex(new NokiaToneToMidi().convertToMidi(hex("024A3A8040002690" + "00"))),
            "the one-note ringing tone converts to its 35 bytes");
        ToneMidiWriter w = new ToneMidiWriter(1);
        w.addController(0, 7, 127);
        w.addProgramChange(0, 75);
        w.addNote(0, ToneMidiWriter.frequencyToNote(440), 64, 1000);
        c.equal("4D546864000000060000000101F44D54726B0000001400B0077F00C04B0090454087688045400" + "0FF2F00",
            hex(w.toByteArray()), "the 440 Hz tone converts to its 42 bytes");
        c.equal(hex(w.toByteArray()), hex(w.toByteArray()), "toByteArray twice gives the same bytes");
    }

    private void frequencies(Check c) {
        int[][] cases = {{0, 0}, {8, 0}, {9, 3}, {261, 60}, {440, 69}, {445, 69}, {453, 70}, {466, 70},
            {12543, 127}, {20000, 127}, {-5, 0}, {49, 31}, {48, 31}};
        for (int i = 0; i < cases.length; i++) {
            c.equal(cases[i][1], ToneMidiWriter.frequencyToNote(cases[i][0]), "frequencyToNote(" + cases[i][0] + ")");
        }
    }

    private void patterns(Check c) {
        // A quarter A, a quarter pause, an eighth B: the pause is the delta of the B.
        Bits b = song(1).pattern().note(10, 2).note(0, 2).note(12, 3).put(0, 3);
        c.equal("00905140" + "8738805140" + "8738905340" + "835C805340", events(b.bytes()),
            "a pause delays the next note");
        // A leading pause delays the first note; a trailing one adds nothing.
        b = song(1).pattern().note(0, 3).note(1, 2).note(0, 2).put(0, 3);
        c.equal("835C904840" + "8738804840", events(b.bytes()), "leading and trailing pauses");
        // Tempo 125 bpm (480 ms) in the first pattern, the default 952 ms again in the second.
        b = song(2).pattern().put(4, 3).put(14, 5).note(10, 2).pattern().note(10, 2).put(0, 3);
        c.equal("00905140" + "8360805140" + "00905140" + "8738805140", events(b.bytes()),
            "each pattern starts again at the default tempo");
        // Volume 0 drops notes and pauses; scale 0 is the octave below.
        b = song(1).pattern().note(10, 2).put(5, 3).put(0, 4).note(12, 2).note(0, 1).put(5, 3).put(7, 4)
            .put(2, 3).put(0, 2).note(1, 2).put(0, 3);
        c.equal("00905140" + "8738805140" + "00903C40" + "8738803C40", events(b.bytes()),
            "volume 0 drops what follows it; scale 0 is an octave lower");
        // A basic song with a title, a cancel command before it, and a whole note at tempo 0.
        b = new Bits().put(2, 8).put(5, 7).put(3, 7).align().put(29, 7).put(1, 3).put(2, 4).put('H', 8)
            .put('i', 8).put(1, 8).pattern().put(4, 3).put(0, 5).note(5, 0).put(0, 3);
        c.equal("00904C40" + "CB00804C40", events(b.bytes()), "titles and cancel commands are skipped");
    }

    private void refusals(Check c) {
        byte[][] none = {
            {}, hex("00"), hex("80"), hex("01" + "7E"),
            song(1).pattern().put(5, 3).put(0, 4).note(10, 2).put(0, 3).bytes(),
            song(0).bytes(),
        };
        for (int i = 0; i < none.length; i++) {
            String got;
            try {
                new NokiaToneToMidi().convertToMidi(none[i]);
                got = "none";
            } catch (IllegalArgumentException e) {
                got = e.getMessage();
            }
            c.equal(NO_NOTE, got, "no note in case " + i);
        }
        byte[] whole = song(1).pattern().note(10, 2).put(0, 3).bytes();
        byte[] cut = new byte[whole.length - 3];
        System.arraycopy(whole, 0, cut, 0, cut.length);
        String got;
        try {
            new NokiaToneToMidi().convertToMidi(cut);
            got = "none";
        } catch (ArrayIndexOutOfBoundsException e) {
            got = "ArrayIndexOutOfBoundsException";
        }
        c.equal("ArrayIndexOutOfBoundsException", got, "data ending inside the song");
        try {
            new NokiaToneToMidi().convertToMidi(null);
            got = "none";
        } catch (NullPointerException e) {
            got = "NullPointerException";
        }
        c.equal("NullPointerException", got, "null data");
    }

    private void writer(Check c) {
        ToneMidiWriter w = new ToneMidiWriter(1);
        w.addNote(1, 60, 64, 100);
        w.addNote(-1, 60, 64, 100);
        w.addNote(0, 128, 64, 100);
        w.addNote(0, -2, 64, 100);
        w.addNote(0, 60, 128, 100);
        w.addNote(0, 60, -1, 100);
        w.addNote(0, 60, 64, 0);
        w.addController(0, 128, 1);
        w.addController(0, 1, -1);
        w.addController(1, 1, 1);
        w.addProgramChange(0, 128);
        w.addProgramChange(2, 1);
        c.equal("4D546864000000060000000101F44D54726B0000000400FF2F00", hex(w.toByteArray()),
            "bad arguments are ignored");
        c.that(new ToneMidiWriter(0).toByteArray() == null, "a writer without tracks gives null");
        ToneMidiWriter two = new ToneMidiWriter(2);
        two.addProgramChange(1, 5);
        c.equal("4D546864000000060001000201F4" + "4D54726B0000000400FF2F00" + "4D54726B0000000700C00500FF2F00",
            hex(two.toByteArray()), "two tracks make a format-1 file");
        ToneMidiWriter longPause = new ToneMidiWriter(1);
        longPause.addNote(0, -1, 64, Integer.MAX_VALUE);
        longPause.addNote(0, -1, 64, 5);
        longPause.addNote(0, 60, 64, 1);
        String all = hex(longPause.toByteArray());
        c.equal("FFFFFF7F903C40" + "01803C40", all.substring(44, all.length() - 8),
            "a delta past 0x0FFFFFFF is written as 0x0FFFFFFF");
        ToneMidiWriter many = new ToneMidiWriter(1);
        for (int i = 0; i < 40; i++) {
            many.addNote(0, 60 + (i & 7), 64, 200);
        }
        c.equal(14 + 8 + 40 * 9 + 4, many.toByteArray().length, "the track grows past its first buffer");
    }
}

/*
 * The ringing-tone converter of the Nokia sound classes, compiled from the library's sources
 * on the host JDK: the two hand-decoded example files byte for byte, then a bounded fuzz run
 * of random and mutated tones, from which only a MIDI file, IllegalArgumentException with the
 * converter's message or ArrayIndexOutOfBoundsException (data ending inside the song) may
 * come. ZELK_TONE_FUZZ_SECONDS sets the run's length (10 s by default).
 */
package com.zelk.tone;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import java.lang.reflect.Constructor;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Random;
import javax.tools.JavaCompiler;
import javax.tools.ToolProvider;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

class ToneConversionTest {
    static final String NO_NOTE = "The Nokia Ringing Tone data is illegal, There is no note in it for playing";
    /** A programming command, then a temporary song of one quarter-note A (decoded by hand). */
    static final int[] ONE_NOTE_TONE = {0x02, 0x4A, 0x3A, 0x80, 0x40, 0x00, 0x26, 0x90, 0x00};
    static final int[] ONE_NOTE_MIDI = {
        0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x01, 0x01, 0xF4,
        0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x0D, 0x00, 0x90, 0x51, 0x40, 0x87, 0x38,
        0x80, 0x51, 0x40, 0x00, 0xFF, 0x2F, 0x00};
    /** Volume at full, program 75 and note 69 for 1000 ms (the single tone of 440 Hz). */
    static final int[] TONE_440_MIDI = {
        0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x01, 0x01, 0xF4,
        0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x14, 0x00, 0xB0, 0x07, 0x7F, 0x00, 0xC0, 0x4B,
        0x00, 0x90, 0x45, 0x40, 0x87, 0x68, 0x80, 0x45, 0x40, 0x00, 0xFF, 0x2F, 0x00};

    static Class<?> converter;
    static Class<?> writer;

    @BeforeAll
    static void compile() throws Exception {
        Path src = Path.of(System.getenv("ZELK_SOURCE_DIR"), "classes/com/zelk/nokia");
        Path out = Files.createTempDirectory("zelk-tone");
        JavaCompiler javac = ToolProvider.getSystemJavaCompiler();
        int rc = javac.run(null, null, null, "-nowarn", "-d", out.toString(),
            src.resolve("ToneNote.java").toString(), src.resolve("ToneMidiWriter.java").toString(),
            src.resolve("NokiaToneToMidi.java").toString());
        assertEquals(0, rc, "the converter's sources compile on the host");
        URLClassLoader loader = new URLClassLoader(new URL[] {out.toUri().toURL()});
        converter = loader.loadClass("com.zelk.nokia.NokiaToneToMidi");
        writer = loader.loadClass("com.zelk.nokia.ToneMidiWriter");
    }

    static byte[] bytes(int[] v) {
        byte[] b = new byte[v.length];
        for (int i = 0; i < v.length; i++) {
            b[i] = (byte) v[i];
        }
        return b;
    }

    /** convertToMidi on a fresh converter, unwrapping what it throws. */
    static byte[] convert(Object conv, byte[] tone) throws Throwable {
        Method m = converter.getMethod("convertToMidi", byte[].class);
        try {
            return (byte[]) m.invoke(conv, (Object) tone);
        } catch (InvocationTargetException e) {
            throw e.getCause();
        }
    }

    @Test
    void ringingToneExample() throws Throwable {
        Object conv = converter.getConstructor().newInstance();
        assertArrayEquals(bytes(ONE_NOTE_MIDI), convert(conv, bytes(ONE_NOTE_TONE)));
        // A converter serves conversions in turn, each from a fresh reader and note list.
        assertArrayEquals(bytes(ONE_NOTE_MIDI), convert(conv, bytes(ONE_NOTE_TONE)));
    }

    @Test
    void singleToneExample() throws Exception {
        Constructor<?> c = writer.getConstructor(int.class);
        Object w = c.newInstance(1);
        writer.getMethod("addController", int.class, int.class, int.class).invoke(w, 0, 7, 127);
        writer.getMethod("addProgramChange", int.class, int.class).invoke(w, 0, 75);
        int note = (Integer) writer.getMethod("frequencyToNote", int.class).invoke(null, 440);
        writer.getMethod("addNote", int.class, int.class, int.class, int.class).invoke(w, 0, note, 64, 1000);
        assertArrayEquals(bytes(TONE_440_MIDI), (byte[]) writer.getMethod("toByteArray").invoke(w));
    }

    @Test
    void fuzzedTonesGiveOnlyTheConvertersOutcomes() throws Throwable {
        String s = System.getenv("ZELK_TONE_FUZZ_SECONDS");
        long end = System.currentTimeMillis() + 1000L * (s == null ? 10 : Integer.parseInt(s));
        Random rnd = new Random(25);
        List<byte[]> seeds = new ArrayList<>();
        seeds.add(bytes(ONE_NOTE_TONE));
        seeds.add(bytes(new int[] {0x01, 0x3A, 0x80, 0x40, 0x00, 0x26, 0x90, 0x00}));
        Object conv = converter.getConstructor().newInstance();
        int runs = 0;
        int files = 0;
        while (System.currentTimeMillis() < end || runs < 1000) {
            byte[] tone;
            if (rnd.nextInt(4) == 0) {
                tone = new byte[rnd.nextInt(48)];
                rnd.nextBytes(tone);
            } else {
                byte[] seed = seeds.get(rnd.nextInt(seeds.size()));
                tone = java.util.Arrays.copyOf(seed, Math.max(0, seed.length + rnd.nextInt(9) - 4));
                for (int k = rnd.nextInt(4); k >= 0 && tone.length > 0; k--) {
                    tone[rnd.nextInt(tone.length)] ^= (byte) (1 << rnd.nextInt(8));
                }
            }
            runs++;
            try {
                byte[] midi = convert(conv, tone);
                checkMidi(midi, tone);
                files++;
                if (seeds.size() < 64) {
                    seeds.add(tone);
                }
            } catch (IllegalArgumentException e) {
                if (!NO_NOTE.equals(e.getMessage())) {
                    fail("unexpected message " + e.getMessage() + " for " + hex(tone));
                }
            } catch (ArrayIndexOutOfBoundsException e) {
                // Data ending inside the song.
            } catch (Throwable t) {
                throw new AssertionError("converting " + hex(tone), t);
            }
        }
        assertTrue(files > 0, "some mutants still convert (" + runs + " runs)");
    }

    /** A one-track format-0 file whose chunk length matches its size. */
    static void checkMidi(byte[] midi, byte[] tone) {
        assertTrue(midi.length >= 26, "a file of header, track header and end: " + hex(tone));
        int len = (midi[18] & 0xFF) << 24 | (midi[19] & 0xFF) << 16 | (midi[20] & 0xFF) << 8 | (midi[21] & 0xFF);
        assertEquals(midi.length - 22, len, "track chunk length for " + hex(tone));
        assertEquals(0x2F, midi[midi.length - 2] & 0xFF, "ends with end-of-track for " + hex(tone));
    }

    static String hex(byte[] b) {
        StringBuilder s = new StringBuilder();
        for (byte x : b) {
            s.append(String.format("%02X ", x & 0xFF));
        }
        return s.toString().trim();
    }
}

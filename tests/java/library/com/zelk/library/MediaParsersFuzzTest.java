/*
 * The tone-sequence, WAV and MIDI parsers of the library, compiled on the JDK from copies of
 * their sources, run over mutants of seed files (the shared suites' media files and fixtures
 * made here) for a bounded time (ZELK_MEDIA_FUZZ_SECONDS, 10 by default): a mutant may only
 * be read or refused with a format error ("Media format Error: ...") or an IOException, never
 * anything else and never without end.
 */
package com.zelk.library;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Random;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.TimeoutException;
import javax.tools.JavaCompiler;
import javax.tools.ToolProvider;

import org.junit.jupiter.api.Test;

class MediaParsersFuzzTest {
    static final String PACKAGE = "zelk.copy.media";
    static final String[] SOURCES = {
        "MediaComponent", "MediaSource", "MediaDataReader", "MetadataSource", "MetadataItem", "MetadataCollector",
        "WavFileParser", "MidiFileParser", "MidiTrackReader", "ToneSequenceSource", "ToneSequenceParser",
        "ToneEvent", "ToneBlock", "TonePcmReader",
    };
    /** Reads one file of a kind to its end: metadata, then every sample or event. */
    static final String PROBE = """
        package zelk.copy.media;
        public final class MediaProbe implements MetadataCollector {
            int items;
            public void addMetaDataItem(MetadataItem item) { items++; }
            public static int wav(byte[] b, boolean knownLength) throws Exception {
                WavFileParser w = new WavFileParser();
                w.contentType = "audio/x-wav";
                w.setStream(stream(b, knownLength), "audio/x-wav", -1);
                MediaProbe p = new MediaProbe();
                w.setCollector(p);
                w.prepare();
                while (w.nextItem()) { }
                w.finish();
                int d = w.durationMs();
                w.seekTime(d / 2);
                w.seekTime(0);
                byte[] buf = new byte[4096];
                long total = 0;
                int n;
                while ((n = w.readSamples(buf, 0, buf.length)) > 0) {
                    total += n;
                    if (total > b.length) throw new IllegalStateException("more samples than bytes");
                }
                return p.items;
            }
            public static int midi(byte[] b, boolean knownLength) throws Exception {
                MidiFileParser m = new MidiFileParser();
                m.contentType = "audio/midi";
                m.setStream(stream(b, knownLength), "audio/midi", -1);
                MediaProbe p = new MediaProbe();
                m.setCollector(p);
                m.prepare();
                int guard = 0;
                while (m.nextItem()) {
                    if (++guard > b.length + 10) throw new IllegalStateException("items do not end");
                }
                m.finish();
                return p.items;
            }
            public static int tone(byte[] b) throws Exception {
                ToneSequenceParser t = new ToneSequenceParser();
                t.contentType = "audio/x-tone-seq";
                t.setBuffer(b, "audio/x-tone-seq");
                t.validate();
                WavFileParser w = t.createWavSource();
                if (w.dataBytes() > 22050 * 4) return t.getDurationMs();  // long sequences: timing only
                byte[] buf = new byte[1024];
                long total = 0;
                int n;
                while ((n = w.readSamples(buf, 0, buf.length)) > 0) total += n;
                return (int) total;
            }
            static java.io.InputStream stream(byte[] b, boolean knownLength) {
                if (knownLength) return new java.io.ByteArrayInputStream(b);
                return new java.io.FilterInputStream(new java.io.ByteArrayInputStream(b)) { };
            }
        }
        """;

    private static ClassLoader loader;

    /** Compiles the copies once. */
    static synchronized ClassLoader loader() throws Exception {
        if (loader != null) {
            return loader;
        }
        Path src = Path.of(System.getenv("ZELK_SOURCE_DIR"), "classes/com/zelk/media");
        Path work = Files.createTempDirectory("media-copies");
        Path pkg = work.resolve("src/zelk/copy/media");
        Files.createDirectories(pkg);
        List<String> files = new ArrayList<>();
        for (String s : SOURCES) {
            String text = Files.readString(src.resolve(s + ".java")).replaceFirst("(?m)^package com\\.zelk\\.media;", "package " + PACKAGE + ";");
            Path out = pkg.resolve(s + ".java");
            Files.writeString(out, text);
            files.add(out.toString());
        }
        Path probe = pkg.resolve("MediaProbe.java");
        Files.writeString(probe, PROBE);
        files.add(probe.toString());
        Path classes = work.resolve("classes");
        Files.createDirectories(classes);
        List<String> args = new ArrayList<>(List.of("-nowarn", "-d", classes.toString()));
        args.addAll(files);
        JavaCompiler javac = ToolProvider.getSystemJavaCompiler();
        assertEquals(0, javac.run(null, null, null, args.toArray(new String[0])), "copies compile");
        loader = new URLClassLoader(new URL[] {classes.toUri().toURL()}, MediaParsersFuzzTest.class.getClassLoader());
        return loader;
    }

    /** Calls MediaProbe.kind on the data; the result or the exception it throws. */
    static Object run(String kind, byte[] data, boolean knownLength) throws Exception {
        Class<?> c = loader().loadClass(PACKAGE + ".MediaProbe");
        try {
            if (kind.equals("tone")) {
                Method m = c.getMethod("tone", byte[].class);
                return m.invoke(null, (Object) data);
            }
            Method m = c.getMethod(kind, byte[].class, boolean.class);
            return m.invoke(null, data, knownLength);
        } catch (InvocationTargetException e) {
            return e.getCause();
        }
    }

    /** Whether r is an allowed outcome. */
    static boolean allowed(Object r) {
        if (r instanceof IOException) {
            return true;
        }
        if (r instanceof IllegalArgumentException) {
            String m = ((IllegalArgumentException) r).getMessage();
            return m != null && m.startsWith("Media format Error: ");
        }
        return !(r instanceof Throwable);
    }

    static void le32(ByteArrayOutputStream o, long v) {
        for (int i = 0; i < 4; i++) {
            o.write((int) (v >> (8 * i)));
        }
    }

    /** A WAV file with INFO metadata after the data. */
    static byte[] wavSeed() {
        ByteArrayOutputStream o = new ByteArrayOutputStream();
        o.writeBytes("RIFF".getBytes());
        le32(o, 4 + 24 + 8 + 200 + 8 + 4 + 14);
        o.writeBytes("WAVEfmt ".getBytes());
        le32(o, 16);
        o.writeBytes(new byte[] {1, 0, 1, 0});
        le32(o, 8000);
        le32(o, 16000);
        o.writeBytes(new byte[] {2, 0, 16, 0});
        o.writeBytes("data".getBytes());
        le32(o, 200);
        o.writeBytes(new byte[200]);
        o.writeBytes("LIST".getBytes());
        le32(o, 4 + 14);
        o.writeBytes("INFOINAM".getBytes());
        le32(o, 5);
        o.writeBytes(new byte[] {'B', 'a', 'r', 'k', 0, 0});
        return o.toByteArray();
    }

    /** A two-track MIDI file with tempo, text and lyrics. */
    static byte[] midiSeed() {
        byte[] t1 = {0, (byte) 0xFF, 0x51, 3, 7, (byte) 0xA1, 0x20, 0, (byte) 0xFF, 1, 4, '@', 'T', 'h', 'i',
            0, (byte) 0xFF, 5, 2, 'l', 'a', 0, (byte) 0x90, 60, 100, (byte) 0x81, 0, 60, 0, 0, (byte) 0xFF, 0x2F, 0};
        byte[] t2 = {0, (byte) 0xC0, 5, 0, (byte) 0xF0, 2, 1, 2, 0, (byte) 0xFF, 3, 1, 'x', 0, (byte) 0xFF, 0x2F, 0};
        ByteArrayOutputStream o = new ByteArrayOutputStream();
        o.writeBytes(new byte[] {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 96});
        for (byte[] t : new byte[][] {t1, t2}) {
            o.writeBytes("MTrk".getBytes());
            o.writeBytes(new byte[] {0, 0, 0, (byte) t.length});
            o.writeBytes(t);
        }
        return o.toByteArray();
    }

    static final byte[] TONE_SEED = {-2, 1, -3, 30, -4, 64, -5, 0, 60, 8, -9, 3, 62, 4, -6, 0, -8, 50, -7, 0, -7, 0, -1, 16, 64, 8};

    @Test
    void seedsParse() throws Exception {
        assertEquals(1, run("wav", wavSeed(), true), "one INFO item");
        assertEquals(1, run("wav", wavSeed(), false), "one INFO item from a stream");
        Object midi = run("midi", midiSeed(), false);
        assertEquals(3, midi, "title, track name, lyrics");
        Object tone = run("tone", TONE_SEED, true);
        assertTrue(tone instanceof Integer && (Integer) tone > 0, "tone renders: " + tone);
    }

    @Test
    void mutantsGiveOnlyFormatErrorsOrIOExceptions() throws Exception {
        List<Object[]> seeds = new ArrayList<>();
        seeds.add(new Object[] {"wav", wavSeed()});
        seeds.add(new Object[] {"midi", midiSeed()});
        seeds.add(new Object[] {"tone", TONE_SEED});
        Path suites = Path.of(System.getenv("ZELK_SHARED_DIR"), "suites/media");
        for (String f : new String[] {"bark.wav", "bong.wav", "pattern.mid", "scale.mid", "test-wav.wav"}) {
            Path p = suites.resolve(f);
            assertTrue(Files.exists(p), "seed " + p);
            byte[] b = Files.readAllBytes(p);
            if (b.length > 64 * 1024) {
                b = java.util.Arrays.copyOf(b, 64 * 1024);  // mutants of the head; the tail is samples
            }
            seeds.add(new Object[] {f.endsWith(".mid") ? "midi" : "wav", b});
        }
        for (Object[] s : seeds) {
            Object r = run((String) s[0], (byte[]) s[1], true);
            assertTrue(allowed(r), s[0] + " seed: " + r);
        }
        long seconds = Long.parseLong(System.getenv().getOrDefault("ZELK_MEDIA_FUZZ_SECONDS", "10"));
        long end = System.currentTimeMillis() + seconds * 1000;
        Random rnd = new Random(135);
        ExecutorService ex = Executors.newSingleThreadExecutor(r -> {
            Thread t = new Thread(r);
            t.setDaemon(true);
            return t;
        });
        int runs = 0;
        try {
            while (System.currentTimeMillis() < end) {
                Object[] s = seeds.get(rnd.nextInt(seeds.size()));
                byte[] m = mutate((byte[]) s[1], rnd);
                boolean known = rnd.nextBoolean();
                Future<Object> f = ex.submit(() -> run((String) s[0], m, known));
                Object r;
                try {
                    r = f.get(10, TimeUnit.SECONDS);
                } catch (TimeoutException e) {
                    Path keep = Files.createTempFile("media-hang-", "." + s[0]);
                    Files.write(keep, m);
                    fail(s[0] + " mutant does not end: " + keep);
                    return;
                }
                if (!allowed(r)) {
                    Path keep = Files.createTempFile("media-fault-", "." + s[0]);
                    Files.write(keep, m);
                    if (r instanceof Throwable) {
                        ((Throwable) r).printStackTrace();
                    }
                    fail(s[0] + " mutant gave " + r + " (kept in " + keep + ")");
                }
                runs++;
            }
        } finally {
            ex.shutdownNow();
        }
        assertTrue(runs > 50, "mutants run: " + runs);
    }

    /** A few random byte changes, size words set to extremes, cuts and repeats. */
    static byte[] mutate(byte[] seed, Random rnd) {
        byte[] b = seed.clone();
        int edits = 1 + rnd.nextInt(4);
        for (int i = 0; i < edits && b.length > 0; i++) {
            int at = rnd.nextInt(b.length);
            switch (rnd.nextInt(5)) {
                case 0 -> b[at] = (byte) rnd.nextInt(256);
                case 1 -> {
                    int[] extremes = {0, 1, 0x7F, 0x80, 0xFF};
                    for (int k = 0; k < 4 && at + k < b.length; k++) {
                        b[at + k] = (byte) extremes[rnd.nextInt(extremes.length)];
                    }
                }
                case 2 -> b = java.util.Arrays.copyOf(b, at);
                case 3 -> b[at] ^= (byte) (1 << rnd.nextInt(8));
                default -> {
                    byte[] c = new byte[b.length + 8];
                    System.arraycopy(b, 0, c, 0, at);
                    System.arraycopy(b, at, c, at + 8, b.length - at);
                    b = c;
                }
            }
        }
        return b;
    }
}

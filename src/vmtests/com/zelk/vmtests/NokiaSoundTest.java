/*
 * The Nokia Sound class over the real media players and the audio engine: refusals with their
 * texts, the MIDI file of a tone, loop counts, gain to volume level, one sound at a time, the
 * resume of tones and WAV sounds, and what a SoundListener hears. Runs in a Java side of its
 * own, since it opens and closes the media layer.
 */
package com.zelk.vmtests;

import com.nokia.mid.sound.Sound;
import com.nokia.mid.sound.SoundListener;
import com.nokia.mid.sound.SoundProbe;
import com.zelk.ams.UncaughtExceptionListeners;
import com.zelk.media.ContentTypeRegistry;
import com.zelk.media.MediaProbe;
import java.util.Vector;
import javax.microedition.media.Player;
import javax.microedition.media.control.VolumeControl;

public final class NokiaSoundTest implements VmTest {
    /** The 440 Hz, 1000 ms tone as a MIDI file: full channel volume, program 75, note 69. */
    static final String TONE_440 = "4D546864000000060000000101F44D54726B0000001400B0077F00C04B00904540876880454000FF2F00";

    public void run(Check c) throws Throwable {
        com.zelk.system.TaskRequestBroker.getInstance().startWorker();
        ContentTypeRegistry.startMedia();
        try {
            refusals(c);
            data(c);
            loops(c);
            gains(c);
            oneAtATime(c);
            resumes(c);
            listeners(c);
        } finally {
            ContentTypeRegistry.stopMedia();
            com.zelk.system.TaskRequestBroker.getInstance().stopWorker();
        }
    }

    /** Records the states a listener hears, as digits separated by spaces. */
    static final class Heard implements SoundListener {
        final Vector got = new Vector();
        Sound from;
        String throwing;

        public synchronized void soundStateChanged(Sound sound, int event) {
            from = sound;
            got.addElement(String.valueOf(event));
            notifyAll();
            if (throwing != null) {
                throw new IllegalStateException(throwing);
            }
        }

        /** Waits until n states were heard (at most ms); all heard so far. */
        synchronized String await(int n, long ms) throws InterruptedException {
            long end = System.currentTimeMillis() + ms;
            while (got.size() < n && System.currentTimeMillis() < end) {
                wait(50);
            }
            StringBuffer b = new StringBuffer();
            for (int i = 0; i < got.size(); i++) {
                b.append(i > 0 ? " " : "").append(got.elementAt(i));
            }
            return b.toString();
        }
    }

    /** A sound's state after waiting up to ms for it to become want. */
    static int awaitState(Sound s, int want, long ms) throws InterruptedException {
        long end = System.currentTimeMillis() + ms;
        while (s.getState() != want && System.currentTimeMillis() < end) {
            Thread.sleep(20);
        }
        return s.getState();
    }

    private static void refusals(Check c) {
        final byte[] tone = {2, 0x4A, 0x3A, (byte) 0x80, 0x40, 0, 0x26, (byte) 0x90, 0};
        final Sound released = new Sound(440, 100);
        released.setGain(20);
        String[][] cases = {
            {MediaTest.thrown(new MediaTest.Action() { public void run() { new Sound(null, Sound.FORMAT_WAV); } }),
                "NullPointerException:the data is null."},
            {MediaTest.thrown(new MediaTest.Action() { public void run() { new Sound(tone, 3); } }),
                "IllegalArgumentException:unsupported type."},
            {MediaTest.thrown(new MediaTest.Action() { public void run() { new Sound("RIFX....".getBytes(), Sound.FORMAT_WAV); } }),
                "IllegalArgumentException:error data."},
            {MediaTest.thrown(new MediaTest.Action() { public void run() { new Sound(new byte[0], Sound.FORMAT_WAV); } }),
                "ArrayIndexOutOfBoundsException:"},
            {MediaTest.thrown(new MediaTest.Action() { public void run() { new Sound("MTh".getBytes(), Sound.FORMAT_WAV); } }),
                "ArrayIndexOutOfBoundsException:"},
            {MediaTest.thrown(new MediaTest.Action() { public void run() { new Sound("X".getBytes(), Sound.FORMAT_WAV); } }),
                "IllegalArgumentException:error data."},
            {MediaTest.thrown(new MediaTest.Action() { public void run() { new Sound(440, 0); } }),
                "IllegalArgumentException:duration: negative or zero."},
            {MediaTest.thrown(new MediaTest.Action() { public void run() { new Sound(-1, -1); } }),
                "IllegalArgumentException:duration: negative or zero."},
            {MediaTest.thrown(new MediaTest.Action() { public void run() { new Sound(-1, 10); } }),
                "IllegalArgumentException:freq: not in given range"},
            {MediaTest.thrown(new MediaTest.Action() { public void run() { released.init(440, -5); } }),
                "IllegalArgumentException:duration: negative or zero"},
            {MediaTest.thrown(new MediaTest.Action() { public void run() { new Sound(440, 1).play(-1); } }),
                "IllegalArgumentException:loop: negative"},
            {MediaTest.thrown(new MediaTest.Action() { public void run() { Sound.getConcurrentSoundCount(2); } }),
                "IllegalArgumentException:unsupported type."},
            {MediaTest.thrown(new MediaTest.Action() { public void run() { new Sound(new byte[] {2, 0x4A, 0x3A}, Sound.FORMAT_TONE); } }),
                "IllegalArgumentException:"},
        };
        for (int i = 0; i < cases.length; i++) {
            c.that(cases[i][0].startsWith(cases[i][1]), "refusal " + i + ": " + cases[i][0]);
        }
        c.equal(Sound.SOUND_UNINITIALIZED, released.getState(), "a failed init leaves the sound released");
        c.equal(166, released.getGain(), "a failed init brings the gain back to 166");
        c.equal(1, Sound.getConcurrentSoundCount(Sound.FORMAT_TONE), "one tone at a time");
        c.equal(1, Sound.getConcurrentSoundCount(Sound.FORMAT_WAV), "one WAV at a time");
        int[] f = Sound.getSupportedFormats();
        c.that(f.length == 2 && f[0] == 1 && f[1] == 5 && f == Sound.getSupportedFormats(), "formats 1 and 5, one array");
    }

    private static void data(Check c) throws Exception {
        Sound s = new Sound(440, 1000);
        c.equal(TONE_440, ToneTest.hex(SoundProbe.dataOf(s)), "the 440 Hz tone's MIDI file");
        c.equal(Sound.SOUND_STOPPED, s.getState(), "a new sound with data is stopped");
        s.play(1);
        Player p = SoundProbe.playerOf(s);
        c.equal("audio/midi", p.getContentType(), "a tone plays as MIDI");
        c.equal(Sound.SOUND_PLAYING, s.getState(), "playing");
        s.stop();
        c.equal(Sound.SOUND_STOPPED, s.getState(), "stopped");
        c.equal(Player.PREFETCHED, p.getState(), "its player stopped, not closed");
        // A silent tone gets a realized player that is never started.
        Sound silent = new Sound(0, 500);
        silent.play(1);
        c.equal(Player.REALIZED, SoundProbe.playerOf(silent).getState(), "a silent tone is realized only");
        c.equal(Sound.SOUND_STOPPED, silent.getState(), "a silent tone stays stopped");
        // WAV data that is really a MIDI file plays as MIDI; RIFF data as WAV.
        Sound midi = new Sound(SoundProbe.dataOf(s), Sound.FORMAT_WAV);
        midi.play(1);
        c.equal("audio/midi", SoundProbe.playerOf(midi).getContentType(), "MThd data plays as MIDI");
        byte[] wav = MediaTest.wavFile(1, 8000, 8, 800);
        Sound w = new Sound(wav, Sound.FORMAT_WAV);
        byte kept = wav[50];
        wav[50] = (byte) (kept + 1);
        c.equal(kept, SoundProbe.dataOf(w)[50], "WAV data is copied");
        w.play(1);
        c.equal("audio/x-wav", SoundProbe.playerOf(w).getContentType(), "RIFF data plays as WAV");
        w.release();
        midi.release();
        silent.release();
        s.release();
    }

    private static void loops(Check c) throws Exception {
        Sound s = new Sound(880, 200);
        int[][] cases = {{0, 2147483647}, {1, 1}, {3, 3}, {254, 254}};
        for (int i = 0; i < cases.length; i++) {
            s.play(cases[i][0]);
            c.equal(cases[i][1], MediaProbe.loopCountOf(SoundProbe.playerOf(s)), "play(" + cases[i][0] + ") loops");
        }
        s.stop();
        Player before = SoundProbe.playerOf(s);
        int[] ignored = {255, 1000};
        for (int i = 0; i < ignored.length; i++) {
            s.play(ignored[i]);
            c.that(SoundProbe.playerOf(s) == before && before.getState() == Player.PREFETCHED,
                "play(" + ignored[i] + ") does nothing");
            c.equal(ignored[i], SoundProbe.loopCountOf(s), "play(" + ignored[i] + ") still keeps its argument");
        }
        try {
            s.play(-1);
        } catch (IllegalArgumentException e) {
            // checked in the refusals
        }
        c.equal(-1, SoundProbe.loopCountOf(s), "play(-1) keeps -1 before it throws");
        s.release();
        s.play(1);
        c.that(SoundProbe.playerOf(s) == before, "a released sound does not play");
    }

    private static void gains(Check c) throws Exception {
        int[][] cases = {{166, 65}, {300, 100}, {255, 100}, {-5, 0}, {0, 0}, {128, 50}, {1, 0}, {3, 1}};
        Sound s = new Sound(660, 100);
        c.equal(166, s.getGain(), "new gain");
        for (int i = 0; i < cases.length; i++) {
            s.setGain(cases[i][0]);
            s.play(1);
            VolumeControl v = (VolumeControl) SoundProbe.playerOf(s).getControl("VolumeControl");
            c.equal(cases[i][1], v.getLevel(), "gain " + cases[i][0] + " plays at level");
        }
        s.release();
        c.equal(166, s.getGain(), "release brings the gain back");
    }

    private static void oneAtATime(Check c) throws Exception {
        Sound a = new Sound(440, 3000);
        Sound b = new Sound(523, 3000);
        a.play(1);
        Player pa = SoundProbe.playerOf(a);
        b.play(1);
        c.equal(Player.CLOSED, pa.getState(), "B's play closes A's player");
        c.equal(Sound.SOUND_UNINITIALIZED, a.getState(), "A then B leaves A uninitialized");
        c.equal(Sound.SOUND_PLAYING, b.getState(), "B plays");
        a.play(1);
        c.equal(Sound.SOUND_PLAYING, a.getState(), "A plays again");
        c.equal(Sound.SOUND_UNINITIALIZED, b.getState(), "and B is closed in turn");
        // A silent tone also becomes the current sound: it closes the one that sounds.
        Sound silent = new Sound(0, 100);
        silent.play(1);
        c.equal(Sound.SOUND_UNINITIALIZED, a.getState(), "a silent tone closes the sounding one");
        a.release();
        b.release();
        silent.release();
    }

    private static void resumes(Check c) throws Exception {
        // A tone resumes from its start, with a new player.
        Sound t = new Sound(440, 3000);
        t.play(1);
        Player first = SoundProbe.playerOf(t);
        t.stop();
        t.resume();
        c.that(SoundProbe.playerOf(t) != first, "a tone resumes with a new player");
        c.equal(Sound.SOUND_PLAYING, t.getState(), "the resumed tone plays");
        t.release();
        // A WAV sound resumes where it stopped, with the same player.
        Sound w = new Sound(MediaTest.wavFile(1, 8000, 16, 16000 * 2), Sound.FORMAT_WAV);
        w.play(1);
        Player wp = SoundProbe.playerOf(w);
        Thread.sleep(400);
        w.stop();
        long at = wp.getMediaTime();
        w.resume();
        c.that(SoundProbe.playerOf(w) == wp && w.getState() == Sound.SOUND_PLAYING, "a WAV sound resumes its player");
        c.that(at > 0 && wp.getMediaTime() >= at, "from where it stopped (" + at + ", now " + wp.getMediaTime() + ")");
        w.release();
        // A WAV sound that played to its end by itself is still the current one: resume
        // starts it again rather than closing it.
        Sound shortWav = new Sound(MediaTest.wavFile(1, 8000, 8, 800), Sound.FORMAT_WAV);
        shortWav.play(1);
        c.equal(Sound.SOUND_STOPPED, awaitState(shortWav, Sound.SOUND_STOPPED, 10000), "a short WAV ends by itself");
        Player ended = SoundProbe.playerOf(shortWav);
        shortWav.resume();
        c.equal(Sound.SOUND_PLAYING, shortWav.getState(), "a WAV sound that ended resumes playing");
        c.that(SoundProbe.playerOf(shortWav) == ended && ended.getState() != Player.CLOSED, "with its own player, open");
        shortWav.release();
    }

    private static void listeners(Check c) throws Exception {
        Heard h = new Heard();
        Sound s = new Sound(MediaTest.wavFile(1, 8000, 8, 1600), Sound.FORMAT_WAV);
        s.setSoundListener(h);
        s.play(1);
        c.equal("0 1", h.await(2, 10000), "a WAV sound that plays to its end: playing, stopped");
        c.that(h.from == s, "the listener is told which sound");
        s.init(MediaTest.wavFile(1, 8000, 8, 8000 * 4), Sound.FORMAT_WAV);
        c.equal("0 1 3", h.await(3, 5000), "init releases the sound: uninitialized");
        s.play(1);
        c.equal("0 1 3 0", h.await(4, 5000), "the new data plays");
        s.play(1);
        // Replacing a playing player: the Sound reports stopped itself, the old player's close
        // is not reported, the new one reports started.
        c.equal("0 1 3 0 1 0", h.await(6, 5000), "replacing a playing sound");
        s.release();
        c.equal("0 1 3 0 1 0 3", h.await(7, 5000), "release is heard as uninitialized");
        Thread.sleep(300);
        c.equal("0 1 3 0 1 0 3", h.await(7, 0), "the released player's own events are not heard");
        // A listener set after play hears the player made before it.
        Heard late = new Heard();
        Sound t = new Sound(440, 3000);
        t.play(1);
        t.setSoundListener(late);
        t.stop();
        c.equal("1", late.await(1, 5000), "a listener set after play hears the stop");
        t.setSoundListener(null);
        t.resume();
        Thread.sleep(300);
        c.equal("1", late.await(1, 0), "a null listener silences the events");
        t.release();
        // A listener that throws is reported as an application callback's failure, and the
        // media events go on.
        LcduiTest.Recorder reports = new LcduiTest.Recorder();
        UncaughtExceptionListeners.addUiListener(reports);
        Heard bad = new Heard();
        bad.throwing = "listener fails";
        Sound u = new Sound(MediaTest.wavFile(1, 8000, 8, 800), Sound.FORMAT_WAV);
        u.setSoundListener(bad);
        u.play(1);
        c.equal("0 1", bad.await(2, 10000), "a throwing listener still hears every state");
        MediaTest.settle();
        c.equal("listener fails;listener fails;", reports.take(), "its exceptions are reported to the UI listeners");
        u.release();
    }
}

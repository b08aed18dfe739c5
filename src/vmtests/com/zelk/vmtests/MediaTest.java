/*
 * The media API inside the VM: the content-type tables, the implementation's inner state
 * machine over a recording implementation, the player's states, messages and events, the
 * Manager's messages, the controls, the sources' inputs, and the parsers of tone sequences,
 * WAV and MIDI files on fixtures built here byte by byte, with a table of bad files that must
 * each be a format error and, through a player, leave it CLOSED with a MediaException.
 */
package com.zelk.vmtests;

import com.zelk.io.NativeFile;
import com.zelk.media.ContentTypeRegistry;
import com.zelk.media.MediaFailure;
import com.zelk.media.MediaProbe;
import com.zelk.media.MediaSource;
import com.zelk.media.MetadataCollector;
import com.zelk.media.MetadataItem;
import com.zelk.media.MidiFileParser;
import com.zelk.media.PlayerBase;
import com.zelk.media.PlayerFactory;
import com.zelk.media.RecordingPlayer;
import com.zelk.media.ToneSequenceParser;
import com.zelk.media.WavFileParser;
import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.util.Vector;
import javax.microedition.media.Control;
import javax.microedition.media.Manager;
import javax.microedition.media.MediaException;
import javax.microedition.media.Player;
import javax.microedition.media.PlayerListener;
import javax.microedition.media.control.MIDIControl;
import javax.microedition.media.control.MetaDataControl;
import javax.microedition.media.control.RateControl;
import javax.microedition.media.control.StopTimeControl;
import javax.microedition.media.control.TempoControl;
import javax.microedition.media.control.ToneControl;
import javax.microedition.media.control.VolumeControl;

public final class MediaTest implements VmTest {
    public void run(Check c) throws Throwable {
        // The broker's worker delivers the engine's media events, as the scheduler starts it.
        com.zelk.system.TaskRequestBroker.getInstance().startWorker();
        ContentTypeRegistry.startMedia();
        try {
            all(c);
        } finally {
            ContentTypeRegistry.stopMedia();
            com.zelk.system.TaskRequestBroker.getInstance().stopWorker();
        }
    }

    private static void all(Check c) throws Throwable {
        tables(c);
        manager(c);
        innerStates(c);
        playerStates(c);
        controls(c);
        sources(c);
        tones(c);
        toneErrors(c);
        wavFiles(c);
        badWavFiles(c);
        midiFiles(c);
        badMidiFiles(c);
        upcalls(c);
        playback(c);
    }

    // ---- listener that records events ----

    /** Records "event" or "event=data" strings in order. */
    static final class Events implements PlayerListener {
        final Vector got = new Vector();

        public synchronized void playerUpdate(Player p, String event, Object data) {
            got.addElement(data instanceof Long || data instanceof String ? event + "=" + data : event);
            notifyAll();
        }

        /** Waits until n events arrived (at most ms); the events joined by spaces. */
        synchronized String await(int n, long ms) {
            long end = System.currentTimeMillis() + ms;
            while (got.size() < n && System.currentTimeMillis() < end) {
                try {
                    wait(50);
                } catch (InterruptedException e) {
                    // check again
                }
            }
            return joined();
        }

        synchronized String joined() {
            StringBuffer b = new StringBuffer();
            for (int i = 0; i < got.size(); i++) {
                if (i > 0) {
                    b.append(' ');
                }
                b.append(got.elementAt(i));
            }
            return b.toString();
        }
    }

    /** Waits until the dispatcher has delivered everything queued so far. */
    static void settle() {
        try {
            Thread.sleep(150);
        } catch (InterruptedException e) {
            // go on
        }
    }

    // ---- tables ----

    private static void tables(Check c) {
        Object[][] kinds = {
            {"audio/x-tone-seq", new Integer(1)}, {"AUDIO/MIDI", new Integer(2)}, {"audio/sp-midi", new Integer(2)},
            {"audio/x-wav", new Integer(3)}, {"audio/amr", new Integer(4)}, {"audio/mpeg", new Integer(5)},
            {"text/x-imelody", new Integer(6)}, {"application/x-smaf", new Integer(7)}, {"audio/aac+", new Integer(8)},
            {"video/3gpp2", new Integer(29)}, {"audio/smv-qcp", new Integer(30)}, {"image/bitmap", new Integer(40)},
            {"video/amc", new Integer(45)}, {"video/vnd.halvoran.capture", new Integer(144)},
            {"audio/midi; rate=8000", new Integer(-1)}, {"audio/x-unknown", new Integer(-1)}, {null, new Integer(-1)},
        };
        for (int i = 0; i < kinds.length; i++) {
            c.equal(((Integer) kinds[i][1]).intValue(), ContentTypeRegistry.kindOf((String) kinds[i][0]), "kindOf " + kinds[i][0]);
        }
        String[][] capture = {
            {"application/x-trvq-barcode", "15"}, {"VIDEO/vnd.halvoran.capture", "144"},
            {"audio/radio.halvoran.capture", "145"}, {"applicaction/x-url-undecide", "88"}, {"audio/x-wav", "-1"},
        };
        for (int i = 0; i < capture.length; i++) {
            c.equal(Integer.parseInt(capture[i][1]), ContentTypeRegistry.captureKindOf(capture[i][0]), "captureKindOf " + capture[i][0]);
        }
        String[][] names = {
            {"file:///a/B.MID", "audio/midi"}, {"x.m4a", "audio/x-m4a"}, {"x.mp4", "audio/mp4"}, {"x.rmvb", "audio/x-realaudio"},
            {"x.txt", ""}, {"song.jts", "audio/x-tone-seq"}, {"a.wav", "audio/x-wav"}, {"a.midi", "audio/midi"},
            {"clip.3gp", "audio/3gpp"}, {"v.m4v", "video/mp4"}, {"r.rm", "audio/x-realaudio"}, {"p.qcp", "audio/qcelp"},
            {"i.imy", "text/x-imelody"}, {"w.wbmp", "image/wbmp"}, {"b.bmp", "image/x-bmp"},
        };
        for (int i = 0; i < names.length; i++) {
            c.equal(names[i][1], ContentTypeRegistry.mimeTypeForName(names[i][0]), "mimeTypeForName " + names[i][0]);
        }
        c.equal(0x402, PlayerFactory.controlMask(2, "device://midi"), "mask midi device");
        c.equal(0x43f, PlayerFactory.controlMask(2, null), "mask midi");
        c.equal(0x460, PlayerFactory.controlMask(1, null), "mask tone");
        c.equal(0x421, PlayerFactory.controlMask(3, "file:///a.wav"), "mask wav");
        c.that(PlayerFactory.createCorePlayer("audio/mpeg", null, false) == null, "mpeg does not play");
        c.that(PlayerFactory.createCorePlayer("audio/x-wav", null, true) == null, "capture stream of wav does not play");
        c.that(PlayerFactory.createCorePlayer("audio/x-wav", null, false) != null, "wav plays");
        Vector v = PlayerFactory.supportedTypes();
        c.equal("[audio/x-tone-seq, audio/midi, audio/x-midi, audio/sp-midi, audio/x-wav]", v.toString(), "supported types");
        c.equal("MetaDataControl", com.zelk.media.CoreBasicPlayer.controlNames[0], "control name 0");
        c.equal("VolumeControl", com.zelk.media.CoreBasicPlayer.controlNames[10], "control name 10");
        c.equal("", com.zelk.media.CoreBasicPlayer.controlNames[25], "control name 25");
    }

    // ---- Manager ----

    private static String join(String[] a) {
        StringBuffer b = new StringBuffer();
        for (int i = 0; i < a.length; i++) {
            b.append(i > 0 ? "," : "").append(a[i]);
        }
        return b.toString();
    }

    /** The class and message of what r throws, or "none". */
    interface Action {
        void run() throws Exception;
    }

    static String thrown(Action a) {
        try {
            a.run();
            return "none";
        } catch (Exception e) {
            String n = e.getClass().getName();
            return n.substring(n.lastIndexOf('.') + 1) + ":" + e.getMessage();
        }
    }

    private static void manager(Check c) throws Exception {
        String all = "audio/x-tone-seq,audio/midi,audio/x-midi,audio/sp-midi,audio/x-wav";
        c.equal(all, join(Manager.getSupportedContentTypes(null)), "types of null");
        c.equal(all, join(Manager.getSupportedContentTypes("http")), "types of http");
        c.equal(all, join(Manager.getSupportedContentTypes("file")), "types of file");
        c.equal("audio/x-tone-seq,audio/midi", join(Manager.getSupportedContentTypes("device")), "types of device");
        c.equal("", join(Manager.getSupportedContentTypes("rtsp")), "types of rtsp");
        c.equal("http,https,file", join(Manager.getSupportedProtocols("audio/x-midi")), "protocols x-midi");
        c.equal("http,https,file,device", join(Manager.getSupportedProtocols("audio/midi")), "protocols midi");
        c.equal("http,https,file,device", join(Manager.getSupportedProtocols(null)), "protocols null");
        c.equal("", join(Manager.getSupportedProtocols("video/mpeg")), "protocols mpeg");
        c.equal("", join(Manager.getSupportedProtocols("x/y")), "protocols unknown");
        String[][] errors = {
            {thrown(new Action() { public void run() throws Exception { Manager.createPlayer((String) null); } }), "IllegalArgumentException:locator: null"},
            {thrown(new Action() { public void run() throws Exception { Manager.createPlayer("capture://audio"); } }), "MediaException:locator: Unsupported type 'capture://audio'"},
            {thrown(new Action() { public void run() throws Exception { Manager.createPlayer("capture://radio?f=1"); } }), "MediaException:locator: Unsupported type 'capture://radio?f=1'"},
            {thrown(new Action() { public void run() throws Exception { Manager.createPlayer("file:///x.mp3"); } }), "MediaException:locator: Unsupported type 'file:///x.mp3'"},
            {thrown(new Action() { public void run() throws Exception { Manager.createPlayer("rtsp://h/x.wav"); } }), "MediaException:locator: Unsupported type 'rtsp://h/x.wav'"},
            {thrown(new Action() { public void run() throws Exception { Manager.createPlayer((InputStream) null, "audio/x-wav"); } }), "IllegalArgumentException:stream: null"},
            {thrown(new Action() { public void run() throws Exception { Manager.createPlayer(new ByteArrayInputStream(new byte[1]), null); } }), "MediaException:type: null"},
            {thrown(new Action() { public void run() throws Exception { Manager.createPlayer(new ByteArrayInputStream(new byte[1]), "audio/mpeg"); } }), "MediaException:type: unsupported"},
            {thrown(new Action() { public void run() throws Exception { Manager.createPlayer(new ByteArrayInputStream(new byte[1]), "application/x-trvq-barcode"); } }), "MediaException:type: unsupported"},
            {thrown(new Action() { public void run() throws Exception { Manager.createPlayer((javax.microedition.media.protocol.DataSource) null); } }), "IllegalArgumentException:source: null"},
            {thrown(new Action() { public void run() throws Exception { Manager.playTone(128, 100, 50); } }), "IllegalArgumentException:invalid note (128)"},
            {thrown(new Action() { public void run() throws Exception { Manager.playTone(-1, 100, 50); } }), "IllegalArgumentException:invalid note (-1)"},
            {thrown(new Action() { public void run() throws Exception { Manager.playTone(60, 0, 50); } }), "IllegalArgumentException:invalid duration (0)"},
            {thrown(new Action() { public void run() throws Exception { Manager.playTone(60, 507969, 50); } }), "IllegalArgumentException:Media format Error: invalid repeat count (-128)"},
        };
        for (int i = 0; i < errors.length; i++) {
            c.equal(errors[i][1], errors[i][0], "manager error " + i);
        }
        Player wav = Manager.createPlayer(new ByteArrayInputStream(wavFile(1, 11025, 16, 100)), "AUDIO/X-WAV");
        c.equal(Player.UNREALIZED, wav.getState(), "stream player made for capitals");
        wav.close();
        Player tone = Manager.createPlayer("device://tone");
        c.equal(Player.UNREALIZED, tone.getState(), "tone device unrealized");
        tone.realize();
        c.equal("StopTimeControl,ToneControl,VolumeControl", controlNames(tone.getControls()), "tone device controls in bit order");
        Events e = new Events();
        tone.addPlayerListener(e);
        tone.start();
        c.equal("started=0 endOfMedia=0", e.await(2, 2000), "device tone start ends at once");
        c.equal(Player.PREFETCHED, tone.getState(), "device tone stays prefetched");
        tone.close();
        Player midi = Manager.createPlayer("device://midi");
        midi.realize();
        c.equal("MIDIControl,VolumeControl", controlNames(midi.getControls()), "midi device controls");
        midi.prefetch();
        c.equal(Player.PREFETCHED, midi.getState(), "midi device prefetches");
        MIDIControl device = (MIDIControl) midi.getControl("MIDIControl");
        c.that(device != null, "midi device has its MIDIControl");
        device.shortMidiEvent(0x90, 60, 100);
        c.equal(3, device.longMidiEvent(new byte[] {0, (byte) 0x80, 60, 0, 62}, 1, 4), "a long event takes its whole messages only");
        c.equal(-1, device.longMidiEvent(new byte[] {60, 0}, 0, 2), "a long event without a status is refused");
        Events me = new Events();
        midi.addPlayerListener(me);
        midi.start();
        c.equal("started=0 endOfMedia=0", me.await(2, 2000), "midi device start ends at once");
        c.equal(Player.PREFETCHED, midi.getState(), "midi device stays prefetched");
        midi.deallocate();
        midi.prefetch();
        c.equal(Player.PREFETCHED, midi.getState(), "midi device prefetches again");
        midi.close();
        c.that(thrown(new Action() { public void run() throws Exception {
            Manager.createPlayer("device://tone").setTimeBase(Manager.getSystemTimeBase()); } }).startsWith("IllegalStateException:UNREALIZED"),
            "setTimeBase unrealized");
        final Player p = Manager.createPlayer("device://tone");
        p.realize();
        c.equal("MediaException:Setting of TimeBase not supported",
            thrown(new Action() { public void run() throws Exception { p.setTimeBase(Manager.getSystemTimeBase()); } }), "foreign time base");
        p.setTimeBase(null);
        p.setTimeBase(p.getTimeBase());
        long t0 = Manager.getSystemTimeBase().getTime();
        c.that(t0 > 0 && t0 / 1000 <= System.currentTimeMillis(), "system time base in microseconds");
        p.close();
    }

    static String controlNames(Control[] cs) {
        StringBuffer b = new StringBuffer();
        for (int i = 0; i < cs.length; i++) {
            String n = cs[i].getClass().getName();
            String kind = cs[i] instanceof ToneControl ? "ToneControl" : cs[i] instanceof StopTimeControl ? "StopTimeControl"
                : cs[i] instanceof VolumeControl ? "VolumeControl" : cs[i] instanceof MIDIControl ? "MIDIControl"
                : cs[i] instanceof MetaDataControl ? "MetaDataControl" : cs[i] instanceof RateControl ? "RateControl" : n;
            b.append(i > 0 ? "," : "").append(kind);
        }
        return b.toString();
    }

    // ---- inner state machine ----

    private static void innerStates(Check c) throws Exception {
        // (start state, operation) -> (hooks, end state); a source is attached.
        Object[][] rows = {
            {"0", "start", "doOpen isReady doPrefetch setVolumeLevel(100) doStart", "5"},
            {"0r", "start", "doOpen isReady doPrefetch setVolumeLevel(100) doStart", "5"},
            {"4", "start", "doStart", "5"},
            {"5", "start", "", "5"},
            {"6", "start", "doResume", "5"},
            {"5", "pause", "doPause", "6"},
            {"4", "pause", "", "4"},
            {"6", "stop", "doStop", "4"},
            {"2", "stop", "", "2"},
            {"2", "release", "doRelease", "0"},
            {"1", "release", "", "1"},
            {"4", "release", "getMediaTimeMs doUnprefetch doRelease", "0"},
            {"5", "release", "doStop getMediaTimeMs doUnprefetch doRelease", "0"},
            {"4", "unprefetch", "getMediaTimeMs doUnprefetch", "2"},
            {"4x", "unprefetch", "getMediaTimeMs doUnprefetch getMediaTimeMs doUnprefetch doRelease", "0"},
            {"6", "unprefetch", "doStop getMediaTimeMs doUnprefetch", "2"},
            {"1", "unrealize", "doUnrealize", "0"},
            {"2", "unrealize", "doRelease doUnrealize", "0"},
            {"2", "reset", "beforeReset doRelease", "0"},
            {"4", "reset", "beforeReset getMediaTimeMs doUnprefetch doRelease doUnrealize", "0"},
            {"5", "reset", "beforeReset doStop getMediaTimeMs doUnprefetch doRelease doUnrealize", "0"},
            {"1", "prefetch", "doPrefetch setVolumeLevel(100)", "4"},
        };
        for (int i = 0; i < rows.length; i++) {
            String from = (String) rows[i][0];
            RecordingPlayer r = new RecordingPlayer("audio/x-wav");
            r.giveSource();
            r.ready = from.endsWith("r");
            r.staysReady = !from.endsWith("x");
            r.forceState(from.charAt(0) - '0');
            String op = (String) rows[i][1];
            if (op.equals("start")) {
                r.start();
            } else if (op.equals("pause")) {
                r.pause();
            } else if (op.equals("stop")) {
                r.stop();
            } else if (op.equals("release")) {
                r.release();
            } else if (op.equals("unprefetch")) {
                r.unprefetch();
            } else if (op.equals("unrealize")) {
                r.unrealize();
            } else if (op.equals("reset")) {
                r.reset();
            } else if (op.equals("prefetch")) {
                r.prefetch();
            }
            String name = "inner " + from + " " + op;
            c.equal(rows[i][2], r.take(), name + " hooks");
            c.equal(Integer.parseInt((String) rows[i][3]), r.state(), name + " state");
        }
        // Cached values applied at prefetch: volume, and the position clamped to the duration.
        RecordingPlayer r = new RecordingPlayer("audio/x-wav");
        r.giveSource();
        c.equal(5000, r.setMediaTime(5000), "time stored before prefetch");
        c.equal(40, r.setVolume(40), "volume stored before prefetch");
        c.equal("", r.take(), "nothing applied before prefetch");
        r.durationMs = 3000;
        r.prefetch();
        c.equal("doOpen isReady doPrefetch setVolumeLevel(40) getDurationMs seekMs(3000)", r.take(), "prefetch applies volume and clamped time");
        RecordingPlayer pcm = new RecordingPlayer("audio/x-wav");
        pcm.giveSource();
        pcm.setSeekable(false);
        pcm.setMediaTime(5000);
        pcm.prefetch();
        c.equal("doOpen isReady doPrefetch setVolumeLevel(100)", pcm.take(), "a PCM-fed player applies no time");
        RecordingPlayer none = new RecordingPlayer("audio/x-wav");
        c.equal(0, none.getDuration(), "duration without a source");
        r.durationMs = 777;
        RecordingPlayer d = new RecordingPlayer("audio/x-wav");
        d.giveSource();
        d.durationMs = 777;
        c.equal(777, d.getDuration(), "duration asked");
        d.durationMs = 1;
        c.equal(777, d.getDuration(), "duration cached");
        RecordingPlayer end = new RecordingPlayer("audio/x-wav");
        end.giveSource();
        end.forceState(5);
        end.event(3, 10);
        c.equal(4, end.state(), "end of media returns to prefetched");
        RecordingPlayer failing = new RecordingPlayer("audio/x-wav");
        failing.giveSource();
        failing.failing = "doPrefetch";
        String t = "none";
        try {
            failing.prefetch();
        } catch (MediaFailure f) {
            t = f.getMessage();
        }
        c.equal("failed doPrefetch", t, "failing hook propagates");
        c.equal(1, failing.state(), "failed prefetch leaves opened");
        MediaSource other = new MediaSource();
        other.contentType = "audio/midi";
        other.setBuffer(new byte[1], "audio/midi");
        t = "none";
        try {
            failing.setSource(other);
        } catch (MediaFailure f) {
            t = "MediaFailure";
        }
        c.equal("MediaFailure", t, "source of another type refused");
    }

    // ---- player states, texts and events ----

    private static void playerStates(Check c) throws Exception {
        RecordingPlayer r = new RecordingPlayer("audio/x-wav");
        r.giveSource();
        final Player p = MediaProbe.playerOver(r, 0x421);
        c.equal(100, p.getState(), "new player unrealized");
        c.equal("IllegalStateException:UNREALIZED", thrown(new Action() { public void run() { p.getControl("VolumeControl"); } }), "control of unrealized");
        Events e = new Events();
        p.addPlayerListener(e);
        p.realize();
        p.prefetch();
        settle();
        c.equal("", e.joined(), "realize and prefetch post nothing");
        c.that(p.getControl("VolumeControl") == p.getControl("javax.microedition.media.control.VolumeControl"), "short and full names");
        c.that(p.getControl("com.x.VolumeControl") == null, "other package gives null");
        c.that(p.getControl("RateControl") == null, "control outside the mask");
        c.equal("IllegalArgumentException:invalid null control name", thrown(new Action() { public void run() { p.getControl(null); } }), "null control name");
        c.equal("MetaDataControl,StopTimeControl,VolumeControl", controlNames(p.getControls()), "controls in bit order");
        for (int i = 0; i < 3; i++) {
            final int n = new int[] {0, -2, -5}[i];
            c.equal("IllegalArgumentException:invalid loop count (" + n + ")", thrown(new Action() { public void run() { p.setLoopCount(n); } }), "loop count " + n);
        }
        p.setLoopCount(3);
        r.take();
        p.start();
        c.equal(400, p.getState(), "started");
        c.equal("IllegalStateException:STARTED", thrown(new Action() { public void run() { p.setLoopCount(2); } }), "loop count while started");
        for (int loop = 0; loop < 3; loop++) {
            e.await(2 * loop + 1, 2000);
            r.event(3, 0);
            e.await(2 * loop + 2, 2000);
            settle();
        }
        c.equal("started=0 endOfMedia=0 started=0 endOfMedia=0 started=0 endOfMedia=0", e.await(6, 2000), "loop count 3 events");
        settle();
        c.equal(300, p.getState(), "after the loops prefetched");
        e.got.removeAllElements();
        r.timeMs = 1234;
        c.equal(1234000L, p.getMediaTime(), "media time in microseconds");
        c.equal(0L, p.setMediaTime(-5), "negative media time sets 0");
        p.start();
        p.stop();
        c.equal("started=0 stopped=0", e.await(2, 2000), "start and stop events");
        p.close();
        p.close();
        c.equal("started=0 stopped=0 closed", e.await(3, 2000), "close twice posts closed once");
        c.equal(0, p.getState(), "closed");
        c.equal("IllegalStateException:CLOSED", thrown(new Action() { public void run() throws Exception { p.start(); } }), "start of closed");

        // A failing realize: CLOSED, one "error", no "closed", the failure's message thrown.
        RecordingPlayer bad = new RecordingPlayer("audio/x-wav");
        bad.giveSource();
        bad.failing = "parseSource";
        final Player q = MediaProbe.playerOver(bad, 0x421);
        Events e2 = new Events();
        q.addPlayerListener(e2);
        c.equal("MediaException:failed parseSource", thrown(new Action() { public void run() throws Exception { q.realize(); } }), "failing realize throws");
        c.equal(0, q.getState(), "failing realize closes");
        settle();
        c.equal("error=cannot realize player", e2.await(1, 2000), "failing realize events");
        // A failing prefetch: "error", MediaException, stays REALIZED.
        RecordingPlayer bp = new RecordingPlayer("audio/x-wav");
        bp.giveSource();
        bp.failing = "doPrefetch";
        final Player q2 = MediaProbe.playerOver(bp, 0x421);
        Events e3 = new Events();
        q2.addPlayerListener(e3);
        q2.realize();
        c.equal("MediaException:failed doPrefetch", thrown(new Action() { public void run() throws Exception { q2.prefetch(); } }), "failing prefetch throws");
        c.equal(200, q2.getState(), "failing prefetch stays realized");
        c.equal("error=cannot prefetch player", e3.await(1, 2000), "failing prefetch event");
        // closing a started player posts only "closed"
        RecordingPlayer sp = new RecordingPlayer("audio/x-wav");
        sp.giveSource();
        Player q3 = MediaProbe.playerOver(sp, 0x421);
        q3.start();
        Events e4 = new Events();
        q3.addPlayerListener(e4);
        q3.close();
        c.equal("closed", e4.await(1, 2000), "close of started posts closed only");
        // A PCM-fed player cannot seek.
        RecordingPlayer pcm = new RecordingPlayer("audio/x-wav");
        pcm.giveSource();
        pcm.setSeekable(false);
        final Player q4 = MediaProbe.playerOver(pcm, 0x421);
        q4.realize();
        c.equal("MediaException:Cannot set time for this media type", thrown(new Action() { public void run() throws Exception { q4.setMediaTime(10); } }), "wav cannot seek");
        q4.close();
        // Listeners run in the player's context, and one that throws does not stop delivery.
        RecordingPlayer lp = new RecordingPlayer("audio/x-wav");
        lp.giveSource();
        Player q5 = MediaProbe.playerOver(lp, 0x421);
        final Events e5 = new Events();
        q5.addPlayerListener(new PlayerListener() {
            public void playerUpdate(Player pl, String ev, Object d) {
                if (ev.equals("started")) {
                    throw new RuntimeException("listener fault");
                }
            }
        });
        q5.addPlayerListener(e5);
        q5.start();
        q5.stop();
        c.equal("started=0 stopped=0", e5.await(2, 2000), "delivery goes on after a listener throws");
        q5.close();
        try {
            Thread.sleep(1300);
        } catch (InterruptedException x) {
            // go on
        }
        c.that(!MediaProbe.dispatcherRunning(), "dispatcher ends after a second without events");
    }

    // ---- controls ----

    private static void controls(Check c) throws Exception {
        RecordingPlayer r = new RecordingPlayer("audio/midi");
        r.giveSource();
        r.durationMs = 100000;
        final Player p = MediaProbe.playerOver(r, 0x43f);
        Events e = new Events();
        p.addPlayerListener(e);
        p.realize();
        final MIDIControl m = (MIDIControl) p.getControl("MIDIControl");
        c.that(m != p.getControl("PitchControl") && p.getControl("TempoControl") instanceof TempoControl, "three MIDI control objects");
        c.equal("IllegalStateException:not PREFETCHED", thrown(new Action() { public void run() { m.setChannelVolume(16, 10); } }), "channel volume below prefetched");
        p.prefetch();
        r.take();
        c.equal("IllegalArgumentException:Midi player error: null", thrown(new Action() { public void run() { m.setChannelVolume(16, 10); } }), "channel 16");
        c.equal("IllegalArgumentException:Midi player error: null", thrown(new Action() { public void run() { m.shortMidiEvent(0xF0, 0, 0); } }), "status F0 refused");
        c.equal("IllegalArgumentException:Midi player error: null", thrown(new Action() { public void run() { m.shortMidiEvent(0x7F, 0, 0); } }), "status 7F refused");
        c.equal("IllegalArgumentException:Midi player error: null", thrown(new Action() { public void run() { m.setProgram(0, 16384, 0); } }), "bank range");
        c.equal("IllegalArgumentException:Midi player error: null", thrown(new Action() { public void run() { m.setProgram(0, -1, 128); } }), "program range");
        c.equal("IllegalArgumentException:null", thrown(new Action() { public void run() { m.longMidiEvent(new byte[2], 1, 2); } }), "long event range");
        m.shortMidiEvent(0xFF, 0, 0);
        c.equal("midi(ff,0,0)", r.take(), "status FF passes");
        m.setProgram(0, -1, 5);
        c.equal("midi(c0,5,0)", r.take(), "program change only");
        m.setProgram(2, 200, 5);
        c.equal("midi(b2,0,1) midi(b2,32,72) midi(c2,5,0)", r.take(), "bank select and program");
        m.setChannelVolume(3, 100);
        c.equal("midi(b3,7,100)", r.take(), "channel volume");
        c.equal(0, m.longMidiEvent(new byte[2], 0, 0), "empty long event");
        c.equal("", r.take(), "empty long event reaches nothing");
        c.equal("MediaException:no MIDI bank data: the program of a channel is not known",
            thrown(new Action() { public void run() throws Exception { m.getProgram(0); } }), "getProgram fails with words");
        c.that(!m.isBankQuerySupported(), "no bank query");
        RateControl rate = (RateControl) p.getControl("RateControl");
        c.equal(100000, rate.getRate(), "rate reads normal");
        c.equal(120000, ((TempoControl) p.getControl("TempoControl")).getTempo(), "tempo reads normal");
        VolumeControl v = (VolumeControl) p.getControl("VolumeControl");
        e.got.removeAllElements();
        c.equal(100, v.setLevel(150), "level clamped");
        c.equal(100, v.setLevel(100), "same level");
        v.setMute(true);
        v.setMute(true);
        c.equal(100, v.getLevel(), "level while muted");
        c.equal(40, v.setLevel(40), "level while muted set");
        c.that(v.isMuted(), "still muted");
        settle();
        c.equal("volumeChanged volumeChanged", e.await(2, 2000), "volume events");
        MetaDataControl md = (MetaDataControl) p.getControl("MetaDataControl");
        c.equal(0, md.getKeys().length, "no keys");
        final MetaDataControl fmd = md;
        c.equal("IllegalArgumentException:bad key name", thrown(new Action() { public void run() { fmd.getKeyValue("title"); } }), "missing key");
        StopTimeControl st = (StopTimeControl) p.getControl("StopTimeControl");
        c.equal(StopTimeControl.RESET, st.getStopTime(), "no stop time");
        p.start();
        st.setStopTime(5000000);
        c.equal(5000000L, st.getStopTime(), "stop time set while started");
        final StopTimeControl fst = st;
        c.equal("IllegalStateException:null", thrown(new Action() { public void run() { fst.setStopTime(6000000); } }), "second stop time while started");
        // The clock stops the player once the media time reaches the stop time.
        e.got.removeAllElements();
        r.timeMs = 5000;
        st.setStopTime(StopTimeControl.RESET);
        p.stop();
        st.setStopTime(4000000);
        r.timeMs = 3990;
        p.start();
        long t0 = System.currentTimeMillis();
        r.timeMs = 4000;
        String got = e.await(3, 3000);
        long waited = System.currentTimeMillis() - t0;
        c.that(got.indexOf("stoppedAtTime=4000000") >= 0, "stopped at time (" + got + ")");
        c.that(waited < 2500, "stop time acted within 2.5 s (" + waited + " ms)");
        c.equal(300, p.getState(), "stopped at time is prefetched");
        p.close();
    }

    // ---- sources ----

    private static void sources(Check c) throws Exception {
        final MediaSource s = new MediaSource();
        s.contentType = "audio/x-wav";
        s.setBuffer(new byte[] {'R', 'I', 'F', 'F', 0, 0, 1, 2, 3, 4}, "audio/x-wav");
        s.positionAt(0);
        c.equal("RIFF", s.readTag(), "tag");
        c.equal(0x102, s.readInt(true), "big-endian int");
        c.equal(0x304, s.readShort(true), "short");
        c.equal("IOException:expected 2 byte short", thrown(new Action() { public void run() throws Exception { s.readShort(true); } }), "short past the end");
        final MediaSource t = new MediaSource();
        t.contentType = "audio/x-wav";
        c.equal("IllegalArgumentException:stream: null", thrown(new Action() { public void run() throws Exception { t.setStream(null, "audio/x-wav", -1); } }), "null stream");
        c.equal("IllegalArgumentException:media type mismatch", thrown(new Action() { public void run() throws Exception { t.setStream(new ByteArrayInputStream(new byte[1]), "audio/midi", -1); } }), "type mismatch");
        c.equal("IllegalArgumentException:buffer: null", thrown(new Action() { public void run() { t.setBuffer(null, "audio/x-wav"); } }), "null buffer");
        c.equal("IllegalArgumentException:helper: null", thrown(new Action() { public void run() { t.setReader(null, "audio/x-wav"); } }), "null reader");
        // A byte-array stream gives its length; another stream is read once and replayed from memory.
        t.setStream(new ByteArrayInputStream(new byte[300]), "audio/x-wav", -1);
        c.equal(300, t.getLength(), "length of a byte-array stream");
        byte[] content = new byte[3000];
        for (int i = 0; i < content.length; i++) {
            content[i] = (byte) i;
        }
        OnceStream once = new OnceStream(content);
        t.setStream(once, "audio/x-wav", -1);
        byte[] b = new byte[5000];
        int n = 0;
        int k;
        while ((k = t.read(b, n, b.length - n)) > 0) {
            n += k;
        }
        c.equal(3000, n, "stream read to its end");
        t.seek(1000);
        c.equal(1, t.read(b, 0, 1), "read after seeking back");
        c.equal((byte) 1000, b[0], "byte at 1000 from memory");
        c.equal(1, once.passes, "the stream itself was read once");
        t.rewind();
        c.equal(4, t.read(b, 0, 4), "read after rewind");
        c.equal((byte) 0, b[0], "rewound to 0");
        c.that(t.skip(100) && t.getPosition() == 104, "skip forward");
        c.that(!t.skip(5000) && t.getPosition() == 3000, "skip past the end stops there");
        // Seeking back before the end of a stream that cannot reset (a network stream) reads the
        // rest into the copy and seeks there.
        OnceStream part = new OnceStream(content);
        t.setStream(part, "audio/x-wav", -1);
        t.seek(2000);
        c.equal(1, t.read(b, 0, 1), "read far into a stream");
        t.seek(10);
        c.equal(1, t.read(b, 0, 1), "read after seeking back before the end");
        c.equal((byte) 10, b[0], "byte at 10 from the copy");
        t.setStream(new OnceStream(content), "audio/x-wav", -1);
        t.seek(1500);
        t.read(b, 0, 1);
        t.rewind();
        c.equal(1, t.read(b, 0, 1), "read after rewinding before the end");
        c.equal((byte) 0, b[0], "rewound to 0 from the copy");
        c.equal(1, part.passes, "that stream was read once");
        // DataSource inputs.
        Stream1 one = new Stream1(content, javax.microedition.media.protocol.SourceStream.NOT_SEEKABLE);
        final com.zelk.media.DataSourceStreamReader nr = new com.zelk.media.DataSourceStreamReader(new OneStreamSource(one, null));
        nr.read(b, 0, 10);
        c.equal("IOException:Not seekable", thrown(new Action() { public void run() throws Exception { nr.reset(); } }), "non-seekable rewind");
        Stream1 two = new Stream1(content, javax.microedition.media.protocol.SourceStream.SEEKABLE_TO_START);
        com.zelk.media.DataSourceStreamReader sr = new com.zelk.media.DataSourceStreamReader(new OneStreamSource(two, null));
        sr.read(b, 0, 100);
        sr.seek(2500);
        c.equal(1, sr.read(b, 0, 1), "seek forward by reading");
        c.equal((byte) 2500, b[0], "byte at 2500");
        sr.seek(10);
        sr.read(b, 0, 1);
        c.equal((byte) 10, b[0], "seek back restarts");
        c.equal("IllegalArgumentException:multiple stream data source", thrown(new Action() { public void run() {
            new com.zelk.media.DataSourceStreamReader(new OneStreamSource(new Stream1(new byte[1], 0), new Stream1(new byte[1], 0))); } }), "two streams refused");
    }

    /** A stream that counts how often it is read from the start and cannot reset. */
    static final class OnceStream extends InputStream {
        final byte[] data;
        int pos;
        int passes;

        OnceStream(byte[] data) {
            this.data = data;
        }

        public int read() {
            if (pos == 0) {
                passes++;
            }
            return pos < data.length ? data[pos++] & 0xFF : -1;
        }

        public int read(byte[] b, int off, int len) {
            if (pos == 0 && len > 0) {
                passes++;
            }
            if (pos >= data.length) {
                return -1;
            }
            int n = Math.min(len, Math.min(700, data.length - pos));
            System.arraycopy(data, pos, b, off, n);
            pos += n;
            return n;
        }

        public synchronized void reset() throws IOException {
            throw new IOException("no reset");
        }
    }

    /** A SourceStream over bytes. */
    static final class Stream1 implements javax.microedition.media.protocol.SourceStream {
        final byte[] data;
        final int seekType;
        int pos;

        Stream1(byte[] data, int seekType) {
            this.data = data;
            this.seekType = seekType;
        }

        public javax.microedition.media.protocol.ContentDescriptor getContentDescriptor() {
            return new javax.microedition.media.protocol.ContentDescriptor("audio/x-wav");
        }

        public long getContentLength() {
            return data.length;
        }

        public int read(byte[] b, int off, int len) {
            if (pos >= data.length) {
                return -1;
            }
            int n = Math.min(len, data.length - pos);
            System.arraycopy(data, pos, b, off, n);
            pos += n;
            return n;
        }

        public int getTransferSize() {
            return 512;
        }

        public long seek(long where) {
            pos = (int) where;
            return pos;
        }

        public long tell() {
            return pos;
        }

        public int getSeekType() {
            return seekType;
        }

        public Control[] getControls() {
            return new Control[0];
        }

        public Control getControl(String t) {
            return null;
        }
    }

    /** A DataSource of one or two streams. */
    static final class OneStreamSource extends javax.microedition.media.protocol.DataSource {
        final javax.microedition.media.protocol.SourceStream[] streams;

        OneStreamSource(javax.microedition.media.protocol.SourceStream a, javax.microedition.media.protocol.SourceStream b) {
            super("x:");
            streams = b == null ? new javax.microedition.media.protocol.SourceStream[] {a}
                : new javax.microedition.media.protocol.SourceStream[] {a, b};
        }

        public String getContentType() {
            return "audio/x-wav";
        }

        public void connect() {
        }

        public void disconnect() {
        }

        public void start() {
        }

        public void stop() {
        }

        public javax.microedition.media.protocol.SourceStream[] getStreams() {
            return streams;
        }

        public Control[] getControls() {
            return new Control[0];
        }

        public Control getControl(String t) {
            return null;
        }
    }

    // ---- tone sequences ----

    static final byte V = ToneControl.VERSION;
    static final byte C4 = ToneControl.C4;

    private static void tones(Check c) throws Exception {
        Object[][] durations = {
            {new byte[] {V, 1, C4, 8}, "250"},
            {new byte[] {V, 1, ToneControl.TEMPO, 30, C4, 8}, "250"},
            {new byte[] {V, 1, ToneControl.TEMPO, 15, C4, 8}, "500"},
            {new byte[] {V, 1, ToneControl.TEMPO, 30, ToneControl.RESOLUTION, 32, C4, 8}, "500"},
            {new byte[] {V, 1, ToneControl.BLOCK_START, 0, C4, 8, C4, 8, ToneControl.BLOCK_END, 0,
                ToneControl.PLAY_BLOCK, 0, ToneControl.PLAY_BLOCK, 0}, "1000"},
            {new byte[] {V, 1, ToneControl.REPEAT, 4, ToneControl.SILENCE, 16}, "2000"},
            {new byte[] {V, 1, ToneControl.SET_VOLUME, 50, C4, 64}, "2000"},
        };
        for (int i = 0; i < durations.length; i++) {
            ToneSequenceParser p = MediaProbe.toneSource((byte[]) durations[i][0]);
            c.equal(Integer.parseInt((String) durations[i][1]), p.getDurationMs(), "tone duration " + i);
        }
        String[][] single = {{"5000", "-2,1,-9,2,60,80"}, {"300000", "-2,1,-9,76,60,126"}, {"100", "-2,1,60,4"}};
        for (int i = 0; i < single.length; i++) {
            byte[] s = MediaProbe.singleTone(60, Integer.parseInt(single[i][0]));
            StringBuffer b = new StringBuffer();
            for (int j = 0; j < s.length; j++) {
                b.append(j > 0 ? "," : "").append(s[j]);
            }
            c.equal(single[i][1], b.toString(), "playTone sequence " + single[i][0]);
        }
        // PCM: ms x 11 samples; the first samples of VERSION 1, C4 8 worked out by hand
        // (volume 80: amplitude 107374176, step 10192341, attack step 119).
        short[] pcm = render(new byte[] {V, 1, C4, 8});
        c.equal(2750, pcm.length, "samples of 250 ms");
        c.equal("0,9,36,81,144,225", first(pcm, 6), "first samples by hand");
        short[] loud = render(new byte[] {V, 1, ToneControl.SET_VOLUME, 100, 69, 64});
        int peak = 0;
        for (int i = 0; i < loud.length; i++) {
            peak = Math.max(peak, Math.abs(loud[i]));
        }
        c.equal(32767, peak, "peak at volume 100");
        // Period: upward zero crossings of A4 at 44100*512/51315/512 samples at 11025 Hz.
        int crossings = 0;
        int firstCross = -1;
        int lastCross = -1;
        for (int i = loud.length / 5; i < loud.length * 3 / 4; i++) {
            if (loud[i - 1] < 0 && loud[i] >= 0) {
                if (firstCross < 0) {
                    firstCross = i;
                }
                lastCross = i;
                crossings++;
            }
        }
        long periodQ = (long) (lastCross - firstCross) * 2048 * 1000 / (crossings - 1);
        long expectQ = (long) MediaProbe.notePeriod(69) * 1000;
        c.that(Math.abs(periodQ - expectQ) * 1000 / expectQ < 5, "period NOTE_PERIODS[69]/2048 (" + periodQ + " vs " + expectQ + ")");
        short[] quiet = render(new byte[] {V, 1, ToneControl.SET_VOLUME, 0, C4, 8, ToneControl.SILENCE, 8});
        boolean zeros = quiet.length == 5500;
        for (int i = 0; i < quiet.length; i++) {
            zeros &= quiet[i] == 0;
        }
        c.that(zeros, "volume 0 and silence render zeros");
        String[][] periods = {{"0", "2761644"}, {"12", "1380822"}, {"60", "86301"}, {"69", "51315"}, {"81", "25658"}, {"127", "1800"}};
        for (int i = 0; i < periods.length; i++) {
            c.equal(Integer.parseInt(periods[i][1]), MediaProbe.notePeriod(Integer.parseInt(periods[i][0])), "note period " + periods[i][0]);
        }
        // Seek to byte 2200 (100 ms) inside the first 250 ms note: 1650 of its samples remain.
        WavFileParser w = MediaProbe.toneWav(new byte[] {V, 1, C4, 8, 62, 8});
        c.equal(500, w.durationMs(), "tone WAV duration");
        c.equal(11025, w.getSampleRate(), "tone WAV rate");
        w.seekTime(100);
        int n = 0;
        byte[] buf = new byte[200];
        int k;
        int firstEvent = -1;
        while ((k = w.readSamples(buf, 0, buf.length)) > 0) {
            n += k;
        }
        c.equal((1650 + 2750) * 2, n, "bytes after seeking to 100 ms");
    }

    /** The PCM of a sequence as samples. */
    static short[] render(byte[] seq) throws IOException {
        WavFileParser w = MediaProbe.toneWav(seq);
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        byte[] b = new byte[1000];
        int n;
        w.seekTime(0);
        while ((n = w.readSamples(b, 0, b.length)) > 0) {
            out.write(b, 0, n);
        }
        byte[] all = out.toByteArray();
        short[] s = new short[all.length / 2];
        for (int i = 0; i < s.length; i++) {
            s[i] = (short) ((all[2 * i] & 0xFF) | (all[2 * i + 1] << 8));
        }
        return s;
    }

    static String first(short[] s, int n) {
        StringBuffer b = new StringBuffer();
        for (int i = 0; i < n; i++) {
            b.append(i > 0 ? "," : "").append(s[i]);
        }
        return b.toString();
    }

    private static void toneErrors(Check c) {
        byte R = ToneControl.REPEAT;
        byte BS = ToneControl.BLOCK_START;
        byte BE = ToneControl.BLOCK_END;
        byte PB = ToneControl.PLAY_BLOCK;
        // Nested blocks each playing the last many times: over 27 hours of PCM.
        byte[] deep = new byte[2 + 4 + 11 * 16];
        int o = 0;
        deep[o++] = V;
        deep[o++] = 1;
        deep[o++] = R;
        deep[o++] = 127;
        deep[o++] = C4;
        deep[o++] = 127;
        for (int b = 0; b < 11; b++) {
            deep[o++] = BS;
            deep[o++] = (byte) b;
            for (int j = 0; j < 6; j++) {
                deep[o++] = b == 0 ? R : PB;
                deep[o++] = b == 0 ? 127 : (byte) (b - 1);
                if (b == 0) {
                    deep[o++] = C4;
                    deep[o++] = 127;
                    j++;
                }
            }
            deep[o++] = BE;
            deep[o++] = (byte) b;
        }
        byte[] deepSeq = new byte[o + 2];
        System.arraycopy(deep, 0, deepSeq, 0, o);
        deepSeq[o] = PB;
        deepSeq[o + 1] = 10;
        Object[][] bad = {
            {new byte[] {1, 1}, "VERSION expected"},
            {new byte[] {V, 2, C4, 8}, "invalid version number"},
            {new byte[] {V, 1, C4, 8, R, 3}, "sequence end with repeat"},
            {new byte[] {V, 1, R, 1, C4, 8}, "invalid repeat count (1)"},
            {new byte[] {V, 1, ToneControl.TEMPO, 3}, "invalid tempo modifier (3)"},
            {new byte[] {V, 1, ToneControl.RESOLUTION, 64, ToneControl.TEMPO, 30}, "invalid command"},
            {new byte[] {V, 1, C4, 0}, "invalid duration (0)"},
            {new byte[] {V, 1, -10, 8}, "invalid note/command (-10)"},
            {new byte[] {V, 1, ToneControl.SET_VOLUME, 101}, "invalid volume (101)"},
            {new byte[] {V, 1, R, 2, ToneControl.SET_VOLUME, 5}, "invalid repeat of non-note command"},
            {new byte[] {V, 1, BS, 0, BS, 1}, "invalid nested block definition"},
            {new byte[] {V, 1, BS, 0, C4, 8, BE, 0, BS, 0, BE, 0}, "invalid block redefinition"},
            {new byte[] {V, 1, BE, 0}, "invalid block end not in block"},
            {new byte[] {V, 1, BS, 0, BE, 1}, "invalid block end of wrong block"},
            {new byte[] {V, 1, PB, 3}, "invalid block play request"},
            {new byte[] {V, 1, BS, 0, PB, 0, BE, 0}, "invalid block play request"},
            {new byte[] {V, 1, BS, 0, C4, 8}, "invalid block definition not ended"},
            {new byte[] {V, 1, BS, -1, BE, -1}, "invalid block ID (-1)"},
            {deepSeq, "sequence too long"},
            {new byte[] {V}, "sequence truncated"},
        };
        for (int i = 0; i < bad.length; i++) {
            String got;
            try {
                MediaProbe.toneSource((byte[]) bad[i][0]);
                got = "accepted";
            } catch (IllegalArgumentException e) {
                got = e.getMessage();
            } catch (Throwable t) {
                got = t.toString();
            }
            c.equal("Media format Error: " + bad[i][1], got, "bad tone " + i);
        }
        // Through a ToneControl: a bad sequence throws at setSequence.
        try {
            final Player p = Manager.createPlayer("device://tone");
            p.realize();
            final ToneControl tc = (ToneControl) p.getControl("ToneControl");
            c.equal("IllegalArgumentException:Media format Error: invalid version number",
                thrown(new Action() { public void run() { tc.setSequence(new byte[] {V, 2}); } }), "bad sequence through ToneControl");
            c.equal("IllegalArgumentException:null sequence", thrown(new Action() { public void run() { tc.setSequence(null); } }), "null sequence");
            tc.setSequence(new byte[] {V, 1, C4, 8});
            c.equal(250000L, p.getDuration(), "duration of a set sequence");
            p.prefetch();
            c.equal("IllegalStateException:PREFETCHED", thrown(new Action() { public void run() { tc.setSequence(new byte[] {V, 1, C4, 8}); } }), "sequence while prefetched");
            p.close();
        } catch (Exception e) {
            c.that(false, "tone control: " + e);
        }
    }

    // ---- WAV fixtures ----

    static void le32(ByteArrayOutputStream o, long v) {
        o.write((int) v);
        o.write((int) (v >> 8));
        o.write((int) (v >> 16));
        o.write((int) (v >> 24));
    }

    static void le16(ByteArrayOutputStream o, int v) {
        o.write(v);
        o.write(v >> 8);
    }

    static void tag(ByteArrayOutputStream o, String t) {
        for (int i = 0; i < 4; i++) {
            o.write(t.charAt(i));
        }
    }

    /** A format chunk of size (16 or more). */
    static byte[] fmt(int size, int channels, int rate, int bits, int align) {
        ByteArrayOutputStream o = new ByteArrayOutputStream();
        tag(o, "fmt ");
        le32(o, size);
        le16(o, 1);
        le16(o, channels);
        le32(o, rate);
        le32(o, (long) rate * align);
        le16(o, align);
        le16(o, bits);
        for (int i = 16; i < size; i++) {
            o.write(0);
        }
        return o.toByteArray();
    }

    static byte[] chunk(String t, byte[] body, long size) {
        ByteArrayOutputStream o = new ByteArrayOutputStream();
        tag(o, t);
        le32(o, size);
        o.write(body, 0, body.length);
        if ((body.length & 1) != 0) {
            o.write(0);
        }
        return o.toByteArray();
    }

    static byte[] info(String t, String value) {
        byte[] v = value.getBytes();
        return chunk(t, v, v.length);
    }

    static byte[] cat(byte[][] parts) {
        ByteArrayOutputStream o = new ByteArrayOutputStream();
        for (int i = 0; i < parts.length; i++) {
            o.write(parts[i], 0, parts[i].length);
        }
        return o.toByteArray();
    }

    /** RIFF/WAVE around chunks; riffSize -1 means the true size. */
    static byte[] riff(byte[][] chunks, long riffSize) {
        byte[] body = cat(chunks);
        ByteArrayOutputStream o = new ByteArrayOutputStream();
        tag(o, "RIFF");
        le32(o, riffSize < 0 ? body.length + 4 : riffSize);
        tag(o, "WAVE");
        o.write(body, 0, body.length);
        return o.toByteArray();
    }

    /** A plain PCM WAV file with dataBytes of samples. */
    static byte[] wavFile(int channels, int rate, int bits, int dataBytes) {
        byte[] data = new byte[dataBytes];
        for (int i = 0; i < data.length; i++) {
            data[i] = (byte) (i * 7);
        }
        int align = channels * bits / 8;
        return riff(new byte[][] {fmt(16, channels, rate, bits, align), chunk("data", data, dataBytes)}, -1);
    }

    /** Collects metadata items as "key=value". */
    static final class Items implements MetadataCollector {
        final Vector got = new Vector();

        public void addMetaDataItem(MetadataItem item) {
            got.addElement(item.keyName() + "=" + item.value);
        }
    }

    static WavFileParser wavSource(byte[] file) throws IOException {
        WavFileParser w = (WavFileParser) PlayerFactory.createSource("audio/x-wav");
        w.setStream(new ByteArrayInputStream(file), "audio/x-wav", -1);
        return w;
    }

    private static void wavFiles(Check c) throws Exception {
        WavFileParser w = wavSource(wavFile(2, 44100, 16, 176400));
        w.prepare();
        c.equal(1000, w.durationMs(), "44100 stereo 16-bit 176400 bytes is 1000 ms");
        c.equal(2, w.getChannels(), "channels");
        byte[] ext = riff(new byte[][] {fmt(18, 1, 8000, 8, 1), chunk("data", new byte[800], 800)}, -1);
        WavFileParser e = wavSource(ext);
        e.prepare();
        c.equal(100, e.durationMs(), "fmt of 18 bytes read with its extension skipped");
        c.equal(8, e.getBitsPerSample(), "bits after the extension");
        byte[] list = cat(new byte[][] {"INFO".getBytes(), info("INAM", "Bark"), info("IART", "Dog"), info("ICMT", "odd")});
        byte[] odd = riff(new byte[][] {chunk("junk", new byte[3], 3), fmt(16, 1, 11025, 16, 2),
            chunk("data", new byte[22050], 22050), chunk("LIST", list, list.length)}, -1);
        WavFileParser m = wavSource(odd);
        Items items = new Items();
        m.setCollector(items);
        m.prepare();
        while (m.nextItem()) {
            // collect
        }
        c.equal("[title=Bark, author=Dog, ICMT=odd]", items.got.toString(), "INFO after the data, odd chunk padded");
        c.equal(1000, m.durationMs(), "duration with metadata after the data");
        // Long files: no wrapped products.
        byte[] hdr = riff(new byte[][] {fmt(16, 2, 48000, 16, 4)}, -1);
        ByteArrayOutputStream big = new ByteArrayOutputStream();
        big.write(hdr, 0, 8);
        WavFileParser l = (WavFileParser) PlayerFactory.createSource("audio/x-wav");
        byte[] longFile = riff(new byte[][] {fmt(16, 2, 48000, 16, 4), chunk("data", new byte[0], 0)}, -1);
        // patch the data size to 2000000000 bytes and the RIFF size to match: a header-only parse
        int dataSizeAt = longFile.length - 4;
        long ds = 2000000000L;
        longFile[dataSizeAt] = (byte) ds;
        longFile[dataSizeAt + 1] = (byte) (ds >> 8);
        longFile[dataSizeAt + 2] = (byte) (ds >> 16);
        longFile[dataSizeAt + 3] = (byte) (ds >> 24);
        long rs = ds + longFile.length - 8;
        longFile[4] = (byte) rs;
        longFile[5] = (byte) (rs >> 8);
        longFile[6] = (byte) (rs >> 16);
        longFile[7] = (byte) (rs >> 24);
        l.setStream(new ByteArrayInputStream(longFile), "audio/x-wav", -1);
        l.prepare();
        c.equal(10416666, l.durationMs(), "2e9 bytes at 192000 bytes per second without wrapping");
    }

    private static void badWavFiles(Check c) throws Exception {
        byte[] data = chunk("data", new byte[100], 100);
        byte[] good = fmt(16, 1, 11025, 16, 2);
        Object[][] bad = {
            {"RIFX" + "", cat(new byte[][] {"RIFX".getBytes(), new byte[4], "WAVE".getBytes()}), "expected RIFF header"},
            {"WAVX", cat(new byte[][] {"RIFF".getBytes(), new byte[] {4, 0, 0, 0}, "WAVX".getBytes()}), "expected WAVE header"},
            {"data first", riff(new byte[][] {data, good}, -1), "no format chunk before the data chunk"},
            {"short fmt", riff(new byte[][] {chunk("fmt ", new byte[14], 14), data}, -1), "malformed format chunk"},
            {"two fmt", riff(new byte[][] {good, good, data}, -1), "only one format chunk allowed"},
            {"chunk too long", riff(new byte[][] {good, chunk("data", new byte[10], 5000)}, -1), "chunk extends past file end"},
            {"negative size", riff(new byte[][] {chunk("junk", new byte[0], 0xFFFFFFF0L), good, data}, -1), "chunk extends past file end"},
            {"no data", riff(new byte[][] {good}, -1), "no wav format and/or data in wav file"},
            {"truncated", new byte[] {'R', 'I', 'F', 'F', 4, 0}, "unexpected end of data"},
            {"3 channels", riff(new byte[][] {fmt(16, 3, 11025, 16, 6), data}, -1), "unsupported wav format (3 channels, 11025 Hz, 16 bits, block align 6)"},
            {"align 0", riff(new byte[][] {fmt(16, 1, 11025, 16, 0), data}, -1), "unsupported wav format (1 channels, 11025 Hz, 16 bits, block align 0)"},
            {"rate 0", riff(new byte[][] {fmt(16, 1, 0, 16, 2), data}, -1), "unsupported wav format (1 channels, 0 Hz, 16 bits, block align 2)"},
            {"rate 200000", riff(new byte[][] {fmt(16, 1, 200000, 16, 2), data}, -1), "unsupported wav format (1 channels, 200000 Hz, 16 bits, block align 2)"},
            {"12 bits", riff(new byte[][] {fmt(16, 1, 11025, 12, 2), data}, -1), "unsupported wav format (1 channels, 11025 Hz, 12 bits, block align 2)"},
        };
        for (int i = 0; i < bad.length; i++) {
            String name = (String) bad[i][0];
            String got;
            try {
                WavFileParser w = wavSource((byte[]) bad[i][1]);
                w.prepare();
                got = "accepted";
            } catch (IllegalArgumentException e) {
                got = e.getMessage();
            } catch (Throwable t) {
                got = t.toString();
            }
            c.equal("Media format Error: " + bad[i][2], got, "bad wav " + name);
            // Through a player: realize closes it with the format error as the MediaException.
            Player p = Manager.createPlayer(new ByteArrayInputStream((byte[]) bad[i][1]), "audio/x-wav");
            Events e = new Events();
            p.addPlayerListener(e);
            String thrownText = "none";
            try {
                p.realize();
            } catch (MediaException x) {
                thrownText = x.getMessage();
            } catch (Throwable t) {
                thrownText = t.toString();
            }
            c.equal("Media format Error: " + bad[i][2], thrownText, "bad wav through a player " + name);
            c.equal(Player.CLOSED, p.getState(), "bad wav player closed " + name);
            c.equal("error=cannot realize player", e.await(1, 2000), "bad wav player event " + name);
        }
    }

    // ---- MIDI fixtures ----

    static byte[] be32(long v) {
        return new byte[] {(byte) (v >> 24), (byte) (v >> 16), (byte) (v >> 8), (byte) v};
    }

    static byte[] mthd(int format, int tracks, int division, int length) {
        return cat(new byte[][] {"MThd".getBytes(), be32(length),
            new byte[] {(byte) (format >> 8), (byte) format, (byte) (tracks >> 8), (byte) tracks, (byte) (division >> 8), (byte) division}});
    }

    static byte[] mtrk(byte[] body) {
        return cat(new byte[][] {"MTrk".getBytes(), be32(body.length), body});
    }

    static byte[] meta(int delta, int type, String text) {
        byte[] t = text.getBytes();
        return cat(new byte[][] {new byte[] {(byte) delta, (byte) 0xFF, (byte) type, (byte) t.length}, t});
    }

    static final byte[] END = {0, (byte) 0xFF, 0x2F, 0};

    static MidiFileParser midiSource(byte[] file, boolean knownLength) throws IOException {
        MidiFileParser m = (MidiFileParser) PlayerFactory.createSource("audio/midi");
        InputStream in = knownLength ? (InputStream) new ByteArrayInputStream(file) : new OnceStream(file);
        m.setStream(in, "audio/midi", -1);
        return m;
    }

    private static void midiFiles(Check c) throws Exception {
        byte[] body = cat(new byte[][] {meta(0, 1, "@TFirst"), meta(0, 1, "@TSecond"), meta(0, 1, "@LEN"), meta(0, 1, "@x hi"),
            meta(0, 1, "plain"), meta(0, 2, "(c) me"), meta(0, 3, "Piano"), meta(0, 5, "la "), meta(10, 5, "la"),
            new byte[] {0, (byte) 0x90, 60, 100, 10, 60, 0}, meta(0, 4, "Grand"), meta(0, 8, "P1"), meta(0, 9, "Dev"), END});
        byte[] body2 = cat(new byte[][] {meta(0, 1, "@TThird"), meta(0, 5, " song"), END});
        byte[] file = cat(new byte[][] {mthd(1, 2, 96, 6), mtrk(body), mtrk(body2)});
        for (int pass = 0; pass < 2; pass++) {
            MidiFileParser m = midiSource(file, pass == 0);
            Items items = new Items();
            m.setCollector(items);
            m.prepare();
            while (m.nextItem()) {
                // collect
            }
            c.equal("[title=First, title3=Second, language=EN, @X= hi, copyright=(c) me, track1=Piano, instrument1=Grand, "
                + "patch1=P1, device1=Dev, title4=Third, lyrics=la la song]", items.got.toString(), "MIDI metadata " + pass);
        }
        MidiFileParser smpte = midiSource(cat(new byte[][] {mthd(0, 1, 0xE728, 6), mtrk(END)}), true);
        smpte.prepare();
        c.equal(256L, smpte.getTickLength(), "SMPTE 25 x 40: 1 ms ticks (Q8)");
        MidiFileParser q = midiSource(cat(new byte[][] {mthd(0, 1, 480, 6), mtrk(END)}), true);
        q.prepare();
        c.equal(266L, q.getTickLength(), "480 ticks per quarter at 500 ms: 1.04 ms (Q8)");
    }

    private static void badMidiFiles(Check c) throws Exception {
        byte[] ok = mtrk(END);
        Object[][] bad = {
            {cat(new byte[][] {"MThx".getBytes(), be32(6), new byte[6]}), "expected MIDI header"},
            {mthd(0, 1, 96, 8), "malformed MIDI header"},
            {cat(new byte[][] {mthd(3, 1, 96, 6), ok}), "bad MIDI format 3"},
            {cat(new byte[][] {mthd(0, 2, 96, 6), ok, ok}), "too many tracks MIDI format 0"},
            {cat(new byte[][] {mthd(0, 1, 0, 6), ok}), "bad division 0"},
            {cat(new byte[][] {mthd(0, 1, 0xE700, 6), ok}), "bad division 59136"},
            {cat(new byte[][] {mthd(0, 1, 96, 6), "MTrx".getBytes(), be32(4), END}), "expected MIDI track, got 'MTrx'"},
            {cat(new byte[][] {mthd(0, 1, 96, 6), "MTrk".getBytes(), be32(0x7FFFFFF0L), END}), "truncated MIDI track"},
            {cat(new byte[][] {mthd(0, 1, 96, 6), "MTrk".getBytes(), be32(0xFFFFFFF0L), END}), "truncated MIDI track"},
            {cat(new byte[][] {mthd(0, 1, 96, 6), mtrk(new byte[] {0, (byte) 0xFF, 1, 20, 'a'})}), "truncated midi meta data"},
            {cat(new byte[][] {mthd(0, 1, 96, 6), mtrk(new byte[] {0, (byte) 0xFF, 0x51, 2, 1, 2})}), "bad tempo event"},
            {cat(new byte[][] {mthd(0, 1, 96, 6), mtrk(new byte[] {0, (byte) 0xFF, 0x58, 3, 1, 2, 3})}), "bad time signature event"},
            {cat(new byte[][] {mthd(0, 1, 96, 6), mtrk(new byte[] {(byte) 0x81, (byte) 0x81, (byte) 0x81, (byte) 0x81, 1, (byte) 0x90, 1, 1})}), "malformed multibyte value"},
            {cat(new byte[][] {mthd(0, 1, 96, 6), mtrk(new byte[] {5, (byte) 0xFF, 0, 0, 0, 0})}), "sequence number after time zero"},
            {cat(new byte[][] {mthd(0, 1, 96, 6), mtrk(new byte[] {0, (byte) 0xF0, 30, 1, 2})}), "expected sysex event data"},
            {cat(new byte[][] {mthd(0, 1, 96, 6), mtrk(new byte[] {0, 60, 1, 1})}), "expected MIDI event"},
            {new byte[] {'M', 'T', 'h', 'd', 0}, "unexpected end of data"},
        };
        for (int i = 0; i < bad.length; i++) {
            for (int pass = 0; pass < 2; pass++) {
                String got;
                try {
                    MidiFileParser m = midiSource((byte[]) bad[i][0], pass == 0);
                    m.setCollector(new Items());
                    m.prepare();
                    while (m.nextItem()) {
                        // read everything
                    }
                    got = "accepted";
                } catch (IllegalArgumentException e) {
                    got = e.getMessage();
                } catch (Throwable t) {
                    got = t.toString();
                }
                c.equal("Media format Error: " + bad[i][1], got, "bad midi " + i + (pass == 0 ? " known length" : " stream"));
            }
            Player p = Manager.createPlayer(new ByteArrayInputStream((byte[]) bad[i][0]), "audio/midi");
            String thrownText = "none";
            try {
                p.realize();
            } catch (MediaException x) {
                thrownText = x.getMessage();
            } catch (Throwable t) {
                thrownText = t.toString();
            }
            c.equal("Media format Error: " + bad[i][1], thrownText, "bad midi through a player " + i);
            c.equal(Player.CLOSED, p.getState(), "bad midi player closed " + i);
        }
    }

    // ---- upcalls ----

    private static void upcalls(Check c) throws Exception {
        RecordingPlayer r = new RecordingPlayer("audio/x-wav");
        r.giveSource();
        Player p = MediaProbe.playerOver(r, 0x421);
        Events e = new Events();
        p.addPlayerListener(e);
        MediaProbe.registerFake(777001, r);
        MediaProbe.upcall(777001, new Object[] {"custom", "payload"});
        c.equal("custom=payload", e.await(1, 2000), "named event through an upcall");
        MediaProbe.upcall(777002, new int[] {3, 0});
        settle();
        c.equal("custom=payload", e.joined(), "upcall of an unknown handle dropped");
        MediaProbe.unregister(777001);
        MediaProbe.upcall(777001, new int[] {3, 0});
        settle();
        c.equal("custom=payload", e.joined(), "upcall after unregistering dropped");
        p.close();
    }

    // ---- playback through the engine (null sink, paced by the real clock) ----

    /** The bytes of a file copied into the data root for this run. */
    static byte[] fileBytes(String name) throws IOException {
        InputStream in = NativeFile.openInputStream("/media/" + name, NativeFile.READ, 0);
        ByteArrayOutputStream o = new ByteArrayOutputStream();
        byte[] b = new byte[4096];
        int n;
        while ((n = in.read(b, 0, b.length)) > 0) {
            o.write(b, 0, n);
        }
        in.close();
        return o.toByteArray();
    }

    /** Runs a on a thread of its own for at most ms: what it threw, "none", or "hung". */
    static String within(final Action a, long ms) throws InterruptedException {
        final String[] result = {"hung"};
        Thread t = new Thread() {
            public void run() {
                String r = thrown(a);
                synchronized (result) {
                    result[0] = r;
                }
            }
        };
        t.start();
        long end = System.currentTimeMillis() + ms;
        while (true) {
            synchronized (result) {
                if (!result[0].equals("hung") || System.currentTimeMillis() > end) {
                    return result[0];
                }
            }
            Thread.sleep(50);
        }
    }

    /** Starts p and waits for its end of media; the elapsed ms, or -1 when none came. */
    static long playToEnd(Player p, Events e, int expectEvents) throws MediaException {
        long t0 = System.currentTimeMillis();
        p.start();
        String got = e.await(expectEvents, 15000);
        return got.endsWith("endOfMedia=" + got.substring(got.lastIndexOf('=') + 1)) && e.got.size() >= expectEvents
            ? System.currentTimeMillis() - t0 : -1;
    }

    private static void playback(Check c) throws Exception {
        byte[] bark = fileBytes("bark.wav");
        Player p = Manager.createPlayer(new ByteArrayInputStream(bark), "audio/x-wav");
        Events e = new Events();
        p.addPlayerListener(e);
        p.realize();
        c.equal(295000L, p.getDuration(), "bark duration");
        p.prefetch();
        int handle = MediaProbe.handleOf(MediaProbe.implementationOf(p));
        c.that(handle > 0 && MediaProbe.playerOfHandle(handle) != null, "bark has a registered engine player");
        long ms = playToEnd(p, e, 2);
        // 295 ms of sound at the real clock's pace, plus the 75 ms start and qemu's slowness.
        c.that(ms >= 280 && ms < 5000, "bark plays to its end in 280..5000 ms (" + ms + ", " + e.joined() + ")");
        settle();
        c.equal(Player.PREFETCHED, p.getState(), "bark ends prefetched");
        long again = playToEnd(p, e, 4);
        c.that(again >= 280 && again < 5000, "replay rewinds and plays it all again (" + again + " ms)");
        // Pause part way, then start: it resumes rather than restarting.
        e.got.removeAllElements();
        long t0 = System.currentTimeMillis();
        p.start();
        Thread.sleep(120);
        p.stop();
        long mt = p.getMediaTime();
        Thread.sleep(300);
        p.start();
        e.await(4, 15000);
        long total = System.currentTimeMillis() - t0;
        c.that(e.joined().startsWith("started=") && e.joined().indexOf(" stopped=") > 0 && e.joined().indexOf(" started=") > 0
            && e.joined().endsWith("endOfMedia=295000"), "pause and resume events (" + e.joined() + ")");
        c.that(mt > 0 && mt < 295000, "paused inside the sound (" + mt + ")");
        c.that(total >= 280 + 300, "resumed, not restarted (" + total + " ms)");
        p.close();
        c.equal(0, MediaProbe.playerOfHandle(handle) == null ? 0 : 1, "closed player unregistered");

        // A WAV player cannot seek, yet loops: each loop starts over from the beginning.
        Player looped = Manager.createPlayer(new ByteArrayInputStream(wavFile(1, 8000, 8, 800)), "audio/x-wav");
        Events le = new Events();
        looped.addPlayerListener(le);
        looped.setLoopCount(3);
        looped.start();
        String loops = le.await(6, 15000);
        settle();
        c.equal("started=0 endOfMedia=100000 started=0 endOfMedia=100000 started=0 endOfMedia=100000", loops,
            "a WAV player with loop count 3 plays three times");
        c.equal(Player.PREFETCHED, looped.getState(), "and ends prefetched");
        looped.close();

        // A WAV player looping for ever can be stopped and closed while it plays a later loop.
        final Player forever = Manager.createPlayer(new ByteArrayInputStream(bark), "audio/x-wav");
        Events fe = new Events();
        forever.addPlayerListener(fe);
        forever.setLoopCount(-1);
        forever.start();
        fe.await(6, 15000);
        c.that(fe.joined().startsWith("started=0 endOfMedia=295000 started=0 endOfMedia=295000 started=0"),
            "a WAV player loops for ever (" + fe.joined() + ")");
        c.equal("none", within(new Action() { public void run() throws Exception { forever.stop(); } }, 5000),
            "stop in a later loop returns");
        c.equal(Player.PREFETCHED, forever.getState(), "stopped in a later loop");
        c.equal("none", within(new Action() { public void run() throws Exception { forever.close(); } }, 5000),
            "close in a later loop returns");

        // MIDI files: the engine's duration and end of media.
        String[] midis = {"pattern.mid", "scale.mid"};
        for (int i = 0; i < midis.length; i++) {
            byte[] f = fileBytes(midis[i]);
            Player m = Manager.createPlayer(new ByteArrayInputStream(f), "audio/midi");
            Events me = new Events();
            m.addPlayerListener(me);
            m.prefetch();
            long d = m.getDuration();
            c.that(d > 500000 && d < 600000000, midis[i] + " duration known (" + d + ")");
            // Played from one second before its end: the end of media comes from the engine.
            c.equal(d - 1000000, m.setMediaTime(d - 1000000), midis[i] + " seek near the end");
            long played = playToEnd(m, me, 2);
            c.that(played >= 900 && played < 6000, midis[i] + " ends one second later (" + played + " ms, " + me.joined() + ")");
            settle();
            c.equal(Player.PREFETCHED, m.getState(), midis[i] + " ends prefetched");
            m.close();
        }

        // A 30000-byte MIDI file from a stream of unknown length: reading its metadata at realize
        // holds the whole stream in memory, so the content buffer is sized from it once.
        byte[] big = bigMidi(30000);
        Player g = Manager.createPlayer(new OnceStream(big), "audio/midi");
        g.realize();
        c.equal(30001, MediaProbe.bufferLength(MediaProbe.implementationOf(g)), "buffer of the whole stream");
        g.prefetch();
        c.that(g.getDuration() > 0, "the grown file plays (" + g.getDuration() + ")");
        g.close();

        // Release while the feeder waits in a write returns.
        byte[] longWav = wavFile(1, 8000, 16, 16000 * 20);
        Player w = Manager.createPlayer(new ByteArrayInputStream(longWav), "audio/x-wav");
        w.start();
        Thread.sleep(400);
        long c0 = System.currentTimeMillis();
        w.close();
        long closing = System.currentTimeMillis() - c0;
        c.equal(Player.CLOSED, w.getState(), "closed during a blocked write");
        c.that(closing < 3000, "close in a blocked write returns (" + closing + " ms)");

        // Seven MIDI players ending in the same mixer block all reach PREFETCHED.
        byte[] shortMidi = cat(new byte[][] {mthd(0, 1, 96, 6), mtrk(new byte[] {0, (byte) 0x90, 60, 100, 10, (byte) 0x80, 60, 0, 0, (byte) 0xFF, 0x2F, 0})});
        Player[] seven = new Player[7];
        Events[] ends = new Events[7];
        for (int i = 0; i < 7; i++) {
            seven[i] = Manager.createPlayer(new ByteArrayInputStream(shortMidi), "audio/midi");
            ends[i] = new Events();
            seven[i].addPlayerListener(ends[i]);
            seven[i].prefetch();
        }
        for (int i = 0; i < 7; i++) {
            seven[i].start();
        }
        int done = 0;
        for (int i = 0; i < 7; i++) {
            ends[i].await(2, 10000);
        }
        settle();
        for (int i = 0; i < 7; i++) {
            done += seven[i].getState() == Player.PREFETCHED ? 1 : 0;
        }
        c.equal(7, done, "seven MIDI players reach PREFETCHED");
        for (int i = 0; i < 7; i++) {
            seven[i].close();
        }
        c.equal(0, ContentTypeRegistry.handleCount(), "every native player unregistered");
    }

    /** A format-0 MIDI file of exactly size bytes: short notes padded by a text event. */
    static byte[] bigMidi(int size) {
        ByteArrayOutputStream body = new ByteArrayOutputStream();
        for (int i = 0; i < 20; i++) {
            body.write(0);
            body.write(0x90);
            body.write(60 + i);
            body.write(80);
            body.write(10);
            body.write(0x80);
            body.write(60 + i);
            body.write(0);
        }
        int headerBytes = 14 + 8;
        int endBytes = 4;
        // Three text events (delta, FF, 01, a 2-byte length, the text) fill the rest.
        int left = size - headerBytes - body.size() - endBytes - 3 * 5;
        for (int k = 0; k < 3; k++) {
            int textLen = k < 2 ? left / 3 : left - 2 * (left / 3);
            body.write(0);
            body.write(0xFF);
            body.write(0x01);
            body.write(0x80 | (textLen >> 7));
            body.write(textLen & 0x7F);
            for (int i = 0; i < textLen; i++) {
                body.write('x');
            }
        }
        body.write(END, 0, END.length);
        byte[] b = body.toByteArray();
        byte[] f = cat(new byte[][] {mthd(0, 1, 96, 6), mtrk(b)});
        return f;
    }
}

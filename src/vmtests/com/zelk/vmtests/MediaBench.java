/*
 * Media speed under qemu-arm (run by hand: media_bench_run): the real-time factor of tone
 * synthesis (seconds of 11025 Hz PCM rendered per second of wall time) and of the Java side of
 * WAV feeding (the parser handing out chunks of a 44100 Hz stereo file as the feeder asks for
 * them). A factor below 1 could not keep up with playback.
 */
package com.zelk.vmtests;

import com.zelk.media.MediaProbe;
import com.zelk.media.PlayerFactory;
import com.zelk.media.WavFileParser;
import java.io.ByteArrayInputStream;
import javax.microedition.media.control.ToneControl;

public final class MediaBench {
    private MediaBench() {
    }

    public static void main(String[] args) throws Exception {
        int seconds = args.length > 0 ? Integer.parseInt(args[0]) : 20;
        // A melody of quarter notes at 120 beats per minute: two notes a second.
        byte[] seq = new byte[4 + 4 * seconds];
        seq[0] = ToneControl.VERSION;
        seq[1] = 1;
        seq[2] = ToneControl.SET_VOLUME;
        seq[3] = 90;
        for (int i = 0; i < 2 * seconds; i++) {
            seq[4 + 2 * i] = (byte) (57 + i % 24);
            seq[5 + 2 * i] = 16;
        }
        WavFileParser tone = MediaProbe.toneWav(seq);
        byte[] buf = new byte[7349];
        long t0 = System.currentTimeMillis();
        long bytes = 0;
        int n;
        tone.seekTime(0);
        while ((n = tone.readSamples(buf, 0, buf.length)) > 0) {
            bytes += n;
        }
        long ms = Math.max(1, System.currentTimeMillis() - t0);
        long audioMs = bytes / 22;
        System.out.println("tones: " + audioMs + " ms of PCM in " + ms + " ms, real-time factor " + (audioMs * 100 / ms) / 100.0);

        byte[] wav = MediaTest.wavFile(2, 44100, 16, 176400 * seconds);
        WavFileParser w = (WavFileParser) PlayerFactory.createSource("audio/x-wav");
        w.setStream(new ByteArrayInputStream(wav), "audio/x-wav", -1);
        t0 = System.currentTimeMillis();
        w.prepare();
        w.seekTime(0);
        bytes = 0;
        byte[] chunk = new byte[22048];
        while ((n = w.readSamples(chunk, 0, chunk.length)) > 0) {
            bytes += n;
        }
        ms = Math.max(1, System.currentTimeMillis() - t0);
        audioMs = bytes * 1000 / 176400;
        System.out.println("wav feeding: " + audioMs + " ms of PCM in " + ms + " ms, real-time factor " + (audioMs * 100 / ms) / 100.0);
    }
}

/* Plays the PCM of a WAV source on an engine PCM voice, fed chunk by chunk. */
package com.zelk.media;

import java.io.IOException;

final class WavPlatformPlayer extends PlatformPlayer {
    WavPlatformPlayer() {
        super(3);
    }

    private WavFileParser wav() {
        return (WavFileParser) source;
    }

    int pcmFormat() throws MediaFailure {
        WavFileParser w = wav();
        if (w == null) {
            return 0;
        }
        try {
            w.ensureHeader();
        } catch (IOException e) {
            throw new MediaFailure(e.getMessage());
        } catch (IllegalArgumentException e) {
            throw new MediaFailure(e.getMessage());
        }
        return w.channels | (w.bitsPerSample << 4) | (w.sampleRate << 12);
    }

    void doPrefetch() throws MediaFailure {
        if (source == null) {
            return;
        }
        int n;
        try {
            n = wav().dataBytes();
        } catch (IOException e) {
            throw new MediaFailure(e.getMessage());
        } catch (IllegalArgumentException e) {
            throw new MediaFailure(e.getMessage());
        }
        super.doPrefetch();
        command(CMD_DATA_LENGTH, n, 0, 0, false);
    }

    int getDurationMs() throws MediaFailure {
        if (source == null) {
            return 0;
        }
        try {
            return wav().durationMs();
        } catch (IOException e) {
            return 0;
        } catch (IllegalArgumentException e) {
            return 0;
        }
    }

    int seekMs(int t) throws MediaFailure {
        int r;
        try {
            r = wav().seekTime(t);
        } catch (IOException e) {
            throw new MediaFailure(e.getMessage());
        }
        if (r < 0) {
            throw new MediaFailure("cannot seek in the sound data");
        }
        command(CMD_SET_TIME, r, 0, 0, true);
        return r;
    }

    void rewindSource() throws MediaFailure {
        try {
            wav().seekTime(0);
        } catch (IOException e) {
            throw new MediaFailure(e.getMessage());
        } catch (IllegalArgumentException e) {
            throw new MediaFailure(e.getMessage());
        }
    }

    int readSource(byte[] b, int off, int len) throws IOException {
        return wav().readSamples(b, off, len);
    }
}

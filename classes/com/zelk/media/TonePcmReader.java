/* Renders a tone sequence's events on demand as the PCM of its synthetic WAV source. */
package com.zelk.media;

import java.io.IOException;

final class TonePcmReader implements MediaDataReader {
    private final ToneSequenceParser parser;
    private ToneEvent current;
    private boolean fresh;

    /** A reader over parser, restarted. */
    TonePcmReader(ToneSequenceParser parser) throws IOException {
        this.parser = parser;
        reset();
    }

    public void reset() throws IOException {
        parser.restart();
        current = null;
    }

    public int read(byte[] b, int off, int len) throws IOException {
        if (len < 2) {
            return len <= 0 ? 0 : -1;
        }
        while (current == null || parser.renderedSamples >= current.durationMs * ToneSequenceParser.SAMPLES_PER_MS) {
            current = parser.nextEvent();
            parser.renderedSamples = 0;
            fresh = true;
            if (current == null) {
                return -1;
            }
        }
        int n = parser.render(current, b, off, len, fresh);
        fresh = false;
        return n;
    }

    public int preferredSize() {
        return 1024;
    }

    public void seek(int p) throws IOException {
        int ms = p / 22;
        int t = parser.seekTime(ms);
        current = null;
        if (t != ms) {
            current = parser.nextEvent();
            parser.renderedSamples = (ms - t) * ToneSequenceParser.SAMPLES_PER_MS;
            fresh = true;
        }
    }
}

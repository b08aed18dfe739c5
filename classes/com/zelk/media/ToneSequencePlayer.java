/* Plays a tone sequence as the PCM of its synthetic WAV source through an inner WAV player. */
package com.zelk.media;

import java.io.IOException;

final class ToneSequencePlayer extends PlayerBase {
    final PlayerBase inner;

    ToneSequencePlayer() {
        inner = PlayerFactory.createImplementation("audio/x-wav");
        capabilities = inner.capabilities;
    }

    void doOpen() throws MediaFailure {
        if (source == null) {
            return;
        }
        try {
            WavFileParser w = ((ToneSequenceParser) source).createWavSource();
            inner.setSource(w);
            inner.open();
        } catch (IOException e) {
            throw new MediaFailure(e.getMessage() != null ? e.getMessage() : "cannot read the tone sequence");
        } catch (IllegalArgumentException e) {
            throw new MediaFailure(e.getMessage());
        }
    }

    void beforeReset() throws MediaFailure {
        inner.reset();
    }

    void doPrefetch() throws MediaFailure {
        inner.prefetch();
    }

    void doRelease() throws MediaFailure {
        inner.release();
    }

    boolean doUnprefetch() throws MediaFailure {
        inner.unprefetch();
        return false;
    }

    void doUnrealize() throws MediaFailure {
        inner.unrealize();
    }

    void doStart() throws MediaFailure {
        inner.start();
    }

    void doResume() throws MediaFailure {
        inner.start();
    }

    void doPause() throws MediaFailure {
        inner.pause();
    }

    void doStop() throws MediaFailure {
        inner.stop();
    }

    int seekMs(int t) throws MediaFailure {
        return inner.setMediaTime(t);
    }

    int getMediaTimeMs() throws MediaFailure {
        return inner.getMediaTime();
    }

    int getDurationMs() throws MediaFailure {
        return source == null ? 0 : inner.getDuration();
    }

    int setVolumeLevel(int v) throws MediaFailure {
        return inner.setVolume(v);
    }

    int getVolumeLevel() throws MediaFailure {
        return inner.getVolume();
    }

    int command(int command, int a, int b, int c, boolean failOnError) throws MediaFailure {
        return inner.command(command, a, b, c, failOnError);
    }

    public synchronized void setListener(ImplEventListener l) {
        listener = l;
        inner.setListener(new ImplEventForwarder(this));
    }
}

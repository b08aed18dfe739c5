/* The media package's services to the public Manager (single tones). */
package com.zelk.media;

public final class MediaAccess {
    private MediaAccess() {
    }

    /** Plays one tone asynchronously; a failure of the player releases it silently. */
    public static void playTone(int note, int durationMs, int volume) {
        ToneSequenceParser src = (ToneSequenceParser) PlayerFactory.createSource("audio/x-tone-seq");
        src.setSingleTone(note, durationMs);
        PlayerBase impl = null;
        try {
            impl = PlayerFactory.createImplementation("audio/x-tone-seq");
            impl.setSource(src);
            impl.setListener(new ToneEndListener());
            impl.setVolume(volume);
            impl.start();
        } catch (MediaFailure f) {
            if (impl != null) {
                try {
                    impl.release();
                    impl.unrealize();
                } catch (MediaFailure g) {
                    // nothing more to give back
                }
                impl.releaseSource();
            }
        }
    }
}

/*
 * Stand-in (test image): the media manager without players; every request fails as on a
 * device without sound, which suites must handle.
 */
package javax.microedition.media;

public final class Manager {
    public static final String TONE_DEVICE_LOCATOR = "device://tone";

    private Manager() {
    }

    public static Player createPlayer(String locator) throws MediaException {
        throw new MediaException("no media players in the test image");
    }

    public static void playTone(int note, int duration, int volume) throws MediaException {
        throw new MediaException("no tones in the test image");
    }
}

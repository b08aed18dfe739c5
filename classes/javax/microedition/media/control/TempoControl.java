/* The tempo of a MIDI player in milli-beats per minute. */
package javax.microedition.media.control;

public interface TempoControl extends RateControl {
    /** Sets the tempo; returns the tempo set. */
    int setTempo(int millitempo);

    /** The tempo. */
    int getTempo();
}

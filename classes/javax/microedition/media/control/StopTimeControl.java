/* The StopTimeControl of the media API. */
package javax.microedition.media.control;

public interface StopTimeControl extends javax.microedition.media.Control {
    long RESET = Long.MAX_VALUE;

    void setStopTime(long stopTime);

    long getStopTime();
}

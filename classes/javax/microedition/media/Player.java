/* A player of time-based media, with its five states. */
package javax.microedition.media;

public interface Player extends Controllable {
    int UNREALIZED = 100;
    int REALIZED = 200;
    int PREFETCHED = 300;
    int STARTED = 400;
    int CLOSED = 0;
    long TIME_UNKNOWN = -1L;

    /** Moves to REALIZED. */
    void realize() throws MediaException;

    /** Moves to PREFETCHED. */
    void prefetch() throws MediaException;

    /** Starts playing. */
    void start() throws MediaException;

    /** Stops at the current position. */
    void stop() throws MediaException;

    /** Gives back exclusive resources. */
    void deallocate();

    /** Gives back everything; the player cannot be used again. */
    void close();

    /** Sets the time base. */
    void setTimeBase(TimeBase master) throws MediaException;

    /** The time base. */
    TimeBase getTimeBase();

    /** Sets the media time in microseconds; returns the time set. */
    long setMediaTime(long now) throws MediaException;

    /** The media time in microseconds, or TIME_UNKNOWN. */
    long getMediaTime();

    /** The state. */
    int getState();

    /** The duration in microseconds, or TIME_UNKNOWN. */
    long getDuration();

    /** The content type. */
    String getContentType();

    /** How many times the media plays; -1 for ever. */
    void setLoopCount(int count);

    /** Adds a listener. */
    void addPlayerListener(PlayerListener playerListener);

    /** Removes a listener. */
    void removePlayerListener(PlayerListener playerListener);
}

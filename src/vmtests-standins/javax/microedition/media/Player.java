/* Stand-in (test image): the media player interface, as far as suites call it. */
package javax.microedition.media;

public interface Player {
    int UNREALIZED = 100;
    int REALIZED = 200;
    int PREFETCHED = 300;
    int STARTED = 400;
    int CLOSED = 0;

    void realize() throws MediaException;

    void start() throws MediaException;

    void stop() throws MediaException;

    void close();

    int getState();

    void setLoopCount(int count);

    long setMediaTime(long now) throws MediaException;

    Control getControl(String type);
}

/* A constantly ticking source of time in microseconds. */
package javax.microedition.media;

public interface TimeBase {
    /** The current time in microseconds. */
    long getTime();
}

/* Stand-in (test image): the media API's control marker. */
package javax.microedition.media;

public interface Control {
}

/* Stand-in (test image): the media API's checked exception. */
package javax.microedition.media;

public class MediaException extends Exception {
    public MediaException() {
    }

    public MediaException(String reason) {
        super(reason);
    }
}

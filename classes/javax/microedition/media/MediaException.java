/* Failure of a media operation, thrown to applications. */
package javax.microedition.media;

public class MediaException extends Exception {
    /** A failure without a message. */
    public MediaException() {
        super();
    }

    /** A failure with a message. */
    public MediaException(String reason) {
        super(reason);
    }
}

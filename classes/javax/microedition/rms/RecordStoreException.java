/*
 * A record store operation failed.
 */
package javax.microedition.rms;

public class RecordStoreException extends Exception {
    /** Without a message. */
    public RecordStoreException() {
    }

    /** With a message. */
    public RecordStoreException(String message) {
        super(message);
    }
}

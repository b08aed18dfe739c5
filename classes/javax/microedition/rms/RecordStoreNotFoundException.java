/*
 * The record store does not exist.
 */
package javax.microedition.rms;

public class RecordStoreNotFoundException extends RecordStoreException {
    /** Without a message. */
    public RecordStoreNotFoundException() {
    }

    /** With a message. */
    public RecordStoreNotFoundException(String message) {
        super(message);
    }
}

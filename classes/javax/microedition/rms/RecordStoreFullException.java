/*
 * The store's storage has no room for the change.
 */
package javax.microedition.rms;

public class RecordStoreFullException extends RecordStoreException {
    /** Without a message. */
    public RecordStoreFullException() {
    }

    /** With a message. */
    public RecordStoreFullException(String message) {
        super(message);
    }
}

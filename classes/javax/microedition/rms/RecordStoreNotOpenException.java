/*
 * The record store is not open.
 */
package javax.microedition.rms;

public class RecordStoreNotOpenException extends RecordStoreException {
    /** Without a message. */
    public RecordStoreNotOpenException() {
    }

    /** With a message. */
    public RecordStoreNotOpenException(String message) {
        super(message);
    }
}

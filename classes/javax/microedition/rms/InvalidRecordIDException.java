/*
 * A record id names no record of the store.
 */
package javax.microedition.rms;

public class InvalidRecordIDException extends RecordStoreException {
    /** Without a message. */
    public InvalidRecordIDException() {
    }

    /** With a message. */
    public InvalidRecordIDException(String message) {
        super(message);
    }
}

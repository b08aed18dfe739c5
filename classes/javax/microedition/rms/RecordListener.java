/*
 * Told of every change of a record store it is registered with, on the changing thread.
 */
package javax.microedition.rms;

public interface RecordListener {
    /** A record was added. */
    void recordAdded(RecordStore recordStore, int recordId);

    /** A record was changed. */
    void recordChanged(RecordStore recordStore, int recordId);

    /** A record was deleted. */
    void recordDeleted(RecordStore recordStore, int recordId);
}

/*
 * A two-way cursor over the ids of a record store's records, optionally filtered, ordered
 * and kept up to date with the store.
 */
package javax.microedition.rms;

public interface RecordEnumeration {
    /** The number of records in the enumeration. */
    int numRecords();

    /** A copy of the next record. */
    byte[] nextRecord() throws InvalidRecordIDException, RecordStoreNotOpenException, RecordStoreException;

    /** The id of the next record. */
    int nextRecordId() throws InvalidRecordIDException;

    /** A copy of the previous record. */
    byte[] previousRecord() throws InvalidRecordIDException, RecordStoreNotOpenException, RecordStoreException;

    /** The id of the previous record. */
    int previousRecordId() throws InvalidRecordIDException;

    /** Whether a forward step has a record. */
    boolean hasNextElement();

    /** Whether a backward step has a record. */
    boolean hasPreviousElement();

    /** Back to the state right after creation. */
    void reset();

    /** Reads the ids from the store again. */
    void rebuild();

    /** Starts or stops following the store's changes. */
    void keepUpdated(boolean keepUpdated);

    /** Whether the enumeration follows the store's changes. */
    boolean isKeptUpdated();

    /** Ends the enumeration and frees what it holds. */
    void destroy();
}

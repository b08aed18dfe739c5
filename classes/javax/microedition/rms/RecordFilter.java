/*
 * Chooses the records that a record enumeration holds.
 */
package javax.microedition.rms;

public interface RecordFilter {
    /** Whether the record belongs to the enumeration. */
    boolean matches(byte[] candidate);
}

/*
 * Orders two records of a record enumeration.
 */
package javax.microedition.rms;

public interface RecordComparator {
    /** The two records are equal in the ordering. */
    int EQUIVALENT = 0;
    /** The first record follows the second. */
    int FOLLOWS = 1;
    /** The first record precedes the second. */
    int PRECEDES = -1;

    /** PRECEDES, EQUIVALENT or FOLLOWS for rec1 against rec2. */
    int compare(byte[] rec1, byte[] rec2);
}

/*
 * A message whose payload is bytes.
 */
package javax.wireless.messaging;

public interface BinaryMessage extends Message {
    /** The bytes (not copied), or null. */
    byte[] getPayloadData();

    /** Sets the bytes (kept, not copied). */
    void setPayloadData(byte[] data);
}

/*
 * A message whose payload is text.
 */
package javax.wireless.messaging;

public interface TextMessage extends Message {
    /** The text, or null. */
    String getPayloadText();

    /** Sets the text. */
    void setPayloadText(String data);
}

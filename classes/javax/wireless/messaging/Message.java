/*
 * A message of the Wireless Messaging API: an address and, once sent or received, a time.
 */
package javax.wireless.messaging;

public interface Message {
    /** The address ("sms://..." URL) or null. */
    String getAddress();

    /** Sets the address the message goes to. */
    void setAddress(String addr);

    /** When the message was sent, or null. */
    java.util.Date getTimestamp();
}

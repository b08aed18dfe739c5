/*
 * Hears of each message that arrives on a server message connection.
 */
package javax.wireless.messaging;

public interface MessageListener {
    /** A message waits on conn. */
    void notifyIncomingMessage(MessageConnection conn);
}

/*
 * A connection that sends and, in server mode, receives messages.
 */
package javax.wireless.messaging;

import java.io.IOException;
import java.io.InterruptedIOException;

import javax.microedition.io.Connection;

public interface MessageConnection extends Connection {
    /** The type of text messages. */
    String TEXT_MESSAGE = "text";

    /** The type of binary messages. */
    String BINARY_MESSAGE = "binary";

    /** A new message of the type. */
    Message newMessage(String type);

    /** A new message of the type with an address. */
    Message newMessage(String type, String address);

    /** Sends a message. */
    void send(Message msg) throws IOException, InterruptedIOException;

    /** Waits for and returns the next message. */
    Message receive() throws IOException, InterruptedIOException;

    /** Sets or (null) removes the listener. */
    void setMessageListener(MessageListener l) throws IOException;

    /** The segments the message needs, 0 when it cannot be sent. */
    int numberOfSegments(Message msg);
}

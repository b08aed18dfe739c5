/*
 * Thrown when the target of a connection or platform request cannot be found or its protocol
 * is not supported.
 */
package javax.microedition.io;

public class ConnectionNotFoundException extends java.io.IOException {
    public ConnectionNotFoundException() {
    }

    public ConnectionNotFoundException(String message) {
        super(message);
    }
}

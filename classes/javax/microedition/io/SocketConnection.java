/*
 * A client TCP socket connection.
 */
package javax.microedition.io;

import java.io.IOException;

public interface SocketConnection extends StreamConnection {
    byte DELAY = 0;
    byte LINGER = 1;
    byte KEEPALIVE = 2;
    byte RCVBUF = 3;
    byte SNDBUF = 4;

    /** Sets a socket option. */
    void setSocketOption(byte option, int value) throws IllegalArgumentException, IOException;

    /** A socket option's value, -1 when unavailable. */
    int getSocketOption(byte option) throws IllegalArgumentException, IOException;

    /** The local address in dotted form. */
    String getLocalAddress() throws IOException;

    /** The local port. */
    int getLocalPort() throws IOException;

    /** The remote address in dotted form. */
    String getAddress() throws IOException;

    /** The remote port. */
    int getPort() throws IOException;
}

/*
 * A datagram connection (no scheme makes one here).
 */
package javax.microedition.io;

import java.io.IOException;

public interface DatagramConnection extends Connection {
    /** The largest datagram. */
    int getMaximumLength() throws IOException;

    /** The usual datagram size. */
    int getNominalLength() throws IOException;

    /** Sends a datagram. */
    void send(Datagram dgram) throws IOException;

    /** Receives a datagram. */
    void receive(Datagram dgram) throws IOException;

    /** A new datagram of a size. */
    Datagram newDatagram(int size) throws IOException;

    /** A new datagram of a size and address. */
    Datagram newDatagram(int size, String addr) throws IOException;

    /** A new datagram over a buffer. */
    Datagram newDatagram(byte[] buf, int size) throws IOException;

    /** A new datagram over a buffer with an address. */
    Datagram newDatagram(byte[] buf, int size, String addr) throws IOException;
}

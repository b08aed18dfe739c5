/*
 * A datagram's buffer and address (no scheme makes datagram connections here).
 */
package javax.microedition.io;

import java.io.DataInput;
import java.io.DataOutput;
import java.io.IOException;

public interface Datagram extends DataInput, DataOutput {
    /** The address, or null. */
    String getAddress();

    /** The buffer. */
    byte[] getData();

    /** The length of the data. */
    int getLength();

    /** The offset of the data. */
    int getOffset();

    /** Sets the address. */
    void setAddress(String addr) throws IOException;

    /** Takes the address of another datagram. */
    void setAddress(Datagram reference);

    /** Sets the length. */
    void setLength(int len);

    /** Sets the buffer, offset and length. */
    void setData(byte[] buffer, int offset, int len);

    /** Resets the read and write pointer. */
    void reset();
}

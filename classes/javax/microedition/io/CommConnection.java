/*
 * A serial port connection (no scheme makes one here).
 */
package javax.microedition.io;

public interface CommConnection extends StreamConnection {
    /** The baud rate. */
    int getBaudRate();

    /** Sets the baud rate and returns the one in effect. */
    int setBaudRate(int baudrate);
}

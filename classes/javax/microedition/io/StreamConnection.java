/*
 * A connection that offers both input and output streams.
 */
package javax.microedition.io;

public interface StreamConnection extends InputConnection, OutputConnection {
}

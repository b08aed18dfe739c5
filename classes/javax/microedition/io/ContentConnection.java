/*
 * A stream connection whose content has a type, an encoding and a length.
 */
package javax.microedition.io;

public interface ContentConnection extends StreamConnection {
    /** The content's type, or null when it is not known. */
    String getType();

    /** The content's encoding, or null when it is not known. */
    String getEncoding();

    /** The content's length in bytes, or -1 when it is not known. */
    long getLength();
}

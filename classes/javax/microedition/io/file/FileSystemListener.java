/*
 * A listener told when a storage root is added or removed (a card inserted or taken out).
 */
package javax.microedition.io.file;

public interface FileSystemListener {
    /** A root was added. */
    int ROOT_ADDED = 0;
    /** A root was removed. */
    int ROOT_REMOVED = 1;

    /** state is ROOT_ADDED or ROOT_REMOVED; rootName is the root's name ending with '/'. */
    void rootChanged(int state, String rootName);
}

/*
 * The storage roots that file connections may reach and the listeners told of their
 * changes; the registry of the runtime does the work.
 */
package javax.microedition.io.file;

import java.util.Enumeration;

import com.zelk.io.FileSystemRegistryImpl;

public class FileSystemRegistry {
    /** No instances. */
    FileSystemRegistry() {
    }

    /** Registers a listener; false when it is registered already. */
    public static boolean addFileSystemListener(FileSystemListener listener) {
        return FileSystemRegistryImpl.getInstance().addListener(listener);
    }

    /** Removes a listener; false when it was not registered. */
    public static boolean removeFileSystemListener(FileSystemListener listener) {
        return FileSystemRegistryImpl.getInstance().removeListener(listener);
    }

    /** The names of the mounted roots, each ending with '/'. */
    public static Enumeration listRoots() {
        return FileSystemRegistryImpl.getInstance().listRoots();
    }
}

/*
 * The registry of storage roots: the root names and their native paths, kept from the native
 * table at the start of monitoring and from the card events (kind 201) that the task request
 * broker delivers, and the file system listeners told of every change. Path mapping and the
 * event handler hold the same lock, so a mapping during a card change never pairs one root's
 * name with another's path.
 */
package com.zelk.io;

import java.util.Enumeration;
import java.util.Vector;

import javax.microedition.io.file.FileSystemListener;

import com.zelk.system.TaskRequest;
import com.zelk.system.TaskRequestBroker;
import com.zelk.system.TaskRequestHandler;

public final class FileSystemRegistryImpl implements TaskRequestHandler {
    /** The upcall kind of root changes. */
    public static final int KIND = 201;
    /** The most roots the native table holds. */
    public static final int MAX_ROOTS = 10;

    private static final FileSystemRegistryImpl INSTANCE = new FileSystemRegistryImpl();

    private final Vector listeners = new Vector(10);
    private final Vector rootNames = new Vector(10);
    private final Vector rootPaths = new Vector(10);
    /** Guards the pairing of rootNames and rootPaths (same indexes). */
    private final Object rootLock = new Object();
    private boolean monitoring;

    /** Only the static initialiser makes the registry. */
    private FileSystemRegistryImpl() {
    }

    /** The registry. */
    public static FileSystemRegistryImpl getInstance() {
        return INSTANCE;
    }

    /** Starts monitoring once for the application manager; RuntimeException when it cannot. */
    public static void startRootMonitoring() {
        INSTANCE.startMonitoring();
    }

    /** Registers for root events and takes the roots the native table holds now. */
    public synchronized void startMonitoring() {
        if (monitoring) {
            return;
        }
        TaskRequestBroker.getInstance().addHandler(this, KIND, 0);
        Object[] result = new Object[2];
        if (startRootEvents(result) != 0) {
            TaskRequestBroker.getInstance().removeHandler(KIND);
            throw new RuntimeException();
        }
        monitoring = true;
        Object[] names = (Object[]) result[0];
        Object[] paths = (Object[]) result[1];
        synchronized (rootLock) {
            rootNames.removeAllElements();
            rootPaths.removeAllElements();
            if (names != null && paths != null) {
                for (int i = 0; i < names.length && i < paths.length; i++) {
                    if (names[i] instanceof String && paths[i] instanceof String) {
                        rootNames.addElement(names[i]);
                        rootPaths.addElement(paths[i]);
                    }
                }
            }
        }
    }

    /** Ends monitoring (the application manager's exit); RuntimeException when it cannot. */
    public static void stopMonitoring() {
        INSTANCE.stop();
    }

    /** Unregisters the handler and releases the native queue. */
    private synchronized void stop() {
        if (!monitoring) {
            return;
        }
        monitoring = false;
        TaskRequestBroker.getInstance().removeHandler(KIND);
        if (stopRootEvents() != 0) {
            throw new RuntimeException();
        }
    }

    /** Registers a listener; false when the same object is registered already. */
    public boolean addListener(FileSystemListener listener) {
        if (listener == null) {
            throw new NullPointerException();
        }
        synchronized (listeners) {
            for (int i = 0; i < listeners.size(); i++) {
                if (listeners.elementAt(i) == listener) {
                    return false;
                }
            }
            listeners.addElement(listener);
            return true;
        }
    }

    /** Removes a listener (the same object); false when it was not registered. */
    public boolean removeListener(FileSystemListener listener) {
        if (listener == null) {
            throw new NullPointerException();
        }
        synchronized (listeners) {
            for (int i = 0; i < listeners.size(); i++) {
                if (listeners.elementAt(i) == listener) {
                    listeners.removeElementAt(i);
                    return true;
                }
            }
            return false;
        }
    }

    /** The root names now, each ending with '/'. */
    public Enumeration listRoots() {
        synchronized (rootLock) {
            Vector copy = new Vector(rootNames.size() + 1);
            for (int i = 0; i < rootNames.size(); i++) {
                copy.addElement(rootNames.elementAt(i));
            }
            return copy.elements();
        }
    }

    /**
     * Runs r while holding the lock of the root lists: neither a path mapping nor a root change
     * happens meanwhile, so r sees one consistent set of roots.
     */
    public void withRootsLocked(Runnable r) {
        synchronized (rootLock) {
            r.run();
        }
    }

    /** The native path of a URL path through the roots; SecurityException outside every root. */
    public String toNativePath(String path) {
        synchronized (rootLock) {
            return FileNames.toNativePath(path, rootNames, rootPaths);
        }
    }

    /**
     * {native path, root path} of a URL path, both from one view of the roots;
     * SecurityException outside every root.
     */
    public String[] mapWithRoot(String path) {
        synchronized (rootLock) {
            int i = FileNames.rootIndex(path, rootNames);
            if (i < 0) {
                throw new SecurityException();
            }
            return new String[] {FileNames.toNativePath(path, rootNames, rootPaths), (String) rootPaths.elementAt(i)};
        }
    }

    /** A root change from native code: code 0 added, 1 removed; payload {name, path}. */
    public void handleEvent(int id, int code, Object payload, int extra) {
        if (!(payload instanceof Object[])) {
            return;
        }
        Object[] args = (Object[]) payload;
        if (args.length != 2 || !(args[0] instanceof String) || !(args[1] instanceof String)) {
            return;
        }
        String name = (String) args[0];
        String path = (String) args[1];
        synchronized (rootLock) {
            int i = rootNames.indexOf(name);
            if (code == FileSystemListener.ROOT_ADDED) {
                if (i >= 0) {
                    rootPaths.setElementAt(path, i);
                } else if (rootNames.size() < MAX_ROOTS) {
                    rootPaths.addElement(path);
                    rootNames.addElement(name);
                }
            } else if (i >= 0) {
                rootNames.removeElementAt(i);
                rootPaths.removeElementAt(i);
            }
        }
        FileSystemListener[] targets;
        synchronized (listeners) {
            targets = new FileSystemListener[listeners.size()];
            listeners.copyInto(targets);
        }
        int state = code == FileSystemListener.ROOT_ADDED ? FileSystemListener.ROOT_ADDED : FileSystemListener.ROOT_REMOVED;
        for (int i = 0; i < targets.length; i++) {
            try {
                targets[i].rootChanged(state, name);
            } catch (Throwable t) {
                // a listener's failure does not keep the others from hearing of the change
            }
        }
    }

    /** No requests are served. */
    public void handleRequest(TaskRequest request) {
        request.reply(null);
    }

    /** Opens the native queue and stores the roots into result; 0 or -1. */
    private static native int startRootEvents(Object[] result);

    /** Releases the native queue; 0 or -1. */
    private static native int stopRootEvents();
}

/*
 * The small services the application manager's screens take from the platform. This part
 * holds what needs no user interface: the singleton, the start screens' timing, the display
 * order of selector nodes, the object lists, and the uncaught-exception sink of the task run
 * wrapper. The image names of the start screens are listed here; the images themselves are
 * fetched through ImageRegistry once the user interface can decode them.
 */
package com.zelk.ams;

import com.zelk.system.ObjectList;

public abstract class AmsPlatform implements UncaughtExceptionListener {
    /** The singleton, stored by the constructor. */
    protected static AmsPlatform instance;

    /** Stores this object as the singleton. */
    protected AmsPlatform() {
        instance = this;
    }

    /** The singleton; a DefaultAmsPlatform is made on the first call. */
    public static synchronized AmsPlatform getInstance() {
        if (instance == null) {
            new DefaultAmsPlatform();
        }
        return instance;
    }

    /** The image file of a start or end screen of the given kind. */
    public static String startScreenImageName(int kind) {
        switch (kind) {
            case 1:
            case 8:
                return "_logo_8.png";
            case 2:
            case 16:
                return "_end_ams_8.png";
            case 4:
                return "_start_8.png";
            default:
                return "_ack_8.png";
        }
    }

    /** Milliseconds a start screen of the given kind stays: 500 for kinds 1 and 8, else 0. */
    public static int startScreenTime(int kind) {
        return kind == 1 || kind == 8 ? 500 : 0;
    }

    /** Whether start screens are shown: not during a test-runner run. */
    public static boolean startScreensEnabled() {
        AmsCommandLine st = Main.commandState;
        return st == null || st.tckUrl == null;
    }

    /** Whether the user may dismiss a start screen of the given kind (not kind 8). */
    public static boolean startScreenDismissible(int kind) {
        return kind != 8;
    }

    /**
     * Called instead of a task body while this object is the VM's run wrapper, and by the
     * uncaught-exception lists: serialises its callers and does nothing with the argument.
     */
    public void onUncaughtException(Object error) {
        synchronized (this) {
            // nothing: the exception is neither printed nor rethrown
        }
    }

    /** The display order of selector nodes (negative when a comes first). */
    public static int compareNodes(SelectorNode a, SelectorNode b) {
        boolean aPreFolder = a.kind == SelectorNode.FOLDER && a.preinstalled;
        boolean bPreFolder = b.kind == SelectorNode.FOLDER && b.preinstalled;
        if (aPreFolder && !b.preinstalled) {
            return -1;
        }
        if (bPreFolder && !a.preinstalled) {
            return 1;
        }
        boolean aFolder = a.kind == SelectorNode.FOLDER;
        boolean bFolder = b.kind == SelectorNode.FOLDER;
        if (aFolder && !bFolder) {
            return -1;
        }
        if (bFolder && !aFolder) {
            return 1;
        }
        if (a.kind == SelectorNode.MIDLET && a.parent == b) {
            return 1;
        }
        if (b.kind == SelectorNode.MIDLET && b.parent == a) {
            return -1;
        }
        String an = a.name;
        String bn = b.name;
        boolean sameSuite = a.kind == SelectorNode.MIDLET && b.kind == SelectorNode.MIDLET && a.parent == b.parent;
        if (!sameSuite) {
            if (a.kind == SelectorNode.MIDLET && a.parent != null) {
                an = a.parent.name;
            }
            if (b.kind == SelectorNode.MIDLET && b.parent != null) {
                bn = b.parent.name;
            }
        }
        an = an == null ? "" : an.toLowerCase();
        bn = bn == null ? "" : bn.toLowerCase();
        return an.compareTo(bn);
    }

    /** An ObjectList of capacity 10 that doubles when full. */
    public static ObjectList newObjectList() {
        return new ObjectList(10, 0);
    }
}

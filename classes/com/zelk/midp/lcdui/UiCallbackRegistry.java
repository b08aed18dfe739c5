/*
 * Callbacks the system word 0x49 names by index. Nothing registers any on this platform, so
 * every such word names a missing entry, which the event thread reports.
 */
package com.zelk.midp.lcdui;

import com.zelk.system.ObjectList;

public final class UiCallbackRegistry {
    private static final ObjectList entries = new ObjectList(10, 0);

    /** No instances. */
    private UiCallbackRegistry() {
    }

    /** Runs the entry at index; ArrayIndexOutOfBoundsException when there is none. */
    static void run(int index) {
        Object e = entries.elementAt(index);
        if (e instanceof Runnable) {
            ((Runnable) e).run();
        }
    }
}

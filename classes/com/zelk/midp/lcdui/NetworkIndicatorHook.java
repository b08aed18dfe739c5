/*
 * Where network activity goes: the foreground Display's target, or nowhere.
 */
package com.zelk.midp.lcdui;

public final class NetworkIndicatorHook {
    private static NetworkIndicatorTarget target;

    /** No instances. */
    private NetworkIndicatorHook() {
    }

    public static synchronized void setTarget(Object t) {
        target = (NetworkIndicatorTarget) t;
    }

    public static synchronized void indicate(int kind, int state) {
        if (target != null) {
            target.indicate(kind, state);
        }
    }
}

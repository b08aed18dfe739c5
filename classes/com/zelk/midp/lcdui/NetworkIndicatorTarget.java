/*
 * The foreground Display as the network indicator's target; this platform shows nothing.
 */
package com.zelk.midp.lcdui;

public final class NetworkIndicatorTarget {
    final Object display;
    int lastKind;
    int lastState;

    public NetworkIndicatorTarget(Object display) {
        this.display = display;
    }

    /** The latest network activity (kind, state). */
    void indicate(int kind, int state) {
        lastKind = kind;
        lastState = state;
    }
}

/*
 * Told when the focused element of a List changes (system screens follow it).
 */
package com.zelk.midp.lcdui;

import javax.microedition.lcdui.List;

public interface ListFocusListener {
    int NO_FOCUS = -1;

    /** index is the focused element, or NO_FOCUS. */
    void focusChanged(int index, List list);
}

/*
 * Shows the task manager's and the questions' screens on a Display. The default presenter
 * builds them on the LCDUI screens (Form, List, Alert); tests install one that records them
 * and answers for the user.
 */
package com.zelk.ams;

import javax.microedition.lcdui.Display;

public abstract class ScreenPresenter {
    private static ScreenPresenter current = new LcduiPresenter();

    /** The presenter in use. */
    public static synchronized ScreenPresenter get() {
        return current;
    }

    /** Installs p (null restores the default). */
    public static synchronized void set(ScreenPresenter p) {
        current = p != null ? p : new LcduiPresenter();
    }

    /** Shows s on display. */
    public abstract void show(Display display, TaskScreen s);
}

/*
 * A system MIDlet that shows one error message until the user confirms it; the scheduler
 * accepts it at any time, so a failure of a suite's MIDlet is reported while the run goes on.
 */
package com.zelk.ams;

import javax.microedition.lcdui.AlertType;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.LcduiAccess;

public final class Dialogue extends javax.microedition.midlet.MIDlet implements CommandListener {
    final String title;
    final String message;

    /** Shows message under title as a MIDlet of its own; the caller does not wait. */
    public static void show(String title, String message) {
        if (message == null) {
            throw new NullPointerException();
        }
        MIDletMap saved = MIDletMap.currentMidletMap();
        MIDletMap.setCurrentMidletMap(new MIDletMap(true));
        try {
            LcduiAccess.initDisplay("com.zelk.ams.Dialogue", null);
            new Dialogue(title, message);
        } finally {
            MIDletMap.setCurrentMidletMap(saved);
        }
    }

    /** Registers the Dialogue with the scheduler. */
    public Dialogue(String title, String message) {
        this.title = title;
        this.message = message;
        synchronized (Scheduler.lock) {
            Scheduler.note("dialogue " + title + ": " + message);
        }
    }

    protected void startApp() {
        Command ok = AmsText.command(9, 227, Command.OK, 1);
        TaskScreen s = new TaskScreen(TaskScreen.ALERT, title, new String[] {message}, new Command[] {ok}, this);
        s.alertType = AlertType.ERROR;
        ScreenPresenter.get().show(javax.microedition.lcdui.Display.getDisplay(this), s);
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    /** Any command ends the Dialogue. */
    public void commandAction(Command c, Displayable d) {
        notifyDestroyed();
    }
}

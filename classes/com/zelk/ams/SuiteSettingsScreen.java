/*
 * Stand-in for the permission settings screen of a suite, until the real one is merged: a
 * form that shows the suite's protection domain and returns to the screen it came from.
 */
package com.zelk.ams;

import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;

public class SuiteSettingsScreen implements CommandListener {
    private final Display display;
    private final Displayable back;
    private final Form form;

    /** The settings of suite on display; back is shown again when the user leaves. */
    public SuiteSettingsScreen(InstalledSuite suite, Display display, Displayable back) {
        this.display = display;
        this.back = back;
        form = new Form(AmsText.get(241));
        form.append(AmsText.get(285) + ": " + suite.suiteNode.domain);
        form.addCommand(AmsText.command(4, 4, Command.BACK, 1));
        form.setCommandListener(this);
    }

    /** Shows the screen. */
    public void show() {
        display.setCurrent(form);
    }

    public void commandAction(Command c, Displayable d) {
        display.setCurrent(back);
    }
}

/*
 * The base of the settings screens of one installed suite, and the manager's door to them:
 * the manager makes one for the suite, its display and the screen to go back to, and shows
 * it; the settings commands the manager offers for a suite each open their screen, and Back
 * returns to the manager's screen without saving.
 */
package com.zelk.ams;

import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;

public class SuiteSettingsScreen implements CommandListener {
    /** Opens the permission settings of the suite. */
    public static final Command PERMISSIONS_COMMAND =
        new Command(AmsTexts.text(251), AmsTexts.text(147), Command.SCREEN, 1);
    /** The settings commands the manager offers for a suite; the first opens on show. */
    public static final Command[] COMMANDS = {PERMISSIONS_COMMAND};

    /** Saves the changes and goes back. */
    protected final Command okCommand = new Command(AmsTexts.text(219), AmsTexts.text(1), Command.SCREEN, 1);
    /** Goes back without saving. */
    protected final Command backCommand = new Command(AmsTexts.text(222), AmsTexts.text(4), Command.BACK, 2);
    /** The suite whose settings are edited. */
    protected final InstalledSuite suite;
    /** The manager's display. */
    protected final Display display;
    /** The manager's screen shown again when the settings are left. */
    protected final Displayable back;

    /** Settings of suite, shown on display, returning to back. */
    public SuiteSettingsScreen(InstalledSuite suite, Display display, Displayable back) {
        if (suite == null || suite.suiteNode == null || display == null) {
            throw new IllegalArgumentException("settings need an installed suite and a display");
        }
        this.suite = suite;
        this.display = display;
        this.back = back;
    }

    /** Shows the first settings screen of the suite. */
    public void show() {
        openFor(COMMANDS[0]);
    }

    /** Opens the screen of a settings command; false when c is none of them. */
    public boolean openFor(Command c) {
        if (c == PERMISSIONS_COMMAND) {
            new PermissionSettingsForm(this, c);
            return true;
        }
        return false;
    }

    /** Adds every settings command but except to d, then Back. */
    protected void addCommands(Command except, Displayable d) {
        for (int i = 0; i < COMMANDS.length; i++) {
            if (COMMANDS[i] != except) {
                d.addCommand(COMMANDS[i]);
            }
        }
        d.addCommand(backCommand);
    }

    /** Leaves the settings for the manager's screen. */
    protected void goBack() {
        if (back != null) {
            display.setCurrent(back);
        }
    }

    /** A settings command opens its screen; any other leaves the settings. */
    public void commandAction(Command c, Displayable d) {
        if (!openFor(c)) {
            goBack();
        }
    }
}

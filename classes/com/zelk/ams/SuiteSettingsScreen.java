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
    /**
     * The settings commands the manager offers for a suite; the first opens on show. Made at
     * first use: their labels come from the wording file, which class initialisers (run at
     * start) must not read before the system has laid it down.
     */
    private static Command[] commands;

    /** The command that opens the permission settings of the suite. */
    public static Command permissionsCommand() {
        return commands()[0];
    }

    /** The settings commands, made when first asked for. */
    private static synchronized Command[] commands() {
        if (commands == null) {
            commands = new Command[] {new Command(AmsTexts.text(251), AmsTexts.text(147), Command.SCREEN, 1)};
        }
        return commands;
    }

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
        openFor(commands()[0]);
    }

    /** Opens the screen of a settings command; false when c is none of them. */
    public boolean openFor(Command c) {
        if (c == permissionsCommand()) {
            new PermissionSettingsForm(this, c);
            return true;
        }
        return false;
    }

    /** Adds every settings command but except to d, then Back. */
    protected void addCommands(Command except, Displayable d) {
        Command[] all = commands();
        for (int i = 0; i < all.length; i++) {
            if (all[i] != except) {
                d.addCommand(all[i]);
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

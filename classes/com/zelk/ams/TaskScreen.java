/*
 * One screen of the task manager or of a permission question, as data: a kind, a title, its
 * lines, the selected line and the commands. A ScreenPresenter shows it; the commands come
 * back to the screen's listener with the screen as it then stands (its selected line).
 */
package com.zelk.ams;

import javax.microedition.lcdui.AlertType;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;

public final class TaskScreen {
    public static final int FORM = 0;
    public static final int LIST = 1;
    public static final int ALERT = 2;
    public static final int CHOICE = 3;

    public final int kind;
    public final String title;
    public final String[] lines;
    public final Command[] commands;
    public final CommandListener listener;
    /** The selected line of a list or choice; -1 for none. */
    public int selected;
    /** The label of a choice's group of answers (null for none). */
    public String label;
    /** The type of an alert (null for none). */
    public AlertType alertType;

    /** A screen of the given kind. */
    public TaskScreen(int kind, String title, String[] lines, Command[] commands, CommandListener listener) {
        this.kind = kind;
        this.title = title;
        this.lines = lines == null ? new String[0] : lines;
        this.commands = commands == null ? new Command[0] : commands;
        this.listener = listener;
        selected = this.lines.length > 0 && (kind == LIST || kind == CHOICE) ? 0 : -1;
    }

    /** Whether c is one of the screen's commands. */
    public boolean has(Command c) {
        for (int i = 0; i < commands.length; i++) {
            if (commands[i] == c) {
                return true;
            }
        }
        return false;
    }

    /** The command whose label is label, or null. */
    public Command command(String label) {
        for (int i = 0; i < commands.length; i++) {
            if (label.equals(commands[i].getLabel())) {
                return commands[i];
            }
        }
        return null;
    }
}

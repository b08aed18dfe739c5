/*
 * The default presenter: each screen of the task manager, the questions and the Dialogue is
 * built on the system's own LCDUI screens, so that text wraps and scrolls in the native form
 * window and the commands sit on the native soft keys. A form is a Form with one StringItem
 * per line; a list an IMPLICIT List; a choice a Form with an exclusive ChoiceGroup under the
 * screen's label; an alert an Alert of the screen's type that stays until a command is chosen.
 * The selection the user makes goes back into the screen before its listener hears a command.
 */
package com.zelk.ams;

import javax.microedition.lcdui.Alert;
import javax.microedition.lcdui.Choice;
import javax.microedition.lcdui.ChoiceGroup;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.ItemStateListener;
import javax.microedition.lcdui.List;
import javax.microedition.lcdui.StringItem;

final class LcduiPresenter extends ScreenPresenter {
    /** Shows s on display as the LCDUI screen of its kind. */
    public void show(Display display, TaskScreen s) {
        Displayable d = build(s);
        for (int i = 0; i < s.commands.length; i++) {
            d.addCommand(s.commands[i]);
        }
        d.setCommandListener(new Forward(s, d));
        display.setCurrent(d);
    }

    /** The screen of s's kind, without its commands. */
    static Displayable build(TaskScreen s) {
        switch (s.kind) {
            case TaskScreen.LIST: {
                List l = new List(s.title, List.IMPLICIT, s.lines, null);
                if (s.selected >= 0 && s.selected < s.lines.length) {
                    l.setSelectedIndex(s.selected, true);
                }
                return l;
            }
            case TaskScreen.ALERT: {
                Alert a = new Alert(s.title, joined(s.lines), null, s.alertType);
                a.setTimeout(Alert.FOREVER);
                return a;
            }
            case TaskScreen.CHOICE: {
                Form f = new Form(s.title);
                ChoiceGroup g = new ChoiceGroup(s.label, Choice.EXCLUSIVE, s.lines, null);
                if (s.selected >= 0 && s.selected < s.lines.length) {
                    g.setSelectedIndex(s.selected, true);
                }
                f.append(g);
                f.setItemStateListener(new Selection(s));
                return f;
            }
            default: {
                Form f = new Form(s.title);
                for (int i = 0; i < s.lines.length; i++) {
                    f.append(new StringItem(null, s.lines[i]));
                }
                return f;
            }
        }
    }

    /** The lines as one text, a line break between them. */
    private static String joined(String[] lines) {
        StringBuffer b = new StringBuffer();
        for (int i = 0; i < lines.length; i++) {
            if (i > 0) {
                b.append('\n');
            }
            b.append(lines[i]);
        }
        return b.toString();
    }

    /** The selected element of the screen's list or choice group, or -1. */
    static int selectionOf(Displayable d) {
        if (d instanceof List) {
            return ((List) d).getSelectedIndex();
        }
        if (d instanceof Form) {
            Form f = (Form) d;
            for (int i = 0; i < f.size(); i++) {
                if (f.get(i) instanceof ChoiceGroup) {
                    return ((ChoiceGroup) f.get(i)).getSelectedIndex();
                }
            }
        }
        return -1;
    }

    /** Hands the screen's commands to its listener, the user's selection recorded first. */
    static final class Forward implements CommandListener {
        private final TaskScreen screen;
        private final Displayable shown;

        Forward(TaskScreen screen, Displayable shown) {
            this.screen = screen;
            this.shown = shown;
        }

        public void commandAction(Command c, Displayable d) {
            if (screen.kind == TaskScreen.LIST || screen.kind == TaskScreen.CHOICE) {
                int i = selectionOf(shown);
                if (i >= 0) {
                    screen.selected = i;
                }
            }
            if (screen.listener != null) {
                screen.listener.commandAction(c, d);
            }
        }
    }

    /** Follows the choice the user moves to, as the question's itemStateChanged would. */
    static final class Selection implements ItemStateListener {
        private final TaskScreen screen;

        Selection(TaskScreen screen) {
            this.screen = screen;
        }

        public void itemStateChanged(Item item) {
            if (item instanceof ChoiceGroup) {
                int i = ((ChoiceGroup) item).getSelectedIndex();
                if (i >= 0) {
                    screen.selected = i;
                }
            }
        }
    }
}

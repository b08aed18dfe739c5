/*
 * A question to the user about a permission (or a push launch): first the question text with
 * Yes and No, then, after either, the answers of that side that the level offers as an
 * exclusive choice under the group's name; one offered answer is taken at once. The asking
 * thread waits for the answer on the question's monitor.
 */
package com.zelk.ams;

import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;

public final class PermissionQuestion implements CommandListener {
    /** Per answer row: the level bit that offers it. */
    static final int[] ROW_BITS = {0x100, 0x40, 0x10, 0x08, 0x20, 0x80};
    /** Per answer row: its mode. */
    static final byte[] ROW_MODES = {5, 4, 3, 2, 1, 0};
    /** Per answer row: its text. */
    static final int[] ROW_TEXTS = {132, 133, 135, 136, 134, 137};

    byte[] choiceLevels = new byte[6];
    int choiceCount;
    byte answer;
    String text;
    Object pushEntry;
    SelectorNode suiteEntry;
    final DomainPermissions permissions;
    final int group;
    int selectedIndex;
    Display display;
    PermissionQuestion parent;
    /** What the question shows now. */
    TaskScreen screen;
    boolean answered;
    long offeredMask;
    final short level;
    Command doneCommand;
    final Command yesCommand;
    final Command noCommand;
    final Command backCommand;
    /** The context of the MIDlet whose thread asked (null for a push question). */
    MIDletMap askerContext;
    /** The task manager's listener of the shown screens. */
    CommandListener listener;

    /** A question of the scheduler about group at level. */
    public PermissionQuestion(short level, String text, DomainPermissions permissions, int group) {
        answered = false;
        this.level = level;
        this.text = text;
        this.permissions = permissions;
        this.group = group;
        offeredMask = -1L;
        answer = -1;
        yesCommand = AmsText.command(13, 13, Command.OK, 1);
        noCommand = AmsText.command(14, 14, Command.CANCEL, 1);
        backCommand = AmsText.command(5, 5, Command.CANCEL, 1);
    }

    /** The modes offered after Yes (true) or No, in row order. */
    public static byte[] offered(short level, boolean yes) {
        int n = 0;
        byte[] tmp = new byte[3];
        for (int row = yes ? 0 : 3; row < (yes ? 3 : 6); row++) {
            if ((level & ROW_BITS[row]) != 0) {
                tmp[n++] = ROW_MODES[row];
            }
        }
        byte[] out = new byte[n];
        System.arraycopy(tmp, 0, out, 0, n);
        return out;
    }

    /** Shows the question on display with the task manager's done command. */
    public void show(Display d, Command done, CommandListener l) {
        if (display == null) {
            doneCommand = done;
            display = d;
            listener = l;
            showText();
        } else if (parent == null && screen != null) {
            ScreenPresenter.get().show(display, screen);
        }
    }

    /** The question text with Yes and No. */
    private void showText() {
        present(new TaskScreen(TaskScreen.FORM, AmsText.get(147), new String[] {text},
                new Command[] {yesCommand, noCommand}, listener));
    }

    private void present(TaskScreen s) {
        screen = s;
        if (display != null) {
            ScreenPresenter.get().show(display, s);
        }
    }

    /** The answer steps. */
    public void commandAction(Command c, Displayable d) {
        if (c == yesCommand || c == noCommand) {
            byte[] modes = offered(level, c == yesCommand);
            choiceCount = modes.length;
            System.arraycopy(modes, 0, choiceLevels, 0, modes.length);
            if (modes.length == 0) {
                return;
            }
            if (modes.length == 1) {
                answer = modes[0];
                selectedIndex = 0;
                answered = true;
                return;
            }
            String[] labels = new String[modes.length];
            int proposed = level & PermissionTable.LEVEL_MODE_MASK;
            selectedIndex = 0;
            for (int i = 0; i < modes.length; i++) {
                labels[i] = AmsText.get(ROW_TEXTS[5 - modes[i]]);
                if (modes[i] == proposed) {
                    selectedIndex = i;
                }
            }
            TaskScreen s = new TaskScreen(TaskScreen.CHOICE, AmsText.get(147), labels,
                    new Command[] {doneCommand, backCommand}, listener);
            s.label = PermissionTable.groupText(group);
            s.selected = selectedIndex;
            present(s);
        } else if (c == backCommand) {
            showText();
        } else if (c == doneCommand && screen != null && screen.kind == TaskScreen.CHOICE) {
            selectedIndex = screen.selected;
            if (selectedIndex >= 0 && selectedIndex < choiceCount) {
                answer = choiceLevels[selectedIndex];
                answered = true;
            }
        }
    }

    /** Waits until the question is answered or dismissed; the mode. */
    public synchronized int waitForAnswer() {
        while (answer == -1) {
            try {
                wait();
            } catch (InterruptedException e) {
                // wait again
            }
        }
        return answer;
    }

    /** Records the selected answer and wakes the waiters; the mode. */
    public synchronized int finish() {
        if (choiceCount > 0 && selectedIndex >= 0 && selectedIndex < choiceCount) {
            answer = choiceLevels[selectedIndex];
        }
        notifyAll();
        return answer;
    }

    /** Denies for the session and wakes the waiters. */
    public synchronized void dismiss() {
        answer = 1;
        notifyAll();
    }

    /** The screen shown (tests). */
    public TaskScreen getScreen() {
        return screen;
    }

}

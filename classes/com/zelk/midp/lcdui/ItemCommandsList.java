/*
 * A List whose elements each carry their own commands: while an element has the focus its
 * commands join the List's own, after them, and the native menu is rebuilt once per move.
 * Every element has an entry, null when it has no commands of its own.
 */
package com.zelk.midp.lcdui;

import com.zelk.system.ObjectList;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.LcduiAccess;
import javax.microedition.lcdui.List;

public class ItemCommandsList extends List implements ListFocusListener {
    Command[] focusedCommands;
    ObjectList elementCommands;

    public ItemCommandsList(String title, int listType) {
        super(title, listType);
        elementCommands = new ObjectList(10, 0);
        LcduiAccess.setListFocusListener(this, this);
    }

    /** The initial elements get a null entry each, so that entries follow elements. */
    public ItemCommandsList(String title, int listType, String[] elements, Image[] images) {
        super(title, listType, elements, images);
        elementCommands = new ObjectList(Math.max(elements.length, 1), 0);
        for (int i = 0; i < elements.length; i++) {
            elementCommands.addElement(null);
        }
        LcduiAccess.setListFocusListener(this, this);
    }

    public int append(String s, Image img) {
        return append(s, img, null);
    }

    public void insert(int i, String s, Image img) {
        insert(i, s, img, null);
    }

    public void delete(int i) {
        synchronized (LcduiAccess.getLcduiLock()) {
            super.delete(i);
            elementCommands.removeElementAt(i);
        }
    }

    public void deleteAll() {
        synchronized (LcduiAccess.getLcduiLock()) {
            super.deleteAll();
            elementCommands.removeAllElements();
        }
    }

    /** Appends an element with its commands (null for none); returns its index. */
    public int append(String s, Image img, Command[] cs) {
        synchronized (LcduiAccess.getLcduiLock()) {
            int i = super.append(s, img);
            elementCommands.addElement(cs);
            return i;
        }
    }

    /** Inserts an element with its commands (null for none) at i. */
    public void insert(int i, String s, Image img, Command[] cs) {
        synchronized (LcduiAccess.getLcduiLock()) {
            super.insert(i, s, img);
            elementCommands.insertElementAt(cs, i);
        }
    }

    /** The focused element's commands replace the previous element's. */
    public void focusChanged(int index, List list) {
        Command[] cs = null;
        synchronized (LcduiAccess.getLcduiLock()) {
            if (index >= 0 && index < elementCommands.size()) {
                cs = (Command[]) elementCommands.elementAt(index);
            }
            if (cs == focusedCommands) {
                return;
            }
            boolean changed = false;
            if (focusedCommands != null) {
                changed = LcduiAccess.removeCommands(this, focusedCommands);
            }
            if (cs != null) {
                changed = LcduiAccess.addCommands(this, cs) || changed;
            }
            focusedCommands = cs;
            if (changed) {
                LcduiAccess.notifyCommandsChanged(this);
            }
        }
    }
}

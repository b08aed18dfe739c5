/*
 * The base of everything a Form holds: label, layout directives, locked preferred size,
 * commands, default command and item command listener, plus the owning Form, the alignment
 * in effect and the native id slot. Changes are stored and, while the item's Form is shown,
 * passed on at once to the peer of its kind under the LCDUI lock. The native form reads the
 * fields in place, so their order is part of its layout.
 */
package javax.microedition.lcdui;

import com.zelk.ams.UncaughtExceptionListeners;
import com.zelk.midp.lcdui.ItemPeer;
import com.zelk.system.ObjectList;

public abstract class Item {
    public static final int LAYOUT_DEFAULT = 0;
    public static final int LAYOUT_LEFT = 1;
    public static final int LAYOUT_RIGHT = 2;
    public static final int LAYOUT_CENTER = 3;
    public static final int LAYOUT_TOP = 0x10;
    public static final int LAYOUT_BOTTOM = 0x20;
    public static final int LAYOUT_VCENTER = 0x30;
    public static final int LAYOUT_NEWLINE_BEFORE = 0x100;
    public static final int LAYOUT_NEWLINE_AFTER = 0x200;
    public static final int LAYOUT_SHRINK = 0x400;
    public static final int LAYOUT_EXPAND = 0x800;
    public static final int LAYOUT_VSHRINK = 0x1000;
    public static final int LAYOUT_VEXPAND = 0x2000;
    public static final int LAYOUT_2 = 0x4000;
    public static final int PLAIN = 0;
    public static final int HYPERLINK = 1;
    public static final int BUTTON = 2;

    /** Every layout bit MIDP 2.0 defines. */
    static final int LAYOUT_MASK = 0x7F33;

    final ObjectList commands;
    Command defaultCommand;
    ItemCommandListener itemCommandListener;
    String label;
    int layout;
    int effectiveAlignment;
    int preferredWidthValue;
    int preferredHeightValue;
    Form parent;
    Object data;

    /** An item without label. */
    Item() {
        commands = new ObjectList(10, 0);
        preferredWidthValue = -1;
        preferredHeightValue = -1;
    }

    /** An item with a label. */
    Item(String label) {
        this();
        this.label = label;
    }

    public void setLabel(String label) {
        synchronized (Display.lcduiLock) {
            this.label = label;
            ItemPeer p = getItemListener();
            if (p != null) {
                p.setLabel(this, label);
            }
        }
    }

    public String getLabel() {
        return label;
    }

    public int getLayout() {
        return layout;
    }

    public void setLayout(int layout) {
        if ((layout & LAYOUT_MASK) != layout) {
            throw new IllegalArgumentException();
        }
        synchronized (Display.lcduiLock) {
            if (layout == this.layout) {
                return;
            }
            int oldCurrent = getCurrentLayout();
            boolean hadAlignment = hasExplicitAlignment();
            this.layout = layout;
            if (parent == null) {
                effectiveAlignment = 0;
            } else {
                parent.updateItemAlignments(this, oldCurrent, hadAlignment || hasExplicitAlignment());
            }
        }
    }

    /** The directives with the alignment in effect: what the peer shows. */
    int getCurrentLayout() {
        return layout | effectiveAlignment;
    }

    boolean hasExplicitAlignment() {
        return (layout & 3) != 0;
    }

    int getExplicitAlignment() {
        return layout & 3;
    }

    public void setPreferredSize(int width, int height) {
        if (width < -1 || height < -1) {
            throw new IllegalArgumentException();
        }
        if (isInsideAlert()) {
            throw new IllegalStateException();
        }
        synchronized (Display.lcduiLock) {
            setPreferredSizeImpl(width, height);
        }
    }

    /** Stores the locked size and tells the peer; the caller holds the lock. */
    void setPreferredSizeImpl(int width, int height) {
        preferredWidthValue = width;
        preferredHeightValue = height;
        ItemPeer p = getItemListener();
        if (p != null) {
            p.setPreferredSize(this, width, height);
        }
    }

    public int getPreferredWidth() {
        synchronized (Display.lcduiLock) {
            if (preferredWidthValue == -1) {
                return Display.getBridge().getItemPreferredWidth(this);
            }
            return Math.max(preferredWidthValue, Display.getBridge().getItemMinimumWidth(this));
        }
    }

    public int getPreferredHeight() {
        synchronized (Display.lcduiLock) {
            if (preferredHeightValue == -1) {
                return Display.getBridge().getItemPreferredHeight(this);
            }
            return Math.max(preferredHeightValue, Display.getBridge().getItemMinimumHeight(this));
        }
    }

    int getPreferredWidthValue() {
        return preferredWidthValue;
    }

    int getPreferredHeightValue() {
        return preferredHeightValue;
    }

    public int getMinimumWidth() {
        synchronized (Display.lcduiLock) {
            return Display.getBridge().getItemMinimumWidth(this);
        }
    }

    public int getMinimumHeight() {
        synchronized (Display.lcduiLock) {
            return Display.getBridge().getItemMinimumHeight(this);
        }
    }

    public void addCommand(Command cmd) {
        if (cmd == null) {
            throw new NullPointerException();
        }
        synchronized (Display.lcduiLock) {
            if (commands.contains(cmd)) {
                return;
            }
            commands.addElement(cmd);
            ItemPeer p = getItemListener();
            if (p != null) {
                p.addCommand(this, cmd);
            }
        }
    }

    public void removeCommand(Command cmd) {
        if (cmd == null) {
            return;
        }
        synchronized (Display.lcduiLock) {
            if (!commands.removeElement(cmd)) {
                return;
            }
            ItemPeer p = getItemListener();
            if (p != null) {
                p.removeCommand(this, cmd);
            }
        }
    }

    /** Command i; ArrayIndexOutOfBoundsException outside the list. */
    Command getCommand(int index) {
        if (index < 0 || index >= commands.size()) {
            throw new ArrayIndexOutOfBoundsException();
        }
        return (Command) commands.elementAt(index);
    }

    final int getCommandCount() {
        return commands.size();
    }

    public void setDefaultCommand(Command cmd) {
        synchronized (Display.lcduiLock) {
            defaultCommand = cmd;
            if (cmd != null && !commands.contains(cmd)) {
                addCommand(cmd);
            }
            ItemPeer p = getItemListener();
            if (p != null) {
                p.setDefaultCommand(this, cmd);
            }
        }
    }

    Command getDefaultCommand() {
        return defaultCommand;
    }

    public void setItemCommandListener(ItemCommandListener l) {
        synchronized (Display.lcduiLock) {
            itemCommandListener = l;
            ItemPeer p = getItemListener();
            if (p != null) {
                p.setItemCommandListener(this, l);
            }
        }
    }

    ItemCommandListener getItemCommandListener() {
        return itemCommandListener;
    }

    public void notifyStateChanged() {
        Form f = parent;
        if (f == null && !isInsideAlert()) {
            throw new IllegalStateException();
        }
        synchronized (Display.lcduiLock) {
            // An Alert's indicator has no Form and an Alert has no item state listener.
            if (parent != null) {
                parent.scheduleItemStateChanged(this);
            }
        }
    }

    /** Throws IllegalStateException when the item is owned already. */
    void checkSetParent(Form form) {
        if (parent != null || isInsideAlert()) {
            throw new IllegalStateException();
        }
    }

    void setParent(Form form) {
        parent = form;
    }

    Form getParent() {
        return parent;
    }

    boolean isInsideAlert() {
        return false;
    }

    /**
     * Takes in a value the user changed in the native control and the control has not handed
     * over yet, as the control's commit would, because the control is about to go (its screen
     * leaves the display); true when the value changed. Items without such a value keep the
     * base: false. The caller holds the lock.
     */
    boolean commitUnread() {
        return false;
    }

    /**
     * Schedules the Form's listener call for a change the user made. An item that left its
     * Form meanwhile (a late native event) keeps the value and tells nobody.
     */
    void fireItemStateChanged() {
        Form f = parent;
        if (f != null) {
            f.scheduleItemStateChanged(this);
        }
    }

    /** Delivers a chosen item command to the listener, reporting what it throws. */
    void fireCommandAction(Command cmd) {
        ItemCommandListener l = itemCommandListener;
        if (l == null) {
            return;
        }
        try {
            l.commandAction(cmd, this);
        } catch (Throwable t) {
            UncaughtExceptionListeners.reportUiException(t, l);
        }
    }

    /** The peer of this item's kind while its Form is shown, else null. */
    ItemPeer getItemListener() {
        return null;
    }

    void setData(Object o) {
        data = o;
    }

    Object getData() {
        return data;
    }

    /** The appearance shown for a requested mode, given whether the item has commands. */
    final int effectiveAppearanceMode(int mode) {
        if (mode == PLAIN && commands.size() > 0) {
            return HYPERLINK;
        }
        if ((mode == HYPERLINK || mode == BUTTON) && commands.size() == 0) {
            return PLAIN;
        }
        return mode;
    }
}

/*
 * The base of everything a Display shows: commands, command listener, title, ticker and the
 * shown state. Every change takes the LCDUI lock and, while the Displayable is shown, tells
 * its peer under the lock; a size change that arrives while it is hidden waits for show().
 */
package javax.microedition.lcdui;

import com.zelk.ams.UncaughtExceptionListeners;
import com.zelk.midp.lcdui.DisplayablePeer;
import com.zelk.system.ObjectList;

public abstract class Displayable {
    Display shownOn;
    ObjectList commands;
    CommandListener commandListener;
    Ticker ticker;
    String title;
    Object data;
    boolean sizeChangePending;
    int pendingWidth;
    int pendingHeight;
    /** Set while the peer's shown step runs under the lock: its size change waits for show(). */
    boolean deferSizeChange;

    /** Only the package's screens and Canvas derive from it. */
    Displayable() {
        init(null);
    }

    /** The construction step every subclass runs. */
    void init(String t) {
        commands = new ObjectList(10, 0);
        title = t;
    }

    public void addCommand(Command cmd) {
        if (cmd == null) {
            throw new NullPointerException();
        }
        synchronized (Display.lcduiLock) {
            addCommandImpl(cmd);
        }
    }

    /** Appends cmd unless present and tells the peer; the caller holds the lock. */
    void addCommandImpl(Command cmd) {
        if (commands.contains(cmd)) {
            return;
        }
        commands.addElement(cmd);
        DisplayablePeer p = getDisplayableListener();
        if (p != null) {
            p.addCommand(this, cmd);
        }
    }

    public void removeCommand(Command cmd) {
        synchronized (Display.lcduiLock) {
            removeCommandImpl(cmd);
        }
    }

    /** Removes cmd when present and tells the peer; the caller holds the lock. */
    void removeCommandImpl(Command cmd) {
        if (cmd == null || !commands.removeElement(cmd)) {
            return;
        }
        DisplayablePeer p = getDisplayableListener();
        if (p != null) {
            p.removeCommand(this, cmd);
        }
    }

    /** Appends each command not yet present, without a peer call; whether one was added. */
    boolean addCommands(Command[] cs) {
        synchronized (Display.lcduiLock) {
            boolean added = false;
            for (int i = 0; i < cs.length; i++) {
                if (cs[i] == null) {
                    throw new NullPointerException();
                }
                if (!commands.contains(cs[i])) {
                    commands.addElement(cs[i]);
                    added = true;
                }
            }
            return added;
        }
    }

    /** Removes each command present, without a peer call; whether one was removed. */
    boolean removeCommands(Command[] cs) {
        synchronized (Display.lcduiLock) {
            boolean removed = false;
            for (int i = 0; i < cs.length; i++) {
                removed |= commands.removeElement(cs[i]);
            }
            return removed;
        }
    }

    /** Has the native menu rebuilt from the command list. */
    void notifyCommandsChanged() {
        synchronized (Display.lcduiLock) {
            DisplayablePeer p = getDisplayableListener();
            if (p != null) {
                p.setCommands(this);
            }
        }
    }

    int getCommandCount() {
        return commands.size();
    }

    Command getCommand(int i) {
        return (Command) commands.elementAt(i);
    }

    public void setCommandListener(CommandListener l) {
        synchronized (Display.lcduiLock) {
            setCommandListenerImpl(l);
        }
    }

    /** Stores the listener and tells the peer; the caller holds the lock. */
    void setCommandListenerImpl(CommandListener l) {
        commandListener = l;
        DisplayablePeer p = getDisplayableListener();
        if (p != null) {
            p.setCommandListener(this, l);
        }
    }

    public boolean isShown() {
        synchronized (Display.lcduiLock) {
            return shownOn != null;
        }
    }

    /** Shown on d (null: hidden); the caller holds the lock. */
    void setShown(Display d, Object focus) {
        if (d == null) {
            DisplayablePeer p = getDisplayableListener();
            if (p != null) {
                p.hidden(null, this);
            }
        }
        shownOn = d;
        if (d != null) {
            DisplayablePeer p = getDisplayableListener();
            if (p != null) {
                deferSizeChange = true;
                try {
                    p.shown(d, this, focus);
                } finally {
                    deferSizeChange = false;
                }
            }
        }
    }

    /** Became visible: delivers a size change that arrived while hidden. Called without the lock. */
    void show() {
        if (sizeChangePending) {
            sizeChangePending = false;
            callSizeChanged(pendingWidth, pendingHeight);
        }
    }

    /** Became invisible. Called without the lock. */
    void hide() {
    }

    /**
     * The screen's native controls are about to go (it leaves the display, or the run ends):
     * what the user changed in them and they have not handed over yet is taken in, as their
     * commit would take it, with the listeners' calls on d's event thread. Screens without
     * such values keep the base. The caller holds the lock, while the bridge is still the peer.
     */
    void commitUnread(Display d) {
    }

    public int getWidth() {
        synchronized (Display.lcduiLock) {
            return Display.getBridge().getDisplayableWidth(this);
        }
    }

    public int getHeight() {
        synchronized (Display.lcduiLock) {
            return Display.getBridge().getDisplayableHeight(this);
        }
    }

    public void setTicker(Ticker t) {
        synchronized (Display.lcduiLock) {
            ticker = t;
            DisplayablePeer p = getDisplayableListener();
            if (p != null) {
                p.setTicker(this, t, t == null ? null : t.getString());
            }
        }
    }

    public Ticker getTicker() {
        return ticker;
    }

    public void setTitle(String s) {
        synchronized (Display.lcduiLock) {
            title = s;
            DisplayablePeer p = getDisplayableListener();
            if (p != null) {
                p.setTitle(this, s);
            }
        }
    }

    public String getTitle() {
        return title;
    }

    protected void sizeChanged(int w, int h) {
    }

    /** Calls the listener's commandAction, reporting what it throws. Runs on the event thread. */
    void fireCommandAction(Command cmd) {
        CommandListener l = commandListener;
        if (l == null) {
            return;
        }
        try {
            l.commandAction(cmd, this);
        } catch (Throwable t) {
            UncaughtExceptionListeners.reportUiException(t, l);
        }
    }

    /** The peer while shown, else null. */
    abstract DisplayablePeer getDisplayableListener();

    /** The bridge's native id, or null. */
    void setData(Object o) {
        data = o;
    }

    /** A native size: delivered now when shown, else kept for show(). */
    void fireSizeChanged(int w, int h) {
        if (shownOn != null && !deferSizeChange) {
            callSizeChanged(w, h);
        } else {
            pendingWidth = w;
            pendingHeight = h;
            sizeChangePending = true;
        }
    }

    /** sizeChanged under a catch; what it throws is reported. */
    void callSizeChanged(int w, int h) {
        try {
            sizeChanged(w, h);
        } catch (Throwable t) {
            UncaughtExceptionListeners.reportUiException(t, this);
        }
    }
}

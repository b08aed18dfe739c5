/*
 * The alert screen: a text, an optional image and indicator gauge and a type, shown for a
 * time or until the user dismisses it. The timeout is a task of the Display's event thread
 * that counts from each show and dismisses the alert through its first command; an alert
 * with two or more commands, or whose content scrolls, stays until dismissed.
 */
package javax.microedition.lcdui;

import com.zelk.midp.lcdui.AlertPeer;
import com.zelk.midp.lcdui.DisplayablePeer;
import com.zelk.midp.lcdui.GaugePeer;
import com.zelk.midp.lcdui.UiTimerHandle;

public class Alert extends Screen {
    public static final int FOREVER = -2;
    public static final Command DISMISS_COMMAND = new Command("", Command.OK, 0);

    String text;
    Image image;
    Image displayImage;
    AlertType type;
    int timeout;
    boolean contentScrolls;
    Gauge indicator;
    Display nextDisplay;
    Displayable nextScreen;
    UiTimerHandle timerTask;
    final CommandListener dismissListener;
    AlertPeer alertListener;
    GaugePeer gaugeListener;

    public Alert(String title) {
        this(title, null, null, null);
    }

    public Alert(String title, String alertText, Image alertImage, AlertType alertType) {
        init(title);
        text = alertText;
        image = alertImage;
        displayImage = ChoiceModel.snapshot(alertImage);
        type = alertType;
        timeout = getDefaultTimeout();
        synchronized (Display.lcduiLock) {
            addCommandImpl(DISMISS_COMMAND);
            dismissListener = new AlertDismissListener(this);
            setCommandListenerImpl(dismissListener);
        }
    }

    public int getDefaultTimeout() {
        synchronized (Display.lcduiLock) {
            return Display.getBridge().getAlertDefaultTimeout(this);
        }
    }

    public int getTimeout() {
        return timeout;
    }

    public void setTimeout(int time) {
        if (time <= 0 && time != FOREVER) {
            throw new IllegalArgumentException();
        }
        synchronized (Display.lcduiLock) {
            if (commands.size() >= 2 || contentScrolls) {
                return;
            }
            applyTimeout(time);
        }
    }

    public AlertType getType() {
        return type;
    }

    public void setType(AlertType type) {
        synchronized (Display.lcduiLock) {
            this.type = type;
            AlertPeer p = alertListener;
            if (p != null) {
                p.setType(this, type);
            }
        }
    }

    public String getString() {
        return text;
    }

    public void setString(String str) {
        synchronized (Display.lcduiLock) {
            text = str;
            AlertPeer p = alertListener;
            if (p != null) {
                p.setString(this, str);
            }
        }
    }

    public Image getImage() {
        return image;
    }

    public void setImage(Image img) {
        synchronized (Display.lcduiLock) {
            setImageImpl(img);
        }
    }

    /** Stores img and its display copy unless that copy is the one shown already. */
    void setImageImpl(Image img) {
        Image shown = ChoiceModel.snapshot(img);
        if (shown == displayImage) {
            return;
        }
        image = img;
        displayImage = shown;
        AlertPeer p = alertListener;
        if (p != null) {
            p.setImage(this, shown);
        }
    }

    public Gauge getIndicator() {
        return indicator;
    }

    public void setIndicator(Gauge indicator) {
        synchronized (Display.lcduiLock) {
            Gauge old = this.indicator;
            if (indicator == old) {
                return;
            }
            if (indicator != null && !isFitIndicator(indicator)) {
                throw new IllegalArgumentException();
            }
            AlertPeer p = alertListener;
            if (p != null) {
                p.setIndicator(this, old, indicator);
            }
            if (old != null) {
                old.setAlert(null);
            }
            if (indicator != null) {
                indicator.setAlert(this);
            }
            this.indicator = indicator;
            p = alertListener;
            if (p != null) {
                p.indicatorChanged(this, old, indicator);
            }
        }
    }

    /** Whether g may serve as an indicator: a plain, free, non-interactive gauge. */
    private static boolean isFitIndicator(Gauge g) {
        return !g.interactive && g.label == null && g.layout == Item.LAYOUT_DEFAULT && g.parent == null
            && g.getCommandCount() == 0 && g.itemCommandListener == null && g.getPreferredWidthValue() == -1
            && g.getPreferredHeightValue() == -1 && g.alert == null;
    }

    public void addCommand(Command cmd) {
        if (cmd == DISMISS_COMMAND) {
            return;
        }
        if (cmd == null) {
            throw new NullPointerException();
        }
        synchronized (Display.lcduiLock) {
            removeCommandImpl(DISMISS_COMMAND);
            addCommandImpl(cmd);
            if (commands.size() >= 2) {
                applyTimeout(FOREVER);
            }
        }
    }

    public void removeCommand(Command cmd) {
        if (cmd == DISMISS_COMMAND) {
            return;
        }
        synchronized (Display.lcduiLock) {
            removeCommandImpl(cmd);
            if (commands.size() == 0) {
                addCommandImpl(DISMISS_COMMAND);
            }
        }
    }

    public void setCommandListener(CommandListener l) {
        synchronized (Display.lcduiLock) {
            setCommandListenerImpl(l != null ? l : dismissListener);
        }
    }

    /** Where the default listener goes on dismissal; Display.setCurrent records it. */
    void setNextScreen(Display display, Displayable next) {
        nextDisplay = display;
        nextScreen = next;
    }

    Displayable getNextScreen() {
        return nextScreen;
    }

    /** The default listener's step: the recorded Display shows the recorded screen. */
    void showNextScreen() {
        Display d = nextDisplay;
        if (d != null) {
            d.forceCurrent(nextScreen);
        }
    }

    /** The native window has to scroll the content: the alert stays until dismissed. */
    void setContentScrolls() {
        synchronized (Display.lcduiLock) {
            if (contentScrolls) {
                return;
            }
            contentScrolls = true;
            applyTimeout(FOREVER);
        }
    }

    /** A new timeout: the pending task is replaced; the caller holds the lock. */
    private void applyTimeout(int time) {
        if (time == timeout) {
            return;
        }
        timeout = time;
        cancelAlertTimer();
        if (time != FOREVER) {
            startAlertTimer();
        }
        AlertPeer p = alertListener;
        if (p != null) {
            p.setTimeout(this, time);
        }
    }

    /** Schedules the timeout on the event thread of the Display showing the alert. */
    void startAlertTimer() {
        Display d = shownOn;
        if (timeout == FOREVER || d == null) {
            return;
        }
        timerTask = d.eventLoop.scheduleTask(new AlertTimeoutTask(this), timeout, false);
    }

    void cancelAlertTimer() {
        UiTimerHandle t = timerTask;
        if (t != null) {
            timerTask = null;
            t.cancel();
        }
    }

    void setAlertListener(AlertPeer p) {
        synchronized (Display.lcduiLock) {
            alertListener = p;
        }
    }

    GaugePeer getGaugeListener() {
        return gaugeListener;
    }

    void setGaugeListener(GaugePeer p) {
        synchronized (Display.lcduiLock) {
            gaugeListener = p;
        }
    }

    /** The timeout counts from each show; hiding cancels it. */
    void setShown(Display d, Object focus) {
        if (d == null) {
            cancelAlertTimer();
        }
        super.setShown(d, focus);
        if (d != null) {
            startAlertTimer();
        }
    }

    /** A command chosen by the user dismisses the alert. */
    void fireCommandAction(Command c) {
        synchronized (Display.lcduiLock) {
            cancelAlertTimer();
        }
        super.fireCommandAction(c);
        synchronized (Display.lcduiLock) {
            AlertPeer p = alertListener;
            if (p != null) {
                p.dismissed(this, false);
            }
        }
    }

    /** The timeout task: the first command goes to the listener, then the peer is told. */
    void dismissByTimeout() {
        Command c;
        synchronized (Display.lcduiLock) {
            timerTask = null;
            c = (Command) commands.elementAt(0);
        }
        super.fireCommandAction(c);
        synchronized (Display.lcduiLock) {
            AlertPeer p = alertListener;
            if (p != null) {
                p.dismissed(this, true);
            }
        }
    }

    DisplayablePeer getDisplayableListener() {
        return alertListener;
    }
}

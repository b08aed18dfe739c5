/*
 * The Display of a MIDlet: what it shows and what the screen can do. setCurrent records the
 * Displayable as pending and posts the switch to the Display's event thread, which performs
 * it with the bridge and then runs the serial calls. The class also holds the LCDUI lock,
 * which every change of LCDUI state and every call into a peer takes. Peers are called under
 * the lock; application callbacks (show and hide notices, size changes, serial calls) run
 * after it is released, so an application thread that holds the paint lock and waits for the
 * LCDUI lock never meets an event thread that holds the LCDUI lock inside a callback.
 */
package javax.microedition.lcdui;

import com.zelk.ams.MIDletMap;
import com.zelk.ams.UncaughtExceptionListeners;
import com.zelk.midp.lcdui.DisplayDevice;
import com.zelk.midp.lcdui.DisplayPeer;
import com.zelk.midp.lcdui.FeedbackControl;
import com.zelk.midp.lcdui.LcduiHooks;
import com.zelk.midp.lcdui.NativeUi;
import com.zelk.midp.lcdui.NativeUiBridge;
import com.zelk.midp.lcdui.NetworkIndicatorHook;
import com.zelk.midp.lcdui.NetworkIndicatorTarget;
import com.zelk.midp.lcdui.SchedulerHook;
import com.zelk.midp.lcdui.ScreenInfo;
import com.zelk.midp.lcdui.UiEventLoop;
import javax.microedition.midlet.MIDlet;

public class Display {
    public static final int LIST_ELEMENT = 1;
    public static final int CHOICE_GROUP_ELEMENT = 2;
    public static final int ALERT = 3;
    public static final int COLOR_BACKGROUND = 0;
    public static final int COLOR_FOREGROUND = 1;
    public static final int COLOR_HIGHLIGHTED_BACKGROUND = 2;
    public static final int COLOR_HIGHLIGHTED_FOREGROUND = 3;
    public static final int COLOR_BORDER = 4;
    public static final int COLOR_HIGHLIGHTED_BORDER = 5;

    static final Object lcduiLock = new Object();
    static Display foregroundDisplay;
    static Display taskDisplay;

    NativeUiBridge lookAndFeel;
    boolean starting;
    UiEventLoop eventLoop;
    MIDletMap midletMap;
    ScreenInfo screenInfo;
    NativeUiBridge bridge;
    DisplayPeer displayPeer;
    Displayable current;
    Displayable pending;
    Object pendingFocus;
    boolean hasPending;
    boolean obscured;
    Runnable[] serialQueue;
    int serialCount;
    Runnable[] serialBatch;
    int serialBatchCount;
    NetworkIndicatorTarget indicatorTarget;
    DisplaySwitchRunnable switchRunnable;

    /** A Display over bridge b, in the calling thread's MIDlet context. */
    Display(NativeUiBridge b) {
        starting = false;
        serialQueue = new Runnable[32];
        serialBatch = new Runnable[32];
        indicatorTarget = new NetworkIndicatorTarget(this);
        switchRunnable = new DisplaySwitchRunnable(this);
        midletMap = MIDletMap.currentMidletMap();
        setLookAndFeel(b);
    }

    /** Makes the Display of a MIDlet being started, with its bridge and event thread. */
    static Display initDisplay(String className, Object context) {
        synchronized (lcduiLock) {
            Display d = new Display(NativeUiBridge.create());
            taskDisplay = d;
            d.starting = true;
            return d;
        }
    }

    /** Takes the bridge, once. */
    void setLookAndFeel(NativeUiBridge b) {
        if (b == null) {
            throw new NullPointerException();
        }
        if (lookAndFeel != null) {
            NativeUi.closeEventQueue();
            throw new IllegalStateException();
        }
        lookAndFeel = b;
        b.setDisplay(this);
        screenInfo = b;
        eventLoop = b.eventLoop();
        bridge = b;
        displayPeer = b;
    }

    public static Display getDisplay(MIDlet m) {
        if (m == null) {
            throw new NullPointerException();
        }
        if (taskDisplay == null) {
            throw new IllegalStateException();
        }
        synchronized (lcduiLock) {
            MIDletMap map = MIDletMap.currentMidletMap();
            if (map.display == null) {
                map.display = taskDisplay;
            }
            return map.display;
        }
    }

    /** The Display of the calling thread's MIDlet context, else the last made. */
    static Display getCurrentDisplay() {
        Display d = MIDletMap.currentMidletDisplay();
        return d != null ? d : taskDisplay;
    }

    static ScreenInfo getScreenInfo() {
        return getCurrentDisplay().screenInfo;
    }

    static NativeUiBridge getBridge() {
        return getCurrentDisplay().bridge;
    }

    static NativeUiBridge getLookAndFeel() {
        NativeUiBridge b = getCurrentDisplay().lookAndFeel;
        if (b == null) {
            throw new NullPointerException();
        }
        return b;
    }

    static Display getForegroundDisplay() {
        synchronized (lcduiLock) {
            return foregroundDisplay;
        }
    }

    /** true starts the event thread; false closes the Display, its thread and its bridge. */
    void control(boolean on) {
        if (on) {
            eventLoop.start();
            return;
        }
        NativeUiBridge b;
        synchronized (lcduiLock) {
            b = lookAndFeel;
            lookAndFeel = null;
        }
        if (b != null) {
            b.close();
        }
    }

    void setMIDletTrusted(boolean trusted) {
    }

    public Displayable getCurrent() {
        return starting ? pending : current;
    }

    public void setCurrent(Displayable d) {
        if (d == null) {
            requestMIDletBackground();
            return;
        }
        synchronized (lcduiLock) {
            Displayable ref = hasPending ? pending : current;
            if (d != ref) {
                if (d instanceof Alert) {
                    // The Alert returns to what was shown, or about to be, before it.
                    Displayable prev = ref;
                    if (prev instanceof Alert) {
                        prev = ((Alert) prev).getNextScreen();
                    }
                    ((Alert) d).setNextScreen(this, prev);
                }
                scheduleSetCurrent(d, null);
            }
        }
        requestMIDletForeground();
    }

    public void setCurrent(Alert alert, Displayable nextDisplayable) {
        if (alert == null || nextDisplayable == null) {
            throw new NullPointerException();
        }
        if (nextDisplayable instanceof Alert) {
            throw new IllegalArgumentException();
        }
        synchronized (lcduiLock) {
            alert.setNextScreen(this, nextDisplayable);
            scheduleSetCurrent(alert, null);
        }
        requestMIDletForeground();
    }

    public void setCurrentItem(Item item) {
        synchronized (lcduiLock) {
            Form owner = item.getParent();
            if (owner == null) {
                throw new IllegalStateException();
            }
            scheduleSetCurrent(owner, item);
        }
        requestMIDletForeground();
    }

    /** Switches to d without the checks and without a foreground request. */
    void forceCurrent(Displayable d) {
        synchronized (lcduiLock) {
            scheduleSetCurrent(d, null);
        }
    }

    /** Records the switch and posts it; the caller holds the lock. */
    void scheduleSetCurrent(Displayable d, Object focus) {
        pending = d;
        pendingFocus = focus;
        hasPending = true;
        eventLoop.post(switchRunnable);
    }

    void requestMIDletBackground() {
        SchedulerHook s = LcduiHooks.scheduler();
        if (s != null) {
            s.setDisplayHold(this, false);
        }
    }

    void requestMIDletForeground() {
        SchedulerHook s = LcduiHooks.scheduler();
        if (s != null) {
            s.setDisplayHold(this, true);
        }
    }

    /** Performs the pending switch, then runs the serial calls; on the event thread. */
    void handleEvents() {
        Displayable shownNow = null;
        Displayable hiddenNow = null;
        int batch = 0;
        synchronized (lcduiLock) {
            if (hasPending) {
                Displayable old = current;
                Displayable now = pending;
                boolean fg = this == foregroundDisplay;
                current = now;
                pending = null;
                Object focus = pendingFocus;
                pendingFocus = null;
                hasPending = false;
                if (fg && old != null && !obscured) {
                    old.setShown(null, null);
                }
                displayPeer.setCurrent(this, current);
                if (obscured) {
                    displayPeer.unobscured(this);
                }
                obscured = false;
                if (fg) {
                    if (now != null && now != old) {
                        now.setShown(this, focus);
                        shownNow = now;
                    }
                    if (old != null && old != now) {
                        hiddenNow = old;
                    }
                }
            }
            if (serialCount != 0) {
                Runnable[] t = serialQueue;
                serialQueue = serialBatch;
                serialBatch = t;
                serialBatchCount = serialCount;
                serialCount = 0;
            }
            batch = serialBatchCount;
        }
        if (shownNow != null) {
            shownNow.show();
        }
        if (hiddenNow != null) {
            hiddenNow.hide();
        }
        for (int i = 0; i < batch; i++) {
            Runnable r = serialBatch[i];
            serialBatch[i] = null;
            try {
                r.run();
            } catch (Throwable t) {
                UncaughtExceptionListeners.reportUiException(t, r);
            }
        }
        serialBatchCount = 0;
    }

    public void callSerially(Runnable r) {
        synchronized (lcduiLock) {
            if (!bridge.callSerially(r)) {
                requestCallSerially(r);
            }
        }
    }

    /** Queues r behind the serial calls already queued and wakes the event thread. */
    void requestCallSerially(Runnable r) {
        synchronized (lcduiLock) {
            if (serialCount == serialQueue.length) {
                Runnable[] bigger = new Runnable[serialQueue.length * 2];
                System.arraycopy(serialQueue, 0, bigger, 0, serialCount);
                serialQueue = bigger;
            }
            serialQueue[serialCount++] = r;
            eventLoop.post(switchRunnable);
        }
    }

    /** The scheduler's foreground switch. */
    static void switchForeground(Display old, Display now) {
        if (old != null) {
            old.moveToBackground();
        }
        if (now != null) {
            now.moveToForeground();
        }
    }

    /** Hides what is shown (callbacks in this Display's MIDlet context) and leaves the screen. */
    void moveToBackground() {
        Displayable cur = current;
        if (cur != null && !obscured) {
            MIDletMap saved = MIDletMap.currentMidletMap();
            MIDletMap.setCurrentMidletMap(midletMap);
            try {
                synchronized (lcduiLock) {
                    cur.setShown(null, null);
                }
                cur.hide();
            } finally {
                MIDletMap.setCurrentMidletMap(saved);
            }
        }
        synchronized (lcduiLock) {
            NetworkIndicatorHook.setTarget(null);
            displayPeer.background(this);
            if (foregroundDisplay == this) {
                foregroundDisplay = null;
            }
            obscured = true;
        }
    }

    /** Takes the screen and shows the current Displayable again. */
    void moveToForeground() {
        synchronized (lcduiLock) {
            foregroundDisplay = this;
            taskDisplay = this;
            obscured = false;
            displayPeer.foreground(this);
            NetworkIndicatorHook.setTarget(indicatorTarget);
        }
        Displayable cur = current;
        if (cur != null && !obscured) {
            MIDletMap saved = MIDletMap.currentMidletMap();
            MIDletMap.setCurrentMidletMap(midletMap);
            try {
                synchronized (lcduiLock) {
                    cur.setShown(this, null);
                }
                cur.show();
            } finally {
                MIDletMap.setCurrentMidletMap(saved);
            }
        }
    }

    /** A native window covers the Display (true) or uncovers it. */
    void setObscured(boolean on) {
        Displayable cur = current;
        if (cur != null) {
            if (on) {
                synchronized (lcduiLock) {
                    cur.setShown(null, null);
                }
                cur.hide();
            } else {
                synchronized (lcduiLock) {
                    cur.setShown(this, null);
                }
                cur.show();
            }
        }
        obscured = on;
    }

    public boolean isColor() {
        synchronized (lcduiLock) {
            return screenInfo.isColor(this);
        }
    }

    public int numColors() {
        synchronized (lcduiLock) {
            return screenInfo.numColors(this);
        }
    }

    public int numAlphaLevels() {
        synchronized (lcduiLock) {
            return screenInfo.numAlphaLevels(this);
        }
    }

    public int getColor(int colorSpecifier) {
        if (colorSpecifier < COLOR_BACKGROUND || colorSpecifier > COLOR_HIGHLIGHTED_BORDER) {
            throw new IllegalArgumentException();
        }
        synchronized (lcduiLock) {
            return bridge.getColor(this, colorSpecifier);
        }
    }

    public int getBorderStyle(boolean highlighted) {
        synchronized (lcduiLock) {
            return bridge.getBorderStyle(this, highlighted);
        }
    }

    public int getBestImageWidth(int imageType) {
        if (imageType < LIST_ELEMENT || imageType > ALERT) {
            throw new IllegalArgumentException();
        }
        synchronized (lcduiLock) {
            return bridge.getBestImageWidth(this, imageType);
        }
    }

    public int getBestImageHeight(int imageType) {
        if (imageType < LIST_ELEMENT || imageType > ALERT) {
            throw new IllegalArgumentException();
        }
        synchronized (lcduiLock) {
            return bridge.getBestImageHeight(this, imageType);
        }
    }

    public boolean flashBacklight(int duration) {
        if (duration < 0) {
            throw new IllegalArgumentException();
        }
        synchronized (lcduiLock) {
            FeedbackControl fc = lookAndFeel == null ? null : lookAndFeel.feedback();
            if (this != foregroundDisplay || fc == null || !fc.hasBacklight()) {
                return false;
            }
            if (duration == 0) {
                fc.stopFlash();
                return true;
            }
            return fc.flash(duration);
        }
    }

    public boolean vibrate(int duration) {
        if (duration < 0) {
            throw new IllegalArgumentException();
        }
        synchronized (lcduiLock) {
            FeedbackControl fc = lookAndFeel == null ? null : lookAndFeel.feedback();
            if (this != foregroundDisplay || fc == null || !fc.hasVibrator()) {
                return false;
            }
            if (duration == 0) {
                fc.stopVibrate();
                return true;
            }
            return fc.vibrate(duration);
        }
    }

    /**
     * Copies the cached screen image to the window again through this Display's own bridge (the
     * caller may run in another MIDlet's context); the region is not used.
     */
    void refresh(int x, int y, int width, int height) {
        bridge.flushDisplay();
    }

    /** The screen turned: the bridge shows the current Displayable again at the new size. */
    void requestScreenRotation() {
        synchronized (lcduiLock) {
            displayPeer.screenRotated(this);
        }
    }

    /** The full screen size after a rotation, for the deferred refresh. */
    static int fullWidth() {
        return DisplayDevice.screenFullWidth;
    }

    static int fullHeight() {
        return DisplayDevice.screenFullHeight;
    }
}

/*
 * The low-level screen: the application paints it and gets its keys and pointer events. The
 * Canvas records repaint requests (whole or a growing region) and the bridge's repaint runner
 * turns them into paints of the cached screen image on the event thread; serviceRepaints
 * paints on the caller's thread under the bridge's paint lock.
 */
package javax.microedition.lcdui;

import com.zelk.ams.UncaughtExceptionListeners;
import com.zelk.midp.lcdui.CanvasPeer;
import com.zelk.midp.lcdui.DisplayablePeer;
import com.zelk.midp.lcdui.NativeUiBridge;

public abstract class Canvas extends Displayable {
    public static final int UP = 1;
    public static final int DOWN = 6;
    public static final int LEFT = 2;
    public static final int RIGHT = 5;
    public static final int FIRE = 8;
    public static final int GAME_A = 9;
    public static final int GAME_B = 10;
    public static final int GAME_C = 11;
    public static final int GAME_D = 12;
    public static final int KEY_NUM0 = 48;
    public static final int KEY_NUM1 = 49;
    public static final int KEY_NUM2 = 50;
    public static final int KEY_NUM3 = 51;
    public static final int KEY_NUM4 = 52;
    public static final int KEY_NUM5 = 53;
    public static final int KEY_NUM6 = 54;
    public static final int KEY_NUM7 = 55;
    public static final int KEY_NUM8 = 56;
    public static final int KEY_NUM9 = 57;
    public static final int KEY_STAR = 42;
    public static final int KEY_POUND = 35;

    boolean fullScreen;
    boolean suppressKeyEvents;
    int keyStates;
    int repaintState;
    int repaintX;
    int repaintY;
    int repaintWidth;
    int repaintHeight;
    CanvasPeer canvasListener;
    Object graphicsLock;
    boolean painting;
    /** Game-action bits of keys pressed since the last getKeyStates, released or not. */
    int latchedKeys;

    protected Canvas() {
    }

    public int getGameAction(int keyCode) {
        checkKeyCode(keyCode);
        synchronized (Display.lcduiLock) {
            return bridge().canvasGetGameAction(this, keyCode);
        }
    }

    public String getKeyName(int keyCode) {
        checkKeyCode(keyCode);
        synchronized (Display.lcduiLock) {
            return bridge().getKeyName(this, keyCode);
        }
    }

    public int getKeyCode(int gameAction) {
        if (gameAction < UP || gameAction > GAME_D) {
            throw new IllegalArgumentException();
        }
        synchronized (Display.lcduiLock) {
            return bridge().canvasGetKeyCode(this, gameAction);
        }
    }

    public boolean hasPointerEvents() {
        synchronized (Display.lcduiLock) {
            return Display.getScreenInfo().hasPointerEvents(this);
        }
    }

    public boolean hasPointerMotionEvents() {
        synchronized (Display.lcduiLock) {
            return Display.getScreenInfo().hasPointerEvents(this);
        }
    }

    public boolean hasRepeatEvents() {
        synchronized (Display.lcduiLock) {
            return Display.getScreenInfo().hasRepeatEvents(this);
        }
    }

    public boolean isDoubleBuffered() {
        synchronized (Display.lcduiLock) {
            return Display.getScreenInfo().isDoubleBuffered(this);
        }
    }

    protected void hideNotify() {
    }

    protected void showNotify() {
    }

    protected void keyPressed(int keyCode) {
    }

    protected void keyReleased(int keyCode) {
    }

    protected void keyRepeated(int keyCode) {
    }

    protected void pointerDragged(int x, int y) {
    }

    protected void pointerPressed(int x, int y) {
    }

    protected void pointerReleased(int x, int y) {
    }

    protected abstract void paint(Graphics g);

    /**
     * One paint into g, clipped to (x, y, w, h) and to the pending region; the application
     * sees black, the default font and a solid stroke, and cannot widen the clip.
     */
    void firePaint(Graphics g, int x, int y, int w, int h) {
        int state;
        int rx;
        int ry;
        int rw;
        int rh;
        synchronized (Display.lcduiLock) {
            state = repaintState;
            rx = repaintX;
            ry = repaintY;
            rw = repaintWidth;
            rh = repaintHeight;
            repaintState = 0;
        }
        g.push_context();
        try {
            g.setColor(0);
            g.setFont(Font.getDefaultFont());
            g.setStrokeStyle(Graphics.SOLID);
            g.clipRect(x, y, w, h);
            g.setHardClip();
            if (state == 2) {
                g.clipRect(rx, ry, rw, rh);
            }
            painting = true;
            try {
                paint(g);
            } catch (NullPointerException e) {
                System.out.println("WARNING: Canvas.firePaint() NullPointerException");
            } catch (Throwable t) {
                UncaughtExceptionListeners.reportUiException(t, this);
            }
        } finally {
            painting = false;
            g.clearHardClip();
            g.pop_context();
        }
    }

    /** The bridge's paint lock, fetched on first use. */
    Object getGraphicsLock() {
        if (graphicsLock == null) {
            graphicsLock = bridge().paintLock();
        }
        return graphicsLock;
    }

    boolean isPainting() {
        return painting;
    }

    public void setFullScreenMode(boolean mode) {
        synchronized (Display.lcduiLock) {
            if (mode == fullScreen) {
                return;
            }
            fullScreen = mode;
            if (canvasListener != null) {
                canvasListener.setFullScreenMode(this, mode);
            }
        }
    }

    boolean isFullScreenMode() {
        return fullScreen;
    }

    void setCanvasListener(CanvasPeer peer) {
        synchronized (Display.lcduiLock) {
            canvasListener = peer;
        }
    }

    DisplayablePeer getDisplayableListener() {
        return canvasListener;
    }

    /** The game-action bit of a key (bit 0 for a key without action). */
    private int keyBit(int keyCode) {
        return 1 << (getGameAction(keyCode) & 31);
    }

    /**
     * A key action of the native UI (see UserInput): the key's game-action bit is kept for
     * getKeyStates first, then the application hears of it unless key events with a game
     * action are suppressed.
     */
    void fireKey(int action, int keyCode) {
        synchronized (Display.lcduiLock) {
            if (action == UserInput.PRESSED) {
                int bit = keyBit(keyCode);
                keyStates |= bit;
                latchedKeys |= bit;
            } else if (action == UserInput.RELEASED) {
                keyStates &= ~keyBit(keyCode);
            }
            if (suppressKeyEvents && getGameAction(keyCode) != 0) {
                return;
            }
        }
        UserInput.key(this, null, action, keyCode);
    }

    /** A pointer action of the native UI (see UserInput). */
    void firePointer(int action, int x, int y) {
        UserInput.pointer(this, null, action, x, y);
    }

    void setSuppressKeyEvents(boolean on) {
        synchronized (Display.lcduiLock) {
            suppressKeyEvents = on;
        }
    }

    /**
     * The keys down now, plus those pressed and released since the last call (a quick tap
     * between two polls is not lost); reading clears the latch.
     */
    int getKeyStates() {
        synchronized (Display.lcduiLock) {
            int s = keyStates | latchedKeys;
            latchedKeys = 0;
            return s;
        }
    }

    void fireVisibilityChanged(boolean visible) {
    }

    void setShown(Display d, Object focus) {
        super.setShown(d, focus);
        if (d != null) {
            repaintLocked();
        }
    }

    void show() {
        super.show();
        try {
            fireVisibilityChanged(true);
            showNotify();
        } catch (Throwable t) {
            UncaughtExceptionListeners.reportUiException(t, this);
        }
    }

    void hide() {
        try {
            fireVisibilityChanged(false);
            hideNotify();
        } catch (Throwable t) {
            UncaughtExceptionListeners.reportUiException(t, this);
        }
        synchronized (Display.lcduiLock) {
            repaintState = 0;
            latchedKeys = 0;
            keyStates = 0;
        }
    }

    public final void repaint(int x, int y, int width, int height) {
        synchronized (Display.lcduiLock) {
            if (shownOn == null || repaintState == 1) {
                return;
            }
            if (repaintState == 0) {
                repaintX = x;
                repaintY = y;
                repaintWidth = width;
                repaintHeight = height;
                repaintState = 2;
            } else {
                int left = Math.min(repaintX, x);
                int top = Math.min(repaintY, y);
                int right = Math.max(repaintX + repaintWidth, x + width);
                int bottom = Math.max(repaintY + repaintHeight, y + height);
                repaintX = left;
                repaintY = top;
                repaintWidth = right - left;
                repaintHeight = bottom - top;
            }
            shownOn.bridge.repaintCanvas(this);
        }
    }

    public final void repaint() {
        synchronized (Display.lcduiLock) {
            repaintLocked();
        }
    }

    /** A whole repaint; the caller holds the lock. */
    private void repaintLocked() {
        if (shownOn == null || repaintState == 1) {
            return;
        }
        repaintState = 1;
        shownOn.bridge.repaintCanvas(this);
    }

    public final void serviceRepaints() {
        Object lock = getGraphicsLock();
        NativeUiBridge b;
        synchronized (lock) {
            synchronized (Display.lcduiLock) {
                if (repaintState == 0) {
                    b = null;
                } else if (shownOn == null) {
                    return;
                } else {
                    b = shownOn.bridge;
                }
            }
        }
        // Both locks are free before the yield and the paint, so the event thread can finish.
        if (b == null) {
            Thread.yield();
            return;
        }
        b.serviceRepaints(this);
    }

    protected void sizeChanged(int w, int h) {
    }

    /** The bridge this Canvas asks: its Display's while shown, else the current Display's. */
    private NativeUiBridge bridge() {
        Display d = shownOn;
        return d != null ? d.bridge : Display.getBridge();
    }

    /** Key codes 0 and beyond 16 bits are invalid. */
    private static void checkKeyCode(int keyCode) {
        if (keyCode == 0 || keyCode >= 65536) {
            throw new IllegalArgumentException();
        }
    }
}

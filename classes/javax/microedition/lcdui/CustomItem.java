/*
 * The Form item the application paints itself. The form window holds a native item for it,
 * lays it out from the content sizes the application reports and shows the buffer image Java
 * paints; keys, pointer input, traversal and visibility arrive as native UI events and reach
 * the application through the fire... wrappers, which report its exceptions instead of
 * letting them escape into the event thread.
 */
package javax.microedition.lcdui;

import com.zelk.ams.UncaughtExceptionListeners;
import com.zelk.midp.lcdui.ItemPeer;
import com.zelk.midp.lcdui.ScreenInfo;

public abstract class CustomItem extends Item {
    protected static final int TRAVERSE_HORIZONTAL = 1;
    protected static final int TRAVERSE_VERTICAL = 2;
    protected static final int KEY_PRESS = 4;
    protected static final int KEY_RELEASE = 8;
    protected static final int KEY_REPEAT = 0x10;
    protected static final int POINTER_PRESS = 0x20;
    protected static final int POINTER_RELEASE = 0x40;
    protected static final int POINTER_DRAG = 0x80;
    protected static final int NONE = 0;

    /** The content size the application's size methods fall back to when they throw. */
    static final int FALLBACK_SIZE = 10;

    /** Set while the item is shown (by the native show event or the first paint). */
    boolean visible;

    protected CustomItem(String label) {
        super(label);
    }

    /** The game action of keyCode on this device. */
    public int getGameAction(int keyCode) {
        if (keyCode == 0) {
            throw new IllegalArgumentException();
        }
        synchronized (Display.lcduiLock) {
            return Display.getBridge().customItemGetGameAction(this, keyCode);
        }
    }

    protected boolean traverse(int dir, int viewportWidth, int viewportHeight, int[] visRect_inout) {
        return false;
    }

    protected void traverseOut() {
    }

    protected void hideNotify() {
    }

    protected void showNotify() {
    }

    protected void sizeChanged(int w, int h) {
    }

    protected void keyPressed(int keyCode) {
    }

    protected void keyReleased(int keyCode) {
    }

    protected void keyRepeated(int keyCode) {
    }

    protected abstract void paint(Graphics g, int w, int h);

    /**
     * Paints through the application: shown first if it was not, the whole surface white,
     * then paint; what paint throws is reported.
     */
    void firePaint(Graphics g, int w, int h) {
        try {
            if (!visible) {
                visible = true;
                showNotify();
            }
            int colour = g.getColor();
            g.setColor(-1);
            g.fillRect(0, 0, 0x7FFFFFFF, 0x7FFFFFFF);
            g.setColor(colour);
            paint(g, w, h);
        } catch (Throwable t) {
            UncaughtExceptionListeners.reportUiException(t, this);
        }
    }

    protected void pointerPressed(int x, int y) {
    }

    protected void pointerDragged(int x, int y) {
    }

    protected void pointerReleased(int x, int y) {
    }

    protected abstract int getMinContentWidth();

    protected abstract int getMinContentHeight();

    protected abstract int getPrefContentWidth(int height);

    protected abstract int getPrefContentHeight(int width);

    /** The custom-item peer of the owning Form, or null when the item has no shown Form. */
    ItemPeer getCustomItemListener() {
        Form f = parent;
        return f == null ? null : f.getCustomItemListener();
    }

    void fireHideNotify() {
        if (!visible) {
            return;
        }
        visible = false;
        try {
            hideNotify();
        } catch (Throwable t) {
            UncaughtExceptionListeners.reportUiException(t, this);
        }
    }

    void fireShowNotify() {
        if (visible) {
            return;
        }
        visible = true;
        try {
            showNotify();
        } catch (Throwable t) {
            UncaughtExceptionListeners.reportUiException(t, this);
        }
    }

    void fireSizeChanged(int w, int h) {
        try {
            sizeChanged(w, h);
        } catch (Throwable t) {
            UncaughtExceptionListeners.reportUiException(t, this);
        }
    }

    void fireTraverseOut() {
        try {
            traverseOut();
        } catch (Throwable t) {
            UncaughtExceptionListeners.reportUiException(t, this);
        }
    }

    /** The application's traverse; false when it throws. */
    boolean fireTraverse(int dir, int viewportWidth, int viewportHeight, int[] visibleRect) {
        try {
            return traverse(dir, viewportWidth, viewportHeight, visibleRect);
        } catch (Throwable t) {
            UncaughtExceptionListeners.reportUiException(t, this);
            return false;
        }
    }

    /** A key action of the native UI (see UserInput). */
    void fireKey(int action, int keyCode) {
        UserInput.key(null, this, action, keyCode);
    }

    /** A pointer action of the native UI (see UserInput). */
    void firePointer(int action, int x, int y) {
        UserInput.pointer(null, this, action, x, y);
    }

    int getPrefContentHeightTrusted(int width) {
        try {
            return getPrefContentHeight(width);
        } catch (Throwable t) {
            UncaughtExceptionListeners.reportUiException(t, this);
            return FALLBACK_SIZE;
        }
    }

    int getPrefContentWidthTrusted(int height) {
        try {
            return getPrefContentWidth(height);
        } catch (Throwable t) {
            UncaughtExceptionListeners.reportUiException(t, this);
            return FALLBACK_SIZE;
        }
    }

    int getMinContentHeightTrusted() {
        try {
            return getMinContentHeight();
        } catch (Throwable t) {
            UncaughtExceptionListeners.reportUiException(t, this);
            return FALLBACK_SIZE;
        }
    }

    int getMinContentWidthTrusted() {
        try {
            return getMinContentWidth();
        } catch (Throwable t) {
            UncaughtExceptionListeners.reportUiException(t, this);
            return FALLBACK_SIZE;
        }
    }

    ItemPeer getItemListener() {
        return getCustomItemListener();
    }

    /** The content sizes changed: the native item lays itself out again (while shown). */
    protected final void invalidate() {
        if (visible) {
            synchronized (Display.lcduiLock) {
                Display.getBridge().invalidateCustomItem(this);
            }
        }
    }

    /** Asks for a paint of the whole item (while shown). */
    protected final void repaint() {
        if (visible) {
            Display.getBridge().repaintCustomItem(this);
        }
    }

    /** Asks for a paint of a rectangle of the item (while shown). */
    protected final void repaint(int x, int y, int w, int h) {
        if (visible) {
            Display.getBridge().repaintCustomItemRegion(this, x, y, w, h);
        }
    }

    /** The input this device delivers to custom items. */
    protected final int getInteractionModes() {
        synchronized (Display.lcduiLock) {
            ScreenInfo s = Display.getScreenInfo();
            int modes = KEY_PRESS | KEY_RELEASE | TRAVERSE_HORIZONTAL | TRAVERSE_VERTICAL;
            if (s.hasItemRepeatEvents(this)) {
                modes |= KEY_REPEAT;
            }
            if (s.hasItemPointerEvents(this)) {
                modes |= POINTER_PRESS | POINTER_RELEASE;
            }
            if (s.hasItemPointerMotionEvents(this)) {
                modes |= POINTER_DRAG;
            }
            return modes;
        }
    }
}

/*
 * The door through which the runtime's own packages (the bridge, the event decoder, the game
 * package, the scheduler) reach the package-private members of LCDUI. No state, no locks of
 * its own: each wrapper checks its receiver and makes one call. Hidden from applications by
 * the listed API's rules.
 */
package javax.microedition.lcdui;

import com.zelk.midp.lcdui.AlertPeer;
import com.zelk.ams.MIDletMap;
import com.zelk.midp.lcdui.CanvasPeer;
import com.zelk.midp.lcdui.ListFocusListener;
import com.zelk.midp.lcdui.NativeUiBridge;
import com.zelk.midp.lcdui.ScheduledRunnable;
import com.zelk.midp.lcdui.UiTimerHandle;

public final class LcduiAccess {
    /** No instances. */
    private LcduiAccess() {
    }

    /** NullPointerException for a null receiver. */
    private static void need(Object o) {
        if (o == null) {
            throw new NullPointerException();
        }
    }

    // Canvas.

    public static void setCanvasListener(Canvas c, CanvasPeer peer) {
        need(c);
        c.setCanvasListener(peer);
    }

    /** Key action 0 pressed, 1 repeated, 2 released; any other nothing. */
    public static void canvasKey(Canvas c, int keyCode, int action) {
        need(c);
        c.fireKey(action, keyCode);
    }

    /** Pointer action 0 pressed, 1 dragged, 2 released; any other nothing. */
    public static void canvasPointer(Canvas c, int x, int y, int action) {
        need(c);
        c.firePointer(action, x, y);
    }

    public static void canvasPaint(Canvas c, Graphics g, int x, int y, int w, int h) {
        need(c);
        c.firePaint(g, x, y, w, h);
    }

    public static Object getCanvasGraphicsLock(Canvas c) {
        need(c);
        return c.getGraphicsLock();
    }

    public static boolean isCanvasPainting(Canvas c) {
        need(c);
        return c.isPainting();
    }

    public static boolean isCanvasFullScreen(Canvas c) {
        need(c);
        return c.isFullScreenMode();
    }

    public static void setSuppressKeyEvents(Canvas c, boolean on) {
        need(c);
        c.setSuppressKeyEvents(on);
    }

    public static int getKeyStates(Canvas c) {
        need(c);
        return c.getKeyStates();
    }

    // Displayable and Command.

    public static void fireCommandAction(Displayable d, Command c) {
        need(d);
        d.fireCommandAction(c);
    }

    public static void fireSizeChanged(Displayable d, int w, int h) {
        need(d);
        d.fireSizeChanged(w, h);
    }

    public static int getDisplayableCommandCount(Displayable d) {
        need(d);
        return d.getCommandCount();
    }

    public static Command getDisplayableCommand(Displayable d, int i) {
        need(d);
        return d.getCommand(i);
    }

    public static void notifyCommandsChanged(Displayable d) {
        need(d);
        d.notifyCommandsChanged();
    }

    public static void setDisplayableData(Displayable d, Object o) {
        need(d);
        d.setData(o);
    }

    public static Object getDisplayableData(Displayable d) {
        need(d);
        return d.data;
    }

    public static Object getCommandData(Command c) {
        need(c);
        return c.getData();
    }

    public static void setCommandData(Command c, Object o) {
        need(c);
        c.setData(o);
    }

    // Graphics.

    public static void resetGraphics(Graphics g) {
        need(g);
        g.reset();
    }

    public static void setScreenGraphicsBehavior(Graphics g, boolean on) {
        need(g);
        g.setScreenGraphicsBehavior(on);
    }

    /**
     * Draws image at 0, 0 into g: all of it when whole is set, else only the box drawn on it
     * since the last such call (all of it the first time); either way the box is emptied and
     * the image's drawing is watched from now on.
     */
    public static void drawImageChanges(Graphics g, Image image, boolean whole) {
        need(g);
        g.drawChanges(image, whole);
    }

    public static void pushGraphicsContext(Graphics g) {
        need(g);
        g.push_context();
    }

    public static void popGraphicsContext(Graphics g) {
        need(g);
        g.pop_context();
    }

    /** The hard clip takes the current clip (the rectangle is already the clip). */
    public static void setGraphicsHardClip(Graphics g, int x, int y, int width, int height) {
        need(g);
        g.setHardClip();
    }

    public static void clearGraphicsHardClip(Graphics g) {
        need(g);
        g.clearHardClip();
    }

    public static void retargetGraphics(Graphics g, Image image) {
        need(image);
        int w = image.getWidth();
        int h = image.getHeight();
        need(g);
        g.resize(w, h);
        g.setDestination(image);
    }

    // Display and the application manager.

    /** The Display of the calling thread's MIDlet context; null without a context or Display. */
    public static Display currentMidletDisplay() {
        MIDletMap m = MIDletMap.currentMidletMap();
        return m == null ? null : m.display;
    }

    public static void requestCallSerially(Display d, Runnable r) {
        need(d);
        d.requestCallSerially(r);
    }

    public static UiTimerHandle scheduleTask(Display d, Runnable r, int delay, boolean repeat) {
        ScheduledRunnable task = new ScheduledRunnable(r);
        need(d);
        need(d.eventLoop);
        return d.eventLoop.scheduleTask(task, delay, repeat);
    }

    public static void refreshDisplay(Display d) {
        need(d);
        d.refresh(0, 0, Display.fullWidth(), Display.fullHeight());
    }

    public static void setDisplayObscured(Display d, boolean on) {
        need(d);
        d.setObscured(on);
    }

    public static NativeUiBridge getLookAndFeel() {
        return Display.getLookAndFeel();
    }

    public static Object getLcduiLock() {
        return Display.lcduiLock;
    }

    /** A Display over a bridge of the runtime's own (not the task's), in the calling thread's MIDlet context. */
    public static Display newDisplay(NativeUiBridge b) {
        return new Display(b);
    }

    public static Display initDisplay(String className, Object context) {
        return Display.initDisplay(className, context);
    }

    public static void clearDisplayFlag(Display d) {
        need(d);
        d.starting = false;
    }

    public static void displayForegroundHook(Display d, boolean trusted) {
        need(d);
        d.setMIDletTrusted(trusted);
    }

    public static void setDisplayActive(Display d, boolean on) {
        need(d);
        d.control(on);
    }

    public static void switchForeground(Display old, Display now) {
        Display.switchForeground(old, now);
    }

    public static void displayRotated(Display d) {
        need(d);
        d.requestScreenRotation();
    }

    public static Display getForegroundDisplay() {
        return Display.getForegroundDisplay();
    }

    public static Display peekForegroundDisplay() {
        return Display.getForegroundDisplay();
    }

    /** The bridge of a Display (for the runtime's tests and tools). */
    public static NativeUiBridge getDisplayBridge(Display d) {
        need(d);
        return d.bridge;
    }

    // Screens and items.

    public static boolean addCommands(Displayable d, Command[] cs) {
        need(d);
        return d.addCommands(cs);
    }

    public static boolean removeCommands(Displayable d, Command[] cs) {
        need(d);
        return d.removeCommands(cs);
    }

    public static void setListFocusListener(List l, ListFocusListener f) {
        need(l);
        l.setListFocusListener(f);
    }

    public static void fireListFocusChanged(List l, int index) {
        need(l);
        l.fireFocusChanged(index);
    }

    public static void setListSelectedFlagsInternal(List l, boolean[] flags, int start, int count) {
        need(l);
        l.setSelectedFlagsInternal(flags, start, count);
    }

    public static void setListSelectedIndexInternal(List l, int index, boolean selected) {
        need(l);
        l.setSelectedIndexInternal(index, selected);
    }

    public static void setChoiceSelectedFlagsInternal(ChoiceGroup g, boolean[] flags, int start, int count) {
        need(g);
        g.setSelectedFlagsInternal(flags, start, count);
    }

    public static void setChoiceSelectedIndexInternal(ChoiceGroup g, int index, boolean selected) {
        need(g);
        g.setSelectedIndexInternal(index, selected);
    }

    public static void setTextBoxTextInternal(TextBox t, String text) {
        need(t);
        t.setTextInternal(text);
    }

    public static void setTextFieldTextInternal(TextField t, String text) {
        need(t);
        t.setTextInternal(text);
    }

    /** The native control's value, wall-clock milliseconds, as the field's instant. */
    public static void setDateFieldNativeMillis(DateField f, long wallMillis) {
        need(f);
        f.setDateInternal(f.fromWallClock(wallMillis));
    }

    /** The field's value as the native control shows it (wall-clock ms; 0 without value). */
    public static long getDateFieldNativeMillis(DateField f) {
        need(f);
        synchronized (Display.lcduiLock) {
            return f.nativeMillis();
        }
    }

    /** The instant d as the native control shows it, in f's zone. */
    public static long toDateFieldWallClock(DateField f, java.util.Date d) {
        need(f);
        return f.toWallClock(d).getTime();
    }

    public static boolean hasDateFieldValue(DateField f) {
        need(f);
        return f.initialized;
    }

    public static void setGaugeValueInternal(Gauge g, int value) {
        need(g);
        g.setValueInternal(value);
    }

    public static void fireItemCommandAction(Item item, Command c) {
        need(item);
        item.fireCommandAction(c);
    }

    public static void setAlertContentScrolls(Alert a) {
        need(a);
        a.setContentScrolls();
    }

    public static void setAlertListeners(Alert a, AlertPeer peer) {
        need(a);
        a.setAlertListener(peer);
        a.setGaugeListener((com.zelk.midp.lcdui.GaugePeer) peer);
    }

    public static void setListListener(List l, com.zelk.midp.lcdui.ListPeer peer) {
        need(l);
        l.setListListener(peer);
    }

    public static void setTextBoxListener(TextBox t, com.zelk.midp.lcdui.TextBoxPeer peer) {
        need(t);
        t.setTextBoxListener(peer);
    }

    /**
     * Takes in what the user changed in d's native controls and they have not handed over, before
     * the bridge lets them go; item listeners hear of it on display's event thread.
     */
    public static void commitUnreadEdits(Displayable d, Display display) {
        need(d);
        synchronized (Display.lcduiLock) {
            d.commitUnread(display);
        }
    }

    /** item (null for none) has the focus in the shown Form f. */
    public static void setFormFocus(Form f, Item item) {
        need(f);
        synchronized (Display.lcduiLock) {
            f.lastFocus = item;
        }
    }

    /** The item that had the focus when f was shown last, if it is still f's; else null. */
    public static Item getFormFocus(Form f) {
        need(f);
        synchronized (Display.lcduiLock) {
            Item item = f.lastFocus;
            return item != null && item.getParent() == f ? item : null;
        }
    }

    /** The shown Form f leaves the screen at scroll position. */
    public static void setFormScroll(Form f, int position) {
        need(f);
        synchronized (Display.lcduiLock) {
            f.lastScroll = position;
        }
    }

    /** The scroll position at which f left the screen last; Integer.MIN_VALUE when it never did. */
    public static int getFormScroll(Form f) {
        need(f);
        synchronized (Display.lcduiLock) {
            return f.lastScroll;
        }
    }

    /** The bridge (null detaches) becomes every peer of the Form, in the fixed order. */
    public static void setFormListeners(Form f, NativeUiBridge b) {
        need(f);
        f.setFormListener(b);
        f.setChoiceGroupListener(b);
        f.setCustomItemListener(b);
        f.setDateFieldListener(b);
        f.setGaugeListener(b);
        f.setImageItemListener(b);
        f.setSpacerListener(b);
        f.setStringItemListener(b);
        f.setTextFieldListener(b);
    }

    public static int getFormIndexOf(Form f, Item item) {
        need(f);
        return f.indexOf(item);
    }

    public static Form getItemParent(Item item) {
        need(item);
        return item.getParent();
    }

    public static Object getItemData(Item item) {
        need(item);
        return item.getData();
    }

    public static void setItemData(Item item, Object o) {
        need(item);
        item.setData(o);
    }

    public static Command getItemDefaultCommand(Item item) {
        need(item);
        return item.getDefaultCommand();
    }

    public static int getItemCommandCount(Item item) {
        need(item);
        return item.getCommandCount();
    }

    public static Command getItemCommand(Item item, int i) {
        need(item);
        return item.getCommand(i);
    }

    public static int getStringItemAppearance(StringItem item) {
        need(item);
        return item.effectiveAppearance;
    }

    public static int getImageItemAppearance(ImageItem item) {
        need(item);
        return item.effectiveAppearance;
    }

    public static int getItemCurrentLayout(Item item) {
        need(item);
        return item.getCurrentLayout();
    }

    // CustomItem: the wrappers the bridge calls on the event thread.

    public static void customItemPaint(CustomItem item, Graphics g, int w, int h) {
        need(item);
        item.firePaint(g, w, h);
    }

    public static void customItemShowNotify(CustomItem item) {
        need(item);
        item.fireShowNotify();
    }

    public static void customItemHideNotify(CustomItem item) {
        need(item);
        item.fireHideNotify();
    }

    public static void customItemSizeChanged(CustomItem item, int w, int h) {
        need(item);
        item.fireSizeChanged(w, h);
    }

    public static boolean customItemTraverse(CustomItem item, int dir, int viewportWidth, int viewportHeight,
            int[] visibleRect) {
        need(item);
        return item.fireTraverse(dir, viewportWidth, viewportHeight, visibleRect);
    }

    public static void customItemTraverseOut(CustomItem item) {
        need(item);
        item.fireTraverseOut();
    }

    /** Key action 0 pressed, 1 repeated, 2 released; any other nothing. */
    public static void customItemKey(CustomItem item, int keyCode, int action) {
        need(item);
        item.fireKey(action, keyCode);
    }

    /** Pointer action 0 pressed, 1 dragged, 2 released; any other nothing. */
    public static void customItemPointer(CustomItem item, int x, int y, int action) {
        need(item);
        item.firePointer(action, x, y);
    }

    /** The item's minimum content width, 10 when the application's method throws. */
    public static int customItemMinContentWidth(CustomItem item) {
        need(item);
        return item.getMinContentWidthTrusted();
    }

    /** The item's minimum content height, 10 when the application's method throws. */
    public static int customItemMinContentHeight(CustomItem item) {
        need(item);
        return item.getMinContentHeightTrusted();
    }

    /** The item's preferred content width for height (-1: any), 10 when its method throws. */
    public static int customItemPrefContentWidth(CustomItem item, int height) {
        need(item);
        return item.getPrefContentWidthTrusted(height);
    }

    /** The item's preferred content height for width (-1: any), 10 when its method throws. */
    public static int customItemPrefContentHeight(CustomItem item, int width) {
        need(item);
        return item.getPrefContentHeightTrusted(width);
    }

    public static boolean isCustomItemVisible(CustomItem item) {
        need(item);
        return item.visible;
    }
}

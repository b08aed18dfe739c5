/*
 * The door through which the runtime's own packages (the bridge, the event decoder, the game
 * package, the scheduler) reach the package-private members of LCDUI. No state, no locks of
 * its own: each wrapper checks its receiver and makes one call. Hidden from applications by
 * the listed API's rules.
 */
package javax.microedition.lcdui;

import com.zelk.ams.MIDletMap;
import com.zelk.midp.lcdui.CanvasPeer;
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

    public static void canvasKeyPressed(Canvas c, int keyCode) {
        need(c);
        c.fireKeyPressed(keyCode);
    }

    public static void canvasKeyRepeated(Canvas c, int keyCode) {
        need(c);
        c.fireKeyRepeated(keyCode);
    }

    public static void canvasKeyReleased(Canvas c, int keyCode) {
        need(c);
        c.fireKeyReleased(keyCode);
    }

    public static void canvasPointerPressed(Canvas c, int x, int y) {
        need(c);
        c.firePointerPressed(x, y);
    }

    public static void canvasPointerDragged(Canvas c, int x, int y) {
        need(c);
        c.firePointerDragged(x, y);
    }

    public static void canvasPointerReleased(Canvas c, int x, int y) {
        need(c);
        c.firePointerReleased(x, y);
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
}

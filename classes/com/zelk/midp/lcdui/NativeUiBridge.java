/*
 * The Java side of the native form UI for one Display: shows one Displayable at a time
 * (clearing the window, numbering the objects, creating the native controls), is the peer
 * of what it shows, maps native ids back to objects for the native UI events, answers the
 * display queries, and owns the repaint cycle of Canvases: the request list with its runner,
 * the after-paint Runnables of callSerially, and the cached screen image.
 */
package com.zelk.midp.lcdui;

import com.zelk.ams.UncaughtExceptionListeners;
import com.zelk.system.ObjectList;
import com.zelk.system.TaskRequestBroker;
import java.io.PrintStream;
import java.util.Enumeration;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.LcduiAccess;
import javax.microedition.lcdui.Ticker;
import javax.microedition.lcdui.game.GameCanvas;

public class NativeUiBridge extends ScreenMetrics implements DisplayPeer, CanvasPeer {
    Display display;
    FeedbackControl feedback;
    UiEventLoop eventLoop;
    Displayable shownDisplayable;
    Ticker shownTicker;
    final Object paintLock;
    int screenImageWidth;
    int screenImageHeight;
    int eventTargetId;
    final IntHashtable itemMap;
    final IntHashtable displayableMap;
    final IntHashtable commandMap;
    Object traversedItem;
    final Object afterPaintLock;
    ObjectList afterPaintQueue;
    ObjectList afterPaintBatch;
    final ObjectList repaintRequests;
    final Object repaintLock;
    final RepaintRunner repaintRunner;

    public static String stagedText;
    public static boolean[] stagedSelectedFlags;
    public static Object focusedItem;
    public static String selectCommandLabel;
    public static String dismissCommandLabel;
    static Graphics screenGraphics;
    static NativeUiEventHandler eventHandler;
    public static boolean stagedHasDate;
    public static int stagedDateHigh;
    public static int stagedDateLow;
    public static int stagedMinContentWidth;
    public static int stagedMinContentHeight;
    public static int stagedPrefContentWidth;
    public static int stagedPrefContentHeight;
    /** The size of the shared screen image (it lives as long as screenGraphics). */
    static int sharedImageWidth;
    static int sharedImageHeight;

    /**
     * The labels and the receiver of native UI events, registered under 501 with the first
     * bridge (class initialisers run when the VM starts, before any UI is wanted).
     */
    private static synchronized void setUpClass() {
        if (eventHandler == null) {
            selectCommandLabel = UiTexts.text(5);
            dismissCommandLabel = UiTexts.text(6);
            eventHandler = new NativeUiEventHandler();
            TaskRequestBroker.getInstance().addHandler(eventHandler, 501, 0);
        }
    }

    /** A bridge with its maps, repaint state, event thread and feedback control. */
    protected NativeUiBridge() {
        setUpClass();
        DisplayDevice.ensureRead();
        paintLock = new Object();
        itemMap = new IntHashtable(16);
        displayableMap = new IntHashtable(16);
        commandMap = new IntHashtable(16);
        afterPaintLock = new Object();
        afterPaintQueue = new ObjectList(10, 0);
        afterPaintBatch = new ObjectList(10, 0);
        repaintRequests = new ObjectList(10, 0);
        repaintLock = new Object();
        repaintRunner = new RepaintRunner(this);
        eventLoop = new UiEventLoop();
        feedback = new FeedbackControl(eventLoop);
        NativeUi.openEventQueue();
        eventTargetId = eventHandler.register(this);
    }

    /** A new bridge. */
    public static NativeUiBridge create() {
        return new NativeUiBridge();
    }

    /** The receiver of all native UI events. */
    public static synchronized NativeUiEventHandler eventHandler() {
        return eventHandler;
    }

    public void setDisplay(Display d) {
        display = d;
    }

    public Display display() {
        return display;
    }

    public UiEventLoop eventLoop() {
        return eventLoop;
    }

    public FeedbackControl feedback() {
        return feedback;
    }

    public Object paintLock() {
        return paintLock;
    }

    public int eventTargetId() {
        return eventTargetId;
    }

    /** The Displayable shown now, or null. */
    public Displayable shownDisplayable() {
        return shownDisplayable;
    }

    /** Ends the bridge with its Display: the event thread stops and the target id is free. */
    public void close() {
        NativeUi.closeEventQueue();
        eventLoop.stop();
        eventHandler.unregister(eventTargetId, this);
    }

    // DisplayPeer.

    public void unobscured(Display d) {
    }

    public void setCurrent(Display d, Displayable now) {
        showIfChanged(now);
    }

    public void background(Display d) {
        eventLoop.detachFromDispatcher();
        NativeUi.clearEventTarget(d);
        showIfChanged(null);
    }

    public void foreground(Display d) {
        eventLoop.attachToDispatcher();
        NativeUi.setEventTarget(d, eventTargetId);
        showIfChanged(d.getCurrent());
    }

    public void screenRotated(Display d) {
        Displayable s = shownDisplayable;
        if (s == null) {
            return;
        }
        if (s instanceof Canvas && LcduiAccess.isCanvasPainting((Canvas) s)) {
            System.out.println("The midlet is painting, just ingore the rotate");
            return;
        }
        show(s, false);
        shown(d, s, null);
        if (s instanceof GameCanvas) {
            javax.microedition.lcdui.game.GameCanvasAccess.notifySizeChanged((GameCanvas) s, s.getWidth(), s.getHeight());
        }
    }

    // DisplayablePeer and CanvasPeer.

    public void shown(Display display, Displayable d, Object focus) {
        if (d instanceof Canvas) {
            Canvas c = (Canvas) d;
            LcduiAccess.fireSizeChanged(d, NativeUi.canvasGetWidth(c), NativeUi.canvasGetHeight(c));
        }
    }

    public void hidden(Display display, Displayable d) {
    }

    public void setTitle(Displayable d, String title) {
        NativeUi.setTitle(d, title);
    }

    public void setTicker(Displayable d, Ticker t, String text) {
        if (t == null) {
            NativeUi.setTicker(d, null, true);
        } else {
            NativeUi.setTicker(d, text, t != shownTicker);
        }
        shownTicker = t;
    }

    public void addCommand(Displayable d, Command c) {
        ensureCommandId(c);
        NativeUi.addCommand(d, c);
    }

    public void removeCommand(Displayable d, Command c) {
        NativeUi.removeCommand(d, c);
    }

    public void setCommands(Displayable d) {
        registerDisplayableCommands(d);
        NativeUi.setCommands(d);
    }

    public void setCommandListener(Displayable d, CommandListener l) {
    }

    public void setFullScreenMode(Canvas c, boolean on) {
        NativeUi.setFullScreenMode(c, on);
    }

    // Queries.

    public int getColor(Display d, int spec) {
        return NativeUi.getColor(d, spec);
    }

    public int getBorderStyle(Display d, boolean highlighted) {
        return NativeUi.getBorderStyle(d, highlighted);
    }

    public int getBestImageWidth(Display d, int type) {
        return NativeUi.getBestImageWidth(d, type);
    }

    public int getBestImageHeight(Display d, int type) {
        return NativeUi.getBestImageHeight(d, type);
    }

    public int getDisplayableWidth(Displayable d) {
        if (d instanceof Canvas) {
            return NativeUi.canvasGetWidth((Canvas) d);
        }
        throw new IllegalArgumentException(String.valueOf(d));
    }

    public int getDisplayableHeight(Displayable d) {
        if (d instanceof Canvas) {
            return NativeUi.canvasGetHeight((Canvas) d);
        }
        throw new IllegalArgumentException(String.valueOf(d));
    }

    public String getKeyName(Canvas c, int keyCode) {
        String s = NativeUi.getKeyName(c, keyCode);
        return s != null ? s : String.valueOf((char) (keyCode & 0xFFFF));
    }

    public int canvasGetGameAction(Canvas c, int keyCode) {
        return NativeUi.canvasGetGameAction(c, keyCode);
    }

    public int canvasGetKeyCode(Canvas c, int gameAction) {
        return NativeUi.canvasGetKeyCode(c, gameAction);
    }

    // Native ids.

    public Object lookupDisplayable(int id) {
        return displayableMap.get(id);
    }

    public Object lookupCommand(int id) {
        return commandMap.get(id);
    }

    public Object lookupItem(int id) {
        return itemMap.get(id);
    }

    /** Gives c an id unless it has one. */
    void ensureCommandId(Command c) {
        if (LcduiAccess.getCommandData(c) == null) {
            registerCommand(NativeUi.newId(c), c);
        }
    }

    /** Ids for every command of d, in order. */
    void registerDisplayableCommands(Displayable d) {
        int n = LcduiAccess.getDisplayableCommandCount(d);
        for (int i = 0; i < n; i++) {
            ensureCommandId(LcduiAccess.getDisplayableCommand(d, i));
        }
    }

    void registerDisplayable(int id, Displayable d) {
        displayableMap.put(id, d);
        LcduiAccess.setDisplayableData(d, new Integer(id));
    }

    void registerCommand(int id, Command c) {
        commandMap.put(id, c);
        LcduiAccess.setCommandData(c, new Integer(id));
    }

    /** Drops every id, the objects' peer data first. */
    void clearMaps() {
        for (Enumeration e = commandMap.elements(); e.hasMoreElements();) {
            LcduiAccess.setCommandData((Command) e.nextElement(), null);
        }
        commandMap.clear();
        itemMap.clear();
        for (Enumeration e = displayableMap.elements(); e.hasMoreElements();) {
            LcduiAccess.setDisplayableData((Displayable) e.nextElement(), null);
        }
        displayableMap.clear();
    }

    // Showing.

    void showIfChanged(Displayable d) {
        if (d != shownDisplayable) {
            show(d, true);
        }
    }

    /** The setCurrent sequence: the window cleared, d shown with new ids, the bridge its peer. */
    void show(Displayable d, boolean flushAfterPaint) {
        if (flushAfterPaint) {
            boolean hadRequests;
            synchronized (repaintLock) {
                hadRequests = repaintRequests.size() != 0;
                repaintRequests.removeAllElements();
            }
            if (hadRequests) {
                runAfterPaint(takeAfterPaint());
            }
        }
        if (shownDisplayable != null) {
            attach(shownDisplayable, null);
        }
        focusedItem = null;
        traversedItem = null;
        NativeUi.leaveDisplayable(shownDisplayable);
        clearMaps();
        screenGraphics = null;
        shownDisplayable = d;
        shownTicker = d == null ? null : d.getTicker();
        if (d == null) {
            return;
        }
        NativeUi.enterDisplayable(d);
        registerDisplayableCommands(d);
        if (d instanceof GameCanvas) {
            NativeUi.showGameCanvas((GameCanvas) d);
        } else if (d instanceof Canvas) {
            NativeUi.showCanvas((Canvas) d);
        } else {
            throw new IllegalArgumentException();
        }
        registerDisplayable(NativeUi.getShownId(d), d);
        stagedSelectedFlags = null;
        stagedText = null;
        attach(d, this);
    }

    /** The listener step: b (null to detach) becomes the peer of d. */
    void attach(Displayable d, NativeUiBridge b) {
        if (d instanceof Canvas) {
            LcduiAccess.setCanvasListener((Canvas) d, b);
        } else {
            throw new IllegalArgumentException();
        }
    }

    // Native event handlers.

    public void onShown(int what) {
        Display fg = LcduiAccess.getForegroundDisplay();
        if (fg != null) {
            LcduiAccess.setDisplayObscured(fg, true);
        }
        NativeUi.displayShown(what);
    }

    public void onHidden(int what) {
        NativeUi.displayHidden(what);
        Display fg = LcduiAccess.getForegroundDisplay();
        if (fg != null) {
            LcduiAccess.setDisplayObscured(fg, false);
        }
    }

    public void onCanvasKey(Canvas c, int keyCode, int action) {
        if (action == 0) {
            LcduiAccess.canvasKeyPressed(c, keyCode);
        } else if (action == 1) {
            LcduiAccess.canvasKeyRepeated(c, keyCode);
        } else if (action == 2) {
            LcduiAccess.canvasKeyReleased(c, keyCode);
        }
    }

    public void onCanvasPointer(Canvas c, int x, int y, int action) {
        if (action == 0) {
            LcduiAccess.canvasPointerPressed(c, x, y);
        } else if (action == 1) {
            LcduiAccess.canvasPointerDragged(c, x, y);
        } else if (action == 2) {
            LcduiAccess.canvasPointerReleased(c, x, y);
        }
    }

    /** Events of the screens and items, which this bridge does not show: dropped. */
    void onOtherEvent(int op, NativeEventDecoder decoder) {
    }

    // The repaint cycle.

    /** Records a whole-Canvas request (one per Canvas) and posts the runner. */
    public void repaintCanvas(Canvas c) {
        if (repaintRunner.isPending(c)) {
            return;
        }
        synchronized (repaintLock) {
            repaintRequests.addElement(new RepaintRequest(c));
        }
        LcduiAccess.requestCallSerially(display, repaintRunner);
    }

    /** Paints c's pending request on the calling thread. */
    public void serviceRepaints(Canvas c) {
        repaintRunner.serviceCanvas();
    }

    /** Keeps r for after the next paint when one is pending; false when none is. */
    public boolean callSerially(Runnable r) {
        synchronized (repaintLock) {
            if (repaintRequests.size() == 0) {
                return false;
            }
        }
        synchronized (afterPaintLock) {
            afterPaintQueue.addElement(r);
        }
        return true;
    }

    /** The Runnables queued for after a paint, taken as a private snapshot, or null. */
    Runnable[] takeAfterPaint() {
        synchronized (afterPaintLock) {
            int n = afterPaintQueue.size();
            if (n == 0) {
                return null;
            }
            Runnable[] batch = new Runnable[n];
            afterPaintQueue.copyInto(batch);
            afterPaintQueue.removeAllElements();
            return batch;
        }
    }

    /** Runs a snapshot of after-paint Runnables, each under a catch. */
    void runAfterPaint(Runnable[] batch) {
        if (batch == null) {
            return;
        }
        for (int i = 0; i < batch.length; i++) {
            try {
                batch[i].run();
            } catch (Throwable t) {
                UncaughtExceptionListeners.reportUiException(t, this);
            }
        }
    }

    /** The cached screen Graphics for c, reset; a new larger image when c outgrew it. */
    public Graphics getScreenGraphics(Canvas c) {
        int cw = NativeUi.canvasGetWidth(c);
        int ch = NativeUi.canvasGetHeight(c);
        Graphics g = screenGraphics;
        if (g != null && sharedImageWidth >= cw && sharedImageHeight >= ch) {
            LcduiAccess.resetGraphics(g);
            return g;
        }
        g = Image.createImage(Math.max(cw, 1), Math.max(ch, 1)).getGraphics();
        LcduiAccess.setScreenGraphicsBehavior(g, true);
        screenGraphics = g;
        sharedImageWidth = cw;
        sharedImageHeight = ch;
        screenImageWidth = cw;
        screenImageHeight = ch;
        return g;
    }

    /** One paint of the whole Canvas and its flush; the caller holds the paint lock. */
    public void paintCanvas(Canvas c) {
        Runnable[] after = takeAfterPaint();
        Graphics g = getScreenGraphics(c);
        int w = c.getWidth();
        int h = c.getHeight();
        LcduiAccess.canvasPaint(c, g, 0, 0, w, h);
        NativeUi.flushScreen(c, g);
        runAfterPaint(after);
    }

    /** One paint of a region and its flush; the caller holds the paint lock. */
    public void paintCanvasRegion(Canvas c, int x, int y, int w, int h) {
        Runnable[] after = takeAfterPaint();
        Graphics g = getScreenGraphics(c);
        g.clipRect(x, y, w, h);
        LcduiAccess.canvasPaint(c, g, x, y, w, h);
        NativeUi.flushRegion(c, g, x, y, w, h);
        runAfterPaint(after);
    }

    /** A CustomItem request: CustomItems are shown by the Form's bridge, not this one. */
    void paintCustomItemRequest(RepaintRequest r) {
    }

    /** Copies the cached screen image to the window again. */
    public void flushDisplay() {
        Graphics g = screenGraphics;
        if (g != null) {
            NativeUi.flushDisplay(g);
        }
    }

    // GameCanvas.

    public void flushGameCanvas(GameCanvas c, Image image) {
        Graphics g = getScreenGraphics(c);
        if (g != null && image != null) {
            g.drawImage(image, 0, 0, 0);
            NativeUi.gameCanvasFlush(c, g);
        }
    }

    public void flushGameCanvasRegion(GameCanvas c, Image image, int x, int y, int w, int h) {
        Graphics g = getScreenGraphics(c);
        if (g != null && image != null) {
            g.drawRegion(image, x, y, w, h, 0, x, y, Graphics.TOP | Graphics.LEFT);
            NativeUi.gameCanvasFlushRegion(c, g, x, y, w, h);
        }
    }

    public void drawGameCanvasBuffer(GameCanvas c, Image image, Graphics g) {
        g.drawImage(image, 0, 0, 0);
    }

    // Dumps.

    public void dumpMaps(PrintStream out) {
        out.println("Displayable/Item Map:");
        dumpMap(out, itemMap);
        dumpMap(out, displayableMap);
        out.println("Command Map:");
        dumpMap(out, commandMap);
    }

    /** The entries of one map in increasing id order. */
    private void dumpMap(PrintStream out, IntHashtable map) {
        int[] keys = map.keys();
        com.zelk.system.Sorter.sort(keys);
        for (int i = 0; i < keys.length; i++) {
            Object o = map.get(keys[i]);
            String text;
            if (o instanceof Command) {
                text = o + ":\"" + ((Command) o).getLabel() + "\"";
            } else if (o instanceof Displayable) {
                text = o + ":\"" + ((Displayable) o).getTitle() + "\"";
            } else {
                text = String.valueOf(o);
            }
            out.println("  " + keys[i] + " -> " + text);
        }
    }

    public void dumpDisplayable(PrintStream out, Object o) {
        if (o == null) {
            out.println("Displayable null");
            return;
        }
        Displayable d = (Displayable) o;
        out.println(d.getClass().getName());
        out.println("  title = " + d.getTitle());
        if (d.getTicker() != null) {
            out.println("  ticker = " + d.getTicker().getString());
        }
        if (d instanceof Canvas) {
            out.println("  fullscreen = " + LcduiAccess.isCanvasFullScreen((Canvas) d));
        } else {
            out.println("Unknown Displayable " + d);
        }
    }
}
